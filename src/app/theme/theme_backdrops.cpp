/*
 * Builds a preset's backdrop from an opaque gradient with a three-colour decoration on top, and
 * keeps the result as an image. paintThemeBackdrop is the direct path: it fills the gradient from
 * backgroundDecoration, then hands over to the painter chosen by backgroundPainter.
 * BackgroundPainter::paint clips, works out the visible part of the area and passes both to the
 * subclass's paintDecoration, which uses that part to limit its loops. renderThemeBackdrop runs
 * the same path into a 32-bit buffer and packs it to 24 bits. ThemeBackdropCache holds one such
 * image, renders it again when preset, pixel size or ratio changes, and copies it to the canvas in
 * row bands.
 */
#include "app/theme/theme_backdrops.h"

#include "app/theme/diary_theme.h"
#include "app/theme/repeated_shape.h"
#include "app/theme/row_bands.h"

#include <QImage>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

/// The area being painted and the part of it that can be seen through the painter.
struct BackgroundPainter::Area {
    // Width and height in logical pixels. Both are finite and above zero when a decoration
    // receives them, because paint returns early otherwise.
    qreal w = 0;
    qreal h = 0;
    /// The shorter side.
    qreal s = 0;
    /// The visible part of the area, in the area's coordinates.
    QRectF visible;
};

