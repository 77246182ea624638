#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

#include <functional>

class QPainter;

/// How drawRepeatedShape puts the copies on the canvas.
enum class RepeatedShapeMode {
    /// Rasterise the shape once and copy the pixels where that gives the same result.
    automatic,
    /// Rasterise every copy (the reference the copies are checked against).
    direct,
};

/// Draws one shape at each offset: drawShape draws it once with the canvas moved by the offset;
/// bounds is the area the shape can touch, before moving, in logical pixels (with its pen). The
/// copies may be drawn in any order, so the shape has a single colour (where copies overlap,
/// one colour blended twice gives the same pixels in either order).
///
/// Antialiased strokes are slow to rasterise in Qt's raster engine, and the backdrops draw rows
/// of the same long stroke. Copies that lie whole device pixels apart (on a plain or
/// integer-scaled canvas) share one rasterisation: the shape is drawn once into a small image
/// and the image is copied to each place, the same pixels at a fraction of the cost. Otherwise,
/// and where the image would be large, each copy is drawn.
void drawRepeatedShape(QPainter& canvas, const QList<QPointF>& offsets, const QRectF& bounds,
                       const std::function<void(QPainter&)>& drawShape,
                       RepeatedShapeMode mode = RepeatedShapeMode::automatic);
