/*
 * Compares shapes drawn through drawRepeatedShape in automatic mode with the same shapes drawn
 * directly, pixel by pixel. Each data row picks a shape, a pixel ratio, a canvas shift, a list of
 * offsets and a clip; paint renders the scene once in each mode and counts how often the shape
 * callback ran. The pixels must agree to within one step, and the count must match the number of
 * distinct drawings expected for those offsets. A last test uses bounds far too large for an image
 * and expects one call for each copy.
 */
#include "app/theme/repeated_shape.h"
#include "support/color_test_support.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include <functional>

using namespace testing;

namespace {

enum class Shape { thinArc, wideFlatLine, roundCapLine };

/// One shape of the kinds the backdrops repeat, at the origin, and the area it can touch.
struct ShapeUnderTest {
    // Has to take in the pen's width and the soft antialiased edge as well as the geometry, since
    // drawRepeatedShape is told nothing else about the shape's extent.
    QRectF bounds;
    std::function<void(QPainter&)> draw;
};

ShapeUnderTest shapeOf(Shape kind)
{
    switch (kind) {
    case Shape::thinArc: {
        const QRectF ellipse(-13.7, 0.3, 190.4, 40);
        // The pen is 1.1 wide and reaches 0.55 past the ellipse; the margin of 2 leaves room for
        // antialiasing too.
        return {ellipse.adjusted(-2, -2, 2, 2), [ellipse](QPainter& canvas) {
                    QPainterPath path;
                    // Without this move the path would start at the origin and arcTo would add a
                    // straight line from there. Qt counts degrees counter-clockwise, so -229 is
                    // 131 degrees, and a sweep of -86 runs clockwise over the top to 45 degrees.
                    path.arcMoveTo(ellipse, -229);
                    path.arcTo(ellipse, -229, -86);
                    QPen pen(QColor(20, 40, 200, 90), 1.1);
                    pen.setCapStyle(Qt::FlatCap);
                    canvas.setPen(pen);
                    canvas.setBrush(Qt::NoBrush);
                    canvas.drawPath(path);
                }};
    }
    case Shape::wideFlatLine:
        // The bounds span x -20 to 74 and y 40 to 160. The slanted line, 20 wide with flat caps,
        // reaches about x -8 to 62 and y 55 to 146, so it stays inside.
        return {QRectF(-20, 40, 94, 120), [](QPainter& canvas) {
                    QPen pen(QColor(200, 40, 20, 70), 20);
                    pen.setCapStyle(Qt::FlatCap);
                    canvas.setPen(pen);
                    canvas.drawLine(QLineF(0, 140, 54, 60.4));
                }};
    case Shape::roundCapLine:
        // Leaves the switch for the return below it, so the function ends in a return for whatever
        // value it is given.
        break;
    }
    return {QRectF(-5, 0, 98, 40), [](QPainter& canvas) {
                QPen pen(QColor(240, 20, 160, 110), 2.2);
                pen.setCapStyle(Qt::RoundCap);
                canvas.setPen(pen);
                canvas.drawLine(QLineF(0, 30.6, 88, 3.4));
            }};
}

struct Painted {
    QImage image;
    // Counts runs of the draw callback, not copies on the canvas: seven copies made from one image
    // count as 1.
    int shapeCalls = 0;
};

Painted paint(Shape kind, RepeatedShapeMode mode, qreal ratio, const QPointF& canvasShift,
              const QList<QPointF>& offsets, bool clipped)
{
    const QSize logical(240, 180);
    Painted result;
    result.image = QImage(logical * ratio, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter begins, so that the painter works in logical units: at ratio 1.5 the
    // 240 x 180 scene fills 360 x 270 device pixels.
    result.image.setDevicePixelRatio(ratio);
    result.image.fill(QColor(250, 246, 240));
    QPainter canvas(&result.image);
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.translate(canvasShift);
    if (clipped) {
        // The clip is set after the translation and moves with it. Its left edge at 10.5 lands on
        // 13.75 with a shift of 3.25, so it also cuts through the middle of a pixel.
        canvas.setClipRect(QRectF(10.5, 12.25, 170, 120));
    }
    const ShapeUnderTest shape = shapeOf(kind);
    drawRepeatedShape(
        canvas, offsets, shape.bounds,
        [&](QPainter& shapeCanvas) {
            ++result.shapeCalls;
            shape.draw(shapeCanvas);
        },
        mode);
    return result;
}

QList<QPointF> row(QPointF first, QPointF step, int count)
{
    QList<QPointF> offsets;
    for (int i = 0; i < count; ++i) {
        // Multiplying by the index, rather than adding the step again and again, keeps rounding
        // errors from piling up in the fractions that decide which copies share an image. A count
        // of 0 gives an empty list.
        offsets.append(first + step * i);
    }
    return offsets;
}

} // namespace

// Lets the enum travel through the test's data columns and QFETCH.
Q_DECLARE_METATYPE(Shape)

class TestRepeatedShape final : public QObject {
    Q_OBJECT

private slots:
    void copiesLookLikeDrawnShapes_data()
    {
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QPointF>("canvasShift");
        QTest::addColumn<QList<QPointF>>("offsets");
        QTest::addColumn<bool>("clipped");
        QTest::addColumn<int>("rasterised"); // how often the shape itself is drawn

        // From 21.6 in steps of 14, each copy has the same fraction of a pixel, so one image
        // serves all seven. At ratio 1.5 the step is 21 device pixels, still whole.
        const QList<QPointF> rows = row(QPointF(0, 21.6), QPointF(0, 14), 7);
        const QList<QPointF> columns = row(QPointF(-30, 0), QPointF(43, 0), 7);
        QTest::newRow("arcs, plain") << Shape::thinArc << 1.0 << QPointF() << rows << false << 1;
        QTest::newRow("arcs, twice the pixels") << Shape::thinArc << 2.0 << QPointF() << rows << false << 1;
        QTest::newRow("arcs, 1.5 ratio, whole device steps")
            << Shape::thinArc << 1.5 << QPointF() << rows << false << 1;
        QTest::newRow("arcs, moved canvas, clipped")
            << Shape::thinArc << 1.0 << QPointF(3.25, -7.5) << rows << true << 1;
        QTest::newRow("wide lines") << Shape::wideFlatLine << 1.0 << QPointF() << columns << false << 1;
        QTest::newRow("wide lines, twice the pixels, clipped")
            << Shape::wideFlatLine << 2.0 << QPointF(0.5, 0.5) << columns << true << 1;
        QTest::newRow("round-capped lines") << Shape::roundCapLine << 1.0 << QPointF() << columns << false << 1;
        // Copies half a device pixel apart: every other one shares an image.
        QTest::newRow("half-pixel steps")
            << Shape::roundCapLine << 1.0 << QPointF() << row(QPointF(-30, 0), QPointF(43.5, 0), 5) << false << 2;
        // A step of 13 is 19.5 device pixels at this ratio: the copies start at 30, 49.5, 69 and
        // so on, which makes two fractions and two images.
        QTest::newRow("1.5 ratio, steps between device pixels")
            << Shape::thinArc << 1.5 << QPointF() << row(QPointF(0, 20), QPointF(0, 13), 7) << false << 2;
        // Columns at fractions of the width: those on the same fraction of a pixel share an image,
        // the one on a fraction of its own is drawn alone.
        QTest::newRow("mixed fractions") << Shape::wideFlatLine << 1.0 << QPointF()
                                         << QList<QPointF>{QPointF(10.6, 0), QPointF(40.8, 0), QPointF(72.2, 0),
                                                           QPointF(120.8, 0), QPointF(150.2, 0)}
                                         << false << 3;
        // Every copy on another fraction: past a handful of images the rest is drawn one by one.
        QList<QPointF> scattered;
        // Steps of 17.07 give the fractions 0, .07, .14 up to .77, twelve different ones, hence
        // twelve calls.
        for (int i = 0; i < 12; ++i) {
            scattered.append(QPointF(i * 17.07, 0));
        }
        QTest::newRow("scattered fractions") << Shape::roundCapLine << 1.0 << QPointF() << scattered << false << 12;
        QTest::newRow("a single shape") << Shape::thinArc << 1.0 << QPointF() << QList<QPointF>{QPointF(0, 30)} << false
                                        << 1;
    }

