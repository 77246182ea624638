/*
 * Checks the theme backdrops from their colour tables up to the widget that shows them. Gradients
 * and painter colours are compared with expected tables first; later tests rely on those colours
 * to predict single pixels by blending layers over the gradient. Others paint onto images filled
 * with a marker colour, to prove that nothing lands outside the area and that odd sizes neither
 * hang nor draw. The last ones cover the packed image, the cache that reuses it, and the shell
 * background, which shows daylight until the stored choice has loaded.
 */
#include "app/theme/app_theme_controller.h"
#include "app/theme/diary_theme.h"
#include "app/theme/theme_backdrops.h"
#include "app/theme/themed_shell_background.h"
#include "support/color_test_support.h"
#include "support/storage_worker_gate.h"
#include "support/test_support.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

using namespace testing;

namespace {

// Opaque on purpose of comparison: premultiplied storage keeps a colour with full alpha exactly,
// so an untouched pixel reads back as this very value.
const QRgb sentinel = 0xFF123456;

QImage sentinelImage(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(sentinel);
    return image;
}

/// The preset's gradient alone over (0, 0, size): what shows where the decoration draws nothing.
QImage gradientOnly(DiaryThemePreset preset, const QSize& size, qreal ratio = 1.0)
{
    const DiaryTheme& theme = buildDiaryTheme(preset);
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    // The gradient is composed over the page background before it is laid out, so translucent
    // colours in the table end up as they look on the page. The area is in logical units; the
    // image's pixel ratio does the scaling.
    painter.fillRect(area, backgroundDecoration(preset, theme).composedOver(theme.pageBackground).toGradient(area));
    return image;
}

using Layers = QList<QColor>;

} // namespace

