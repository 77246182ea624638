#include "app/theme/image_blur.h"
#include "support/color_test_support.h"

#include <QImage>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

using namespace testing;

namespace {

/// The normal distribution's cumulative function.
double normalCdf(double x)
{
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

/// An image of the given size in device pixels, left of column edge in one colour and from it on
/// in the other.
QImage halves(const QSize& size, int edge, const QColor& left, const QColor& right,
              QImage::Format format = QImage::Format_ARGB32_Premultiplied)
{
    QImage image(size, format);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            image.setPixelColor(x, y, x < edge ? left : right);
        }
    }
    return image;
}

} // namespace

class TestImageBlur final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void threeBoxesComeCloseToTheDeviation_data()
    {
        QTest::addColumn<qreal>("sigma");
        for (const qreal sigma : {1.0, 1.5, 2.0, 3.0, 4.4, 7.33, 14.4, 22.0, 44.0}) {
            QTest::addRow("%g", sigma) << sigma;
        }
    }

    void threeBoxesComeCloseToTheDeviation()
    {
        QFETCH(qreal, sigma);
        const std::array<int, 3> radii = boxBlurRadii(sigma);
        // Boxes of two neighbouring odd widths, the narrower ones first; at least one blurs.
        QVERIFY(radii[2] >= 1);
        QVERIFY(std::is_sorted(radii.begin(), radii.end()));
        QVERIFY(radii[2] - radii[0] <= 1);
        // Blurs in a row add their variances; a box of width w has a variance of (w² - 1) / 12.
        qreal variance = 0;
        for (const int r : radii) {
            const int width = 2 * r + 1;
            variance += (width * width - 1) / 12.0;
        }
        QVERIFY2(std::abs(std::sqrt(variance) - sigma) <= 0.2, qPrintable(QStringLiteral("%1, %2, %3 give %4")
                                                                              .arg(radii[0])
                                                                              .arg(radii[1])
                                                                              .arg(radii[2])
                                                                              .arg(std::sqrt(variance))));
    }

    void tooSmallADeviationBlursNothing()
    {
        QCOMPARE(boxBlurRadii(0.5), (std::array<int, 3>{0, 0, 0}));
        const QImage line = halves(QSize(20, 4), 10, Qt::black, Qt::white);
        QCOMPARE(blurredImage(line, 0.5), line);
    }

    void nothingToBlurGivesTheSourceBack()
    {
        QVERIFY(blurredImage(QImage(), 4).isNull());
        QImage opaque = halves(QSize(30, 6), 15, QColor(10, 20, 30), QColor(200, 100, 50), QImage::Format_RGB32);
        for (const qreal sigma : {0.0, -3.0}) {
            const QImage same = blurredImage(opaque, sigma);
            QCOMPARE(same.format(), QImage::Format_RGB32);
            QCOMPARE(same, opaque);
        }
    }

    void aFlatImageStaysFlat_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<qreal>("sigma");
        QTest::newRow("opaque") << QColor(30, 120, 200) << 4.0;
        QTest::newRow("opaque, on a reduced copy") << QColor(30, 120, 200) << 22.0;
        QTest::newRow("half transparent") << QColor(250, 10, 90, 128) << 4.0;
        QTest::newRow("transparent, on a reduced copy") << QColor(Qt::transparent) << 9.0;
    }

    void aFlatImageStaysFlat()
    {
        QFETCH(QColor, color);
        QFETCH(qreal, sigma);
        QImage flat(67, 41, QImage::Format_ARGB32_Premultiplied);
        flat.fill(color);
        const QImage result = blurredImage(flat, sigma);
        QCOMPARE(result.size(), flat.size());
        QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(result, flat);
    }

    void anEdgeIsSoftenedByTheDeviation_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<qreal>("sigma");
        // The deviation is in logical pixels, as for the shell's panels: at 2x it covers twice
        // the device pixels, and from a deviation of 6 device pixels on the blur runs on a
        // reduced copy.
        QTest::newRow("1x") << 1.0 << 4.0;
        QTest::newRow("2x") << 2.0 << 4.0;
        QTest::newRow("1x, wide") << 1.0 << 9.0;
        QTest::newRow("2x, wide") << 2.0 << 9.0;
    }

    void anEdgeIsSoftenedByTheDeviation()
    {
        QFETCH(qreal, ratio);
        QFETCH(qreal, sigma);
        // Three boxes are not quite a bell curve, and a reduced copy adds its own rounding.
        constexpr int tolerance = 5;
        const QSize logical(161, 7);
        const QSize device = logical * ratio;
        const int edge = qRound(80 * ratio);
        QImage source = halves(device, edge, Qt::black, Qt::white);
        source.setDevicePixelRatio(ratio);
        const qreal deviceSigma = sigma * ratio;
        const QImage result = blurredImage(source, deviceSigma);
        QCOMPARE(result.size(), device);
        QCOMPARE(result.devicePixelRatio(), ratio);

        for (int y = 0; y < device.height(); ++y) {
            for (int x = 0; x < device.width(); ++x) {
                const QColor pixel = result.pixelColor(x, y);
                const int expected = qRound(255 * normalCdf((x + 0.5 - edge) / deviceSigma));
                QVERIFY2(
                    std::abs(pixel.green() - expected) <= tolerance,
                    qPrintable(
                        QStringLiteral("at %1,%2: %3, expected %4").arg(x).arg(y).arg(pixel.green()).arg(expected)));
                QCOMPARE(pixel.alpha(), 255);
                // A grey: the channels move together.
                QVERIFY(pixel.red() == pixel.green() && pixel.blue() == pixel.green());
                // Well away from the edge, the halves keep their colours exactly.
                if (std::abs(x + 0.5 - edge) > 4 * deviceSigma) {
                    QCOMPARE(pixel.green(), x < edge ? 0 : 255);
                }
            }
        }
    }

    void aThinLineSpreadsLikeABellCurve()
    {
        // One white column on black; the blur spreads it without losing or gaining light.
        constexpr int width = 121;
        constexpr int line = 60;
        constexpr qreal sigma = 3;
        QImage source(width, 5, QImage::Format_ARGB32_Premultiplied);
        source.fill(Qt::black);
        for (int y = 0; y < source.height(); ++y) {
            source.setPixelColor(line, y, Qt::white);
        }
        const QImage result = blurredImage(source, sigma);
        int reach = 0;
        for (const int r : boxBlurRadii(sigma)) {
            reach += r;
        }
        const int y = 2;
        int total = 0;
        for (int x = 0; x < width; ++x) {
            total += result.pixelColor(x, y).green();
        }
        QVERIFY2(std::abs(total - 255) <= 5, qPrintable(QString::number(total)));
        // Brightest on the line and fading symmetrically away from it along a bell curve of
        // the deviation; nothing beyond the boxes' reach.
        for (int d = 0; d < line; ++d) {
            const int left = result.pixelColor(line - d, y).green();
            const int right = result.pixelColor(line + d, y).green();
            const double bell =
                255 / (sigma * std::sqrt(2 * std::numbers::pi)) * std::exp(-d * d / (2 * sigma * sigma));
            QVERIFY2(std::abs(right - bell) <= 3,
                     qPrintable(QStringLiteral("%1: %2, expected %3").arg(d).arg(right).arg(bell)));
            QVERIFY2(std::abs(left - right) <= 1,
                     qPrintable(QStringLiteral("%1: %2 and %3").arg(d).arg(left).arg(right)));
            if (d > 0) {
                QVERIFY(right <= result.pixelColor(line + d - 1, y).green());
            }
            if (d > reach) {
                QCOMPARE(right, 0);
            }
        }
    }

    void transparentPartsDoNotTintTheColour()
    {
        // Red beside transparent white, given in straight alpha: blurred in premultiplied
        // form, the transparent part brings no white into the red, only transparency.
        const QImage source =
            halves(QSize(80, 6), 40, QColor(255, 0, 0), QColor(255, 255, 255, 0), QImage::Format_ARGB32);
        const QImage result = blurredImage(source, 4);
        QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(result.size(), source.size());
        for (int x = 0; x < result.width(); ++x) {
            const QRgb pixel = result.pixel(x, 3);
            QVERIFY2(qGreen(pixel) == 0 && qBlue(pixel) == 0 && std::abs(qRed(pixel) - qAlpha(pixel)) <= 1,
                     qPrintable(QStringLiteral("at %1: %2").arg(x).arg(colorHex(QColor::fromRgba(pixel)))));
        }
        // The transparency itself ramps across the edge like any channel.
        QCOMPARE(qAlpha(result.pixel(0, 3)), 255);
        QCOMPARE(qAlpha(result.pixel(79, 3)), 0);
        QVERIFY(std::abs(qAlpha(result.pixel(39, 3)) + qAlpha(result.pixel(40, 3)) - 255) <= 2);
    }
};

QTEST_GUILESS_MAIN(TestImageBlur)
#include "tst_image_blur.moc"
