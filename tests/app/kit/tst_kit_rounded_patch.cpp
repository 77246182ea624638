/*
 * Checks that a control box drawn through kept patches looks like the same box painted directly as
 * a shape. The first test paints a reference with plain QPainter calls, draws the box twice with
 * drawKitControlBox, and compares the images pixel by pixel. The second asks kitPatchFits under
 * which painter transforms and bounds a patch may be used at all. Both start from the same
 * page-coloured canvas, and each _data slot supplies the rows for the test of the same name.
 */
#include "app/kit/kit_control_look.h"
#include "app/kit/kit_rounded_patch.h"
#include "support/color_test_support.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

using namespace testing;

namespace {

const QColor page(250, 246, 240);
const KitControlLook look{QColor(255, 255, 255, 150), QColor(40, 40, 40), QColor(90, 70, 200, 110), 600};
const QColor pressed(40, 40, 40, 31);

// The image holds size times ratio real pixels, while painters on it keep working in the units of
// size: 180 x 320 at ratio 2 gives 360 x 640 pixels.
QImage canvasImage(QSize size, qreal ratio)
{
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(page);
    return image;
}

/// The box as a control draws it when nothing is kept: its rounded shape filled, the pressed
/// layer over it, and a 1-wide border on the half pixel.
QImage drawnAsShape(QSize size, qreal ratio, const QRectF& bounds, qreal radius)
{
    QImage image = canvasImage(size, ratio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1-wide pen covers half a unit on both sides of the path, so the inset keeps the border
    // within bounds: a left edge at 7 puts the path at 7.5 and the stroke from 7 to 8.
    const QRectF box = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    // Only the height limits the radius: the 96 x 30 pill leaves a box 29 high, so 15 becomes
    // 14.5, while the 48-high button keeps its 12.
    const qreal r = std::min(radius, box.height() / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, r, r);
    painter.fillPath(shape, look.background);
    painter.fillPath(shape, pressed);
    painter.setPen(QPen(look.border, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    return image;
}

} // namespace

class TestKitRoundedPatch final : public QObject {
    Q_OBJECT

private slots:
    void controlBoxesLookAsTheirShapes_data()
    {
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("ratio");

        QTest::newRow("a pill") << QRectF(7, 5, 96, 30) << 15.0 << 1.0;
        QTest::newRow("a pill at 2x") << QRectF(7, 5, 96, 30) << 15.0 << 2.0;
        QTest::newRow("a button") << QRectF(3, 4, 160, 48) << 12.0 << 1.0;
        QTest::newRow("a tall box, its middle in bands") << QRectF(4, 6, 120, 300) << 12.0 << 1.0;
        QTest::newRow("narrower than a patch") << QRectF(9, 9, 20, 30) << 15.0 << 1.0;
        QTest::newRow("off the pixel grid") << QRectF(7.5, 5.25, 96, 30) << 15.0 << 1.0;
    }

    void controlBoxesLookAsTheirShapes()
    {
        QFETCH(QRectF, bounds);
        QFETCH(qreal, radius);
        QFETCH(qreal, ratio);

        const QSize size(180, 320);
        const QImage expected = drawnAsShape(size, ratio, bounds, radius);
        QImage actual = canvasImage(size, ratio);
        // Twice: the second box comes from the kept patch.
        for (int pass = 0; pass < 2; ++pass) {
            // The pressed layer is translucent, so without a fresh page the second pass would mix
            // with the first.
            actual.fill(page);
            QPainter painter(&actual);
            painter.setRenderHint(QPainter::Antialiasing);
            drawKitControlBox(painter, bounds, radius, look, pressed);
        }

        // The patch is composited once where the shape's layers were composited one by one: a
        // step or two of 8-bit rounding, nothing more, and no row or column lost at any edge.
        int painted = 0;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const QColor want = expected.pixelColor(x, y);
                const QColor got = actual.pixelColor(x, y);
                QVERIFY2(
                    colorDistance(want, got) <= 2,
                    qPrintable(
                        QStringLiteral("(%1, %2): %3 expected %4").arg(x).arg(y).arg(colorHex(got), colorHex(want))));
                painted += want != page ? 1 : 0;
            }
        }
        // Keeps two blank images from passing as equal: for the pill at 2x, more than 96 * 30 * 4
        // / 2 = 5760 pixels must differ from the page.
        QVERIFY(painted > bounds.width() * bounds.height() * ratio * ratio / 2);
    }

    void patchesFitOnlyWholePixelsOfThePlainCanvas_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QPointF>("shift");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<bool>("fits");

        QTest::newRow("whole pixels") << 1.0 << QPointF(10, 20) << 1.0 << QRectF(3, 4, 50, 20) << true;
        QTest::newRow("whole pixels at 2x") << 2.0 << QPointF(10, 20) << 1.0 << QRectF(3, 4, 50, 20) << true;
        QTest::newRow("half a pixel over") << 1.0 << QPointF(10.5, 20) << 1.0 << QRectF(3, 4, 50, 20) << false;
        QTest::newRow("a fractional size") << 1.0 << QPointF() << 1.0 << QRectF(3, 4, 50.5, 20) << false;
        // The box would land on whole pixels here too, at (6, 8) and 100 x 40 large, yet the scale
        // alone rules the patch out.
        QTest::newRow("a scaled canvas") << 1.0 << QPointF() << 2.0 << QRectF(3, 4, 50, 20) << false;
    }

    void patchesFitOnlyWholePixelsOfThePlainCanvas()
    {
        QFETCH(qreal, ratio);
        QFETCH(QPointF, shift);
        QFETCH(qreal, scale);
        QFETCH(QRectF, bounds);
        QFETCH(bool, fits);

        QImage image = canvasImage(QSize(200, 100), ratio);
        QPainter painter(&image);
        painter.translate(shift);
        painter.scale(scale, scale);
        QCOMPARE(kitPatchFits(painter, bounds), fits);
    }
};

QTEST_MAIN(TestKitRoundedPatch)
#include "tst_kit_rounded_patch.moc"
