/*
 * Lays out a media preview below a bar with a back control, and paints the info card that goes
 * with it. The frame owns the bar and a scrolling body; a page then calls either setNotice() or
 * setContent() to fill that body. Content is placed by hand in Body::arrange(), which runs when
 * the parts are set and again on each resize, asking the page's callback for the panel's height
 * and the card for its own. Texts come from callbacks that take a locale, so the frame can fetch
 * them anew when the language or the style changes.
 */
#include "features/diary/presentation/pages/media_preview_frame.h"

#include "app/kit/kit_control_look.h"
#include "app/kit/kit_pressable.h"
#include "app/router.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_style.h"
#include "app/theme/diary_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

/// Places the panel and the card by the width, in a column that scrolls when it is taller than
/// the page.
class MediaPreviewFrame::Body final : public QScrollArea {
public:
    explicit Body(QWidget* parent)
        : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("media-preview-body"));
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // arrange() sizes the content itself, so the scroll area must not stretch it to the
        // viewport; setNotice() switches this on for the notice.
        setWidgetResizable(false);
        setDiaryStyleRole(this, DiaryStyleRole::transparent);
        m_content = new QWidget;
        m_content->setObjectName(QStringLiteral("media-preview-content"));
        setWidget(m_content);
    }

    QWidget* content() const { return m_content; }

    void setParts(QWidget* panel, QWidget* card, PanelHeight panelHeight)
    {
        m_panel = panel;
        m_card = card;
        m_panelHeight = std::move(panelHeight);
        // Moving a widget to a new parent hides it, hence the show() calls below.
        panel->setParent(m_content);
        card->setParent(m_content);
        panel->show();
        card->show();
        arrange();
    }

    void arrange()
    {
        const QSize available = viewport()->size();
        // Before setContent(), and in the notice case, there is no panel to place; with an empty
        // viewport there is no room to share out. The content then just takes the viewport's size.
        if (!m_panel || available.isEmpty()) {
            m_content->resize(available);
            return;
        }
        // The viewport's width decides, not the page's: a vertical scroll bar that takes up room
        // can tip a page near the threshold into the narrow form.
        const bool wide = isWide(available.width());
        // The height the panel may take is what lies inside the insets above and below.
        const QSize inside(available.width(), std::max(0, available.height() - 2 * inset));
        if (wide) {
            // A viewport 1100 wide leaves the panel 1100 - 48 - 24 - 280 = 748. At the threshold
            // of 1024 it is still 672, so the width cannot go negative here.
            const int panelWidth = available.width() - 2 * inset - wideGap - cardWidth;
            const int panelHeight = m_panelHeight(inside, panelWidth, true);
            m_panel->setGeometry(inset, inset, panelWidth, panelHeight);
            const int cardHeight = m_card->heightForWidth(cardWidth);
            m_card->setGeometry(inset + panelWidth + wideGap, inset, cardWidth, cardHeight);
            // The taller of the two parts sets the height. The content is never lower than the
            // viewport, and only what goes beyond it scrolls.
            m_content->resize(available.width(),
                              std::max(available.height(), inset + std::max(panelHeight, cardHeight) + inset));
        } else {
            // A viewport 600 wide gives both parts 552. The card comes after the panel because its
            // top depends on the height the panel was given.
            const int width = available.width() - 2 * inset;
            const int panelHeight = m_panelHeight(inside, width, false);
            m_panel->setGeometry(inset, inset, width, panelHeight);
            const int cardHeight = m_card->heightForWidth(width);
            m_card->setGeometry(inset, inset + panelHeight + narrowGap, width, cardHeight);
            m_content->resize(available.width(),
                              std::max(available.height(), inset + panelHeight + narrowGap + cardHeight + inset));
        }
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        arrange();
    }

private:
    QWidget* m_content = nullptr;
    QWidget* m_panel = nullptr;
    QWidget* m_card = nullptr;
    PanelHeight m_panelHeight;
};

