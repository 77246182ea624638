#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <functional>

class QPainter;

/// A rounded box drawn once at the smallest size that holds its corners, then stretched: the
/// middle row and column of the picture are plain, so a box of any size is its four corners,
/// four stretched edges and the middle. Filling and stroking an antialiased rounded shape at
/// every frame of a scrolling list costs more than copying its corners.
struct KitRoundedPatch {
    QImage picture;
    /// The colour of the picture's middle, which fills the middle of a box.
    QColor middle;
};

/// The patch for boxes of this size and corner radius on a canvas of this pixel ratio: at most
/// twice the radius and three pixels each way, and exactly the box's width or height where the
/// box is smaller. drawBox paints the box over the rectangle it is given; kind names the box and
/// look holds everything else it depends on (colours as rgba, widths). Kept, a few dozen at a
/// time, for the UI thread.
KitRoundedPatch kitRoundedPatch(const QString& kind, const QList<qreal>& look, const QSizeF& boxSize, qreal radius,
                                qreal devicePixelRatio, const std::function<void(QPainter&, const QRectF&)>& drawBox);

/// Whether a patch drawn over bounds gives the box's own pixels: the canvas is plain
/// (isPlainCanvas) and bounds lies on whole device pixels.
bool kitPatchFits(const QPainter& canvas, const QRectF& bounds);

/// Draws the patch over target: corners as they are, edges and middle stretched from the
/// patch's middle row and column (the tall middle in bands, see paintInRowBands).
void drawKitRoundedPatch(QPainter& canvas, const QRectF& target, const KitRoundedPatch& patch);
