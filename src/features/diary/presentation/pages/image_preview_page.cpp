/*
 * Fills the shared preview frame with one photo: a zooming viewer as the panel and a card that
 * carries the file's label. The constructor settles the layout once, by whether a medium was
 * given; after that only the card's texts change, when the locale does.
 */
#include "features/diary/presentation/pages/image_preview_page.h"

#include "app/localization/app_strings.h"
#include "features/diary/presentation/localization/diary_record_strings.h"
#include "features/diary/presentation/localization/media_strings.h"
#include "features/diary/presentation/pages/media_preview_frame.h"
#include "features/diary/presentation/views/image_zoom_view.h"

#include <QEvent>
#include <QFileInfo>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

ImagePreviewPage::ImagePreviewPage(ProviderContainer& container, std::optional<DiaryMedia> media, QWidget* parent)
    : QWidget(parent)
    , m_media(std::move(media))
{
    setObjectName(QStringLiteral("image-preview-page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frame = new MediaPreviewFrame(
        container, [](const QLocale& locale) { return AppStrings(locale).imagePreviewPageTitle(); }, this);
    layout->addWidget(m_frame);
    if (!m_media) {
        m_frame->setNotice([](const QLocale& locale) { return MediaStrings(locale).noImageSelected(); });
        return;
    }
    m_viewer = new ImageZoomView(m_media->path);
    m_card = new MediaPreviewCard;
    m_frame->setContent(m_viewer, m_card,
                        [](QSize available, int, bool wide) { return panelHeight(available.height(), wide); });
    updateTexts();
}

// The frame passes a height already freed of its insets. With 600 to fill, the wide form gives 600
// - 24 = 576 and the narrow one 600 * 0.56 = 336; with 1000 both reach their caps, 760 and 520.
int ImagePreviewPage::panelHeight(int availableHeight, bool wide)
{
    if (wide) {
        return std::clamp(availableHeight - 24, 420, 760);
    }
    return std::clamp(int(std::lround(availableHeight * 0.56)), 280, 520);
}

void ImagePreviewPage::updateTexts()
{
    // No card means no medium, so this check also guards the dereference of m_media below. The
    // notice shown in that case is retranslated by the frame itself.
    if (!m_card) {
        return;
    }
    m_card->setTexts(MediaStrings(locale()).previewPhoto(),
                     {{DiaryRecordStrings(locale()).mediaLabel(*m_media, QFileInfo(m_media->path).fileName()), 12}});
}

void ImagePreviewPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        updateTexts();
    }
}