class TestThemeBackdrops final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gradientsMatchTheTable_data()
    {
        // Positions are relative to the area: -1 is its left or top edge, 0 the middle and 1 its
        // right or bottom edge. An empty stops list is expected where the preset leaves the
        // spacing to toGradient.
        QTest::addColumn<DiaryThemePreset>("preset");
        QTest::addColumn<bool>("radial");
        QTest::addColumn<QPointF>("from"); // linear: begin; radial: centre
        QTest::addColumn<QPointF>("to");   // linear: end; radial: (radius, 0)
        QTest::addColumn<Layers>("colors");
        QTest::addColumn<QList<qreal>>("stops");
        const DiaryTheme& day = buildDiaryTheme(DiaryThemePreset::daylight);
        const DiaryTheme& night = buildDiaryTheme(DiaryThemePreset::night);
        const QPointF tl(-1, -1);
        const QPointF br(1, 1);
        const QPointF tc(0, -1);
        const QPointF bc(0, 1);
        QTest::newRow("daylight") << DiaryThemePreset::daylight << false << tl << br
                                  << Layers{argb(0xFFEEF4FF), colorAt(day.scheme.primaryContainer, 0.34),
                                            argb(0xFFEEF4FF)}
                                  << QList<qreal>{0, 0.3, 1};
        QTest::newRow("girlPink") << DiaryThemePreset::girlPink << false << tl << br
                                  << Layers{argb(0xFFFFF6FB), argb(0xFFFFE8F3), argb(0xFFFFFBFE)} << QList<qreal>{};
        QTest::newRow("barbieShockPink") << DiaryThemePreset::barbieShockPink << false << tl << br
                                         << Layers{argb(0xFFFFE8F6), argb(0xFFFFD2EC), argb(0xFFFFF6FB)}
                                         << QList<qreal>{};
        QTest::newRow("kidPink") << DiaryThemePreset::kidPink << false << tc << bc
                                 << Layers{argb(0xFFFFF9EF), argb(0xFFFFF1F7), argb(0xFFFFFEFB)} << QList<qreal>{};
        QTest::newRow("happyBoy") << DiaryThemePreset::happyBoy << false << tl << br
                                  << Layers{argb(0xFFF4FBFF), argb(0xFFE9F5FF), argb(0xFFFFFCF2)} << QList<qreal>{};
        // A radial row reuses the two point columns: the first is the centre, and the x of the
        // second carries the radius, here 1.5.
        QTest::newRow("night") << DiaryThemePreset::night << true << QPointF(-0.85, -0.9) << QPointF(1.5, 0)
                               << Layers{colorAt(night.scheme.primary, 0.18), argb(0xFF09111D), argb(0xFF091019)}
                               << QList<qreal>{0, 0.45, 1};
        QTest::newRow("cyberpunk") << DiaryThemePreset::cyberpunk << false << tl << br
                                   << Layers{argb(0xFF080111), argb(0xFF170A2B), argb(0xFF090312)} << QList<qreal>{};
        QTest::newRow("hacker") << DiaryThemePreset::hacker << true << QPointF(0, -0.95) << QPointF(1.8, 0)
                                << Layers{argb(0xFF0A170A), argb(0xFF041004), argb(0xFF020502)}
                                << QList<qreal>{0, 0.42, 1};
        QTest::newRow("spaceLines") << DiaryThemePreset::spaceLines << false << tc << bc
                                    << Layers{argb(0xFFF8FAFF), argb(0xFFF1F6FF)} << QList<qreal>{};
    }

    void gradientsMatchTheTable()
    {
        QFETCH(DiaryThemePreset, preset);
        QFETCH(bool, radial);
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(Layers, colors);
        QFETCH(QList<qreal>, stops);
        const BackdropGradient gradient = backgroundDecoration(preset, buildDiaryTheme(preset));
        QCOMPARE(gradient.kind == BackdropGradient::Kind::radial, radial);
        if (radial) {
            QCOMPARE(gradient.center, from);
            QCOMPARE(gradient.radius, to.x());
        } else {
            QCOMPARE(gradient.begin, from);
            QCOMPARE(gradient.end, to);
        }
        // Compared before the loop, so that an index valid for one list is valid for the other.
        QCOMPARE(gradient.colors.size(), colors.size());
        for (qsizetype i = 0; i < colors.size(); ++i) {
            QCOMPARE(colorHex(gradient.colors[i]), colorHex(colors[i]));
        }
        QCOMPARE(gradient.stops, stops);
    }

    void gradientGeometryFollowsTheArea()
    {
        BackdropGradient linear;
        linear.begin = QPointF(0, -1);
        linear.end = QPointF(0, 1);
        linear.colors = {Qt::black, Qt::gray, Qt::white};
        // The middle of the area is x 10 + 200 / 2 = 110, and -1 and 1 become its top at 20 and
        // its bottom at 20 + 100 = 120.
        const QGradient laidOut = linear.toGradient(QRectF(10, 20, 200, 100));
        QCOMPARE(laidOut.type(), QGradient::LinearGradient);
        const auto& l = static_cast<const QLinearGradient&>(laidOut);
        QCOMPARE(l.start(), QPointF(110, 20));
        QCOMPARE(l.finalStop(), QPointF(110, 120));
        QCOMPARE(laidOut.stops().size(), 3);
        QCOMPARE(laidOut.stops()[1].first, 0.5); // even stops when none are given

        BackdropGradient radial;
        radial.kind = BackdropGradient::Kind::radial;
        radial.center = QPointF(-0.85, -0.9);
        radial.radius = 1.5;
        radial.colors = {Qt::black, Qt::white};
        const QGradient round = radial.toGradient(QRectF(0, 0, 400, 200));
        const auto& r = static_cast<const QRadialGradient&>(round);
        // (-0.85 + 1) / 2 * 400 = 30 and (-0.9 + 1) / 2 * 200 = 10. The radius is 1.5 times the
        // shorter side of 200.
        QCOMPARE(r.center(), QPointF(30, 10));
        QCOMPARE(r.radius(), 300.0); // a fraction of the shorter side
    }

    void painterColoursMatchTheTable_data()
    {
        QTest::addColumn<DiaryThemePreset>("preset");
        QTest::addColumn<Layers>("expected");
        // Takes a function that picks the three colours from the preset's own scheme, so a row
        // can't mix in the scheme of another theme. The preset's id names the row.
        auto row = [](DiaryThemePreset preset, auto pick) {
            const DiaryColorScheme& s = buildDiaryTheme(preset).scheme;
            QTest::newRow(qPrintable(themePresetId(preset))) << preset << Layers(pick(s));
        };
        using S = const DiaryColorScheme&;
        // The rows follow three patterns. Daylight, girlPink, kidPink and happyBoy take primary,
        // secondary and outlineVariant; barbieShockPink, cyberpunk and hacker use primary again as
        // the third colour; night and spaceLines have outlineVariant second and secondary third.
        row(DiaryThemePreset::daylight, [](S s) {
            return Layers{colorAt(s.primary, 0.06), colorAt(s.secondary, 0.08), colorAt(s.outlineVariant, 0.18)};
        });
        row(DiaryThemePreset::girlPink, [](S s) {
            return Layers{colorAt(s.primary, 0.16), colorAt(s.secondary, 0.26), colorAt(s.outlineVariant, 0.36)};
        });
        row(DiaryThemePreset::barbieShockPink, [](S s) {
            return Layers{colorAt(s.primary, 0.28), colorAt(s.secondary, 0.24), colorAt(s.primary, 0.12)};
        });
        row(DiaryThemePreset::kidPink, [](S s) {
            return Layers{colorAt(s.primary, 0.18), colorAt(s.secondary, 0.24), colorAt(s.outlineVariant, 0.28)};
        });
        row(DiaryThemePreset::happyBoy, [](S s) {
            return Layers{colorAt(s.primary, 0.2), colorAt(s.secondary, 0.24), colorAt(s.outlineVariant, 0.28)};
        });
        row(DiaryThemePreset::night, [](S s) {
            return Layers{colorAt(s.primary, 0.2), colorAt(s.outlineVariant, 0.45), colorAt(s.secondary, 0.34)};
        });
        row(DiaryThemePreset::cyberpunk, [](S s) {
            return Layers{colorAt(s.primary, 0.32), colorAt(s.secondary, 0.28), colorAt(s.primary, 0.16)};
        });
        row(DiaryThemePreset::hacker, [](S s) {
            return Layers{colorAt(s.primary, 0.24), colorAt(s.secondary, 0.18), colorAt(s.primary, 0.08)};
        });
        row(DiaryThemePreset::spaceLines, [](S s) {
            return Layers{colorAt(s.primary, 0.14), colorAt(s.outlineVariant, 0.52), colorAt(s.secondary, 0.22)};
        });
    }

    void painterColoursMatchTheTable()
    {
        QFETCH(DiaryThemePreset, preset);
        QFETCH(Layers, expected);
        const auto painter = backgroundPainter(preset, buildDiaryTheme(preset));
        QCOMPARE(colorHex(painter->first()), colorHex(expected[0]));
        QCOMPARE(colorHex(painter->second()), colorHex(expected[1]));
        QCOMPARE(colorHex(painter->third()), colorHex(expected[2]));
    }

    void eachPresetHasItsPainter()
    {
        // Returns the owning pointer itself. In each check below the temporary lives until the end
        // of the full expression, so the raw pointer from get() is still valid during the cast.
        auto painterOf = [](DiaryThemePreset preset) {
            return backgroundPainter(preset, buildDiaryTheme(preset));
        };
        QVERIFY(dynamic_cast<DaylightBackgroundPainter*>(painterOf(DiaryThemePreset::daylight).get()));
        QVERIFY(dynamic_cast<GirlPinkBackgroundPainter*>(painterOf(DiaryThemePreset::girlPink).get()));
        QVERIFY(dynamic_cast<BarbieShockBackgroundPainter*>(painterOf(DiaryThemePreset::barbieShockPink).get()));
        QVERIFY(dynamic_cast<KidPinkBackgroundPainter*>(painterOf(DiaryThemePreset::kidPink).get()));
        QVERIFY(dynamic_cast<HappyBoyBackgroundPainter*>(painterOf(DiaryThemePreset::happyBoy).get()));
        QVERIFY(dynamic_cast<NightBackgroundPainter*>(painterOf(DiaryThemePreset::night).get()));
        QVERIFY(dynamic_cast<CyberpunkBackgroundPainter*>(painterOf(DiaryThemePreset::cyberpunk).get()));
        QVERIFY(dynamic_cast<HackerBackgroundPainter*>(painterOf(DiaryThemePreset::hacker).get()));
        QVERIFY(dynamic_cast<SpaceLinesBackgroundPainter*>(painterOf(DiaryThemePreset::spaceLines).get()));
    }

    void repaintsOnlyForOtherColours()
    {
        // Each comparison below changes one colour by a single step in one channel, 0x10 to 0x11
        // in the first, so a colour left out of shouldRepaint would show up. The last check keeps
        // the colours and changes only the painter's type.
        const QColor a = argb(0x10FF0000);
        const QColor b = argb(0x2000FF00);
        const QColor c = argb(0x300000FF);
        const NightBackgroundPainter painter(a, b, c);
        QVERIFY(!painter.shouldRepaint(NightBackgroundPainter(a, b, c)));
        QVERIFY(painter.shouldRepaint(NightBackgroundPainter(argb(0x11FF0000), b, c)));
        QVERIFY(painter.shouldRepaint(NightBackgroundPainter(a, argb(0x2000FF01), c)));
        QVERIFY(painter.shouldRepaint(NightBackgroundPainter(a, b, argb(0x310000FF))));
        QVERIFY(painter.shouldRepaint(HackerBackgroundPainter(a, b, c)));
    }

    void everyLoopEndsForAnySize_data()
    {
        QTest::addColumn<DiaryThemePreset>("preset");
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QPointF>("shift");
        // Near 1e17 neighbouring doubles lie 16 apart, so a loop that adds a step of less than 8
        // to its position would stay where it is and run for ever.
        const qreal huge = 1.0e17; // adding a step no longer changes such a value
        // The shift of half the size puts the middle of the huge area over the image, where
        // positions are large. The shrunk cases scale 1e6 and 1e9 down to 100 device pixels, so
        // the whole decoration falls within the image's width instead of being cut off by it.
        const QList<std::tuple<const char*, QSizeF, qreal, QPointF>> cases{
            {"0x0", QSizeF(0, 0), 1, QPointF()},
            {"1x1", QSizeF(1, 1), 1, QPointF()},
            {"half pixel", QSizeF(0.5, 0.5), 1, QPointF()},
            {"0x500", QSizeF(0, 500), 1, QPointF()},
            {"500x0", QSizeF(500, 0), 1, QPointF()},
            {"3x5", QSizeF(3, 5), 1, QPointF()},
            {"1x100000", QSizeF(1, 100000), 1, QPointF()},
            {"100000x1", QSizeF(100000, 1), 1, QPointF()},
            {"1e9 square", QSizeF(1.0e9, 1.0e9), 1, QPointF()},
            {"1e17 square, middle", QSizeF(huge, huge), 1, QPointF(-huge / 2, -huge / 2)},
            {"1e17 square", QSizeF(huge, huge), 1, QPointF()},
            {"1e6 square shrunk to the image", QSizeF(1.0e6, 1.0e6), 1.0e-4, QPointF()},
            {"1e9 square shrunk to the image", QSizeF(1.0e9, 1.0e9), 1.0e-7, QPointF()},
        };
        // Runs each case for each preset, since each painter has loops of its own.
        for (DiaryThemePreset preset : allThemePresets()) {
            for (const auto& [name, area, scale, shift] : cases) {
                QTest::addRow("%s %s", qPrintable(themePresetId(preset)), name) << preset << area << scale << shift;
            }
        }
    }

    void everyLoopEndsForAnySize()
    {
        QFETCH(DiaryThemePreset, preset);
        QFETCH(QSizeF, area);
        QFETCH(qreal, scale);
        QFETCH(QPointF, shift);
        QImage image = sentinelImage(QSize(120, 90));
        {
            QPainter painter(&image);
            // Scaling comes first, so the shift is scaled as well: a point p lands on (p + shift)
            // * scale. The covered rectangle below is worked out the same way.
            painter.scale(scale, scale);
            painter.translate(shift);
            paintThemeBackdrop(painter, area, preset);
        }
        // Reaching this point is the check that matters; nothing is drawn outside the area.
        const QRectF covered = QRectF(shift * scale, area * scale).intersected(QRectF(0, 0, 120, 90));
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Pixels the area touches only in part are left out, as they may take some colour.
                // An empty area intersects nothing, so then the whole image must be untouched.
                if (!covered.intersects(QRectF(x, y, 1, 1))) {
                    QCOMPARE(image.pixel(x, y), sentinel);
                }
            }
        }
    }

    void emptyOrInvalidAreasDrawNothing_data()
    {
        QTest::addColumn<QSizeF>("area");
        // NaN and infinity need rows of their own: a test such as width <= 0 is false for both and
        // would let them through.
        const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
        const qreal inf = std::numeric_limits<qreal>::infinity();
        QTest::newRow("zero") << QSizeF(0, 0);
        QTest::newRow("zero width") << QSizeF(0, 80);
        QTest::newRow("zero height") << QSizeF(80, 0);
        QTest::newRow("negative") << QSizeF(-40, -40);
        QTest::newRow("nan") << QSizeF(nan, 50);
        QTest::newRow("infinite") << QSizeF(inf, inf);
    }

    void emptyOrInvalidAreasDrawNothing()
    {
        QFETCH(QSizeF, area);
        for (DiaryThemePreset preset : allThemePresets()) {
            QImage image = sentinelImage(QSize(40, 40));
            {
                QPainter painter(&image);
                paintThemeBackdrop(painter, area, preset);
                // The painter is also called by itself, because it has to turn down such areas
                // without help from paintThemeBackdrop.
                backgroundPainter(preset, buildDiaryTheme(preset))->paint(painter, area);
            }
            QCOMPARE(image, sentinelImage(QSize(40, 40)));
        }
        // An image without rows can't be made, so the caller has to expect a null image for an
        // empty size.
        QVERIFY(renderThemeBackdrop(DiaryThemePreset::night, QSize(0, 10)).isNull());
    }

    void decorationIsCutOffAtTheAreaBounds()
    {
        // The waves, stripes and glow band reach past the edges; none of it lands outside.
        for (DiaryThemePreset preset : allThemePresets()) {
            // Larger than the painted area on every side: 300 x 200 moved by (50, 40) covers x 50
            // to 349 and y 40 to 239. The image's own edge therefore can't hide a shape that runs
            // over.
            QImage image = sentinelImage(QSize(400, 300));
            {
                QPainter painter(&image);
                painter.translate(50, 40);
                backgroundPainter(preset, buildDiaryTheme(preset))->paint(painter, QSizeF(300, 200));
            }
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (x < 50 || x >= 350 || y < 40 || y >= 240) {
                        QCOMPARE(image.pixel(x, y), sentinel);
                    }
                }
            }
        }
    }

    void daylightDrawsAnArcForAnyPositiveHeight_data()
    {
        QTest::addColumn<int>("height");
        // Heights this small against a width of 1000 check that the arcs don't vanish when the
        // space for them shrinks to a row or two.
        QTest::newRow("1") << 1;
        QTest::newRow("2") << 2;
        QTest::newRow("7") << 7;
        QTest::newRow("300") << 300;
    }

    void daylightDrawsAnArcForAnyPositiveHeight()
    {
        QFETCH(int, height);
        const QSize size(1000, height);
        const QImage backdrop = renderThemeBackdrop(DiaryThemePreset::daylight, size);
        const QImage reference = gradientOnly(DiaryThemePreset::daylight, size);
        // The first arc's highest point: the top of its ellipse, 0.3 w across, at 0.62 h.
        const int x = 300;
        // Cut down to a whole row: heights 1, 2 and 7 give rows 0, 1 and 4, so the row is inside
        // the image even for the smallest height.
        const int y = int(0.62 * height);
        // Asks only for a visible difference from the bare gradient, since a thin antialiased arc
        // covers its pixels in part and the exact colour varies with the height.
        QVERIFY2(colorDistance(backdrop.pixelColor(x, y), reference.pixelColor(x, y)) >= 2,
                 qPrintable(colorHex(backdrop.pixelColor(x, y)) + u" vs " + colorHex(reference.pixelColor(x, y))));
    }

    void paintsItsShapesWhereAndHowTheyBelong_data()
    {
        QTest::addColumn<DiaryThemePreset>("preset");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QPoint>("pixel");  // in device pixels
        QTest::addColumn<Layers>("layers"); // bottom to top, over the gradient
        // Reads the colours from the painter itself; painterColoursMatchTheTable checks those
        // values, so this test is about position, opacity and stacking.
        auto painterColours = [](DiaryThemePreset preset) {
            const auto painter = backgroundPainter(preset, buildDiaryTheme(preset));
            return Layers{painter->first(), painter->second(), painter->third()};
        };
        const QSize size(1000, 400);
        Layers c = painterColours(DiaryThemePreset::daylight);
        QTest::newRow("daylight sun") << DiaryThemePreset::daylight << size << 1.0 << QPoint(990, 70) << Layers{c[0]};
        // Low enough that the light shaft ends above the inner circle.
        QTest::newRow("daylight inner sun")
            << DiaryThemePreset::daylight << QSize(1000, 50) << 1.0 << QPoint(890, 40) << Layers{c[0], c[1]};
        c = painterColours(DiaryThemePreset::girlPink);
        // The point lies where two shapes overlap, so the order counts: blending the same two
        // colours the other way round would in general give another result.
        QTest::newRow("girlPink bubbles")
            << DiaryThemePreset::girlPink << size << 1.0 << QPoint(872, 66) << Layers{c[1], colorAt(c[0], 0.58)};
        c = painterColours(DiaryThemePreset::barbieShockPink);
        QTest::newRow("barbie dot") << DiaryThemePreset::barbieShockPink << size << 1.0 << QPoint(946, 44)
                                    << Layers{colorAt(c[0], 0.6)};
        c = painterColours(DiaryThemePreset::kidPink);
        QTest::newRow("kidPink balloon") << DiaryThemePreset::kidPink << size << 1.0 << QPoint(58, 66) << Layers{c[0]};
        c = painterColours(DiaryThemePreset::happyBoy);
        QTest::newRow("happyBoy ball") << DiaryThemePreset::happyBoy << size << 1.0 << QPoint(74, 78)
                                       << Layers{colorAt(c[1], 0.72)};
        c = painterColours(DiaryThemePreset::night);
        QTest::newRow("night moon") << DiaryThemePreset::night << size << 1.0 << QPoint(102, 74)
                                    << Layers{c[0], colorAt(c[1], 0.85)};
        c = painterColours(DiaryThemePreset::cyberpunk);
        QTest::newRow("cyberpunk accent")
            << DiaryThemePreset::cyberpunk << size << 1.0 << QPoint(100, 61) << Layers{colorAt(c[0], 0.6)};
        c = painterColours(DiaryThemePreset::hacker);
        QTest::newRow("hacker block") << DiaryThemePreset::hacker << size << 1.0 << QPoint(75, 22)
                                      << Layers{colorAt(c[0], 0.2)};
        c = painterColours(DiaryThemePreset::spaceLines);
        // The 1.7 wide arms cover whole device pixels only at twice the resolution.
        const QSize space(300, 200);
        const Layers bracket{colorAt(c[0], 0.78)};
        // The four points mirror each other in the 600 x 400 device pixels: 600 - 92 = 508 and 400
        // - 48 = 352. Device pixel (92, 48) is (46, 24) in logical units.
        QTest::newRow("spaceLines top-left bracket")
            << DiaryThemePreset::spaceLines << space << 2.0 << QPoint(92, 48) << bracket;
        QTest::newRow("spaceLines top-right bracket")
            << DiaryThemePreset::spaceLines << space << 2.0 << QPoint(508, 48) << bracket;
        QTest::newRow("spaceLines bottom-left bracket")
            << DiaryThemePreset::spaceLines << space << 2.0 << QPoint(92, 352) << bracket;
        // No layers means that the pixel must show the gradient alone.
        QTest::newRow("spaceLines: no bottom-right bracket")
            << DiaryThemePreset::spaceLines << space << 2.0 << QPoint(508, 352) << Layers{};
    }

    void paintsItsShapesWhereAndHowTheyBelong()
    {
        QFETCH(DiaryThemePreset, preset);
        QFETCH(QSize, size);
        QFETCH(qreal, ratio);
        QFETCH(QPoint, pixel);
        QFETCH(Layers, layers);
        const QImage backdrop = renderThemeBackdrop(preset, size, ratio);
        // Starts from the gradient at the same device pixel and lays the layers over it in list
        // order, as the painter would. The comparison allows a small tolerance for the rounding of
        // each blend.
        QColor expected = gradientOnly(preset, size, ratio).pixelColor(pixel);
        for (const QColor& layer : layers) {
            expected = blendOver(layer, expected);
        }
        const QColor actual = backdrop.pixelColor(pixel);
        QVERIFY2(colorsNear(actual, expected), qPrintable(colorHex(actual) + u" expected " + colorHex(expected)));
    }

    // The image keeps three bytes a pixel and the same colours as painting in 32 bits, also for
    // widths whose rows need padding.
    void renderedBackdropIsPackedWithoutLoss_data()
    {
        QTest::addColumn<DiaryThemePreset>("preset");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("ratio");
        // QImage aligns its rows to 4 bytes: 37 pixels of 3 bytes are 111 bytes and get one byte
        // of padding. A row of 320 pixels takes 960 bytes and needs none.
        QTest::newRow("daylight, odd width") << DiaryThemePreset::daylight << QSize(37, 23) << qreal(1);
        QTest::newRow("space lines") << DiaryThemePreset::spaceLines << QSize(320, 200) << qreal(1);
        QTest::newRow("hacker, twice the pixels") << DiaryThemePreset::hacker << QSize(161, 90) << qreal(2);
    }

    void renderedBackdropIsPackedWithoutLoss()
    {
        QFETCH(DiaryThemePreset, preset);
        QFETCH(QSize, size);
        QFETCH(qreal, ratio);
        // The reference is painted in 32 bits with the same ratio, so any difference can only come
        // from the way renderThemeBackdrop makes and packs its image.
        QImage painted(size * ratio, QImage::Format_ARGB32_Premultiplied);
        painted.setDevicePixelRatio(ratio);
        {
            QPainter painter(&painted);
            paintThemeBackdrop(painter, QSizeF(size), preset);
        }
        const QImage rendered = renderThemeBackdrop(preset, size, ratio);
        QCOMPARE(rendered.format(), QImage::Format_RGB888);
        // Both sides are converted to one format first, because QImage treats images of different
        // formats as unequal whatever their pixels.
        QCOMPARE(rendered.convertToFormat(QImage::Format_RGB32), painted.convertToFormat(QImage::Format_RGB32));
    }

    void renderedBackdropIsOpaqueAtEveryPixelRatio()
    {
        const QImage image = renderThemeBackdrop(DiaryThemePreset::cyberpunk, QSize(50, 30), 2.0);
        // The size asked for is logical: 50 x 30 at ratio 2 makes 100 x 60 pixels, while the size
        // in device-independent units stays as requested.
        QCOMPARE(image.size(), QSize(100, 60));
        QCOMPARE(image.devicePixelRatio(), 2.0);
        QVERIFY(!image.hasAlphaChannel());
        QCOMPARE(image.deviceIndependentSize(), QSizeF(50, 30));
    }

    void cachePaintsTheSamePixelsAndRendersOnlyOnChange()
    {
        ThemeBackdropCache cache;
        const QImage& first = cache.image(DiaryThemePreset::kidPink, QSize(300, 200), 1.0);
        // Kept as a number, so that the later comparisons don't depend on the first image still
        // being there after further calls to the cache.
        const qint64 key = first.cacheKey();
        QCOMPARE(first, renderThemeBackdrop(DiaryThemePreset::kidPink, QSize(300, 200)));
        // An equal key means the same image data was handed out again; a fresh rendering would
        // have a new key even with identical pixels.
        QCOMPARE(cache.image(DiaryThemePreset::kidPink, QSize(300, 200), 1.0).cacheKey(), key);
        QVERIFY(cache.image(DiaryThemePreset::night, QSize(300, 200), 1.0).cacheKey() != key);
        // One pixel more in width has to be enough for a new rendering, or a resized window would
        // show a picture of the old size.
        QCOMPARE(cache.image(DiaryThemePreset::night, QSize(301, 200), 1.0).width(), 301);

        // The pixels start out undefined, so the comparison below also proves that the cache
        // paints the whole area.
        QImage painted(300, 200, QImage::Format_RGB32);
        {
            QPainter painter(&painted);
            cache.paint(painter, QSize(300, 200), DiaryThemePreset::happyBoy);
        }
        QCOMPARE(painted,
                 renderThemeBackdrop(DiaryThemePreset::happyBoy, QSize(300, 200)).convertToFormat(painted.format()));
    }

    void shellBackgroundShowsDaylightUntilTheChoiceLoads()
    {
        TestEnvironment env;
        writeFile(QDir(env.dataRoot()).filePath(QStringLiteral("settings/theme_settings.json")),
                  R"({"theme": "hacker"})");
        // Set up before the background exists, so the stored choice can't finish loading until
        // release() and the daylight state below can be checked without a race.
        StorageWorkerGate gate(env.container());
        auto* child = new QLabel(QStringLiteral("content"));
        child->setObjectName(QStringLiteral("shell-child"));
        // Takes the label as its child and becomes its parent, so Qt deletes the label along with
        // it. Being declared after env and gate, it is destroyed before them.
        ThemedShellBackground background(env.container(), child);
        background.resize(320, 240);
        QCOMPARE(background.preset(), DiaryThemePreset::daylight);
        QCOMPARE(background.child(), child);
        QCOMPARE(child->parentWidget(), &background);

        // The first frame is the daylight backdrop, gradient and painter.
        const QImage loading = background.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // One pixel near the lower left corner, away from the label's vertically centred text,
        // because grab() draws the child as well. The full picture is compared through backdrop()
        // instead.
        QCOMPARE(loading.pixelColor(10, 230),
                 renderThemeBackdrop(DiaryThemePreset::daylight, {320, 240}).pixelColor(10, 230));
        QCOMPARE(background.backdrop(), renderThemeBackdrop(DiaryThemePreset::daylight, QSize(320, 240)));

        // Attached before the gate opens, so that the change can't be missed. Loading the choice
        // must announce itself exactly once.
        QSignalSpy changed(&background, &ThemedShellBackground::backdropChanged);
        gate.release();
        // Loading ends on a later turn of the event loop, so this check retries where the ones
        // before it compare at once.
        QTRY_COMPARE(background.preset(), DiaryThemePreset::hacker);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(background.backdrop(), renderThemeBackdrop(DiaryThemePreset::hacker, QSize(320, 240)));
        const QImage loaded = background.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(loaded.pixelColor(300, 230),
                 renderThemeBackdrop(DiaryThemePreset::hacker, QSize(320, 240)).pixelColor(300, 230));

        // A new choice repaints at once.
        testing::await(env.container().read(appThemeControllerProvider)->setTheme(DiaryThemePreset::girlPink));
        // Compared without retrying: once setTheme has finished, the widget must already have the
        // new preset.
        QCOMPARE(background.preset(), DiaryThemePreset::girlPink);
    }

    void shellBackgroundFillsItselfWithItsChild()
    {
        // This constructor takes a fixed preset instead of a container, and a null child is
        // allowed until setChild is called.
        ThemedShellBackground background(DiaryThemePreset::night, nullptr);
        background.resize(200, 100);
        QVERIFY(!background.child());
        auto* first = new QLabel(QStringLiteral("first"));
        background.setChild(first);
        background.show();
        QVERIFY(QTest::qWaitForWindowExposed(&background));
        QCOMPARE(first->geometry(), background.rect());
        // A QPointer turns null only when its object is destroyed, so the check after setChild
        // requires the old child to be deleted at once. Code that keeps a pointer to a replaced
        // child would be left with a dangling one.
        QPointer<QLabel> guard(first);
        background.setChild(new QLabel(QStringLiteral("second")));
        QVERIFY(guard.isNull());
        // The new child may get its geometry in a later layout pass, so the check is retried.
        QTRY_COMPARE(background.child()->geometry(), background.rect());
        background.setPreset(DiaryThemePreset::cyberpunk);
        // setPreset must take effect without another resize or an event loop turn, at the size the
        // widget already has.
        QCOMPARE(background.backdrop(), renderThemeBackdrop(DiaryThemePreset::cyberpunk, QSize(200, 100)));
    }
};

QTEST_MAIN(TestThemeBackdrops)
#include "tst_theme_backdrops.moc"
