#pragma once

#include <QtGlobal>

class QPainter;

/// Whether a coordinate in device pixels lies on a whole pixel (within rounding).
bool isWholePixel(qreal value);

/// Whether the canvas maps its coordinates to device pixels by the device's own pixel ratio and
/// a move only (not scaled otherwise, turned or sheared) and paints over what is there: then a
/// picture rasterised once lands on the same pixels wherever it is copied to whole pixels.
bool isPlainCanvas(const QPainter& canvas);
