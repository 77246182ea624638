/*
 * Checks that paintInRowBands splits a target rectangle into horizontal bands that join without
 * gap or overlap, and that painting band by band gives nearly the same picture as one call. The
 * first test only records the bands it is handed and checks their number, edges and height in
 * device rows. The second paints the same content whole and in bands on two equal canvases and
 * compares the pixels. Both build their canvas with CanvasUnderTest, which sets the pixel ratio
 * and the transform.
 */
#include "app/theme/row_bands.h"
#include "support/color_test_support.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>

#include <cmath>

namespace {

enum class Canvas { plain, turned };

/// An image of logical size at the ratio, with the canvas moved by shift (and turned a quarter).
struct CanvasUnderTest {
    explicit CanvasUnderTest(QSize size, qreal ratio, QPointF shift, Canvas kind)
        : image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied)
    {
        image.setDevicePixelRatio(ratio);
        image.fill(QColor(250, 246, 240));
        painter.begin(&image);
        // The shift comes before the turn, so it stays in image directions. Turning by 90 degrees
        // sends (x, y) to (-y, x); with a shift of 500 a 400 x 400 target lands on x 100 to 500,
        // inside the image.
        painter.translate(shift);
        if (kind == Canvas::turned) {
            painter.rotate(90);
        }
    }

    // Declared before painter: members are destroyed in reverse order, so the painter ends while
    // its image still exists.
    QImage image;
    QPainter painter;
};

QImage gradientPicture(QSize size)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the translucent gradient would mix with them.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(200, 40, 90, 120));
    gradient.setColorAt(1, QColor(20, 160, 220, 230));
    painter.fillRect(picture.rect(), gradient);
    return picture;
}

} // namespace

using namespace testing;

class TestRowBands final : public QObject {
    Q_OBJECT

private slots:
    void bandsCoverTheTargetOnce_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QPointF>("shift");
        QTest::addColumn<Canvas>("canvas");
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<int>("bands");

