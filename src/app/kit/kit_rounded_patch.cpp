/*
 * Paints a rounded box once into a small picture, keeps it in a cache, and later draws boxes of
 * that look by copying parts of the picture. A caller asks kitPatchFits whether its canvas and
 * bounds suit this, gets a patch from kitRoundedPatch, and hands it to drawKitRoundedPatch. The
 * two halves share one rule: the picture is cut at half its size rounded down, and what lies
 * between the cuts is plain enough to stretch.
 */
#include "app/kit/kit_rounded_patch.h"

#include "app/theme/pixel_grid.h"
#include "app/theme/row_bands.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

struct PatchKey {
    QString kind;
    QList<qreal> look;
    QSize size;
    qreal radius = 0;
    qreal ratio = 1;

    bool operator==(const PatchKey&) const = default;
};

size_t qHash(const PatchKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.kind, key.look, key.size.width(), key.size.height(), key.radius, key.ratio);
}

} // namespace

KitRoundedPatch kitRoundedPatch(const QString& kind, const QList<qreal>& look, const QSizeF& boxSize, qreal radius,
                                qreal devicePixelRatio, const std::function<void(QPainter&, const QRectF&)>& drawBox)
{
    // The three extra pixels leave plain ones between the corners. A radius of 7.5 gives 2 * 8 + 3
    // = 19, which is later cut into 9, 1 and 9.
    const int side = 2 * static_cast<int>(std::ceil(std::max<qreal>(0, radius))) + 3;
    const QSize size(std::min(side, static_cast<int>(std::ceil(boxSize.width()))),
                     std::min(side, static_cast<int>(std::ceil(boxSize.height()))));
    // The key holds the capped size, not the box's own, so larger boxes of one look and radius
    // share a single entry.
    PatchKey key{kind, look, size, radius, devicePixelRatio};
    static QHash<PatchKey, KitRoundedPatch> patches;
    if (const auto found = patches.constFind(key); found != patches.cend()) {
        return *found;
    }
    QImage painted(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    painted.setDevicePixelRatio(devicePixelRatio);
    painted.fill(Qt::transparent);
    {
        QPainter painter(&painted);
        painter.setRenderHint(QPainter::Antialiasing);
        drawBox(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    // An image keeps the paint engine it was painted with (tens of kilobytes) for as long as it
    // lives: the patch keeps a copy of its pixels only.
    const QImage picture = painted.copy();
    // A pressed control's layer changes colour over a few frames: the oldest patches make room.
    if (patches.size() > 48) {
        // This empties the whole cache. Patches already handed out stay valid, because QImage
        // shares its pixels by reference count.
        patches.clear();
    }
    const KitRoundedPatch patch{picture, picture.pixelColor(picture.width() / 2, picture.height() / 2)};
    patches.insert(std::move(key), patch);
    return patch;
}

bool kitPatchFits(const QPainter& canvas, const QRectF& bounds)
{
    if (!isPlainCanvas(canvas)) {
        return false;
    }
    // Checked after the transform: at a scale of 1.5 without translation, x = 2 lands on pixel 3
    // but x = 1 on 1.5.
    const QRectF pixels = canvas.deviceTransform().mapRect(bounds);
    return isWholePixel(pixels.left()) && isWholePixel(pixels.top()) && isWholePixel(pixels.right()) &&
           isWholePixel(pixels.bottom());
}

void drawKitRoundedPatch(QPainter& canvas, const QRectF& target, const KitRoundedPatch& patch)
{
    const QImage& picture = patch.picture;
    const qreal ratio = picture.devicePixelRatio();
    const QSizeF side = QSizeF(picture.size()) / ratio;
    // With a side of 19 the corner is 9, so a target 100 wide splits into 9, 82 and 9.
    const qreal cornerX = std::floor(side.width() / 2);
    const qreal cornerY = std::floor(side.height() / 2);
    const qreal xs[] = {target.left(), target.left() + cornerX, target.right() - cornerX, target.right()};
    const qreal ys[] = {target.top(), target.top() + cornerY, target.bottom() - cornerY, target.bottom()};
    const qreal sourceXs[] = {0, cornerX, side.width() - cornerX, side.width()};
    const qreal sourceYs[] = {0, cornerY, side.height() - cornerY, side.height()};
    const auto drawRow = [&](int row, qreal top, qreal bottom) {
        for (int column = 0; column < 3; ++column) {
            const QRectF to(QPointF(xs[column], top), QPointF(xs[column + 1], bottom));
            // A box as small as its picture with an even side, say 10, has corners of 5 and no
            // middle column.
            if (to.width() <= 0 || to.height() <= 0) {
                continue;
            }
            if (row == 1 && column == 1) {
                // The middle is one colour: a fill is cheaper than stretching a picture over it.
                canvas.fillRect(to, patch.middle);
                continue;
            }
            // Source rectangles count the image's real pixels, hence the ratio; the target stays
            // in logical units.
            const QRectF from(QPointF(sourceXs[column], sourceYs[row]) * ratio,
                              QPointF(sourceXs[column + 1], sourceYs[row + 1]) * ratio);
            canvas.drawImage(to, picture, from);
        }
    };
    drawRow(0, ys[0], ys[1]);
    if (ys[2] > ys[1]) {
        paintInRowBands(canvas, QRectF(QPointF(xs[0], ys[1]), QPointF(xs[3], ys[2])),
                        [&](const QRectF& band) { drawRow(1, band.top(), band.bottom()); });
    }
    drawRow(2, ys[2], ys[3]);
}