MediaPreviewFrame::MediaPreviewFrame(ProviderContainer& container, Text title, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_title(std::move(title))
{
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("media-preview-bar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 12, 24, 4);
    row->setSpacing(8);
    m_back = new KitActionButton(QString(), KitActionButtonVariant::plain, bar);
    m_back->setObjectName(QStringLiteral("media-preview-back"));
    m_back->setIconName(QStringLiteral("arrow_back"));
    m_back->setMinHeight(0);
    m_back->setInsets(QMargins(10, 10, 10, 10));
    m_back->setOnPressed([this] { goBack(); });
    m_titleLabel = new QLabel(bar);
    m_titleLabel->setObjectName(QStringLiteral("media-preview-title"));
    m_titleLabel->setTextFormat(Qt::PlainText);
    row->addWidget(m_back);
    row->addWidget(m_titleLabel, 1);
    column->addWidget(bar);

    m_body = new Body(this);
    column->addWidget(m_body, 1);
    // Lives in the content from the start but stays hidden and outside any layout until
    // setNotice() is called.
    m_notice = new QLabel(m_body->content());
    m_notice->setObjectName(QStringLiteral("media-preview-notice"));
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    m_notice->hide();
    updateTexts();
}

QWidget* MediaPreviewFrame::body() const
{
    return m_body;
}

void MediaPreviewFrame::setNotice(Text notice)
{
    m_noticeText = std::move(notice);
    m_notice->show();
    // The content now follows the viewport and the layout below fills it, which is what puts the
    // centred label in the middle of the body. Call this once, as a widget takes only one layout,
    // and not together with setContent(), whose parts are placed without a layout.
    m_body->setWidgetResizable(true);
    auto* layout = new QVBoxLayout(m_body->content());
    layout->addWidget(m_notice);
    updateTexts();
}

void MediaPreviewFrame::setContent(QWidget* panel, QWidget* card, PanelHeight panelHeight)
{
    m_panel = panel;
    m_card = card;
    m_body->setParts(panel, card, std::move(panelHeight));
}

void MediaPreviewFrame::goBack()
{
    // A preview opened as the first page has nothing to go back to, so the home page takes its
    // place.
    const std::shared_ptr<AppRouter> router = m_container.read(appRouterProvider);
    if (router->canPop()) {
        router->pop();
    } else {
        router->go(QStringLiteral("/"));
    }
}

void MediaPreviewFrame::updateTexts()
{
    const DiaryTheme& theme = appliedDiaryTheme();
    m_titleLabel->setText(m_title(locale()));
    m_titleLabel->setFont(theme.text.titleLarge.font(font()));
    // The back control shows an icon without a label, so assistive tools get the page's title as
    // its name.
    m_back->setAccessibleName(m_titleLabel->text());
    // Empty unless setNotice() was called, and calling an empty std::function would throw.
    if (m_noticeText) {
        m_notice->setText(m_noticeText(locale()));
        m_notice->setFont(theme.text.bodyLarge.font(font()));
    }
}

void MediaPreviewFrame::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The fonts are taken from the applied theme, so a style change needs the same refresh as a
    // new language.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::StyleChange) {
        updateTexts();
    }
}

// MediaPreviewCard

MediaPreviewCard::MediaPreviewCard(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("media-preview-card"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(20, 20, 20, 20);
    m_layout->setSpacing(0);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("media-preview-card-title"));
    m_title->setWordWrap(true);
    m_title->setTextFormat(Qt::PlainText);
    m_layout->addWidget(m_title);
    m_layout->addStretch();
    applyFonts();
}

void MediaPreviewCard::setTexts(const QString& title, const QList<Line>& lines)
{
    m_title->setText(title);
    // Deleting a label also takes its item out of the layout. What remains after the title is the
    // gaps and the closing stretch, which the loop below removes.
    qDeleteAll(m_lines);
    m_lines.clear();
    // Rebuilt from the title on: the gaps belong to the lines.
    while (m_layout->count() > 1) {
        // Item 0 is the title and stays. Each removal moves the next item up to index 1, so the
        // index does not advance.
        delete m_layout->takeAt(1);
    }
    for (const Line& line : lines) {
        auto* label = new QLabel(line.text, this);
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // One line with a gap of 12 leaves four items in the layout: title, gap of 12, label,
        // stretch.
        m_layout->addSpacing(line.gapBefore);
        m_layout->addWidget(label);
        m_lines.append(label);
    }
    m_layout->addStretch();
    applyFonts();
    updateGeometry();
}

QStringList MediaPreviewCard::texts() const
{
    QStringList result{m_title->text()};
    for (const QLabel* line : m_lines) {
        result.append(line->text());
    }
    return result;
}

int MediaPreviewCard::heightForWidth(int width) const
{
    // Includes the margins: at a width of 280 the wrapped texts get 280 - 2 * 20 = 240. The
    // frame's body relies on this to place the card and size its content.
    return m_layout->totalHeightForWidth(width);
}

void MediaPreviewCard::applyFonts()
{
    const DiaryTheme& theme = appliedDiaryTheme();
    m_title->setFont(theme.text.titleLarge.font(font()));
    for (QLabel* line : std::as_const(m_lines)) {
        line->setFont(theme.text.bodyMedium.font(font()));
    }
}

void MediaPreviewCard::paintEvent(QPaintEvent*)
{
    const DiaryTheme& theme = appliedDiaryTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A theme without a card radius still gets rounded corners, of 24.
    const qreal radius = theme.components.card.radius > 0 ? theme.components.card.radius : 24;
    QPainterPath shape;
    // The half pixel on each side keeps an outline one wide inside the widget, where it would
    // otherwise be cut in half at the edge.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(shape, theme.cardColor);
    if (theme.components.card.border.width > 0 && theme.components.card.border.color.isValid()) {
        painter.setPen(QPen(theme.components.card.border.color, theme.components.card.border.width));
        painter.drawPath(shape);
    }
}

void MediaPreviewCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (isKitThemeChange(event->type()) && event->type() != QEvent::FontChange) {
        applyFonts();
    }
}
