#pragma once

#include <QRectF>

#include <functional>

class QPainter;

/// Paints target in horizontal bands of fewer than 96 device pixel rows, top to bottom: paint
/// is called once per band with the part of target it covers (the bands share their edges, so
/// every row is painted once). Short targets, and targets that do not start and end on whole
/// device rows or are turned or sheared on the canvas, are painted in one call.
///
/// Qt's raster engine (Qt 6.4) hands every fill or image draw of 96 rows or more to its global
/// thread pool in pieces and waits for all of them. For the few hundred rows of a card or the
/// window's backdrop that hand-over costs more than the fill itself, and when the other cores
/// are busy (the window server taking the previous frame) the painting thread waits for a pool
/// thread to be scheduled: scrolling frames took twice as long, and the slowest ones many
/// times as long. In bands, the same pixels are painted on the painting thread.
void paintInRowBands(const QPainter& canvas, const QRectF& target, const std::function<void(const QRectF&)>& paint);
