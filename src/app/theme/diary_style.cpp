/*
 * Draws check boxes, switches and combo boxes from the current theme and leaves other elements to
 * the base style. A switch is a check box with a certain role property, so the size and drawing
 * paths both ask isSwitch(). For combo boxes, the size, the sub-rectangles and the painting rely
 * on the same paddings and arrow width and have to change together. The setters at the end store a
 * dynamic property and then polish the widget again so that the new value shows.
 */
#include "app/theme/diary_style.h"

#include "app/icons/material_icons.h"
#include "app/kit/kit_scroll_indicator.h"
#include "app/theme/diary_theme.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace {

bool isSwitch(const QWidget* widget)
{
    return widget &&
           widget->property(diaryStyleProperty::role).toString() == diaryStyleRoleName(DiaryStyleRole::switchToggle);
}

void repolish(QWidget* widget)
{
    // Style sheet rules that select on a property are matched when a widget is polished, so a
    // changed property has no effect on them until the widget is unpolished and polished again.
    if (widget->style()) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
    widget->update();
}

} // namespace

// Keeps the address of the theme, not a copy, so a temporary must not be passed.
DiaryProxyStyle::DiaryProxyStyle(const DiaryTheme& theme, QStyle* base)
    : QProxyStyle(base ? base : QStyleFactory::create(QStringLiteral("Fusion")))
    , m_theme(&theme)
{
    setObjectName(QStringLiteral("diary-proxy-style"));
}

void DiaryProxyStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
        // Runs on every polish, including those from repolish(), so the same area can be passed to
        // attach() more than once.
        KitScrollIndicator::attach(area);
    }
}

int DiaryProxyStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    // The indicator's size depends on the role: 52 by 32 for a switch, 18 by 18 for a plain check
    // box. drawPrimitive() makes the same choice, so the space reserved fits what is drawn.
    case PM_IndicatorWidth:
        return isSwitch(widget) ? switchWidth : checkBoxSize;
    case PM_IndicatorHeight:
        return isSwitch(widget) ? switchHeight : checkBoxSize;
    case PM_CheckBoxLabelSpacing:
        return 10;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QIcon DiaryProxyStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                    const QWidget* widget) const
{
    if (standardIcon == SP_LineEditClearButton) {
        const QColor color = m_theme->scheme.onSurfaceVariant;
        // The same colour is passed twice, and without a widget to ask, the pixel ratio is taken
        // as 1.
        return materialQIcon(QStringLiteral("close"), color, color, 18,
                             widget ? widget->devicePixelRatioF() : qreal(1));
    }
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

void DiaryProxyStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const
{
    if (element == PE_IndicatorCheckBox) {
        if (isSwitch(widget)) {
            drawSwitch(option, painter);
        } else {
            drawCheckBox(option, painter);
        }
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void DiaryProxyStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                         const QWidget* widget) const
{
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    // Without combo box options there is nothing to read the sub-controls from, so the base style
    // draws instead.
    if (control != CC_ComboBox || !combo) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Drawn like the text fields: filled, rounded, a border only when focused or in error.
    const auto& field = m_theme->components.textField;
    const bool enabled = option->state & State_Enabled;
    const bool focused = option->state & State_HasFocus;
    const bool error = widget && widget->property(diaryStyleProperty::error).toBool();
    const QRectF box = QRectF(option->rect);
    // Capped at half the height, so a low box gets round ends: a radius of 16 in a box 24 high
    // becomes 12.
    const qreal radius = std::min<qreal>(field.radius, box.height() / 2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(field.fill);
    painter->drawRoundedRect(box, radius, radius);
    if (focused || error) {
        // An error takes precedence over focus; a field with both gets the focused error border.
        const DiaryBorder& border =
            error ? (focused ? field.focusedErrorBorder : field.errorBorder) : field.focusedBorder;
        // A pen is centred on its path, so the path moves inwards by half the width to keep the
        // stroke inside the box. A border of 2 insets it by 1 and takes 1 off the radius, which
        // keeps the outer curve in line with the fill.
        const qreal half = border.width / 2;
        painter->setPen(QPen(border.color, border.width));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(box.adjusted(half, half, -half, -half), radius - half, radius - half);
    }
    painter->restore();

    if (combo->subControls & SC_ComboBoxArrow) {
        const QRect arrow = subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget);
        // At most 20, less in a small arrow area, and an empty area draws no glyph.
        const int size = std::min({20, arrow.width(), arrow.height()});
        if (size > 0) {
            const QColor color = enabled ? field.icon : colorAt(m_theme->scheme.onSurface, 0.38);
            const QPixmap chevron =
                materialIcon(QStringLiteral("expand_more"), color, size, painter->device()->devicePixelRatioF());
            // QRect::center() rounds down for even sizes, hence the added 1. An arrow area 24 wide
            // at x 0 has its centre at 11, so a glyph of 20 starts at 11 + 1 - 10 = 2 and leaves 2
            // on both sides.
            const QRectF target(arrow.center().x() + 1 - size / 2.0, arrow.center().y() + 1 - size / 2.0, size, size);
            // The source rectangle is the pixmap's full size in device pixels, so the whole glyph
            // is scaled into the target at any pixel ratio.
            painter->drawPixmap(target, chevron, QRectF(QPointF(0, 0), QSizeF(chevron.size())));
        }
    }
}

QRect DiaryProxyStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                                      const QWidget* widget) const
{
    if (control != CC_ComboBox) {
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    }
    const auto& field = m_theme->components.textField;
    const QRect rect = option->rect;
    switch (subControl) {
    case SC_ComboBoxArrow:
        // QRect::right() is the last pixel inside, so 1 is added to get the edge. With a width of
        // 200 and a padding of 16, the arrow starts at 200 - 24 - 8 = 168 and leaves 8 after it.
        return QRect(rect.right() + 1 - comboArrowWidth - field.paddingHorizontal / 2, rect.top(), comboArrowWidth,
                     rect.height());
    case SC_ComboBoxEditField:
        // Ends just where the arrow begins: with the same numbers it covers 16 to 167, so text
        // never runs under the chevron.
        return rect.adjusted(field.paddingHorizontal, 0, -(comboArrowWidth + field.paddingHorizontal / 2), 0);
    case SC_ComboBoxFrame:
    case SC_ComboBoxListBoxPopup:
        return rect;
    default:
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    }
}

QSize DiaryProxyStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                        const QWidget* widget) const
{
    if (type != CT_ComboBox) {
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
    const auto& field = m_theme->components.textField;
    // Adds back what subControlRect() takes away: a full padding before the text, the arrow, and
    // half a padding after it. A padding of 16 gives 24 + 24 = 48 extra.
    return QSize(size.width() + field.paddingHorizontal * 3 / 2 + comboArrowWidth,
                 size.height() + 2 * field.paddingVertical);
}

void DiaryProxyStyle::drawCheckBox(const QStyleOption* option, QPainter* painter) const
{
    const auto& style = m_theme->components.checkBox;
    const DiaryColorScheme& scheme = m_theme->scheme;
    const bool enabled = option->state & State_Enabled;
    const bool on = option->state & State_On;
    const bool partial = option->state & State_NoChange;
    // The box is the largest square that fits, centred: in a rectangle 30 by 18 it is 18 wide and
    // starts 6 in.
    const qreal side = std::min(option->rect.width(), option->rect.height());
    const QRectF box(option->rect.x() + (option->rect.width() - side) / 2,
                     option->rect.y() + (option->rect.height() - side) / 2, side, side);
    const qreal radius = std::min<qreal>(style.radius, side / 2);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (on || partial) {
        const QColor fill = enabled ? style.checkedFill : colorAt(scheme.onSurface, 0.38);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(box, radius, radius);
        const QColor mark = enabled ? style.checkMark : scheme.surface;
        // The partial state is tested first, so it shows a bar even if the on state is set too.
        // With a side of 18 the bar is inset by 5.04 at each end.
        if (partial) {
            painter->setPen(QPen(mark, 2, Qt::SolidLine, Qt::RoundCap));
            painter->drawLine(QPointF(box.left() + side * 0.28, box.center().y()),
                              QPointF(box.right() - side * 0.28, box.center().y()));
        } else {
            painter->drawPixmap(box.toAlignedRect(), materialIcon(QStringLiteral("check"), mark, int(side),
                                                                  painter->device()->devicePixelRatioF()));
        }
    } else {
        const QColor border = enabled ? style.border.color : colorAt(scheme.onSurface, 0.38);
        const qreal width = style.border.width;
        painter->setPen(QPen(border, width));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(box.adjusted(width / 2, width / 2, -width / 2, -width / 2), radius, radius);
    }
    painter->restore();
}

void DiaryProxyStyle::drawSwitch(const QStyleOption* option, QPainter* painter) const
{
    const auto& style = m_theme->components.switchStyle;
    const bool enabled = option->state & State_Enabled;
    const bool on = option->state & State_On;
    const QRectF track(option->rect.x() + (option->rect.width() - switchWidth) / 2.0,
                       option->rect.y() + (option->rect.height() - switchHeight) / 2.0, switchWidth, switchHeight);
    const qreal radius = switchHeight / 2.0;
    const qreal outline = 2;
    const qreal thumbDiameter = 24;
    // The thumb's centre sits one end radius from the track's end: for a track starting at 0, x is
    // 16 when off and 52 - 16 = 36 when on. A diameter of 24 in a height of 32 leaves a gap of 4.
    const QPointF thumbCenter(on ? track.right() - radius : track.left() + radius, track.center().y());

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (!enabled) {
        // Fades the track, thumb and icon alike, so the colours below need no disabled variants;
        // restore() ends it.
        painter->setOpacity(0.38);
    }
    if (on) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(style.selectedTrack);
        painter->drawRoundedRect(track, radius, radius);
    } else {
        painter->setPen(QPen(style.trackOutline, outline));
        painter->setBrush(style.track);
        // Inset by half the outline, so that the stroke stays inside the 52 by 32 track.
        painter->drawRoundedRect(track.adjusted(outline / 2, outline / 2, -outline / 2, -outline / 2),
                                 radius - outline / 2, radius - outline / 2);
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(on ? style.selectedThumb : style.thumb);
    painter->drawEllipse(thumbCenter, thumbDiameter / 2, thumbDiameter / 2);
    const int iconSize = style.thumbIconSize;
    const QPixmap icon =
        materialIcon(on ? QStringLiteral("check") : QStringLiteral("close"), on ? style.selectedIcon : style.icon,
                     iconSize, painter->device()->devicePixelRatioF());
    painter->drawPixmap(QRectF(thumbCenter.x() - iconSize / 2.0, thumbCenter.y() - iconSize / 2.0, iconSize, iconSize),
                        icon, QRectF(QPointF(0, 0), QSizeF(icon.size())));
    painter->restore();
}

void setDiaryStyleRole(QWidget* widget, DiaryStyleRole role)
{
    // The property has to be set before repolish(), since polishing is what reads it into the
    // style sheet's rules.
    widget->setProperty(diaryStyleProperty::role, diaryStyleRoleName(role));
    repolish(widget);
}

void setDiaryTextRole(QWidget* widget, DiaryTextRole role)
{
    widget->setProperty(diaryStyleProperty::text, diaryTextRoleName(role));
    repolish(widget);
}

void setDiaryError(QWidget* widget, bool error)
{
    // Besides the style sheet, drawComplexControl() reads this property at each paint, so a combo
    // box can show the error border too.
    widget->setProperty(diaryStyleProperty::error, error);
    repolish(widget);
}