        // 820 device rows in 13 bands are about 63 rows each on average; the two 600-row cases
        // below average 60 in 10 bands.
        QTest::newRow("a window's backdrop") << 1.0 << QPointF() << Canvas::plain << QRectF(0, 0, 1280, 820) << 13;
        QTest::newRow("a card lower in a 2x window")
            << 2.0 << QPointF(24, 37) << Canvas::plain << QRectF(0, 0, 900, 300) << 10;
        QTest::newRow("1.5x, on whole device rows")
            << 1.5 << QPointF() << Canvas::plain << QRectF(0, 0, 400, 400) << 10;
        QTest::newRow("95 rows: one call") << 1.0 << QPointF() << Canvas::plain << QRectF(0, 10, 100, 95) << 1;
        // The shift puts the target's top at device row 0.5, so no band edge could fall on a whole
        // row and the target comes in one piece, although it is 400 rows high.
        QTest::newRow("between device rows: one call")
            << 1.0 << QPointF(0, 0.5) << Canvas::plain << QRectF(0, 0, 100, 400) << 1;
        QTest::newRow("a turned canvas: one call")
            << 1.0 << QPointF(500, 0) << Canvas::turned << QRectF(0, 0, 400, 400) << 1;
    }

    void bandsCoverTheTargetOnce()
    {
        QFETCH(qreal, ratio);
        QFETCH(QPointF, shift);
        QFETCH(Canvas, canvas);
        QFETCH(QRectF, target);
        QFETCH(int, bands);

        CanvasUnderTest under(QSize(1300, 900), ratio, shift, canvas);
        QList<QRectF> painted;
        paintInRowBands(under.painter, target, [&](const QRectF& band) { painted.append(band); });

        // Checked first, because a failure returns from the test before first() and last() could
        // run on an empty list.
        QCOMPARE(painted.size(), bands);
        QCOMPARE(painted.first().top(), target.top());
        QCOMPARE(painted.last().bottom(), target.bottom());
        for (qsizetype i = 0; i < painted.size(); ++i) {
            QCOMPARE(painted[i].left(), target.left());
            QCOMPARE(painted[i].width(), target.width());
            if (i > 0) {
                QCOMPARE(painted[i].top(), painted[i - 1].bottom()); // no gap, no overlap
            }
            // A single call has no seam and may be higher than the limit, as the 400-row cases
            // are, so these two rules hold for split targets only.
            if (bands > 1) {
                // Fewer rows than the raster engine hands to its pool, each band on whole rows.
                const qreal rows = painted[i].height() * ratio;
                QVERIFY2(rows < 96, qPrintable(QString::number(rows)));
                // Follows a point through the canvas: shift first, then ratio. At 1.5x a device
                // row is two thirds of a unit, which a qreal can't hold exactly, hence the
                // tolerance.
                const qreal deviceTop = (painted[i].top() + shift.y()) * ratio;
                QVERIFY(std::abs(deviceTop - std::round(deviceTop)) < 1e-6);
            }
        }
    }

    void bandsPaintTheSamePixelsAsOneCall_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QPointF>("shift");

        QTest::newRow("1x") << 1.0 << QPointF(3, 17);
        QTest::newRow("2x") << 2.0 << QPointF(3, 17);
        // The target starts at y 6, and (6 + 18) * 1.5 = 36 is a whole device row. The shift of 17
        // used above would give 34.5, and the target would not be split.
        QTest::newRow("1.5x") << 1.5 << QPointF(4, 18);
    }

    void bandsPaintTheSamePixelsAsOneCall()
    {
        QFETCH(qreal, ratio);
        QFETCH(QPointF, shift);

        // A translucent fill and a picture stretched over the target: where bands met twice or
        // left a row out, the seam would show as a darker or lighter line.
        const QRectF target(5, 6, 260, 410);
        const QImage picture = gradientPicture(QSize(40, 300));
        const auto paint = [&](QPainter& painter, const QRectF& band) {
            // Maps the band back to the picture rows it shows. The target is 410 high and the
            // picture 300, so a band from y 47 to 88 takes rows 30 to 60.
            const qreal from = (band.top() - target.top()) / target.height() * picture.height();
            const qreal to = (band.bottom() - target.top()) / target.height() * picture.height();
            painter.fillRect(band, QColor(30, 60, 90, 100));
            painter.drawImage(band, picture, QRectF(0, from, picture.width(), to - from));
        };
        CanvasUnderTest whole(QSize(300, 460), ratio, shift, Canvas::plain);
        paint(whole.painter, target);
        whole.painter.end();
        CanvasUnderTest banded(QSize(300, 460), ratio, shift, Canvas::plain);
        int calls = 0;
        paintInRowBands(banded.painter, target, [&](const QRectF& band) {
            ++calls;
            paint(banded.painter, band);
        });
        banded.painter.end();

        // With a single band both canvases would be painted alike and the comparison would prove
        // nothing.
        QVERIFY(calls > 1);
        // Filled rows are identical; the stretched picture may round its source rows a step differently.
        int different = 0;
        for (int y = 0; y < whole.image.height(); ++y) {
            for (int x = 0; x < whole.image.width(); ++x) {
                const QColor want = whole.image.pixelColor(x, y);
                const QColor got = banded.image.pixelColor(x, y);
                const int distance = colorDistance(want, got);
                QVERIFY2(distance <= 3,
                         qPrintable(QStringLiteral("(%1, %2) differs by %3").arg(x).arg(y).arg(distance)));
                different += distance > 0 ? 1 : 0;
            }
        }
        // At 1x the limit is 1380 of 138,000 pixels, about five rows of the 260 wide target, so
        // small differences can't spread over the whole picture.
        QVERIFY2(different < whole.image.width() * whole.image.height() / 100, qPrintable(QString::number(different)));
    }
};

QTEST_MAIN(TestRowBands)
#include "tst_row_bands.moc"
