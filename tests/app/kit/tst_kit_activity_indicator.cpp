#include "app/kit/kit_activity_indicator.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "support/animation_driver.h"
#include "support/test_support.h"
#include "support/widget_test_support.h"

#include <QTest>

#include <algorithm>
#include <cmath>

using namespace testing;

namespace {

const QColor ground(Qt::white);

/// An indicator shown alone on a white ground.
struct ShownIndicator {
    explicit ShownIndicator(int size)
        : indicator(new KitActivityIndicator(&host, size))
    {
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, ground);
        host.setPalette(palette);
        host.setAutoFillBackground(true);
        host.resize(size, size);
    }

    QImage image() { return host.grab().toImage(); }

    QWidget host;
    KitActivityIndicator* indicator;
};

/// The pixel under the middle of the arc's line at the given angle, in degrees clockwise from
/// twelve o'clock.
QColor onTheCircle(const QImage& image, qreal inset, qreal degrees)
{
    const qreal centre = image.width() / 2.0;
    const qreal radius = centre - inset;
    const qreal radians = qDegreesToRadians(degrees);
    return image.pixelColor(static_cast<int>(std::floor(centre + radius * std::sin(radians))),
                            static_cast<int>(std::floor(centre - radius * std::cos(radians))));
}

/// What each quarter of the circle shows in its middle, clockwise from the top right: "arc",
/// "empty" (the ground) or "partly" (neither clearly).
QStringList quarters(const QImage& image, qreal inset, const QColor& arc)
{
    QStringList shown;
    for (const int middle : {45, 135, 225, 315}) {
        const QColor pixel = onTheCircle(image, inset, middle);
        if (colorsNear(pixel, ground, 1)) {
            shown.append(QStringLiteral("empty"));
        } else if (2 * colorDistance(pixel, arc) < colorDistance(arc, ground)) {
            shown.append(QStringLiteral("arc"));
        } else {
            shown.append(QStringLiteral("partly"));
        }
    }
    return shown;
}

} // namespace

class TestKitActivityIndicator final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { applyDiaryTheme(buildDiaryTheme(DiaryThemePreset::daylight)); }

    void activityIndicatorTurnsOnlyWhileShown()
    {
        ManualAnimationDriver driver;
        QWidget host;
        auto* indicator = new KitActivityIndicator(&host, 20);
        QCOMPARE(indicator->size(), QSize(20, 20));
        QVERIFY(!indicator->isSpinning());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(indicator->isSpinning());
        const QImage first = indicator->grab().toImage();
        driver.advance(200);
        QVERIFY(indicator->grab().toImage() != first);
        indicator->hide();
        QVERIFY(!indicator->isSpinning());
    }

    void arcHasItsStrokeAndTurnsClockwise_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("inset");
        QTest::addColumn<int>("turnMs");
        QTest::newRow("default") << KitActivityIndicator::defaultSize << 2.0 << 2.0 << KitActivityIndicator::turnMs;
        QTest::newRow("small") << 20 << 2.0 << 2.0 << KitActivityIndicator::turnMs;
        QTest::newRow("large, bold and slower") << 36 << 3.5 << 4.0 << 1100;
    }

    void arcHasItsStrokeAndTurnsClockwise()
    {
        QFETCH(int, size);
        QFETCH(qreal, width);
        QFETCH(qreal, inset);
        QFETCH(int, turnMs);
        ManualAnimationDriver driver;
        ShownIndicator shown(size);
        KitActivityIndicator* indicator = shown.indicator;
        if (width != 2.0 || inset != 2.0) {
            indicator->setStroke({width, inset});
        }
        if (turnMs != KitActivityIndicator::turnMs) {
            indicator->setTurnDuration(turnMs);
        }
        QCOMPARE(indicator->stroke(), (KitSpinnerStroke{width, inset}));
        QCOMPARE(indicator->turnDuration(), turnMs);
        shown.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown.host));
        const QColor arc = appliedDiaryTheme().scheme.primary;

        // At rest the arc runs from three o'clock round over the top to six o'clock.
        QImage image = shown.image();
        const QStringList atRest{QStringLiteral("arc"), QStringLiteral("empty"), QStringLiteral("arc"),
                                 QStringLiteral("arc")};
        QCOMPARE(quarters(image, inset, arc), atRest);
        // Down the middle column, across the top of the arc: each row is the arc's colour over
        // the ground as far as the line covers it (the curve bends the line by a few hundredths
        // of a pixel there).
        const int middle = size / 2;
        const qreal top = inset - width / 2;
        const qreal bottom = inset + width / 2;
        const int tolerance = colorDistance(arc, ground) / 12 + 3;
        for (int y = 0; y < size / 2 - 2; ++y) {
            const qreal covered = std::clamp(std::min<qreal>(y + 1, bottom) - std::max<qreal>(y, top), 0.0, 1.0);
            const QColor expected = composite(arc, ground, covered);
            const QColor pixel = image.pixelColor(middle, y);
            QVERIFY2(
                colorDistance(pixel, expected) <= tolerance,
                qPrintable(QStringLiteral("row %1: %2, expected %3").arg(y).arg(colorHex(pixel), colorHex(expected))));
        }

        // Three quarters of a turn later the gap has gone three quarters of the way round,
        // clockwise, to the top right.
        driver.advance(turnMs * 3 / 4);
        image = shown.image();
        const QStringList turned{QStringLiteral("empty"), QStringLiteral("arc"), QStringLiteral("arc"),
                                 QStringLiteral("arc")};
        QCOMPARE(quarters(image, inset, arc), turned);
    }

    void arcTakesTheThemeOrItsOwnColour()
    {
        ShownIndicator shown(KitActivityIndicator::defaultSize);
        KitActivityIndicator* indicator = shown.indicator;
        shown.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown.host));
        // The top of the arc, wholly inside its line.
        const QPoint top(KitActivityIndicator::defaultSize / 2, 2);
        QVERIFY(!indicator->color().isValid());
        QVERIFY(
            colorsNear(shown.image().pixelColor(top), buildDiaryTheme(DiaryThemePreset::daylight).scheme.primary, 3));

        // Without a colour of its own it follows the theme the application is styled in.
        const QColor nightPrimary = buildDiaryTheme(DiaryThemePreset::night).scheme.primary;
        applyDiaryTheme(buildDiaryTheme(DiaryThemePreset::night));
        QVERIFY(colorsNear(shown.image().pixelColor(top), nightPrimary, 3));

        // With one, it keeps it through a restyle, until the colour is taken away again.
        const QColor own(200, 30, 90);
        indicator->setColor(own);
        QCOMPARE(indicator->color(), own);
        QVERIFY(colorsNear(shown.image().pixelColor(top), own, 3));
        applyDiaryTheme(buildDiaryTheme(DiaryThemePreset::daylight));
        QVERIFY(colorsNear(shown.image().pixelColor(top), own, 3));
        indicator->setColor(QColor());
        QVERIFY(
            colorsNear(shown.image().pixelColor(top), buildDiaryTheme(DiaryThemePreset::daylight).scheme.primary, 3));
    }
};

QTEST_MAIN(TestKitActivityIndicator)
#include "tst_kit_activity_indicator.moc"
