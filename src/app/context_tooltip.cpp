/*
 * Draws a small icon button and manages the help bubble it opens over the window. Hovering opens
 * the bubble with no time limit and leaving closes it; a click or key press goes through showTip,
 * which pins it and starts the animation that closes it on finishing. The bubble is a child of the
 * window, not of the icon, so the icon hides and deletes it itself and holds it through a
 * QPointer, which turns null if the window deletes the bubble first.
 */
#include "app/context_tooltip.h"

#include "app/icons/material_icons.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

/// The help text over the window: the theme's tooltip box with the text wrapped inside.
class TooltipTip final : public QWidget {
public:
    TooltipTip(const QString& text, QWidget* window)
        : QWidget(window)
        , m_text(text)
    {
        setObjectName(QStringLiteral("context-tooltip-tip"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(text);
    }

    QString text() const { return m_text; }

    /// The size the tip needs when it may be at most maxWidth wide.
    QSize sizeFor(int maxWidth) const
    {
        const auto& style = appliedDiaryTheme().components.tooltip;
        // Takes the padding off both sides before wrapping: a maxWidth of 360 with a padding of 10
        // would leave 340 for the text. The width stays at least 1 even when the padding alone
        // fills the space.
        const int textWidth = std::max(1, maxWidth - 2 * style.paddingHorizontal);
        const QRect bounds =
            QFontMetrics(textFont()).boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, m_text);
        return {bounds.width() + 2 * style.paddingHorizontal, bounds.height() + 2 * style.paddingVertical};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const auto& style = appliedDiaryTheme().components.tooltip;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(style.background);
        painter.drawRoundedRect(QRectF(rect()), style.radius, style.radius);
        painter.setFont(textFont());
        painter.setPen(style.text.color);
        painter.drawText(rect().adjusted(style.paddingHorizontal, style.paddingVertical, -style.paddingHorizontal,
                                         -style.paddingVertical),
                         Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
            update();
        }
    }

private:
    // Both sizeFor and paintEvent use this font; measuring with another one could wrap the text
    // differently from how it is painted.
    QFont textFont() const { return appliedDiaryTheme().components.tooltip.text.font(font()); }

    QString m_text;
};

} // namespace

ContextTooltip::ContextTooltip(const QString& helpText, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("context-tooltip"));
    setAttribute(Qt::WA_Hover);
    m_showTime.setStartValue(0);
    m_showTime.setEndValue(showMs);
    m_showTime.setDuration(showMs);
    connect(&m_showTime, &QAbstractAnimation::finished, this, &ContextTooltip::hideTip);
    setHelpText(helpText);
}

ContextTooltip::~ContextTooltip()
{
    delete m_tip.data();
}

void ContextTooltip::setHelpText(const QString& helpText)
{
    m_helpText = helpText;
    setAccessibleName(tipText());
    // A tip already on screen still has the old text, so it is closed; openTip builds a new one
    // the next time.
    if (isTipShown()) {
        hideTip();
    }
    updateShape();
}

void ContextTooltip::updateShape()
{
    const bool blank = isBlank();
    setFixedSize(blank ? QSize(0, 0) : sizeHint());
    setFocusPolicy(blank ? Qt::NoFocus : Qt::StrongFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents, blank);
    setCursor(blank ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

QSize ContextTooltip::sizeHint() const
{
    if (isBlank()) {
        return {0, 0};
    }
    return {iconSize + 2 * padding, iconSize + 2 * padding};
}

void ContextTooltip::showTip()
{
    if (isBlank()) {
        return;
    }
    // Pinning matters even when hovering has already opened the tip: without it the next
    // HoverLeave would close the tip before its time is up.
    m_pinned = true;
    openTip();
    // start() does nothing on a running animation, so the stop is what gives a repeated click the
    // full 4 seconds.
    m_showTime.stop();
    m_showTime.start();
}

void ContextTooltip::openTip()
{
    QWidget* window = this->window();
    if (!window || window == this) {
        return;
    }
    // The cast holds because m_tip is set only below, to a TooltipTip. The tip is reused between
    // openings until its text differs.
    auto* tip = static_cast<TooltipTip*>(m_tip.data());
    if (!tip || tip->text() != tipText()) {
        delete tip;
        tip = new TooltipTip(tipText(), window);
        m_tip = tip;
    }

    // Centred on the icon and above it where there is room, else below it; inside the window.
    const int maxWidth = std::max(1, std::min(maxTipWidth, window->width() - 2 * tipMargin));
    const QSize size = tip->sizeFor(maxWidth);
    const QPoint centre = mapTo(window, rect().center());
    // Near the right edge of a window 400 wide, a tip of 200 centred on 380 would start at 280 and
    // is clamped to 400 - 8 - 200 = 192. The inner max keeps the upper bound from falling below
    // tipMargin, which std::clamp does not allow.
    const int x = std::clamp(centre.x() - size.width() / 2, tipMargin,
                             std::max(tipMargin, window->width() - tipMargin - size.width()));
    int y = centre.y() - tipOffset - size.height();
    // With the centre at 50 and a tip 40 high, y is 50 - 24 - 40 = -14, less than the margin of 8,
    // so the tip goes below the icon at 74.
    if (y < tipMargin) {
        y = centre.y() + tipOffset;
    }
    tip->setGeometry(QRect(QPoint(x, y), size));
    tip->raise();
    tip->show();
}

void ContextTooltip::hideTip()
{
    m_pinned = false;
    m_showTime.stop();
    if (m_tip) {
        m_tip->hide();
    }
}

bool ContextTooltip::isTipShown() const
{
    return m_tip && m_tip->isVisible();
}

QWidget* ContextTooltip::tip() const
{
    return isTipShown() ? m_tip.data() : nullptr;
}

bool ContextTooltip::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
        if (!isBlank() && !isTipShown()) {
            openTip();
        }
        update();
        break;
    case QEvent::HoverLeave:
        if (!m_pinned) {
            hideTip();
        }
        update();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void ContextTooltip::paintEvent(QPaintEvent*)
{
    if (isBlank()) {
        return;
    }
    const DiaryTheme& theme = appliedDiaryTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colorAt(theme.scheme.primary, 0.08));
        painter.drawEllipse(circle);
    }
    if (hasFocus() && m_keyboardFocus) {
        // The ring is inset by 1 more because a pen 2 wide paints 1 to each side of its line, and
        // the outer half would otherwise be cut off at the widget's edge.
        painter.setPen(QPen(colorAt(theme.scheme.primary, 0.6), 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
    painter.drawPixmap(padding, padding,
                       materialIcon(QStringLiteral("info_outlined"), theme.scheme.onSurfaceVariant, iconSize, this));
}

void ContextTooltip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !isBlank()) {
        // QWidget's own handler ignores the press, which would pass it to the parent along with
        // the release that showTip waits for.
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ContextTooltip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !isBlank() && rect().contains(event->position().toPoint())) {
        showTip();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ContextTooltip::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (!isBlank() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        showTip();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ContextTooltip::focusInEvent(QFocusEvent* event)
{
    // Set before the base call, which schedules the repaint that reads it. Focus gained by a click
    // draws no ring.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QWidget::focusInEvent(event);
}

void ContextTooltip::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
        update();
    }
}

void ContextTooltip::hideEvent(QHideEvent* event)
{
    // The tip belongs to the window, so hiding the icon, for example by switching pages, would
    // otherwise leave it on screen.
    hideTip();
    QWidget::hideEvent(event);
}
