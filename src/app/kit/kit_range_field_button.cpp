/*
 * Draws one clickable field of a date range, a caption above a date, in a rounded box whose
 * colours fade between a plain and a highlighted look. The date is held as the button's own text
 * and the caption in a member; both feed the size hint, the painting and the accessible name.
 * setHighlighted() sends an animation from its present value to 0 or 1, each step asks for a
 * repaint, and look() turns the value into colours. A click does not change the highlight here:
 * whoever owns the field has to call setHighlighted().
 */
#include "app/kit/kit_range_field_button.h"

#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "app/themed_snackbar.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

KitRangeFieldButton::KitRangeFieldButton(const QString& caption, QWidget* parent)
    : QAbstractButton(parent)
    , m_caption(caption)
{
    setObjectName(QStringLiteral("kit-range-field"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_highlight.setDuration(transitionMs);
    m_highlight.setEasingCurve(QEasingCurve::OutCubic);
    // Both ends start at 0 so that currentValue() is already a valid number when the first
    // setHighlighted() reads it.
    m_highlight.setStartValue(0.0);
    m_highlight.setEndValue(0.0);
    connect(&m_highlight, &QVariantAnimation::valueChanged, this, [this] { update(); });
    updateAccessibleName();
}

void KitRangeFieldButton::setCaption(const QString& caption)
{
    m_caption = caption;
    updateAccessibleName();
    updateGeometry();
    update();
}

void KitRangeFieldButton::setDateText(const QString& date)
{
    if (date == text()) {
        return;
    }
    // Kept as the button's text, which is also what dateText() returns.
    setText(date);
    updateAccessibleName();
    updateGeometry();
    update();
}

void KitRangeFieldButton::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted) {
        return;
    }
    m_highlighted = highlighted;
    // From wherever the look is now, so that a quick second change does not jump.
    const qreal now = m_highlight.currentValue().toReal();
    m_highlight.stop();
    // A field switched off when its value has reached 0.6 runs from 0.6 to 0, again over the full
    // duration.
    m_highlight.setStartValue(now);
    m_highlight.setEndValue(highlighted ? 1.0 : 0.0);
    if (isVisible()) {
        m_highlight.start();
    } else {
        // A hidden field skips the fade. Moving to the end time sets the current value to the new
        // end, so the next change starts from the right place.
        m_highlight.setCurrentTime(transitionMs);
    }
    update();
}

KitControlLook KitRangeFieldButton::restingLook(bool highlighted)
{
    const DiaryColorScheme& s = appliedDiaryTheme().scheme;
    if (highlighted) {
        // Both looks carry the same weight, so a change of highlight alters colours only and needs
        // no new layout.
        return {colorAt(s.primary, 0.12), s.primary, colorAt(s.primary, 0.18), 700};
    }
    return {colorAt(s.surface, 0.58), s.onSurface, colorAt(s.outlineVariant, 0.32), 700};
}

KitControlLook KitRangeFieldButton::look() const
{
    // At rest the flag decides, which gives exactly one of the two looks. While running, a value
    // of 0.25 mixes each colour a quarter of the way to the highlighted one. The looks are built
    // anew at each call, so a theme change during the fade is picked up at the next paint.
    const qreal t = m_highlight.state() == QAbstractAnimation::Running ? m_highlight.currentValue().toReal()
                                                                       : (m_highlighted ? 1.0 : 0.0);
    const KitControlLook from = restingLook(false);
    const KitControlLook to = restingLook(true);
    return {lerpColor(from.background, to.background, t), lerpColor(from.content, to.content, t),
            lerpColor(from.border, to.border, t), 700};
}

QFont KitRangeFieldButton::captionFont() const
{
    return appliedDiaryTheme().text.labelMedium.font(font());
}

QFont KitRangeFieldButton::dateFont() const
{
    return appliedDiaryTheme().text.titleSmall.font(font());
}

QSize KitRangeFieldButton::sizeHint() const
{
    const QFont caption = captionFont();
    const QFont date = dateFont();
    // The wider of the two lines sets the width: 50 and 80 give 80 + 2 * 14 = 108. Heights of 16
    // and 20 give 16 + 4 + 20 + 2 * 10 = 60.
    const int width = std::max(kitTextWidth(caption, m_caption), kitTextWidth(date, text()));
    const int height = QFontMetrics(caption).height() + captionSpacing + QFontMetrics(date).height();
    return {width + 2 * paddingHorizontal, height + 2 * paddingVertical};
}

QSize KitRangeFieldButton::minimumSizeHint() const
{
    // Measured on a fixed ten-character sample, so the least width does not move as dates change.
    // A longer caption or date is elided when painted.
    return {2 * paddingHorizontal + kitTextWidth(dateFont(), QStringLiteral("0000-00-00")), sizeHint().height()};
}

void KitRangeFieldButton::paintEvent(QPaintEvent*)
{
    const DiaryTheme& theme = appliedDiaryTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const KitControlLook colors = look();
    drawKitControlBox(painter, rect(), cornerRadius, colors, kitStateLayer(this, colors.content));
    if (hasFocus() && m_keyboardFocus) {
        drawKitFocusRing(painter, rect(), cornerRadius, theme.scheme.primary);
    }

    const QRect box = rect().adjusted(paddingHorizontal, paddingVertical, -paddingHorizontal, -paddingVertical);
    const QFont caption = captionFont();
    const QFont date = dateFont();
    const int captionHeight = QFontMetrics(caption).height();
    painter.setFont(caption);
    // The caption keeps this colour in both looks; only the date takes the content colour that
    // fades.
    painter.setPen(theme.scheme.onSurfaceVariant);
    painter.drawText(QRect(box.left(), box.top(), box.width(), captionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(caption).elidedText(m_caption, Qt::ElideRight, box.width()));
    painter.setFont(date);
    painter.setPen(colors.content);
    const int dateTop = box.top() + captionHeight + captionSpacing;
    // QRect::bottom() is the last row inside, hence the + 1. In a field 60 high the box runs from
    // 10 to 49; a caption of 16 puts the date at 30 and leaves 50 - 30 = 20 for it.
    painter.drawText(QRect(box.left(), dateTop, box.width(), box.bottom() + 1 - dateTop),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(date).elidedText(text(), Qt::ElideRight, box.width()));
}

void KitRangeFieldButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (isKitThemeChange(event->type())) {
        // The fonts come from the theme, so a restyle can change the size as well as the colours.
        updateGeometry();
        update();
    }
}

bool KitRangeFieldButton::event(QEvent* event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        update();
    }
    return QAbstractButton::event(event);
}

void KitRangeFieldButton::focusInEvent(QFocusEvent* event)
{
    // Stays set when focus leaves, so paintEvent() checks hasFocus() too.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                      event->reason() == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

void KitRangeFieldButton::updateAccessibleName()
{
    // Without a name of its own, the button would be announced by its text alone, a date with no
    // hint of which field it belongs to. The caption "Start" gives "Start: " and the date, or just
    // "Start" while there is no date.
    setAccessibleName(text().isEmpty() ? m_caption : m_caption + u": " + text());
}
