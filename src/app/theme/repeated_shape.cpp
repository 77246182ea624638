#include "app/theme/repeated_shape.h"

#include "app/theme/pixel_grid.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace {

// A shape image larger than this (16 MB) is not worth its memory; the copies are drawn instead.
constexpr qint64 maxShapePixels = qint64(1) << 22;
// At most this many images for one shape (copies on this many different fractions of a pixel).
constexpr qsizetype maxGroups = 8;

void drawEachCopy(QPainter& canvas, const QList<QPointF>& offsets, const std::function<void(QPainter&)>& drawShape)
{
    for (const QPointF& offset : offsets) {
        canvas.save();
        canvas.translate(offset);
        drawShape(canvas);
        canvas.restore();
    }
}

/// Rasterises the shape once, moved by first, into an image exactly where that copy lands, and
/// copies the image to each shift (in device pixels) from there.
void stampCopies(QPainter& canvas, const QTransform& toDevice, qreal ratio, const QRectF& bounds, const QPointF& first,
                 const QList<QPoint>& shifts, const std::function<void(QPainter&)>& drawShape)
{
    const QRect pixels = toDevice.mapRect(bounds.translated(first)).toAlignedRect().adjusted(-1, -1, 1, 1);
    QImage shape(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter shapeCanvas(&shape);
        shapeCanvas.setRenderHints(canvas.renderHints());
        shapeCanvas.setTransform(QTransform::fromTranslate(first.x(), first.y()) * toDevice *
                                 QTransform::fromTranslate(-pixels.left(), -pixels.top()));
        drawShape(shapeCanvas);
    }
    shape.setDevicePixelRatio(ratio);

    // Back from device pixels to the canvas's logical coordinates: device = (logical + t) * ratio.
    const QPointF translation(toDevice.dx() / ratio, toDevice.dy() / ratio);
    for (const QPoint& shift : shifts) {
        const QPoint at = pixels.topLeft() + shift;
        canvas.drawImage(QPointF(at) / ratio - translation, shape);
    }
}

} // namespace

void drawRepeatedShape(QPainter& canvas, const QList<QPointF>& offsets, const QRectF& bounds,
                       const std::function<void(QPainter&)>& drawShape, RepeatedShapeMode mode)
{
    if (offsets.isEmpty()) {
        return;
    }
    const QPaintDevice* device = canvas.device();
    const qreal ratio = device ? device->devicePixelRatioF() : 1.0;
    // Only translation in logical pixels plus the device's own pixel ratio: then a logical offset
    // is the ratio times as many device pixels, and a copy lands exactly on the pixel grid.
    const QTransform toDevice = canvas.deviceTransform();
    if (mode == RepeatedShapeMode::direct || offsets.size() < 2 || !isPlainCanvas(canvas)) {
        drawEachCopy(canvas, offsets, drawShape);
        return;
    }
    const QRectF shapePixels = toDevice.mapRect(bounds);
    if (!shapePixels.isValid() || !std::isfinite(shapePixels.width()) || !std::isfinite(shapePixels.height()) ||
        shapePixels.width() * shapePixels.height() > qreal(maxShapePixels)) {
        drawEachCopy(canvas, offsets, drawShape);
        return;
    }
    // Copies whose offsets lie whole device pixels apart land on the pixel grid alike and can
    // share one image; the copies of a shape all have one colour, so their order does not matter.
    struct Group {
        QPointF first;
        QList<QPoint> shifts;
    };
    QList<Group> groups;
    QList<QPointF> loose;
    for (const QPointF& offset : offsets) {
        bool placed = false;
        for (Group& group : groups) {
            const QPointF shift = (offset - group.first) * ratio;
            if (isWholePixel(shift.x()) && isWholePixel(shift.y())) {
                group.shifts.append(QPoint(qRound(shift.x()), qRound(shift.y())));
                placed = true;
                break;
            }
        }
        if (!placed && groups.size() < maxGroups) {
            groups.append({offset, {QPoint(0, 0)}});
        } else if (!placed) {
            loose.append(offset); // offsets on ever new fractions of a pixel: not worth an image each
        }
    }
    drawEachCopy(canvas, loose, drawShape);
    for (const Group& group : std::as_const(groups)) {
        if (group.shifts.size() == 1) {
            drawEachCopy(canvas, {group.first}, drawShape);
        } else {
            stampCopies(canvas, toDevice, ratio, bounds, group.first, group.shifts, drawShape);
        }
    }
}
