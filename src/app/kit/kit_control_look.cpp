/*
 * Works out the colours of the shared controls from a theme and paints their common parts. A
 * control asks for its look, derives the hover or press layer with kitStateLayer, and passes both
 * to drawKitControlBox, which paints directly or through a rounded patch. The functions keep no
 * state of their own here; theme, button state and painter come from the caller.
 */
#include "app/kit/kit_control_look.h"

#include "app/kit/kit_rounded_patch.h"
#include "app/theme/diary_theme.h"

#include <QAbstractButton>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

QFont kitEmojiFont(const QFont& base)
{
    QFont font(base);
    // Emoji first, then the base's own families (the Chinese face among them) in their order.
    QStringList families = base.families();
    // A font without a family list still has its single family, which must stay as the fallback
    // behind the emoji font.
    if (families.isEmpty()) {
        families.append(base.family());
    }
    families.prepend(QStringLiteral("Noto Color Emoji"));
    font.setFamilies(families);
    return font;
}

KitControlLook kitActionButtonLook(const DiaryTheme& theme, KitActionButtonVariant variant, bool danger)
{
    const DiaryColorScheme& s = theme.scheme;
    const QColor accent = danger ? s.error : s.primary;
    const QColor none(Qt::transparent);
    switch (variant) {
    case KitActionButtonVariant::filled:
        return {accent, danger ? s.onError : s.onPrimary, none, 700};
    case KitActionButtonVariant::tinted:
        return {colorAt(accent, theme.pick(0.18, 0.08)), accent, colorAt(accent, theme.pick(0.24, 0.14)), 700};
    // Danger colours only the text and the border here; the ground stays the card colour.
    case KitActionButtonVariant::outline:
        return {colorAt(theme.cardColor, theme.pick(0.6, 0.52)), danger ? s.error : s.onSurface,
                danger ? colorAt(s.error, 0.2) : colorAt(s.outlineVariant, 0.42), 700};
    case KitActionButtonVariant::plain:
        break;
    }
    // Reached by the plain variant: no ground and no border, only the accent as text colour.
    return {none, accent, none, 700};
}

KitControlLook kitPillLook(const DiaryTheme& theme, bool selected)
{
    const DiaryColorScheme& s = theme.scheme;
    if (selected) {
        return {colorAt(s.primary, theme.pick(0.2, 0.08)), s.primary, colorAt(s.primary, theme.pick(0.28, 0.16)), 700};
    }
    // The weight is 600 here and 700 when selected, so a label's width can differ between the two
    // states.
    return {colorAt(theme.cardColor, theme.pick(0.58, 0.48)), s.onSurfaceVariant,
            colorAt(s.outlineVariant, theme.pick(0.42, 0.28)), 600};
}

void drawKitSpinner(QPainter& painter, const QRectF& box, qreal angle, const QColor& color,
                    const KitSpinnerStroke& stroke)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, stroke.width);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Qt angles are in 1/16 degree and turn counter-clockwise; the arc spins clockwise.
    painter.drawArc(box.adjusted(stroke.inset, stroke.inset, -stroke.inset, -stroke.inset), qRound(-angle * 16),
                    270 * 16);
    painter.restore();
}

bool isKitThemeChange(QEvent::Type type)
{
    return type == QEvent::StyleChange || type == QEvent::PaletteChange || type == QEvent::FontChange;
}

int kitTextWidth(const QFont& font, const QString& text)
{
    // An advance of 41.2 gives 42; rounding to nearest would leave the text short of room.
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

namespace {

void drawControlBoxShape(QPainter& painter, const QRectF& bounds, qreal radius, const KitControlLook& look,
                         const QColor& stateLayer)
{
    // Moves the path to the middle of the edge pixels, so that the 1-wide border fills whole
    // pixels instead of blurring over two.
    const QRectF box = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    // A large radius gives a pill: bounds 32 high leave a box of 31 and a radius of at most 15.5.
    const qreal r = std::min(radius, box.height() / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, r, r);
    painter.fillPath(shape, look.background);
    if (stateLayer.alpha() > 0) {
        painter.fillPath(shape, stateLayer);
    }
    if (look.border.alpha() > 0) {
        painter.setPen(QPen(look.border, 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
}

} // namespace

void drawKitControlBox(QPainter& painter, const QRectF& bounds, qreal radius, const KitControlLook& look,
                       const QColor& stateLayer)
{
    // Nothing would be visible, so no patch is made for it.
    if (look.background.alpha() == 0 && stateLayer.alpha() == 0 && look.border.alpha() == 0) {
        return;
    }
    // Lists repaint their pills and buttons at every step of a scroll: where the box lies on
    // whole pixels its corners are copied from a patch drawn once.
    if (!kitPatchFits(painter, bounds)) {
        drawControlBoxShape(painter, bounds, radius, look, stateLayer);
        return;
    }
    // The same cap as in drawControlBoxShape, whose box is 1 lower than the bounds.
    const qreal r = std::min(radius, (bounds.height() - 1) / 2);
    // The three colours, the size, the radius and the pixel ratio are passed along because the
    // drawing depends on all of them; a new input to the drawing belongs here too. A 32-bit colour
    // value fits a qreal exactly. The lambda captures by reference and is valid only during this
    // call.
    const KitRoundedPatch patch = kitRoundedPatch(
        QStringLiteral("control"), {qreal(look.background.rgba()), qreal(stateLayer.rgba()), qreal(look.border.rgba())},
        bounds.size(), r, painter.device()->devicePixelRatioF(),
        [&](QPainter& canvas, const QRectF& box) { drawControlBoxShape(canvas, box, r, look, stateLayer); });
    drawKitRoundedPatch(painter, bounds, patch);
}

void drawKitFocusRing(QPainter& painter, const QRectF& bounds, qreal radius, const QColor& color)
{
    // At 2 wide, the stroke covers the strip from 0.5 to 2.5 inside the bounds.
    const QRectF ring = bounds.adjusted(1.5, 1.5, -1.5, -1.5);
    // The radius shrinks with the inset, so 12 becomes 10.5, and it stops at 0 for square corners.
    // Pen and brush stay changed on the caller's painter.
    const qreal r = std::max<qreal>(0, std::min(radius, bounds.height() / 2) - 1.5);
    painter.setPen(QPen(colorAt(color, 0.6), 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ring, r, r);
}

QColor kitStateLayer(const QAbstractButton* button, const QColor& content)
{
    if (!button->isEnabled()) {
        return Qt::transparent;
    }
    // Tested before the hover, since a pressed button is normally under the mouse as well.
    if (button->isDown()) {
        return colorAt(content, 0.12);
    }
    if (button->underMouse()) {
        return colorAt(content, 0.08);
    }
    return Qt::transparent;
}