namespace {

// Loops step through at most this many visible values. Only a transform that shrinks the area
// far below its size can make more of them visible (an 8K-pixel side holds under 600 steps of
// the smallest step), and then the steps lie closer together than a pixel anyway.
constexpr qint64 maxLoopSteps = 1 << 13;
// Loop indices stay well inside the integers a double represents exactly.
constexpr qreal maxIndex = 9.0e15;

// Reads the alpha from the top byte of the value; QColor's constructor taking a QRgb would ignore
// it and give an opaque colour.
QColor argb(QRgb value)
{
    return QColor::fromRgba(value);
}

/// Calls draw(v) for v = start, start + step, ... while v < end, skipping the values outside
/// [low, high] (where nothing drawn for them could be seen). Counts with integers, so the loop
/// ends for any bounds, also where adding the step no longer changes a huge value.
template <typename Draw>
void forEachStep(qreal start, qreal end, qreal step, qreal low, qreal high, Draw draw)
{
    // The conditions are written as negated comparisons so that a NaN bound or step, for which
    // every comparison is false, returns here too.
    if (!(end > start) || !(high >= low) || !(step > 0)) {
        return;
    }
    // Converting a double outside the range of qint64 is undefined behaviour, so the value is
    // limited before the cast.
    auto clampIndex = [](qreal value) {
        return static_cast<qint64>(std::clamp(value, -maxIndex, maxIndex));
    };
    // Rounding up leaves the end itself out: from 0 to 40 in steps of 20 the count is 2 (0 and
    // 20), while an end of 41 gives 3 and adds 40.
    const qint64 count = clampIndex(std::ceil((end - start) / step));
    // The first index rounds up and the last rounds down, so both land inside the visible range.
    // With start 28, step 52 and a range of 99 to 201, the indices are 2 and 3, which draw at 132
    // and 184.
    const qint64 first = std::max<qint64>(0, clampIndex(std::ceil((low - start) / step)));
    const qint64 last = std::min<qint64>(count - 1, clampIndex(std::floor((high - start) / step)));
    for (qint64 i = first, steps = 0; i <= last && steps < maxLoopSteps; ++i, ++steps) {
        // Each value is computed from its index instead of being added up, so rounding errors do
        // not build up along the loop.
        draw(start + static_cast<qreal>(i) * step);
    }
}

/// The values forEachStep visits, as offsets along one axis.
QList<QPointF> stepOffsets(qreal start, qreal end, qreal step, qreal low, qreal high, Qt::Orientation axis)
{
    // The step goes into x or y and the other coordinate stays 0. The shapes drawn at these
    // offsets are therefore described once, at offset zero.
    QList<QPointF> offsets;
    forEachStep(start, end, step, low, high,
                [&](qreal v) { offsets.append(axis == Qt::Horizontal ? QPointF(v, 0) : QPointF(0, v)); });
    return offsets;
}

/// The rectangle grown on every side by a pen's width (more than its half, for the antialiased rim).
QRectF grown(const QRectF& rect, qreal penWidth)
{
    return rect.adjusted(-penWidth, -penWidth, penWidth, penWidth);
}

// QPen itself starts with a square cap and a bevel join, so both are set here. With the flat
// default a line ends exactly at its end points, and strokeLine can fill it as a rectangle when it
// is horizontal.
QPen strokePen(const QColor& color, qreal width, Qt::PenCapStyle cap = Qt::FlatCap)
{
    QPen pen(color, width);
    pen.setCapStyle(cap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// Without NoPen the circle would also get an outline in whatever pen was used last. The pen and
// brush set here stay on the canvas, so code that draws with a pen after a circle has to set its
// own first.
void fillCircle(QPainter& canvas, const QPointF& center, qreal radius, const QColor& color)
{
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(color);
    canvas.drawEllipse(center, radius, radius);
}

/// The unfilled arc of the ellipse inscribed in rect; angles in radians, 0 pointing right,
/// positive turning clockwise (y grows downwards).
void strokeArc(QPainter& canvas, const QRectF& rect, qreal start, qreal sweep, const QPen& pen)
{
    // Qt measures these angles in degrees and counter-clockwise, hence the conversion and the
    // minus signs: a start of 4 and a sweep of 1.5 become about -229 and -86 degrees. The path
    // first moves to the start of the arc, because arcTo joins the current position to the arc
    // with a straight line, which would otherwise come from the origin.
    QPainterPath path;
    path.arcMoveTo(rect, -qRadiansToDegrees(start));
    path.arcTo(rect, -qRadiansToDegrees(start), -qRadiansToDegrees(sweep));
    canvas.setPen(pen);
    canvas.setBrush(Qt::NoBrush);
    canvas.drawPath(path);
}

// Passes the square around the circle to strokeArc, so the angles follow the same convention:
// radians, clockwise from the right.
void strokeCircleArc(QPainter& canvas, const QPointF& center, qreal radius, qreal start, qreal sweep, const QPen& pen)
{
    strokeArc(canvas, QRectF(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius), start, sweep, pen);
}

// The brush is cleared because drawPath fills open paths as well, closing them implicitly, and a
// brush left by fillCircle would colour the area under a wave.
void strokePath(QPainter& canvas, const QPainterPath& path, const QPen& pen)
{
    canvas.setPen(pen);
    canvas.setBrush(Qt::NoBrush);
    canvas.drawPath(path);
}

/// Strokes a line with the pen. A horizontal line without round ends covers exactly a
/// rectangle, and filling that directly costs a fraction of stroking it; other lines are
/// stroked (the raster engine has its own fast path for lines up to a pixel wide).
void strokeLine(QPainter& canvas, const QLineF& line, const QPen& pen)
{
    // A line of no length is left to the painter, since its rectangle would not show what the
    // pen's cap draws.
    if (line.y1() == line.y2() && pen.capStyle() != Qt::RoundCap && line.x1() != line.x2()) {
        const qreal half = pen.widthF() / 2;
        // A square cap reaches half the pen's width past each end: a 44 long line with a 1.7 pen
        // becomes a rectangle 45.7 by 1.7.
        const qreal cap = pen.capStyle() == Qt::SquareCap ? half : 0;
        // Lines may run from right to left, as the arm of a mirrored corner bracket does;
        // normalizing turns the negative width into a positive one.
        const QRectF span = QRectF(line.p1(), line.p2()).normalized();
        // This branch leaves the canvas's pen and brush as they were, while the one below sets the
        // pen, so callers can't count on which pen is active afterwards.
        canvas.fillRect(QRectF(span.left() - cap, span.top() - half, span.width() + 2 * cap, pen.widthF()),
                        pen.color());
        return;
    }
    canvas.setPen(pen);
    canvas.drawLine(line);
}

/// A dot with a short horizontal flare, as the night and space backdrops draw their stars.
void drawStar(QPainter& canvas, const QPointF& point, qreal dotRadius, const QColor& dot, const QColor& flare)
{
    // The flare is horizontal with flat caps, so strokeLine fills it as a rectangle 8 wide and 0.9
    // high. It lies over the dot, and where the two cross their translucent colours add up.
    fillCircle(canvas, point, dotRadius, dot);
    strokeLine(canvas, QLineF(point.x() - 4, point.y(), point.x() + 4, point.y()), strokePen(flare, 0.9));
}

// The edge colour stands at both ends and the middle colour halfway, so a strip filled across its
// width is strongest along its centre line.
QLinearGradient fadingGradient(const QPointF& from, const QPointF& to, const QColor& edge, const QColor& middle)
{
    QLinearGradient gradient(from, to);
    gradient.setColorAt(0, edge);
    gradient.setColorAt(0.5, middle);
    gradient.setColorAt(1, edge);
    return gradient;
}

/// The part of (0, 0, size) that the painter can change: the device's rectangle mapped back
/// through the painter's transform, cut by the painter's clip.
QRectF visibleArea(const QPainter& canvas, const QRectF& area)
{
    // Starts from the whole area and only narrows it. Without a device, or with a transform that
    // can't be inverted, that step is left out and more is drawn than needed, but nothing visible
    // is lost.
    QRectF visible = area;
    if (const QPaintDevice* device = canvas.device()) {
        // Generous on purpose: the device's size times its pixel ratio covers every pixel.
        const qreal ratio = std::max<qreal>(1.0, device->devicePixelRatioF());
        // An image reports its size in device pixels already, so at a ratio of 2 this rectangle is
        // twice as wide and high as needed. A widget reports logical pixels, for which the product
        // is the real size.
        const QRectF pixels(0, 0, device->width() * ratio, device->height() * ratio);
        bool invertible = false;
        const QTransform toLogical = canvas.deviceTransform().inverted(&invertible);
        if (invertible) {
            // For a turned canvas mapRect gives the bounding box, which again is at least as large
            // as what can be seen.
            visible &= toLogical.mapRect(pixels);
        }
    }
    // The clip's bounds come in logical coordinates, the same as the area's, so they need no
    // mapping.
    if (canvas.hasClipping()) {
        visible &= canvas.clipBoundingRect();
    }
    return visible;
}

} // namespace

BackgroundPainter::BackgroundPainter(const QColor& first, const QColor& second, const QColor& third)
    : m_first(first)
    , m_second(second)
    , m_third(third)
{
}

void BackgroundPainter::paint(QPainter& canvas, const QSizeF& size) const
{
    const qreal w = size.width();
    const qreal h = size.height();
    // The checks run before the size reaches the clip, the shorter side and the step counts, so
    // the decorations need no checks of their own for it.
    if (!std::isfinite(w) || !std::isfinite(h) || !(w > 0) || !(h > 0)) {
        return;
    }
    // The decorations leave their pens and brushes set, and the hint and clip change below; the
    // matching restore gives the caller its own state back.
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    // Intersecting keeps a clip the caller has already set. It has to come before visibleArea,
    // which reads the combined clip.
    canvas.setClipRect(QRectF(0, 0, w, h), Qt::IntersectClip);
    Area area{w, h, std::min(w, h), visibleArea(canvas, QRectF(0, 0, w, h))};
    if (!area.visible.isEmpty()) {
        paintDecoration(canvas, area);
    }
    canvas.restore();
}

// typeid on a reference to a class with virtual functions gives the object's real class, so two
// kinds of painter with equal colours still count as different. The size is not part of the
// comparison, as the painter does not store it.
bool BackgroundPainter::shouldRepaint(const BackgroundPainter& previous) const
{
    return typeid(previous) != typeid(*this) || previous.m_first != m_first || previous.m_second != m_second ||
           previous.m_third != m_third;
}

// The circles and the shaft are measured from the right edge and move with it when the width
// changes, while the arcs scale with the width.
void DaylightBackgroundPainter::paintDecoration(QPainter& canvas, const Area& a) const
{
    const qreal w = a.w;
    const qreal h = a.h;
    fillCircle(canvas, QPointF(w - 80, 70), 96, first());
    fillCircle(canvas, QPointF(w - 110, 86), 56, second());

    const QPen arcPen = strokePen(third(), 1.1);
    // An arc at offset v covers v - 1.1 to v + 121.1: the ellipse's height of 120 plus the pen's
    // margin. That is where the two visible limits below come from, and they must change with the
    // height or the pen. For a height of 600 the offsets run from 372 to 582 in steps of 42, six
    // arcs, each showing the upper part of its ellipse.
    const QRectF arcEllipse(-0.05 * w, 0, 0.7 * w, 120);
    drawRepeatedShape(canvas,
                      stepOffsets(0.62 * h, h, 42, a.visible.top() - 121.1, a.visible.bottom() + 1.1, Qt::Vertical),
                      grown(arcEllipse, 1.1), [&](QPainter& shape) { strokeArc(shape, arcEllipse, 4, 1.5, arcPen); });

    // The shaft is 200 wide and its gradient runs sideways, so it is brightest at w - 120 and
    // fades towards both sides.
    const QRectF shaft(QPointF(w - 220, 0), QPointF(w - 20, 0.5 * h));
    canvas.fillRect(shaft,
                    fadingGradient(shaft.topLeft(), shaft.topRight(), colorAt(first(), 0), colorAt(first(), 0.26)));
}

void GirlPinkBackgroundPainter::paintDecoration(QPainter& canvas, const Area& a) const
{
    const qreal w = a.w;
    const qreal h = a.h;
    fillCircle(canvas, QPointF(w - 92, 84), 92, second());
    fillCircle(canvas, QPointF(w - 128, 66), 44, colorAt(first(), 0.58));

    const QPen wavePen = strokePen(third(), 1.4);
    // Each quadTo takes a control point, which pulls the curve without lying on it, and then the
    // point where the piece ends. The wave starts and ends 24 outside the area, so the clip cuts
    // it and its ends are not seen.
    QPainterPath upper(QPointF(-24, 0.34 * h));
    upper.quadTo(QPointF(0.16 * w, 0.22 * h), QPointF(0.3 * w, 0.3 * h));
    upper.quadTo(QPointF(0.46 * w, 0.38 * h), QPointF(0.62 * w, 0.28 * h));
    upper.quadTo(QPointF(0.82 * w, 0.16 * h), QPointF(w + 24, 0.25 * h));
    strokePath(canvas, upper, wavePen);

    QPainterPath lower(QPointF(0.12 * w, h));
    lower.quadTo(QPointF(0.3 * w, 0.82 * h), QPointF(0.48 * w, 0.9 * h));
    lower.quadTo(QPointF(0.7 * w, 0.98 * h), QPointF(0.92 * w, 0.82 * h));
    strokePath(canvas, lower, wavePen);

    // drawSparkle: a small plus sign with round ends.
    canvas.setPen(strokePen(colorAt(first(), 0.5), 1.1, Qt::RoundCap));
    // The pen set above serves all the strokes, so nothing that changes the pen, such as
    // fillCircle, may be called inside this loop.
    for (const QPointF& point :
         {QPointF(42, 54), QPointF(96, 96), QPointF(0.78 * w, 0.62 * h), QPointF(0.56 * w, 0.78 * h)}) {
        canvas.drawLine(QLineF(point.x() - 5, point.y(), point.x() + 5, point.y()));
        canvas.drawLine(QLineF(point.x(), point.y() - 5, point.x(), point.y() + 5));
    }
}

void BarbieShockBackgroundPainter::paintDecoration(QPainter& canvas, const Area& a) const
{
    const qreal w = a.w;
    const qreal h = a.h;
    // The band begins 10 above the area and is as high as the area, so it ends 10 short of the
    // bottom. At a height of 600 it covers -10 to 590 and is strongest at 290.
    const QRectF band(0.56 * w, -10, 0.32 * w, h);
    canvas.fillRect(band,
                    fadingGradient(band.topLeft(), band.bottomLeft(), colorAt(first(), 0), colorAt(first(), 0.42)));

    const QPen stripePen = strokePen(second(), 2.2, Qt::RoundCap);
    // The stripe rises 88 to the right of its offset, so one whose offset lies up to 88 plus the
    // pen's margin left of the visible part can still reach into it. The offsets start at -120 for
    // the same reason: the stripe at -62 ends at 26 and fills the left edge.
    const QLineF stripe(0, 0.18 * h, 88, 0.02 * h);
    drawRepeatedShape(
        canvas, stepOffsets(-120, w + 120, 58, a.visible.left() - 88 - 2.2, a.visible.right() + 2.2, Qt::Horizontal),
        grown(QRectF(stripe.p1(), stripe.p2()).normalized(), 2.2),
        [&](QPainter& shape) { strokeLine(shape, stripe, stripePen); });

    canvas.setPen(strokePen(third(), 1.6));
    canvas.setBrush(Qt::NoBrush);
    // Below a width or height of 36 the inset frame would have a negative side. Normalizing flips
    // it: a width of 20 gives a frame from 2 to 18.
    canvas.drawRoundedRect(QRectF(18, 18, w - 36, h - 36).normalized(), 24, 24);

    fillCircle(canvas, QPointF(w - 54, 44), 9, colorAt(first(), 0.6));
    fillCircle(canvas, QPointF(w - 82, 44), 5, colorAt(second(), 0.72));
}

void KidPinkBackgroundPainter::paintDecoration(QPainter& canvas, const Area& a) const
{
    const qreal w = a.w;
    const qreal h = a.h;
    fillCircle(canvas, QPointF(58, 66), 34, first());
    fillCircle(canvas, QPointF(w - 92, 84), 48, first());
    fillCircle(canvas, QPointF(0.78 * w, 0.74 * h), 26, first());

    // Set after the circles, because fillCircle switches the pen off. The round caps add 2 at each
    // end of the short slanted strokes below.
    canvas.setPen(strokePen(second(), 4, Qt::RoundCap));
    for (const QPointF& point : {QPointF(124, 54), QPointF(0.28 * w, 94), QPointF(0.58 * w, 52), QPointF(0.86 * w, 132),
                                 QPointF(0.34 * w, 0.76 * h), QPointF(0.7 * w, 0.88 * h)}) {
        canvas.drawLine(QLineF(point.x() - 6, point.y() - 3, point.x() + 6, point.y() + 3));
    }

    // This wave stops 18 short of both side edges, so its ends are visible, and it is drawn with
    // flat caps.
    QPainterPath wave(QPointF(18, 0.58 * h));
    wave.quadTo(QPointF(0.22 * w, 0.48 * h), QPointF(0.34 * w, 0.6 * h));
    wave.quadTo(QPointF(0.48 * w, 0.72 * h), QPointF(0.68 * w, 0.54 * h));
    wave.quadTo(QPointF(0.84 * w, 0.42 * h), QPointF(w - 18, 0.5 * h));
    strokePath(canvas, wave, strokePen(third(), 1.2));
}

void HappyBoyBackgroundPainter::paintDecoration(QPainter& canvas, const Area& a) const
{
    const qreal w = a.w;
    const qreal h = a.h;
    const QPen stripePen = strokePen(first(), 20);
    // The stripe leans right on its way up from the bottom edge. With flat caps, the pen of 20
    // reaches at most 10 beyond the rectangle around the end points, so growing that by 20 and
    // widening the visible range by 54 + 20 on the left leaves room to spare.
    const QLineF stripe(0, h, 54, 0.42 * h);
    drawRepeatedShape(canvas,
                      stepOffsets(-60, w + 60, 86, a.visible.left() - 54 - 20, a.visible.right() + 20, Qt::Horizontal),
                      grown(QRectF(stripe.p1(), stripe.p2()).normalized(), 20),
                      [&](QPainter& shape) { strokeLine(shape, stripe, stripePen); });

    fillCircle(canvas, QPointF(74, 78), 42, colorAt(second(), 0.72));

    const QPen arcPen = strokePen(third(), 1.4);
    // The centres follow the width and height separately but the radius follows the shorter side,
    // so the arcs stay circular: in an area of 800 by 600 this radius is 108.
    strokeCircleArc(canvas, QPointF(0.82 * w, 0.2 * h), 0.18 * a.s, 2.8, 2.2, arcPen);
    strokeCircleArc(canvas, QPointF(0.22 * w, 0.84 * h), 0.24 * a.s, 5.1, 1.7, arcPen);
}

void NightBackgroundPainter::paintDecoration(QPainter& canvas, const Area& a) const
{
    const qreal w = a.w;
    const qreal h = a.h;
    // The smaller disc lies wholly within the larger one: their centres are about 13 apart, and 13
    // + 28 is less than 58.
    fillCircle(canvas, QPointF(92, 82), 58, first());
    fillCircle(canvas, QPointF(102, 74), 28, colorAt(second(), 0.85));

    const QPen arcPen = strokePen(second(), 1.1);
    strokeCircleArc(canvas, QPointF(0.82 * w, 0.22 * h), 0.28 * a.s, 2.8, 2.1, arcPen);
    strokeCircleArc(canvas, QPointF(0.14 * w, 0.88 * h), 0.22 * a.s, 4.9, 1.7, arcPen);

    // The stars near the top keep a fixed distance from the top edge and the lower ones follow the
    // height, so in a low area the two groups move closer together.
    for (const QPointF& point :
         {QPointF(180, 54), QPointF(0.28 * w, 90), QPointF(0.55 * w, 42), QPointF(0.74 * w, 76), QPointF(0.88 * w, 116),
          QPointF(0.62 * w, 0.72 * h), QPointF(0.24 * w, 0.68 * h), QPointF(0.86 * w, 0.82 * h)}) {
        drawStar(canvas, point, 1.7, third(), colorAt(third(), 0.45));
    }
}

void CyberpunkBackgroundPainter::paintDecoration(QPainter& canvas, const Area& a) const
{
    const qreal w = a.w;
    const qreal h = a.h;
    // The gradient runs sideways over 220 pixels, whatever the width, and beyond its ends the end
    // colours continue. At a width of 1000 the beam's shape covers 320 to 780, but the colour
    // changes between 520 and 740 and is strongest at 630.
    QLinearGradient beamGradient(QPointF(0.52 * w, 0.3 * h - 20), QPointF(0.52 * w + 220, 0.3 * h - 20));
    beamGradient.setColorAt(0, colorAt(second(), 0));
    beamGradient.setColorAt(0.5, second());
    beamGradient.setColorAt(1, colorAt(first(), 0));
    const QPolygonF beam{QPointF(0.58 * w, 0), QPointF(0.78 * w, 0), QPointF(0.52 * w, 0.42 * h),
                         QPointF(0.32 * w, 0.42 * h)};
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(beamGradient);
    canvas.drawPolygon(beam);
    canvas.setBrush(Qt::NoBrush);

    const QPen rowPen = strokePen(third(), 1);
    forEachStep(0.7 * h, h, 20, a.visible.top() - 1, a.visible.bottom() + 1,
                [&](qreal y) { strokeLine(canvas, QLineF(0, y, w, y), rowPen); });

    // A receding line runs from x at the horizon to 1.3 x - 0.15 w at the bottom; it can be seen
    // when that span meets the visible columns.
    auto top = [w](qreal bottomX) {
        return (bottomX + 0.15 * w) / 1.3;
    };
    const qreal left = a.visible.left() - 1;
    const qreal right = a.visible.right() + 1;
    const QPen recedingPen = strokePen(colorAt(third(), 0.75), 1);
    // The limits take in lines that are visible at one end only. With a width of 1000 and columns
    // 800 to 1000 visible, left is 799 and top(left) is 730, so the line starting at 760 is drawn:
    // it reaches 838 at the bottom. The one at 720 ends at 786 and is skipped.
    forEachStep(0, w, 40, std::min(left, top(left)), std::max(right, top(right)), [&](qreal x) {
        strokeLine(canvas, QLineF(x, 0.7 * h, (x - 0.5 * w) * 1.3 + 0.5 * w, h), recedingPen);
    });

    // In a narrow area 0.28 w can be less than 34, and the line then runs leftwards, which
    // strokeLine handles.
    strokeLine(canvas, QLineF(34, 62, 0.28 * w, 62), strokePen(colorAt(first(), 0.6), 2.2));
    strokeLine(canvas, QLineF(w - 160, h - 50, w - 34, h - 50), strokePen(colorAt(second(), 0.6), 2.2));
}

void HackerBackgroundPainter::paintDecoration(QPainter& canvas, const Area& a) const
{
    const qreal w = a.w;
    const qreal h = a.h;
    const QPen scanPen = strokePen(third(), 1);
    forEachStep(0, h, 14, a.visible.top() - 1, a.visible.bottom() + 1,
                [&](qreal y) { strokeLine(canvas, QLineF(0, y, w, y), scanPen); });

    const QPen columnPen = strokePen(colorAt(second(), 0.26), 2);
    const QColor blockColor = colorAt(first(), 0.2);
    // The same positions serve the vertical lines and the blocks strung on them, so the two stay
    // aligned when a value here changes.
    const QList<qreal> columns{0.08 * w, 0.19 * w, 0.31 * w, 0.74 * w, 0.86 * w};
    QList<QPointF> columnOffsets;
    for (qreal x : columns) {
        columnOffsets.append(QPointF(x, 0));
    }
    const QLineF column(0, 0, 0, 0.56 * h);
    // The rectangle around a vertical line has no width, and growing it by the pen's width gives
    // the repeated shape an area to be drawn in.
    drawRepeatedShape(canvas, columnOffsets, grown(QRectF(column.p1(), column.p2()), 2),
                      [&](QPainter& shape) { strokeLine(shape, column, columnPen); });
    for (qreal x : columns) {
        if (x + 7 < a.visible.left() || x - 7 > a.visible.right()) {
            continue; // the column's blocks are out of sight
        }
        // A block is 8 high, so one starting up to 8 above the visible part still counts. The end
        // limits where blocks start, not where they finish: at a height of 600 there are eleven,
        // the last from 278 to 286, and the line goes on to 336.
        forEachStep(18, 0.5 * h, 26, a.visible.top() - 8, a.visible.bottom(),
                    [&](qreal y) { canvas.fillRect(QRectF(x - 7, y, 14, 8), blockColor); });
    }

    canvas.setPen(strokePen(colorAt(first(), 0.42), 1.4));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(QRectF(18, 18, w - 36, h - 36).normalized());
}

void SpaceLinesBackgroundPainter::paintDecoration(QPainter& canvas, const Area& a) const
{
    const qreal w = a.w;
    const qreal h = a.h;
    const QPen gridPen = strokePen(colorAt(second(), 0.36), 1);
    // The vertical lines are stroked one by one while the horizontal ones below become filled
    // rectangles in strokeLine. The two directions start at different offsets, 28 and 32, but
    // share the spacing of 52.
    forEachStep(28, w, 52, a.visible.left() - 1, a.visible.right() + 1,
                [&](qreal x) { strokeLine(canvas, QLineF(x, 0, x, h), gridPen); });
    forEachStep(32, h, 52, a.visible.top() - 1, a.visible.bottom() + 1,
                [&](qreal y) { strokeLine(canvas, QLineF(0, y, w, y), gridPen); });

    const QPen orbitPen = strokePen(first(), 1.4);
    // The negative start angle puts the beginning of this arc about 20 degrees above the direction
    // pointing right; from there it runs clockwise through the bottom.
    strokeCircleArc(canvas, QPointF(0.1 * w, 0.18 * h), 0.34 * a.s, -0.35, 2.6, orbitPen);
    strokeCircleArc(canvas, QPointF(0.92 * w, 0.84 * h), 0.27 * a.s, 2.5, 2.7, orbitPen);
    strokeCircleArc(canvas, QPointF(0.78 * w, 0.12 * h), 0.18 * a.s, 2.2, 2.15, orbitPen);

    // drawCornerBracket: an L of two 44 long arms and a thinner 22 long rung 14 along the
    // vertical arm; the bottom-right corner has none.
    const QColor bracketColor = colorAt(first(), 0.78);
    const QPen armPen = strokePen(bracketColor, 1.7, Qt::SquareCap);
    const QPen rungPen = strokePen(bracketColor, 1.1, Qt::SquareCap);
    auto drawCornerBracket = [&](const QPointF& p, bool mirrorX, bool flipY) {
        // The signs turn one shape into all the corners: mirrored, the horizontal arm runs left,
        // from w - 26 to w - 70, and flipped, the vertical arm runs up. The arms' square caps
        // overlap at the corner and close it.
        const qreal d = mirrorX ? -1 : 1;
        const qreal e = flipY ? -1 : 1;
        strokeLine(canvas, QLineF(p, p + QPointF(44 * d, 0)), armPen);
        strokeLine(canvas, QLineF(p, p + QPointF(0, 44 * e)), armPen);
        strokeLine(canvas, QLineF(p + QPointF(0, 14 * e), p + QPointF(22 * d, 14 * e)), rungPen);
    };
    drawCornerBracket(QPointF(26, 24), false, false);
    drawCornerBracket(QPointF(w - 26, 24), true, false);
    drawCornerBracket(QPointF(26, h - 24), false, true);

    for (const QPointF& point :
         {QPointF(0.18 * w, 0.22 * h), QPointF(0.28 * w, 0.12 * h), QPointF(0.42 * w, 0.31 * h),
          QPointF(0.62 * w, 0.17 * h), QPointF(0.74 * w, 0.28 * h), QPointF(0.83 * w, 0.11 * h),
          QPointF(0.58 * w, 0.68 * h), QPointF(0.21 * w, 0.74 * h), QPointF(0.86 * w, 0.72 * h)}) {
        drawStar(canvas, point, 1.65, third(), colorAt(third(), 0.5));
    }
}

QGradient BackdropGradient::toGradient(const QRectF& area) const
{
    // Maps an alignment from -1..1 to the area: -1 gives the left or top edge and 1 the opposite
    // one. An x of -0.85 in an area 800 wide lies at 0.075 * 800 = 60.
    auto at = [&area](const QPointF& alignment) {
        return QPointF(area.left() + (alignment.x() + 1) / 2 * area.width(),
                       area.top() + (alignment.y() + 1) / 2 * area.height());
    };
    // The radial and linear classes add no data of their own to QGradient, so assigning one to
    // this plain object keeps its kind and its points.
    QGradient gradient;
    if (kind == Kind::radial) {
        gradient = QRadialGradient(at(center), radius * std::min(area.width(), area.height()));
    } else {
        gradient = QLinearGradient(at(begin), at(end));
    }
    const qsizetype count = colors.size();
    for (qsizetype i = 0; i < count; ++i) {
        // A colour without a stop is placed by its index: three colours without stops lie at 0,
        // 0.5 and 1. A single colour goes to 0, which avoids dividing by zero.
        const qreal stop = i < stops.size() ? stops[i] : (count > 1 ? qreal(i) / qreal(count - 1) : 0.0);
        gradient.setColorAt(stop, colors[i]);
    }
    return gradient;
}

// Works on a copy: the geometry and the stops stay as they are and just the colours change, so the
// result lines up with the original gradient.
BackdropGradient BackdropGradient::composedOver(const QColor& background) const
{
    BackdropGradient composed = *this;
    for (QColor& color : composed.colors) {
        color = blendOver(color, background);
    }
    return composed;
}

BackdropGradient backgroundDecoration(DiaryThemePreset preset, const DiaryTheme& theme)
{
    const DiaryColorScheme& scheme = theme.scheme;
    // The fields of the other kind keep their defaults, which toGradient does not read.
    auto linear = [](QPointF begin, QPointF end, QList<QColor> colors, QList<qreal> stops = {}) {
        BackdropGradient gradient;
        gradient.kind = BackdropGradient::Kind::linear;
        gradient.begin = begin;
        gradient.end = end;
        gradient.colors = std::move(colors);
        gradient.stops = std::move(stops);
        return gradient;
    };
    auto radial = [](QPointF center, qreal radius, QList<QColor> colors, QList<qreal> stops) {
        BackdropGradient gradient;
        gradient.kind = BackdropGradient::Kind::radial;
        gradient.center = center;
        gradient.radius = radius;
        gradient.colors = std::move(colors);
        gradient.stops = std::move(stops);
        return gradient;
    };
    const QPointF topLeft(-1, -1);
    const QPointF bottomRight(1, 1);
    const QPointF topCenter(0, -1);
    const QPointF bottomCenter(0, 1);

    // Without a default label a compiler can warn about a preset that has no case. The preset that
    // breaks out gets the gradient after the switch, as would a value outside the enum, so there
    // is a result on each path.
    switch (preset) {
    case DiaryThemePreset::daylight:
        return linear(topLeft, bottomRight,
                      {theme.pageBackground, colorAt(scheme.primaryContainer, 0.34), theme.pageBackground},
                      {0, 0.3, 1});
    case DiaryThemePreset::girlPink:
        return linear(topLeft, bottomRight, {argb(0xFFFFF6FB), argb(0xFFFFE8F3), argb(0xFFFFFBFE)});
    case DiaryThemePreset::barbieShockPink:
        return linear(topLeft, bottomRight, {argb(0xFFFFE8F6), argb(0xFFFFD2EC), argb(0xFFFFF6FB)});
    case DiaryThemePreset::kidPink:
        return linear(topCenter, bottomCenter, {argb(0xFFFFF9EF), argb(0xFFFFF1F7), argb(0xFFFFFEFB)});
    case DiaryThemePreset::happyBoy:
        return linear(topLeft, bottomRight, {argb(0xFFF4FBFF), argb(0xFFE9F5FF), argb(0xFFFFFCF2)});
    case DiaryThemePreset::night:
        // The centre is near the top left corner and the radius is 1.5 times the shorter side, 900
        // for 800 by 600. Beyond it the last colour continues.
        return radial(QPointF(-0.85, -0.9), 1.5,
                      {colorAt(scheme.primary, 0.18), theme.pageBackground, argb(0xFF091019)}, {0, 0.45, 1});
    case DiaryThemePreset::cyberpunk:
        return linear(topLeft, bottomRight, {argb(0xFF080111), argb(0xFF170A2B), argb(0xFF090312)});
    case DiaryThemePreset::hacker:
        return radial(QPointF(0, -0.95), 1.8, {argb(0xFF0A170A), argb(0xFF041004), argb(0xFF020502)}, {0, 0.42, 1});
    case DiaryThemePreset::spaceLines:
        break;
    }
    return linear(topCenter, bottomCenter, {argb(0xFFF8FAFF), theme.pageBackground});
}

std::unique_ptr<BackgroundPainter> backgroundPainter(DiaryThemePreset preset, const DiaryTheme& theme)
{
    const DiaryColorScheme& s = theme.scheme;
    // A new preset needs a case here as well as in backgroundDecoration; without one it gets the
    // painter after the switch. The order of the colours matters, since each decoration refers to
    // them as first, second and third.
    switch (preset) {
    case DiaryThemePreset::daylight:
        return std::make_unique<DaylightBackgroundPainter>(colorAt(s.primary, 0.06), colorAt(s.secondary, 0.08),
                                                           colorAt(s.outlineVariant, 0.18));
    case DiaryThemePreset::girlPink:
        return std::make_unique<GirlPinkBackgroundPainter>(colorAt(s.primary, 0.16), colorAt(s.secondary, 0.26),
                                                           colorAt(s.outlineVariant, 0.36));
    case DiaryThemePreset::barbieShockPink:
        return std::make_unique<BarbieShockBackgroundPainter>(colorAt(s.primary, 0.28), colorAt(s.secondary, 0.24),
                                                              colorAt(s.primary, 0.12));
    case DiaryThemePreset::kidPink:
        return std::make_unique<KidPinkBackgroundPainter>(colorAt(s.primary, 0.18), colorAt(s.secondary, 0.24),
                                                          colorAt(s.outlineVariant, 0.28));
    case DiaryThemePreset::happyBoy:
        return std::make_unique<HappyBoyBackgroundPainter>(colorAt(s.primary, 0.2), colorAt(s.secondary, 0.24),
                                                           colorAt(s.outlineVariant, 0.28));
    case DiaryThemePreset::night:
        return std::make_unique<NightBackgroundPainter>(colorAt(s.primary, 0.2), colorAt(s.outlineVariant, 0.45),
                                                        colorAt(s.secondary, 0.34));
    case DiaryThemePreset::cyberpunk:
        return std::make_unique<CyberpunkBackgroundPainter>(colorAt(s.primary, 0.32), colorAt(s.secondary, 0.28),
                                                            colorAt(s.primary, 0.16));
    case DiaryThemePreset::hacker:
        return std::make_unique<HackerBackgroundPainter>(colorAt(s.primary, 0.24), colorAt(s.secondary, 0.18),
                                                         colorAt(s.primary, 0.08));
    case DiaryThemePreset::spaceLines:
        break;
    }
    return std::make_unique<SpaceLinesBackgroundPainter>(colorAt(s.primary, 0.14), colorAt(s.outlineVariant, 0.52),
                                                         colorAt(s.secondary, 0.22));
}

void paintThemeBackdrop(QPainter& canvas, const QSizeF& size, DiaryThemePreset preset)
{
    const qreal w = size.width();
    const qreal h = size.height();
    // The same test as in BackgroundPainter::paint, needed here too because the gradient is filled
    // before that function is reached.
    if (!std::isfinite(w) || !std::isfinite(h) || !(w > 0) || !(h > 0)) {
        return;
    }
    const DiaryTheme& theme = buildDiaryTheme(preset);
    const QRectF area(0, 0, w, h);
    // Pages are opaque: where the gradient is translucent the page background shows through.
    const BackdropGradient gradient = backgroundDecoration(preset, theme).composedOver(theme.pageBackground);
    // The gradient goes first because it covers everything below it; the decoration's translucent
    // shapes then blend with it.
    canvas.fillRect(area, gradient.toGradient(area));
    backgroundPainter(preset, theme)->paint(canvas, size);
}

QImage renderThemeBackdrop(DiaryThemePreset preset, const QSize& size, qreal devicePixelRatio)
{
    // Rounded to whole pixels, so the image can differ from the logical size by a fraction.
    // ThemeBackdropCache::image computes the same value to compare with and has to change together
    // with this line.
    const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize();
    if (pixels.isEmpty()) {
        return {};
    }
    // Painted in 32 bits (the fast path of the raster engine), then packed to 24 bits in the same
    // buffer, row after row (a packed row never reaches the part of the buffer still to be
    // read), and the buffer's unused tail given back. Every backdrop starts with an opaque
    // layer, so nothing is lost: the window keeps a quarter less memory for it for as long as it
    // shows, and drawing it widens each pixel again on the way, a simple pass over the bytes.
    const int width = pixels.width();
    const int height = pixels.height();
    // The width is widened before multiplying, so the byte counts are not computed in int.
    const qsizetype wideLine = qsizetype(width) * 4;
    // Rounds the row up to a multiple of four bytes: 1001 pixels take 3003 bytes and get 3004. Up
    // to a width of 3 the result equals the 32-bit row and beyond that it is shorter, which the
    // packing in place depends on.
    const qsizetype packedLine = (qsizetype(width) * 3 + 3) & ~qsizetype(3);
    // Allocated with malloc because the block is later shrunk with realloc and released with free.
    // Its content is undefined until the opaque gradient has covered every pixel.
    auto* buffer = static_cast<uchar*>(std::malloc(size_t(wideLine) * size_t(height)));
    if (!buffer) {
        return {};
    }
    {
        // The image borrows the buffer and does not free it. At the end of this block the painter
        // is destroyed before the image, so painting has finished when the bytes are read below.
        QImage wide(buffer, width, height, wideLine, QImage::Format_ARGB32_Premultiplied);
        wide.setDevicePixelRatio(devicePixelRatio);
        QPainter painter(&wide);
        // Uses the image's own logical size instead of the requested one, so the gradient reaches
        // the last pixel. A width of 103 at a ratio of 1.25 rounds up to 129 pixels, or 103.2
        // logical; painting just 103 would leave the last column partly uncovered.
        paintThemeBackdrop(painter, wide.deviceIndependentSize(), preset);
    }
    for (int y = 0; y < height; ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(buffer + y * wideLine);
        uchar* to = buffer + y * packedLine;
        for (int x = 0; x < width; ++x) {
            // Copied out before the writes, which in the first row fall on the bytes still being
            // read: pixel 0 comes from bytes 0 to 3 and goes to bytes 0 to 2. For the same reason
            // rows and pixels must be walked forwards.
            const QRgb pixel = from[x];
            to[3 * x] = uchar(qRed(pixel));
            to[3 * x + 1] = uchar(qGreen(pixel));
            to[3 * x + 2] = uchar(qBlue(pixel));
        }
    }
    // If realloc fails it returns null and leaves the old block valid, so the image then simply
    // keeps the larger buffer.
    if (auto* packed = static_cast<uchar*>(std::realloc(buffer, size_t(packedLine) * size_t(height)))) {
        buffer = packed;
    }
    // The image takes over the buffer: the function given here frees it when the last copy sharing
    // the data is gone, so nothing may free it after this point.
    QImage image(
        buffer, width, height, packedLine, QImage::Format_RGB888, [](void* data) { std::free(data); }, buffer);
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

// The reference is to the cached member, so the next call with other arguments, or clear, changes
// the image behind it.
const QImage& ThemeBackdropCache::image(DiaryThemePreset preset, const QSize& size, qreal devicePixelRatio)
{
    const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize();
    if (pixels.isEmpty()) {
        m_image = QImage();
    } else if (m_image.size() != pixels || m_image.devicePixelRatio() != devicePixelRatio || m_preset != preset) {
        // If the buffer can't be allocated this stores a null image, whose size does not match, so
        // the next call tries again.
        m_image = renderThemeBackdrop(preset, size, devicePixelRatio);
        m_preset = preset;
    }
    return m_image;
}

void ThemeBackdropCache::paint(QPainter& canvas, const QSize& size, DiaryThemePreset preset)
{
    // Takes the ratio from the canvas's device, so moving to a screen with another ratio makes
    // image render anew.
    const qreal ratio = canvas.device() ? canvas.device()->devicePixelRatioF() : 1.0;
    const QImage& backdrop = image(preset, size, ratio);
    if (!backdrop.isNull()) {
        paintInRowBands(canvas, QRectF(QPointF(0, 0), QSizeF(size)), [&](const QRectF& band) {
            // The target is in logical pixels and the source in image pixels, hence the factor. At
            // a ratio of 2, on a canvas with no other transform, a band from 32 to 64 reads image
            // rows 64 to 128, so the bands join without a shift.
            canvas.drawImage(band, backdrop, QRectF(band.topLeft() * ratio, band.size() * ratio));
        });
    }
}

// Dropping the image is enough: a null image matches no size, so the next request renders again
// whatever m_preset still holds.
void ThemeBackdropCache::clear()
{
    m_image = QImage();
}
