/*
 * Checks how a diary theme preset turns into concrete colours, radii, text styles and component
 * styles, and which theme is in force while the stored choice loads or has failed to load. The
 * tests climb in layers: first the two colour helpers, then the core colours per preset, then the
 * colours mixed from them, then the component styles and typography, which are compared against
 * values recomputed with the helpers. The expected numbers in the lower layers are literals, so
 * the later tests can lean on colorAt without checking it again. Only the last two tests need a
 * container and files on disk; the others call the builders directly and share nothing but the
 * built themes.
 */
#include "app/theme/app_theme_controller.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "support/color_test_support.h"
#include "support/storage_worker_gate.h"
#include "support/test_support.h"

#include <QDir>
#include <QTest>

#include <cmath>

using namespace testing;

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for the slot of the same name without that ending, which then runs once per row,
// so the two have to be renamed together.
class TestDiaryTheme final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows pin two rules: the factor becomes an alpha of factor * 255 rounded to the nearest
    // integer, and it replaces the colour's own alpha instead of scaling it.
    void colorAtReplacesTheAlpha_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<qreal>("alpha");
        QTest::addColumn<QColor>("expected");
        // 0.5 * 255 is 127.5, which has to become 128 (0x80); cutting off the fraction would give
        // 0x7F.
        QTest::newRow("half rounds up") << argb(0xFF112233) << 0.5 << argb(0x80112233);
        // Scaling the existing alpha by 1.0 would leave 0x66, so only a true replacement yields
        // 0xFF.
        QTest::newRow("own alpha is replaced") << argb(0x66FF47A6) << 1.0 << argb(0xFFFF47A6);
        // 0.45 * 255 is 114.75, rounded to 115, which is 0x73.
        QTest::newRow("0.45") << argb(0xFFC5D4F0) << 0.45 << argb(0x73C5D4F0);
        QTest::newRow("zero") << argb(0xFF445E91) << 0.0 << argb(0x00445E91);
    }

    void colorAtReplacesTheAlpha()
    {
        QFETCH(QColor, color);
        QFETCH(qreal, alpha);
        QFETCH(QColor, expected);
        // Both sides go through colorHex, so the comparison is between texts and a failure prints
        // two readable colours.
        QCOMPARE(colorHex(colorAt(color, alpha)), colorHex(expected));
    }

    // The expected values follow source-over with integer division that drops the remainder at
    // each step. In the first row red is (13 * 212 + 242 * 255) / 255 = 252.8, expected as 252
    // (0xFC), so a blend that rounds to nearest would fail here.
    void blendOverCompositesSourceOver_data()
    {
        QTest::addColumn<QColor>("foreground");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("expected");
        // girlPink primary at 0.05 (alpha 13) over its panel base, worked out by hand.
        QTest::newRow("over opaque") << argb(0x0DD46BA7) << argb(0xFFFFFCFE) << argb(0xFFFCF4F9);
        // Foreground alpha 128 leaves 127 parts for the background: 128 * 127 / 255 gives 63, so
        // the result's alpha is 128 + 63 = 191. The channels are divided by that alpha again: red
        // 255 * 128 / 191 gives 170 and blue 255 * 63 / 191 gives 84.
        QTest::newRow("over translucent") << argb(0x80FF0000) << argb(0x800000FF) << QColor(170, 0, 84, 191);
        // With foreground alpha 0 the background must come back with its own alpha 0x40, not made
        // opaque; the next row is the other end, where an opaque foreground hides the background
        // completely.
        QTest::newRow("transparent foreground") << argb(0x00FF0000) << argb(0x4010203F) << argb(0x4010203F);
        QTest::newRow("opaque foreground") << argb(0xFF010203) << argb(0xFFFFFFFF) << argb(0xFF010203);
    }

    void blendOverCompositesSourceOver()
    {
        QFETCH(QColor, foreground);
        QFETCH(QColor, background);
        QFETCH(QColor, expected);
        QCOMPARE(colorHex(blendOver(foreground, background)), colorHex(expected));
    }

    // Holds the presets whose colours are written out as tables. Daylight has no row because its
    // container and variant colours differ from its core colours, which the fallback checks of
    // this test would reject.
    void listedPalettesMatchTheTables_data()
    {
        QTest::addColumn<DiaryThemePreset>("preset");
        QTest::addColumn<bool>("dark");
        // Both lists are read by position, so the order of the values in a row is part of the
        // contract with the test below: eight scheme colours, then four theme inputs.
        QTest::addColumn<QList<QRgb>>("scheme");
        QTest::addColumn<QList<QRgb>>("inputs");
        QTest::addColumn<qreal>("radius");
        // primary, on-primary, secondary, on-secondary, error, on-error, surface, on-surface
        // panel base, field base, outline, page background
        QTest::newRow("girlPink") << DiaryThemePreset::girlPink << false
                                  << QList<QRgb>{0xFFD46BA7, 0xFFFFFFFF, 0xFFF4B5CC, 0xFF482137,
                                                 0xFFCE3D5C, 0xFFFFFFFF, 0xFFFFFBFE, 0xFF3A2430}
                                  << QList<QRgb>{0xFFFFFCFE, 0xFFFFFFFF, 0xFFE8C2D6, 0xFFFFF5FA} << 28.0;
        QTest::newRow("barbieShockPink") << DiaryThemePreset::barbieShockPink << false
                                         << QList<QRgb>{0xFFFF1493, 0xFFFFFFFF, 0xFFFF72C8, 0xFF420926,
                                                        0xFFCF2354, 0xFFFFFFFF, 0xFFFFF6FB, 0xFF2D0C1D}
                                         << QList<QRgb>{0xFFFFFBFE, 0xFFFFFFFF, 0xFFFF7BC4, 0xFFFFEEF7} << 22.0;
        QTest::newRow("kidPink") << DiaryThemePreset::kidPink << false
                                 << QList<QRgb>{0xFFFF7DB8, 0xFFFFFFFF, 0xFFFFD35B, 0xFF4A3500,
                                                0xFFD94868, 0xFFFFFFFF, 0xFFFFFDFA, 0xFF472B37}
                                 << QList<QRgb>{0xFFFFFEFC, 0xFFFFFFFF, 0xFFF3C4D7, 0xFFFFF9EF} << 30.0;
        QTest::newRow("happyBoy") << DiaryThemePreset::happyBoy << false
                                  << QList<QRgb>{0xFF2395FF, 0xFFFFFFFF, 0xFFFFB530, 0xFF4A2D00,
                                                 0xFFD94F40, 0xFFFFFFFF, 0xFFFFFEFB, 0xFF15314A}
                                  << QList<QRgb>{0xFFFFFFFF, 0xFFFFFFFF, 0xFFBDD8F3, 0xFFF3FAFF} << 24.0;
        QTest::newRow("night") << DiaryThemePreset::night << true
                               << QList<QRgb>{0xFF7CE5FF, 0xFF032432, 0xFF8FA2FF, 0xFF11193F,
                                              0xFFFF8A80, 0xFF3E0603, 0xFF111A28, 0xFFEAF3FF}
                               << QList<QRgb>{0xFF111A28, 0xFF162335, 0xFF2E4766, 0xFF09111D} << 26.0;
        // The outline here is the one table value that is not opaque (alpha 0x66). It has to reach
        // theme.outline unchanged, although colours derived from it later get an alpha of their
        // own.
        QTest::newRow("cyberpunk") << DiaryThemePreset::cyberpunk << true
                                   << QList<QRgb>{0xFF00F6FF, 0xFF001E20, 0xFFFF47A6, 0xFF2E0016,
                                                  0xFFFF7B7B, 0xFF300404, 0xFF180C2C, 0xFFF8EDFF}
                                   << QList<QRgb>{0xFF150A24, 0xFF1B0F30, 0x66FF47A6, 0xFF090312} << 22.0;
        QTest::newRow("hacker") << DiaryThemePreset::hacker << true
                                << QList<QRgb>{0xFF5CFF6A, 0xFF022406, 0xFF9CFF9F, 0xFF08240A,
                                               0xFFFF6D6D, 0xFF300303, 0xFF0A120A, 0xFFB9FFB3}
                                << QList<QRgb>{0xFF081008, 0xFF0B150B, 0xFF245C2A, 0xFF030703} << 18.0;
        QTest::newRow("spaceLines") << DiaryThemePreset::spaceLines << false
                                    << QList<QRgb>{0xFF2F6BFF, 0xFFFFFFFF, 0xFF5D86FF, 0xFFFFFFFF,
                                                   0xFFD63B56, 0xFFFFFFFF, 0xFFFDFEFF, 0xFF142033}
                                    << QList<QRgb>{0xFFFBFDFF, 0xFFFFFFFF, 0xFFBDD0EB, 0xFFF1F6FF} << 20.0;
    }

    void listedPalettesMatchTheTables()
    {
        QFETCH(DiaryThemePreset, preset);
        QFETCH(bool, dark);
        QFETCH(QList<QRgb>, scheme);
        QFETCH(QList<QRgb>, inputs);
        QFETCH(qreal, radius);
        const DiaryTheme& theme = buildDiaryTheme(preset);
        const DiaryColorScheme& s = theme.scheme;
        QCOMPARE(theme.isDark(), dark);
        // Lists the roles in the order of the scheme column. The loop runs over this list and
        // indexes the row with the same i, so a row with fewer than eight values would be read
        // past its end. QCOMPARE leaves the test at the first mismatch, so later roles are not
        // looked at then.
        const QList<QColor> roles{s.primary, s.onPrimary, s.secondary, s.onSecondary,
                                  s.error,   s.onError,   s.surface,   s.onSurface};
        for (qsizetype i = 0; i < roles.size(); ++i) {
            QCOMPARE(colorHex(roles[i]), colorHex(argb(scheme[i])));
        }
        // These are the inputs as given, before any tint is mixed in; the mixed colours panel and
        // field are checked separately in derivedColoursFollowTheBrightness.
        QCOMPARE(colorHex(theme.panelBase), colorHex(argb(inputs[0])));
        QCOMPARE(colorHex(theme.fieldBase), colorHex(argb(inputs[1])));
        QCOMPARE(colorHex(theme.outline), colorHex(argb(inputs[2])));
        QCOMPARE(colorHex(theme.pageBackground), colorHex(argb(inputs[3])));
        QCOMPARE(theme.radius, radius);

        // The further roles of a listed scheme fall back to its core colours.
        QCOMPARE(colorHex(s.onSurfaceVariant), colorHex(s.onSurface));
        QCOMPARE(colorHex(s.inverseSurface), colorHex(s.onSurface));
        QCOMPARE(colorHex(s.outlineVariant), colorHex(s.onSurface));
        // The inverse pair is the surface pair swapped, which keeps its contrast: for night,
        // inverse surfaces are 0xEAF3FF with 0x111A28 on top.
        QCOMPARE(colorHex(s.onInverseSurface), colorHex(s.surface));
        QCOMPARE(colorHex(s.secondaryContainer), colorHex(s.secondary));
        QCOMPARE(colorHex(s.onSecondaryContainer), colorHex(s.onSecondary));
        QCOMPARE(colorHex(s.primaryContainer), colorHex(s.primary));
        // Shadow is the exception among these roles: it is black whatever the preset's core
        // colours are.
        QCOMPARE(colorHex(s.shadow), colorHex(argb(0xFF000000)));
    }

    // Unlike the listed presets, this scheme has separate values for the further roles, for
    // example primaryContainer 0xD8E2FF beside primary 0x445E91, so literals are compared and no
    // fallback is expected.
    void daylightUsesTheGeneratedScheme()
    {
        const DiaryTheme& theme = buildDiaryTheme(DiaryThemePreset::daylight);
        const DiaryColorScheme& s = theme.scheme;
        QVERIFY(!theme.isDark());
        QCOMPARE(colorHex(s.primary), colorHex(argb(0xFF445E91)));
        QCOMPARE(colorHex(s.primaryContainer), colorHex(argb(0xFFD8E2FF)));
        QCOMPARE(colorHex(s.secondary), colorHex(argb(0xFF565E71)));
        QCOMPARE(colorHex(s.secondaryContainer), colorHex(argb(0xFFDBE2F9)));
        QCOMPARE(colorHex(s.onSecondaryContainer), colorHex(argb(0xFF3F4759)));
        QCOMPARE(colorHex(s.error), colorHex(argb(0xFFBA1A1A)));
        QCOMPARE(colorHex(s.surface), colorHex(argb(0xFFF9F9FF)));
        QCOMPARE(colorHex(s.onSurface), colorHex(argb(0xFF1A1B20)));
        QCOMPARE(colorHex(s.onSurfaceVariant), colorHex(argb(0xFF44474F)));
        QCOMPARE(colorHex(s.outlineVariant), colorHex(argb(0xFFC4C6D0)));
        QCOMPARE(colorHex(s.inverseSurface), colorHex(argb(0xFF2F3036)));
        QCOMPARE(colorHex(s.onInverseSurface), colorHex(argb(0xFFF0F0F7)));
        QCOMPARE(colorHex(theme.panelBase), colorHex(argb(0xFFF9FBFF)));
        QCOMPARE(colorHex(theme.outline), colorHex(argb(0xFFC5D4F0)));
        QCOMPARE(colorHex(theme.pageBackground), colorHex(argb(0xFFEEF4FF)));
        QCOMPARE(theme.radius, 28.0);
    }

    // The expected colours agree with these mixes: panel is primary over panelBase (0.05 light,
    // 0.16 dark), secondaryTint is secondary over surface (0.04, 0.12), field is surface over
    // fieldBase (0.55, 0.22), and divider is the outline with its alpha set (0.72, 0.68). For
    // night, red in panel is (41 * 124 + 214 * 17) / 255, cut to 34 (0x22), and the divider's
    // alpha is 0.68 * 255 = 173.4, so 173 (0xAD).
    void derivedColoursFollowTheBrightness_data()
    {
        QTest::addColumn<DiaryThemePreset>("preset");
        QTest::addColumn<QColor>("panel");
        QTest::addColumn<QColor>("secondaryTint");
        QTest::addColumn<QColor>("field");
        QTest::addColumn<QColor>("divider");
        // Worked out by hand from the tables: light factors 0.05, 0.04, 0.55, 0.72.
        QTest::newRow("girlPink (light)") << DiaryThemePreset::girlPink << argb(0xFFFCF4F9) << argb(0xFFFEF8FC)
                                          << argb(0xFFFFFCFE) << argb(0xB8E8C2D6);
        // Dark factors 0.16, 0.12, 0.22, 0.68: primary 0x7CE5FF at alpha 41 over 0x111A28, ...
        QTest::newRow("night (dark)") << DiaryThemePreset::night << argb(0xFF223A4A) << argb(0xFF202A42)
                                      << argb(0xFF142132) << argb(0xAD2E4766);
        // The cyberpunk outline's own alpha is replaced.
        QTest::newRow("cyberpunk divider")
            << DiaryThemePreset::cyberpunk << QColor() << QColor() << QColor() << argb(0xADFF47A6);
    }

    void derivedColoursFollowTheBrightness()
    {
        QFETCH(DiaryThemePreset, preset);
        QFETCH(QColor, panel);
        QFETCH(QColor, secondaryTint);
        QFETCH(QColor, field);
        QFETCH(QColor, divider);
        const DiaryTheme& theme = buildDiaryTheme(preset);
        // A default-constructed QColor is invalid, which a row uses to say that it gives no values
        // for the three mixed colours; only its divider is compared then.
        if (panel.isValid()) {
            QCOMPARE(colorHex(theme.panel), colorHex(panel));
            QCOMPARE(colorHex(theme.secondaryTint), colorHex(secondaryTint));
            QCOMPARE(colorHex(theme.field), colorHex(field));
        }
        QCOMPARE(colorHex(theme.divider), colorHex(divider));
    }

    // Two light and two dark presets, so both branches of the brightness factors are taken, with
    // four different radii: 28, 26, 18 and 30. A style with a fixed radius in place of one derived
    // from the theme would fail in at least three rows.
    void componentStylesTakeTheirFactorsAndRadii_data()
    {
        QTest::addColumn<DiaryThemePreset>("preset");
        QTest::newRow("daylight") << DiaryThemePreset::daylight;
        QTest::newRow("night") << DiaryThemePreset::night;
        QTest::newRow("hacker") << DiaryThemePreset::hacker;
        QTest::newRow("kidPink") << DiaryThemePreset::kidPink;
    }

    // Expected colours are rebuilt with colorAt from the theme's own fields, so what is pinned
    // here is the choice of base colour and factor for each part. The base matters: t.field and
    // t.panel are the mixed colours, not fieldBase and panelBase.
    void componentStylesTakeTheirFactorsAndRadii()
    {
        QFETCH(DiaryThemePreset, preset);
        const DiaryTheme& t = buildDiaryTheme(preset);
        const DiaryComponentStyles& c = t.components;
        const DiaryColorScheme& s = t.scheme;
        const bool dark = t.isDark();
        const qreal r = t.radius;
        // Same rounding as colorAt, for places where only the alpha is compared: 0.84 gives 214.2,
        // so 214, and 0.2 gives 51.
        auto alpha = [](qreal factor) {
            return qRound(factor * 255);
        };

        QCOMPARE(c.card.background.alpha(), alpha(dark ? 0.9 : 0.84));
        // QColor::rgb() reports an alpha of 255 whatever the colour's own alpha is, so this
        // compares the colour channels alone; the alpha was checked on the line before.
        QCOMPARE(c.card.background.rgb(), t.panel.rgb());
        QCOMPARE(colorHex(t.cardColor), colorHex(c.card.background));
        QCOMPARE(c.card.shadow.alpha(), alpha(dark ? 0.2 : 0.08));
        QCOMPARE(c.card.radius, r);
        QCOMPARE(colorHex(c.dialog.background), colorHex(t.panel));
        QCOMPARE(c.dialog.radius, r);
        QCOMPARE(c.sheet.topRadius, r + 2);
        QCOMPARE(colorHex(c.sheet.border.color), colorHex(colorAt(t.outline, 0.42)));

        // Radii of inner parts are the theme's radius less a fixed step. With hacker's 18, the
        // smallest here, this one becomes 8 and the buttons' r - 12 becomes 6; a preset with a
        // radius under 12 would take the latter below zero.
        QCOMPARE(c.segmentedButton.radius, r - 10);
        QCOMPARE(colorHex(c.segmentedButton.selectedBackground), colorHex(colorAt(s.primary, dark ? 0.26 : 0.12)));
        QCOMPARE(colorHex(c.segmentedButton.background), colorHex(colorAt(t.field, dark ? 0.72 : 0.82)));
        QCOMPARE(colorHex(c.segmentedButton.border), colorHex(colorAt(t.outline, 0.32)));
        QCOMPARE(c.segmentedButton.label.weight, 600);

        QCOMPARE(colorHex(c.textField.fill), colorHex(colorAt(t.field, dark ? 0.76 : 0.9)));
        QCOMPARE(c.textField.radius, r - 6);
        QCOMPARE(colorHex(c.textField.focusedBorder.color), colorHex(colorAt(s.primary, 0.38)));
        QCOMPARE(c.textField.focusedBorder.width, 1.2);
        QCOMPARE(colorHex(c.textField.errorBorder.color), colorHex(colorAt(s.error, 0.34)));
        QCOMPARE(c.textField.errorBorder.width, 1.1);
        QCOMPARE(colorHex(c.textField.focusedErrorBorder.color), colorHex(colorAt(s.error, 0.42)));
        QCOMPARE(colorHex(c.textField.hint), colorHex(colorAt(s.onSurfaceVariant, 0.72)));
        QCOMPARE(c.textField.paddingHorizontal, 20);
        QCOMPARE(c.textField.paddingVertical, 18);
        QCOMPARE(colorHex(c.textSelection.selection), colorHex(colorAt(s.primary, 0.24)));

        QCOMPARE(c.floatingActionButton.radius, r - 8);
        QCOMPARE(c.floatingActionButton.paddingHorizontal, 18);
        QCOMPARE(c.filledButton.radius, r - 12);
        QCOMPARE(colorHex(c.filledButton.background), colorHex(s.primary));
        QCOMPARE(colorHex(c.filledButton.foreground), colorHex(s.onPrimary));
        QCOMPARE(colorHex(c.outlinedButton.background), colorHex(colorAt(t.field, dark ? 0.6 : 0.76)));
        QCOMPARE(colorHex(c.outlinedButton.border.color), colorHex(colorAt(t.outline, 0.42)));
        QCOMPARE(c.outlinedButton.radius, r - 12);
        QCOMPARE(c.textButton.radius, r - 10);
        QCOMPARE(colorHex(c.iconButton.background), colorHex(colorAt(t.secondaryTint, dark ? 0.46 : 0.62)));
        QCOMPARE(colorHex(c.iconButton.hover), colorHex(colorAt(s.primary, 0.08)));
        QCOMPARE(colorHex(c.iconButton.pressed), colorHex(colorAt(s.primary, 0.12)));
        QCOMPARE(c.iconButton.radius, r - 8);

        QCOMPARE(colorHex(c.chip.background), colorHex(colorAt(t.secondaryTint, dark ? 0.5 : 0.74)));
        // Only the daylight row can tell secondaryContainer from secondary (0xDBE2F9 against
        // 0x565E71). In the listed presets the container falls back to secondary, so dropping
        // daylight would let a mix-up of the two pass.
        QCOMPARE(colorHex(c.chip.selectedBackground), colorHex(s.secondaryContainer));
        QCOMPARE(colorHex(c.chip.border.color), colorHex(colorAt(t.outline, 0.38)));
        QCOMPARE(c.chip.radius, r - 10);
        QCOMPARE(colorHex(c.chip.selectedLabel), colorHex(s.onSecondaryContainer));

        QCOMPARE(colorHex(c.snackBar.background), colorHex(s.inverseSurface));
        QCOMPARE(c.snackBar.radius, r - 6);
        QCOMPARE(colorHex(c.navigationBar.background), colorHex(colorAt(t.panel, dark ? 0.86 : 0.8)));
        QCOMPARE(colorHex(c.navigationBar.indicator), colorHex(colorAt(s.secondaryContainer, 0.86)));
        QCOMPARE(c.navigationBar.indicatorRadius, r - 4);
        QCOMPARE(c.navigationBar.selectedLabel.weight, 700);
        QCOMPARE(c.navigationBar.label.weight, 600);
        QCOMPARE(colorHex(c.navigationRail.indicator), colorHex(colorAt(s.secondaryContainer, 0.86)));
        QCOMPARE(colorHex(c.popupMenu.border.color), colorHex(colorAt(t.outline, 0.5)));
        QCOMPARE(c.popupMenu.radius, r - 6);
        QCOMPARE(c.listTile.radius, r - 8);
        // Fixed at 8 for every row, not derived from r.
        QCOMPARE(c.checkBox.radius, 8.0);
        QCOMPARE(colorHex(c.checkBox.border.color), colorHex(colorAt(t.outline, 0.72)));
        QCOMPARE(colorHex(c.switchStyle.trackOutline), colorHex(colorAt(t.outline, 0.4)));
        QCOMPARE(c.switchStyle.thumbIconSize, 14);
        // The check mark on the thumb must stand out from the thumb.
        QVERIFY(c.switchStyle.selectedIcon != c.switchStyle.selectedThumb);
        QVERIFY(c.switchStyle.icon != c.switchStyle.thumb);
        QCOMPARE(colorHex(c.tooltip.background), colorHex(s.inverseSurface));
        QCOMPARE(c.tooltip.radius, r - 10);
        QCOMPARE(colorHex(c.tooltip.text.color), colorHex(s.onInverseSurface));
        QCOMPARE(c.tooltip.text.pixelSize, 12);
        QVERIFY(!c.tooltip.preferBelow);
        QCOMPARE(colorHex(c.progress.circularTrack), colorHex(colorAt(s.primary, 0.12)));
        QCOMPARE(colorHex(c.divider.color), colorHex(t.divider));
        // Only the alpha counts for these two: at 0 nothing is painted, so their colour channels
        // are left open.
        QCOMPARE(c.highlight.alpha(), 0);
        QCOMPARE(c.splash.alpha(), 0);
        // The dark factor equals that of the navigation bar above, but the light one is 0.9
        // against 0.8, so the two bars cannot share one pair of factors.
        QCOMPARE(colorHex(c.cupertino.barBackground), colorHex(colorAt(t.panel, dark ? 0.86 : 0.9)));
        QCOMPARE(c.cupertino.pickerText.weight, 500);
        QCOMPARE(c.cupertino.navigationLargeTitle.pixelSize, 36);
    }

    // The rows come from allThemePresets(), so a preset added to that list is covered without an
    // edit here and is expected to have plain lines.
    void onlySpaceLinesEmphasizesLines_data()
    {
        QTest::addColumn<DiaryThemePreset>("preset");
        for (DiaryThemePreset preset : allThemePresets()) {
            // The pointer from qPrintable is valid only until the end of this statement; that is
            // enough because newRow keeps its own copy of the name.
            QTest::newRow(qPrintable(themePresetId(preset))) << preset;
        }
    }

    void onlySpaceLinesEmphasizesLines()
    {
        QFETCH(DiaryThemePreset, preset);
        const DiaryTheme& t = buildDiaryTheme(preset);
        const bool emphasized = preset == DiaryThemePreset::spaceLines;
        QCOMPARE(t.emphasizeLines, emphasized);
        // With emphasis the factor is 1.0, so the card's border is the outline at full alpha;
        // otherwise 0.45 gives alpha 115.
        QCOMPARE(colorHex(t.components.card.border.color), colorHex(colorAt(t.outline, emphasized ? 1.0 : 0.45)));
        QCOMPARE(t.components.card.border.width, emphasized ? 1.2 : 0.8);
        QCOMPARE(colorHex(t.components.dialog.border.color), colorHex(colorAt(t.outline, emphasized ? 1.0 : 0.4)));
        QCOMPARE(t.components.divider.thickness, emphasized ? 1.1 : 1.0);
        // Emphasis turns the tight negative spacing of these two titles into a positive one.
        QCOMPARE(t.text.headlineMedium.letterSpacing, emphasized ? 0.24 : -0.6);
        QCOMPARE(t.text.titleLarge.letterSpacing, emphasized ? 0.16 : -0.24);
        // The display style keeps its spacing with or without emphasis, so the expected value has
        // no condition.
        QCOMPARE(t.text.displaySmall.letterSpacing, -1.2);
    }

    // Calls buildTheme with the spaceLines palette but without the argument for emphasis. The
    // result must be plain, which shows that emphasis is asked for by the caller and does not
    // follow from the palette's colours or radius.
    void buildThemeDefaultsToPlainLines()
    {
        const DiaryThemePalette& p = themePalette(DiaryThemePreset::spaceLines);
        const DiaryTheme plain = buildTheme(p.panelBase, p.scheme, p.fieldBase, p.outline, p.pageBackground, p.radius);
        QVERIFY(!plain.emphasizeLines);
        QCOMPARE(plain.components.divider.thickness, 1.0);
        QCOMPARE(plain.text.titleLarge.letterSpacing, -0.24);
    }

    // The role column is an index into the styles array of typographyRoles, 0 to 9, since a row
    // cannot name a member of the typography directly.
    void typographyRoles_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("weight");
        QTest::addColumn<qreal>("lineHeight");
        // The typed parameters matter: QTest expects a streamed value to have exactly its column's
        // type, and the plain 0 passed as line height is an int. Going through the qreal parameter
        // converts it before it is streamed.
        auto row = [](const char* name, int role, int size, int weight, qreal lineHeight) {
            QTest::newRow(name) << role << size << weight << lineHeight;
        };
        row("display-small", 0, 36, 800, 0);
        row("headline-medium", 1, 30, 800, 0);
        row("title-large", 2, 24, 700, 0);
        row("title-medium", 3, 16, 700, 0);
        row("title-small", 4, 14, 700, 0);
        row("body-large", 5, 16, 400, 1.55);
        row("body-medium", 6, 14, 400, 1.5);
        row("body-small", 7, 12, 400, 1.35);
        row("label-large", 8, 13, 700, 0);
        row("label-medium", 9, 12, 600, 0);
    }

    void typographyRoles()
    {
        QFETCH(int, role);
        QFETCH(int, size);
        QFETCH(int, weight);
        QFETCH(qreal, lineHeight);
        const DiaryTheme& t = buildDiaryTheme(DiaryThemePreset::night);
        const DiaryTypography& x = t.text;
        // Must stay in the order of the role numbers in the data table. The index is not checked,
        // so a new row needs its entry here as well.
        const DiaryTextStyle* styles[] = {&x.displaySmall, &x.headlineMedium, &x.titleLarge, &x.titleMedium,
                                          &x.titleSmall,   &x.bodyLarge,      &x.bodyMedium, &x.bodySmall,
                                          &x.labelLarge,   &x.labelMedium};
        const DiaryTextStyle& style = *styles[role];
        QCOMPARE(style.pixelSize, size);
        QCOMPARE(style.weight, weight);
        QCOMPARE(style.lineHeight, lineHeight);
        // Two roles are toned down: body-small (7) takes onSurface at 0.72, alpha 184, and
        // label-medium (9) takes onSurfaceVariant. The rest use onSurface as it is.
        const QColor expectedColor = role == 7   ? colorAt(t.scheme.onSurface, 0.72)
                                     : role == 9 ? t.scheme.onSurfaceVariant
                                                 : t.scheme.onSurface;
        QCOMPARE(colorHex(style.color), colorHex(expectedColor));

        // Checks the conversion to QFont apart from the stored values, as a style could hold the
        // right numbers and still pass them on wrongly.
        const QFont font = style.font();
        QCOMPARE(font.pixelSize(), size);
        // The cast is needed because QCOMPARE wants both sides of one type and weight() returns an
        // enum; its values use the same scale as the table, with 700 for bold.
        QCOMPARE(int(font.weight()), weight);
        // QFont keeps letter spacing in 1/64 pixel steps.
        QVERIFY(std::abs(font.letterSpacing() - style.letterSpacing) <= 1.0 / 64);
        // QFont's default type is a percentage. With that, a spacing of -1.2 would be taken as a
        // percentage of the normal spacing and not as pixels.
        QCOMPARE(font.letterSpacingType(), QFont::AbsoluteSpacing);
    }

    // Compares addresses, not contents: callers keep references to a theme, and the tests of the
    // current theme below recognise it by its address.
    void themesAreBuiltOncePerPreset()
    {
        const DiaryTheme& first = buildDiaryTheme(DiaryThemePreset::cyberpunk);
        QCOMPARE(&buildDiaryTheme(DiaryThemePreset::cyberpunk), &first);
        QVERIFY(&buildDiaryTheme(DiaryThemePreset::hacker) != &first);
        // Read after a second preset was built, so this also shows that building another theme
        // does not overwrite the one a reference already points to.
        QCOMPARE(colorHex(first.scheme.primary), colorHex(argb(0xFF00F6FF)));
    }

    // The order of the steps carries the test: the stored choice is written first, the gate is set
    // up next, and only then is the controller read, which starts the load. Setting the gate up
    // later could let the load finish before the loading state is looked at.
    void currentThemeIsDaylightUntilTheChoiceHasLoaded()
    {
        TestEnvironment env;
        writeFile(QDir(env.dataRoot()).filePath(QStringLiteral("settings/theme_settings.json")),
                  R"({"theme": "night"})");
        StorageWorkerGate gate(env.container());
        auto controller = env.container().read(appThemeControllerProvider);
        QVERIFY(controller->state().isLoading());
        // The file already says night, so daylight here can only come from the fallback used while
        // loading.
        QCOMPARE(currentThemePreset(env.container()), DiaryThemePreset::daylight);
        QCOMPARE(&currentDiaryTheme(env.container()), &buildDiaryTheme(DiaryThemePreset::daylight));

        gate.release();
        // Releasing the gate only lets the load go on; the state may be read as loaded only once
        // the future has completed.
        await(controller->future());
        QCOMPARE(currentThemePreset(env.container()), DiaryThemePreset::night);
        // Equal addresses show that the current theme is the shared instance for the preset and
        // not a copy built for the container.
        QCOMPARE(&currentDiaryTheme(env.container()), &buildDiaryTheme(DiaryThemePreset::night));
    }

    // Covers the other way to have no value: the load ends with an error instead of still running,
    // and the preset must again be daylight.
    void currentThemeIsDaylightAfterAFailedLoad()
    {
        TestEnvironment env;
        // A folder where the settings file should be cannot be read as a file.
        QVERIFY(QDir().mkpath(QDir(env.dataRoot()).filePath(QStringLiteral("settings/theme_settings.json"))));
        auto controller = env.container().read(appThemeControllerProvider);
        // Waiting for the failure comes first, because before that the state would still be
        // loading and the fallback below would hold for the wrong reason.
        QVERIFY(!awaitFailure(controller->future()).isEmpty());
        QVERIFY(controller->state().hasError());
        QCOMPARE(currentThemePreset(env.container()), DiaryThemePreset::daylight);
    }
};

// QTEST_MAIN creates a GUI application, which the QFont checks rely on. The moc file is included
// after the class because a Q_OBJECT class defined in a .cpp file needs its generated code
// compiled where the full definition is visible.
QTEST_MAIN(TestDiaryTheme)
#include "tst_diary_theme.moc"
