/*
 * Builds the nine theme palettes and hands them out by preset. The daylight palette takes a colour
 * scheme whose roles are written out one by one; the other eight start from a compact row of core
 * colours, from which DiaryColorScheme::fromCoreColors() makes their scheme. Both kinds end up in
 * one array whose positions match the values of DiaryThemePreset. themePalette() builds that array
 * on the first request and then just indexes it.
 */
#include "app/theme/diary_theme.h"

#include <array>

namespace {

// fromRgba() keeps the alpha byte, which the QColor constructor taking a QRgb ignores. The
// cyberpunk outline 0x66FF47A6 depends on this: alpha 0x66 is 102 of 255, or 40 % opaque.
QColor argb(QRgb value)
{
    return QColor::fromRgba(value);
}

// The light tonal-spot scheme generated from the seed 0xFF0F7CFF (Material 3 dynamic colour,
// standard contrast).
DiaryColorScheme daylightScheme()
{
    DiaryColorScheme scheme;
    scheme.brightness = DiaryBrightness::light;
    scheme.primary = argb(0xFF445E91);
    scheme.onPrimary = argb(0xFFFFFFFF);
    scheme.primaryContainer = argb(0xFFD8E2FF);
    scheme.onPrimaryContainer = argb(0xFF2B4678);
    scheme.secondary = argb(0xFF565E71);
    scheme.onSecondary = argb(0xFFFFFFFF);
    scheme.secondaryContainer = argb(0xFFDBE2F9);
    scheme.onSecondaryContainer = argb(0xFF3F4759);
    scheme.error = argb(0xFFBA1A1A);
    scheme.onError = argb(0xFFFFFFFF);
    scheme.surface = argb(0xFFF9F9FF);
    scheme.onSurface = argb(0xFF1A1B20);
    scheme.onSurfaceVariant = argb(0xFF44474F);
    scheme.surfaceContainerHighest = argb(0xFFE2E2E9);
    scheme.outline = argb(0xFF74777F);
    scheme.outlineVariant = argb(0xFFC4C6D0);
    scheme.shadow = argb(0xFF000000);
    scheme.inverseSurface = argb(0xFF2F3036);
    scheme.onInverseSurface = argb(0xFFF0F0F7);
    scheme.inversePrimary = argb(0xFFADC6FF);
    return scheme;
}

// Rows are filled by position and the twelve colours share one type, so two swapped values still
// compile and show up just as wrong colours. A new field needs its value at the same place in each
// of the eight rows.
struct CoreRow {
    DiaryBrightness brightness;
    QRgb primary, onPrimary, secondary, onSecondary, error, onError, surface, onSurface;
    QRgb panelBase, fieldBase, outline, pageBackground;
    qreal radius;
};

// The first eight colours go through fromCoreColors(), while the panel, field, outline, page
// background and radius go straight into the palette. emphasizeLines comes from the caller; the
// spaceLines call is the one that passes true.
DiaryThemePalette paletteFromRow(const CoreRow& row, bool emphasizeLines)
{
    DiaryThemePalette palette;
    palette.scheme = DiaryColorScheme::fromCoreColors(row.brightness, argb(row.primary), argb(row.onPrimary),
                                                      argb(row.secondary), argb(row.onSecondary), argb(row.error),
                                                      argb(row.onError), argb(row.surface), argb(row.onSurface));
    palette.panelBase = argb(row.panelBase);
    palette.fieldBase = argb(row.fieldBase);
    palette.outline = argb(row.outline);
    palette.pageBackground = argb(row.pageBackground);
    palette.radius = row.radius;
    palette.emphasizeLines = emphasizeLines;
    return palette;
}

std::array<DiaryThemePalette, 9> makePalettes()
{
    constexpr auto light = DiaryBrightness::light;
    constexpr auto dark = DiaryBrightness::dark;
    // primary, on-primary, secondary, on-secondary, error, on-error, surface, on-surface;
    // panel base, field base, outline, page background, corner radius.
    // clang-format off
    const CoreRow girlPink{light, 0xFFD46BA7, 0xFFFFFFFF, 0xFFF4B5CC, 0xFF482137, 0xFFCE3D5C, 0xFFFFFFFF,
                                  0xFFFFFBFE, 0xFF3A2430, 0xFFFFFCFE, 0xFFFFFFFF, 0xFFE8C2D6, 0xFFFFF5FA, 28};
    const CoreRow barbie{light, 0xFFFF1493, 0xFFFFFFFF, 0xFFFF72C8, 0xFF420926, 0xFFCF2354, 0xFFFFFFFF,
                                0xFFFFF6FB, 0xFF2D0C1D, 0xFFFFFBFE, 0xFFFFFFFF, 0xFFFF7BC4, 0xFFFFEEF7, 22};
    const CoreRow kidPink{light, 0xFFFF7DB8, 0xFFFFFFFF, 0xFFFFD35B, 0xFF4A3500, 0xFFD94868, 0xFFFFFFFF,
                                 0xFFFFFDFA, 0xFF472B37, 0xFFFFFEFC, 0xFFFFFFFF, 0xFFF3C4D7, 0xFFFFF9EF, 30};
    const CoreRow happyBoy{light, 0xFF2395FF, 0xFFFFFFFF, 0xFFFFB530, 0xFF4A2D00, 0xFFD94F40, 0xFFFFFFFF,
                                  0xFFFFFEFB, 0xFF15314A, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFBDD8F3, 0xFFF3FAFF, 24};
    const CoreRow night{dark, 0xFF7CE5FF, 0xFF032432, 0xFF8FA2FF, 0xFF11193F, 0xFFFF8A80, 0xFF3E0603,
                              0xFF111A28, 0xFFEAF3FF, 0xFF111A28, 0xFF162335, 0xFF2E4766, 0xFF09111D, 26};
    const CoreRow cyberpunk{dark, 0xFF00F6FF, 0xFF001E20, 0xFFFF47A6, 0xFF2E0016, 0xFFFF7B7B, 0xFF300404,
                                  0xFF180C2C, 0xFFF8EDFF, 0xFF150A24, 0xFF1B0F30, 0x66FF47A6, 0xFF090312, 22};
    const CoreRow hacker{dark, 0xFF5CFF6A, 0xFF022406, 0xFF9CFF9F, 0xFF08240A, 0xFFFF6D6D, 0xFF300303,
                               0xFF0A120A, 0xFFB9FFB3, 0xFF081008, 0xFF0B150B, 0xFF245C2A, 0xFF030703, 18};
    const CoreRow spaceLines{light, 0xFF2F6BFF, 0xFFFFFFFF, 0xFF5D86FF, 0xFFFFFFFF, 0xFFD63B56, 0xFFFFFFFF,
                                    0xFFFDFEFF, 0xFF142033, 0xFFFBFDFF, 0xFFFFFFFF, 0xFFBDD0EB, 0xFFF1F6FF, 20};
    // clang-format on

    DiaryThemePalette daylight;
    // Filled field by field instead of from a row; emphasizeLines is not set here and keeps the
    // default of DiaryThemePalette.
    daylight.scheme = daylightScheme();
    daylight.panelBase = argb(0xFFF9FBFF);
    daylight.fieldBase = argb(0xFFFFFFFF);
    daylight.outline = argb(0xFFC5D4F0);
    daylight.pageBackground = argb(0xFFEEF4FF);
    daylight.radius = 28;

    // In the order of DiaryThemePreset.
    return {daylight,
            paletteFromRow(girlPink, false),
            paletteFromRow(barbie, false),
            paletteFromRow(kidPink, false),
            paletteFromRow(happyBoy, false),
            paletteFromRow(night, false),
            paletteFromRow(cyberpunk, false),
            paletteFromRow(hacker, false),
            paletteFromRow(spaceLines, true)};
}

} // namespace

// The function-local static runs makePalettes() once, on the first call, and C++ makes that
// initialisation thread-safe. The reference stays valid until static destruction. The preset must
// be one of the nine members, as operator[] does no range check: hacker has the value 7 and picks
// the eighth entry. A new preset needs an entry at its own position and a larger array size both
// here and in makePalettes().
const DiaryThemePalette& themePalette(DiaryThemePreset preset)
{
    static const std::array<DiaryThemePalette, 9> palettes = makePalettes();
    return palettes[static_cast<std::size_t>(preset)];
}
