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
/// bounds is the area the shape can touch, before moving, in logical pixels (with its pen).
///
/// Antialiased strokes are slow to rasterise in Qt's raster engine, and the backdrops draw rows
/// of the same long stroke. Where the canvas maps every offset onto whole device pixels (plain
/// or integer-scaled painting), the shape is rasterised once into a small image and that image
/// is copied to each place: the same pixels at a fraction of the cost. Otherwise, and where the
/// image would be large, each copy is drawn.
void drawRepeatedShape(QPainter& canvas, const QList<QPointF>& offsets, const QRectF& bounds,
                       const std::function<void(QPainter&)>& drawShape,
                       RepeatedShapeMode mode = RepeatedShapeMode::automatic);
