#include "app/theme/repeated_shape.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace {

// A shape image larger than this (16 MB) is not worth its memory; the copies are drawn instead.
constexpr qint64 maxShapePixels = qint64(1) << 22;

bool isWhole(qreal value)
{
    return std::isfinite(value) && std::abs(value - std::round(value)) < 1.0e-6;
}

void drawEachCopy(QPainter& canvas, const QList<QPointF>& offsets, const std::function<void(QPainter&)>& drawShape)
{
    for (const QPointF& offset : offsets) {
        canvas.save();
        canvas.translate(offset);
        drawShape(canvas);
        canvas.restore();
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
    const bool plainCanvas = device && toDevice.type() <= QTransform::TxScale && toDevice.m11() == ratio &&
                             toDevice.m22() == ratio &&
                             canvas.compositionMode() == QPainter::CompositionMode_SourceOver;
    if (mode == RepeatedShapeMode::direct || offsets.size() < 2 || !plainCanvas) {
        drawEachCopy(canvas, offsets, drawShape);
        return;
    }
    const QRectF firstCopy = toDevice.mapRect(bounds.translated(offsets.first()));
    if (!firstCopy.isValid() || !std::isfinite(firstCopy.width()) || !std::isfinite(firstCopy.height()) ||
        firstCopy.width() * firstCopy.height() > qreal(maxShapePixels)) {
        drawEachCopy(canvas, offsets, drawShape);
        return;
    }
    QList<QPoint> shifts;
    shifts.reserve(offsets.size());
    for (const QPointF& offset : offsets) {
        const QPointF shift = (offset - offsets.first()) * ratio;
        if (!isWhole(shift.x()) || !isWhole(shift.y())) {
            drawEachCopy(canvas, offsets, drawShape);
            return;
        }
        shifts.append(QPoint(qRound(shift.x()), qRound(shift.y())));
    }

    // The first copy, rasterised exactly where it would land, into an image of its own.
    const QRect pixels = firstCopy.toAlignedRect().adjusted(-1, -1, 1, 1);
    QImage shape(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter shapeCanvas(&shape);
        shapeCanvas.setRenderHints(canvas.renderHints());
        shapeCanvas.setTransform(QTransform::fromTranslate(offsets.first().x(), offsets.first().y()) * toDevice *
                                 QTransform::fromTranslate(-pixels.left(), -pixels.top()));
        drawShape(shapeCanvas);
    }
    shape.setDevicePixelRatio(ratio);

    // Back from device pixels to the canvas's logical coordinates: device = (logical + t) * ratio.
    const QPointF translation(toDevice.dx() / ratio, toDevice.dy() / ratio);
    for (const QPoint& shift : std::as_const(shifts)) {
        const QPoint at = pixels.topLeft() + shift;
        canvas.drawImage(QPointF(at) / ratio - translation, shape);
    }
}
