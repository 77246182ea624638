#include "app/theme/row_bands.h"

#include "app/theme/pixel_grid.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// The raster engine splits a fill from 96 rows (spans) on; 64 leaves room for fills whose rows
// come as more than one span.
constexpr int bandRows = 64;

} // namespace

void paintInRowBands(const QPainter& canvas, const QRectF& target, const std::function<void(const QRectF&)>& paint)
{
    const QTransform toDevice = canvas.deviceTransform();
    const qreal scale = toDevice.m22();
    const qreal top = target.top() * scale + toDevice.dy();
    const qreal bottom = target.bottom() * scale + toDevice.dy();
    if (toDevice.type() > QTransform::TxScale || scale <= 0 || !isWholePixel(top) || !isWholePixel(bottom) ||
        bottom - top < 96) {
        paint(target);
        return;
    }
    const int firstRow = static_cast<int>(std::round(top));
    const int endRow = static_cast<int>(std::round(bottom));
    // Back from device rows to the canvas's coordinates; a band ends where the next begins.
    const auto canvasY = [&](int row) {
        return row == endRow ? target.bottom() : (static_cast<qreal>(row) - toDevice.dy()) / scale;
    };
    for (int row = firstRow; row < endRow; row += bandRows) {
        const qreal bandTop = row == firstRow ? target.top() : canvasY(row);
        const qreal bandBottom = canvasY(std::min(row + bandRows, endRow));
        paint(QRectF(target.left(), bandTop, target.width(), bandBottom - bandTop));
    }
}
