/*
 * Plays one video in a rounded box inside a preview frame, beside a card of facts, or shows a
 * notice when no medium was given. In the notice case m_player and m_card stay null, which
 * updateTexts() relies on. The frame takes its title and notice as functions of a locale, while
 * the card's texts are set from here, at construction and on each locale change.
 */
#include "features/diary/presentation/pages/video_preview_page.h"

#include "app/localization/app_strings.h"
#include "features/diary/presentation/localization/media_strings.h"
#include "features/diary/presentation/pages/media_preview_frame.h"
#include "features/diary/presentation/views/local_video_player.h"

#include <QEvent>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

#include <cmath>

namespace {

/// Holds the player with rounded corners: the player draws through native video surfaces that
/// a painter cannot clip, so the corners are cut with a mask.
class RoundedBox final : public QWidget {
public:
    RoundedBox(QWidget* child, qreal radius)
        : m_radius(radius)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(child);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        // The mask is made of whole pixels and fits one size only, so it is rebuilt on each
        // resize.
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }

private:
    qreal m_radius;
};

} // namespace

VideoPreviewPage::VideoPreviewPage(ProviderContainer& container, std::optional<DiaryMedia> media, QWidget* parent)
    : QWidget(parent)
    , m_media(std::move(media))
{
    setObjectName(QStringLiteral("video-preview-page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frame = new MediaPreviewFrame(
        container, [](const QLocale& locale) { return AppStrings(locale).videoPreviewPageTitle(); }, this);
    layout->addWidget(m_frame);
    if (!m_media) {
        m_frame->setNotice([](const QLocale& locale) { return MediaStrings(locale).noVideoSelected(); });
        return;
    }
    m_player = new LocalVideoPlayer(m_media->path, true, VideoFit::contain);
    m_card = new MediaPreviewCard;
    // The height follows from the panel width at 16:9: 640 gives 360, and 1000 gives 562.5, which
    // lround takes up to 563.
    m_frame->setContent(new RoundedBox(m_player, cornerRadius), m_card,
                        [](QSize, int panelWidth, bool) { return int(std::lround(panelWidth * 9.0 / 16.0)); });
    updateTexts();
}

void VideoPreviewPage::updateTexts()
{
    // A locale change can also arrive while the page shows the notice; then there is no card, and
    // m_media holds no value to read.
    if (!m_card) {
        return;
    }
    QList<MediaPreviewCard::Line> lines;
    if (m_media->capturedAt) {
        lines.append({AppStrings(locale()).formatDateTime(*m_media->capturedAt), 12});
    }
    // A label of nothing but spaces counts as missing; one with text is shown as stored,
    // untrimmed.
    if (m_media->durationLabel && !m_media->durationLabel->trimmed().isEmpty()) {
        lines.append({*m_media->durationLabel, 8});
    }
    m_card->setTexts(MediaStrings(locale()).previewVideo(), lines);
}

void VideoPreviewPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        updateTexts();
    }
}