    void copiesLookLikeDrawnShapes()
    {
        QFETCH(Shape, shape);
        QFETCH(qreal, ratio);
        QFETCH(QPointF, canvasShift);
        QFETCH(QList<QPointF>, offsets);
        QFETCH(bool, clipped);
        QFETCH(int, rasterised);

        const Painted expected = paint(shape, RepeatedShapeMode::direct, ratio, canvasShift, offsets, clipped);
        const Painted actual = paint(shape, RepeatedShapeMode::automatic, ratio, canvasShift, offsets, clipped);
        // Direct mode must call the shape once for each offset, or it would be no reference for
        // the other mode.
        QCOMPARE(expected.shapeCalls, offsets.size());
        QCOMPARE(actual.shapeCalls, rasterised);

        // The copies are composited from an 8-bit image of the shape: one step of rounding at most.
        int changed = 0;
        for (int y = 0; y < expected.image.height(); ++y) {
            for (int x = 0; x < expected.image.width(); ++x) {
                const QColor want = expected.image.pixelColor(x, y);
                const QColor got = actual.image.pixelColor(x, y);
                QVERIFY2(
                    colorDistance(want, got) <= 1,
                    qPrintable(
                        QStringLiteral("(%1, %2): %3 expected %4").arg(x).arg(y).arg(colorHex(got), colorHex(want))));
                // Counts the pixels that differ from the background fill, so that two blank images
                // can't pass as equal.
                changed += want != QColor(250, 246, 240) ? 1 : 0;
            }
        }
        QVERIFY(changed > 100); // the shapes were drawn at all
    }

    void shapesTooLargeForAnImageAreDrawnOneByOne()
    {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter canvas(&image);
        int calls = 0;
        // A shape 100,000 pixels wide: its image would take gigabytes.
        drawRepeatedShape(canvas, row(QPointF(0, 0), QPointF(0, 10), 4), QRectF(0, 0, 100000, 40000),
                          [&](QPainter& shape) {
                              ++calls;
                              shape.fillRect(QRectF(0, 0, 8, 2), Qt::black);
                          });
        QCOMPARE(calls, 4);
        // The copies start at y 0, 10, 20 and 30 and are 2 high, so row 31 belongs to the last
        // one: the count alone would not show that the offsets were applied.
        QCOMPARE(image.pixelColor(4, 31), QColor(Qt::black));
    }
};

QTEST_MAIN(TestRepeatedShape)
#include "tst_repeated_shape.moc"
