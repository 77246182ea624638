/*
 * Two checks, one on a coordinate and one on a painter's state, for code that copies rasterised
 * pixels.
 */
#include "app/theme/pixel_grid.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTransform>

#include <cmath>

bool isWholePixel(qreal value)
{
    return std::isfinite(value) && std::abs(value - std::round(value)) < 1.0e-6;
}

bool isPlainCanvas(const QPainter& canvas)
{
    const QPaintDevice* device = canvas.device();
    if (!device) {
        return false;
    }
    const qreal ratio = device->devicePixelRatioF();
    const QTransform toDevice = canvas.deviceTransform();
    // Comparing both factors with the ratio also rejects mirrored axes, whose factors are
    // negative.
    return toDevice.type() <= QTransform::TxScale && toDevice.m11() == ratio && toDevice.m22() == ratio &&
           canvas.compositionMode() == QPainter::CompositionMode_SourceOver;
}
