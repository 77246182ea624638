/*
 * Derives a complete theme from the few colours and numbers of a preset. Two colour helpers set an
 * alpha or flatten one colour onto another, and with them the panel, field, tint and card colours
 * are mixed. Typography is built from the scheme, and the component styles are built last from all
 * of that, so the steps depend on their order. The finished themes are built together on first
 * use, kept for the life of the program and handed out by reference.
 */
#include "app/theme/diary_theme.h"

#include <QtMath>

#include <array>

// Replaces the alpha instead of multiplying it: a colour that is already half transparent and
// asked for at 0.38 ends up at 0.38, not 0.19.
QColor colorAt(const QColor& color, qreal alpha)
{
    QColor result = color.toRgb();
    // 0.38 * 255 = 96.9 rounds to 97; input below 0 or above 1 is held within 0 to 255.
    result.setAlpha(qBound(0, qRound(alpha * 255.0), 255));
    return result;
}

// Paints one colour over another and returns the single colour that results, in whole-number
// arithmetic that truncates. The order of the arguments matters: the first lies on top.
QColor blendOver(const QColor& foreground, const QColor& background)
{
    const QRgb front = foreground.rgba();
    const QRgb back = background.rgba();
    const int alpha = qAlpha(front);
    // Besides saving work, this keeps the last division below from dividing by zero when both
    // colours are fully transparent.
    if (alpha == 0) {
        return QColor::fromRgba(back);
    }
    const int inverse = 255 - alpha;
    const int backAlpha = qAlpha(back);
    if (backAlpha == 255) {
        // On an opaque background the channels are weighted averages. With alpha 41, a front value
        // of 200 over 20 gives (41 * 200 + 214 * 20) / 255 = 48.
        return QColor((alpha * qRed(front) + inverse * qRed(back)) / 255,
                      (alpha * qGreen(front) + inverse * qGreen(back)) / 255,
                      (alpha * qBlue(front) + inverse * qBlue(back)) / 255, 255);
    }
    // The background counts only as far as the front lets it through. Two colours at alpha 128
    // give 128 * 127 / 255 = 63 for the back and 128 + 63 = 191 in total. Dividing by that total
    // turns the weighted channels back into plain ones, and it cannot exceed 255.
    const int weightedBack = backAlpha * inverse / 255;
    const int outAlpha = alpha + weightedBack;
    return QColor((qRed(front) * alpha + qRed(back) * weightedBack) / outAlpha,
                  (qGreen(front) * alpha + qGreen(back) * weightedBack) / outAlpha,
                  (qBlue(front) * alpha + qBlue(back) * weightedBack) / outAlpha, outAlpha);
}

// Fills a whole scheme from the core colours, for palettes that define no container or variant
// roles. Each missing role borrows the closest core colour, so some pairs that are usually
// distinct are equal here.
DiaryColorScheme DiaryColorScheme::fromCoreColors(DiaryBrightness brightness, QColor primary, QColor onPrimary,
                                                  QColor secondary, QColor onSecondary, QColor error, QColor onError,
                                                  QColor surface, QColor onSurface)
{
    DiaryColorScheme scheme;
    scheme.brightness = brightness;
    scheme.primary = primary;
    scheme.onPrimary = onPrimary;
    scheme.primaryContainer = primary;
    // Equal to onPrimary on purpose of the switch style: buildComponents compares the two to
    // choose a check mark that stays visible.
    scheme.onPrimaryContainer = onPrimary;
    scheme.secondary = secondary;
    scheme.onSecondary = onSecondary;
    scheme.secondaryContainer = secondary;
    scheme.onSecondaryContainer = onSecondary;
    scheme.error = error;
    scheme.onError = onError;
    scheme.surface = surface;
    scheme.onSurface = onSurface;
    scheme.onSurfaceVariant = onSurface;
    scheme.surfaceContainerHighest = surface;
    scheme.outline = onSurface;
    scheme.outlineVariant = onSurface;
    scheme.shadow = QColor::fromRgba(0xFF000000);
    // Inverse areas, such as tooltips and snack bars, swap surface and ink.
    scheme.inverseSurface = onSurface;
    scheme.onInverseSurface = surface;
    scheme.inversePrimary = surface;
    return scheme;
}

// Family and other traits come from the base font; size, weight and spacing are replaced. Line
// height has no place in a QFont, so code that lays out text takes it from lineHeightPixels.
QFont DiaryTextStyle::font(const QFont& base) const
{
    QFont result(base);
    result.setPixelSize(pixelSize);
    result.setWeight(static_cast<QFont::Weight>(weight));
    result.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return result;
}

qreal DiaryTextStyle::lineHeightPixels(qreal naturalHeight) const
{
    // The stored line height is a multiple of the font size: 1.55 at 16 pixels gives 24.8. Zero
    // means that the font's natural height is used.
    return lineHeight > 0 ? lineHeight * pixelSize : naturalHeight;
}

// This and the next two methods return a changed copy, so calls can be chained without touching
// the shared typography.
DiaryTextStyle DiaryTextStyle::withWeight(int value) const
{
    DiaryTextStyle copy(*this);
    copy.weight = value;
    return copy;
}

DiaryTextStyle DiaryTextStyle::withColor(const QColor& value) const
{
    DiaryTextStyle copy(*this);
    copy.color = value;
    return copy;
}

DiaryTextStyle DiaryTextStyle::withLetterSpacing(qreal value) const
{
    DiaryTextStyle copy(*this);
    copy.letterSpacing = value;
    return copy;
}

namespace {

// Size and weight are both plain integers next to each other, so swapping them would still
// compile.
DiaryTextStyle textStyle(int size, int weight, qreal letterSpacing, qreal lineHeight, const QColor& color)
{
    DiaryTextStyle style;
    style.pixelSize = size;
    style.weight = weight;
    style.letterSpacing = letterSpacing;
    style.lineHeight = lineHeight;
    style.color = color;
    return style;
}

DiaryTypography buildTypography(const DiaryColorScheme& scheme, bool emphasizeLines)
{
    const QColor& ink = scheme.onSurface;
    DiaryTypography text;
    // The numbers are size, weight, letter spacing and line height; a line height of 0 leaves the
    // font's own.
    text.displaySmall = textStyle(36, 800, -1.2, 0, ink);
    // Themes with emphasized lines set the two largest headings below the display size wider
    // apart, where the others pull the letters together.
    text.headlineMedium = textStyle(30, 800, emphasizeLines ? 0.24 : -0.6, 0, ink);
    text.titleLarge = textStyle(24, 700, emphasizeLines ? 0.16 : -0.24, 0, ink);
    text.titleMedium = textStyle(16, 700, 0.12, 0, ink);
    text.titleSmall = textStyle(14, 700, 0.16, 0, ink);
    text.bodyLarge = textStyle(16, 400, 0, 1.55, ink);
    text.bodyMedium = textStyle(14, 400, 0, 1.5, ink);
    text.bodySmall = textStyle(12, 400, 0, 1.35, colorAt(ink, 0.72));
    text.labelLarge = textStyle(13, 700, 0.18, 0, ink);
    text.labelMedium = textStyle(12, 600, 0.22, 0, scheme.onSurfaceVariant);
    return text;
}

// Common base for the button kinds: no border, text in the foreground colour, and state layers
// made from that colour. Padding is not set, so a kind that does not assign it afterwards keeps
// the default of the struct.
DiaryComponentStyles::Button button(const QColor& background, const QColor& foreground, qreal radius,
                                    const DiaryTextStyle& text)
{
    DiaryComponentStyles::Button style;
    style.background = background;
    style.foreground = foreground;
    style.border = {Qt::transparent, 0};
    style.radius = radius;
    style.text = text.withColor(foreground);
    // State layers over the button: the foreground at the usual hover and press strengths.
    style.hover = colorAt(foreground, 0.08);
    style.pressed = colorAt(foreground, 0.1);
    return style;
}

// Expects a theme whose scheme, mixed colours, radius, line flag and typography are already filled
// in; it reads these and returns the styles without changing the theme.
DiaryComponentStyles buildComponents(const DiaryTheme& theme)
{
    const DiaryColorScheme& scheme = theme.scheme;
    const DiaryTypography& text = theme.text;
    const qreal r = theme.radius;
    const QColor transparent = QColor::fromRgba(0x00000000);
    // The dark value comes first and the light one second, here and in each direct call to the
    // theme's own pick.
    auto pick = [&theme](qreal dark, qreal light) {
        return theme.pick(dark, light);
    };

    DiaryComponentStyles c;

    c.appBar.background = transparent;
    c.appBar.foreground = scheme.onSurface;
    c.appBar.toolbarHeight = 76;
    c.appBar.title = text.titleLarge;

    c.card.background = theme.cardColor;
    c.card.shadow = colorAt(scheme.shadow, pick(0.2, 0.08));
    c.card.radius = r;
    // In the style sheet both widths round to 1px, so there the difference shows in the strength
    // of the colour, not in the thickness.
    c.card.border = theme.emphasizeLines ? DiaryBorder{colorAt(theme.outline, 1.0), 1.2}
                                         : DiaryBorder{colorAt(theme.outline, 0.45), 0.8};

    c.dialog.background = theme.panel;
    c.dialog.radius = r;
    c.dialog.border = {colorAt(theme.outline, theme.emphasizeLines ? 1.0 : 0.4), 1};

    c.sheet.background = theme.panel;
    c.sheet.topRadius = r + 2;
    c.sheet.border = {colorAt(theme.outline, 0.42), 1};

    c.segmentedButton.paddingHorizontal = 14;
    c.segmentedButton.paddingVertical = 10;
    // Inner parts take the theme radius less a few pixels, so one number scales all the corners.
    // With a radius of 28 a segment gets 18.
    c.segmentedButton.radius = r - 10;
    c.segmentedButton.label = text.labelLarge.withWeight(600);
    c.segmentedButton.selectedBackground = colorAt(scheme.primary, pick(0.26, 0.12));
    c.segmentedButton.selectedForeground = scheme.primary;
    c.segmentedButton.selectedBorder = colorAt(scheme.primary, 0.16);
    c.segmentedButton.background = colorAt(theme.field, pick(0.72, 0.82));
    c.segmentedButton.foreground = scheme.onSurfaceVariant;
    c.segmentedButton.border = colorAt(theme.outline, 0.32);

    c.textField.fill = colorAt(theme.field, pick(0.76, 0.9));
    c.textField.radius = r - 6;
    // The style sheet reserves this width on unfocused fields too, so a larger value makes every
    // field slightly bigger.
    c.textField.focusedBorder = {colorAt(scheme.primary, 0.38), 1.2};
    c.textField.errorBorder = {colorAt(scheme.error, 0.34), 1.1};
    c.textField.focusedErrorBorder = {colorAt(scheme.error, 0.42), 1.2};
    c.textField.paddingHorizontal = 20;
    c.textField.paddingVertical = 18;
    c.textField.label = text.bodyLarge.withColor(scheme.onSurfaceVariant);
    c.textField.floatingLabel = text.bodyLarge.withColor(scheme.primary).withWeight(600);
    c.textField.hint = colorAt(scheme.onSurfaceVariant, 0.72);
    c.textField.icon = scheme.onSurfaceVariant;

    c.textSelection.cursor = scheme.primary;
    c.textSelection.selection = colorAt(scheme.primary, 0.24);
    c.textSelection.handle = scheme.primary;

    c.floatingActionButton = button(scheme.primary, scheme.onPrimary, r - 8, text.labelLarge);
    c.floatingActionButton.paddingHorizontal = 18;
    c.floatingActionButton.paddingVertical = 16;

    c.filledButton = button(scheme.primary, scheme.onPrimary, r - 12, text.labelLarge);

    c.outlinedButton = button(colorAt(theme.field, pick(0.6, 0.76)), scheme.onSurface, r - 12, text.labelLarge);
    c.outlinedButton.border = {colorAt(theme.outline, 0.42), 1};

    // The transparent background is what tells buttonRules to leave a disabled text button without
    // a fill.
    c.textButton = button(transparent, scheme.onSurface, r - 10, text.labelLarge);
    c.textButton.paddingHorizontal = 14;
    c.textButton.paddingVertical = 12;

    c.iconButton =
        button(colorAt(theme.secondaryTint, pick(0.46, 0.62)), scheme.onSurfaceVariant, r - 8, text.labelLarge);
    // Replaces the layers that button() made from the foreground, so it must stay after that call.
    c.iconButton.hover = colorAt(scheme.primary, 0.08);
    c.iconButton.pressed = colorAt(scheme.primary, 0.12);
    c.iconButton.paddingHorizontal = 12;
    c.iconButton.paddingVertical = 12;

    c.chip.background = colorAt(theme.secondaryTint, pick(0.5, 0.74));
    c.chip.selectedBackground = scheme.secondaryContainer;
    c.chip.deleteIcon = scheme.onSurfaceVariant;
    c.chip.paddingHorizontal = 10;
    c.chip.paddingVertical = 8;
    c.chip.border = {colorAt(theme.outline, 0.38), 1};
    c.chip.radius = r - 10;
    c.chip.label = text.labelLarge.withColor(scheme.onSurface).withWeight(600);
    c.chip.selectedLabel = scheme.onSecondaryContainer;

    c.snackBar.background = scheme.inverseSurface;
    c.snackBar.text = scheme.onInverseSurface;
    c.snackBar.radius = r - 6;

    c.navigationBar.height = 78;
    c.navigationBar.background = colorAt(theme.panel, pick(0.86, 0.8));
    c.navigationBar.indicator = colorAt(scheme.secondaryContainer, 0.86);
    c.navigationBar.indicatorRadius = r - 4;
    c.navigationBar.selectedLabel = text.labelMedium.withColor(scheme.onSurface).withWeight(700);
    c.navigationBar.label = text.labelMedium.withColor(scheme.onSurfaceVariant).withWeight(600);
    c.navigationBar.selectedIcon = scheme.onSecondaryContainer;
    c.navigationBar.icon = scheme.onSurfaceVariant;

    c.navigationRail.background = transparent;
    c.navigationRail.indicator = colorAt(scheme.secondaryContainer, 0.86);
    c.navigationRail.minWidth = 76;
    c.navigationRail.extendedWidth = 200;
    c.navigationRail.selectedLabel = text.labelMedium.withColor(scheme.onSurface).withWeight(700);
    c.navigationRail.label = text.labelMedium.withColor(scheme.onSurfaceVariant);
    c.navigationRail.selectedIcon = scheme.onSecondaryContainer;
    c.navigationRail.icon = scheme.onSurfaceVariant;

    c.popupMenu.background = theme.panel;
    c.popupMenu.radius = r - 6;
    c.popupMenu.border = {colorAt(theme.outline, 0.5), 1};

    c.listTile.dense = false;
    c.listTile.radius = r - 8;
    c.listTile.icon = scheme.onSurfaceVariant;

    c.checkBox.radius = 8;
    c.checkBox.border = {colorAt(theme.outline, 0.72), 1};
    c.checkBox.checkedFill = scheme.primary;
    c.checkBox.checkMark = scheme.onPrimary;

    c.switchStyle.trackOutline = colorAt(theme.outline, 0.4);
    c.switchStyle.selectedTrack = scheme.primary;
    c.switchStyle.selectedThumb = scheme.onPrimary;
    // Where the scheme has no container colours on-primary-container equals the thumb; the
    // check mark then takes the track's colour so that it stays visible.
    c.switchStyle.selectedIcon =
        scheme.onPrimaryContainer != scheme.onPrimary ? scheme.onPrimaryContainer : scheme.primary;
    // The icon on the unselected thumb has the same colour as the track, so it looks cut out of
    // the thumb.
    c.switchStyle.track = scheme.surfaceContainerHighest;
    c.switchStyle.thumb = scheme.outline;
    c.switchStyle.icon = scheme.surfaceContainerHighest;
    c.switchStyle.thumbIconSize = 14;

    c.tooltip.background = scheme.inverseSurface;
    c.tooltip.radius = r - 10;
    c.tooltip.paddingHorizontal = 12;
    c.tooltip.paddingVertical = 10;
    c.tooltip.preferBelow = false;
    // Setting the colour anew also drops the 72 percent alpha of the small body style, so the tip
    // text has the full inverse ink.
    c.tooltip.text = text.bodySmall.withColor(scheme.onInverseSurface);

    c.progress.color = scheme.primary;
    c.progress.circularTrack = colorAt(scheme.primary, 0.12);

    c.divider.color = theme.divider;
    // Both values come out as 1px in the style sheet.
    c.divider.thickness = theme.emphasizeLines ? 1.1 : 1.0;
    c.divider.space = 1;

    c.icon = scheme.onSurface;
    c.highlight = transparent;
    c.splash = transparent;

    c.cupertino.primary = scheme.primary;
    c.cupertino.primaryContrasting = scheme.onPrimary;
    c.cupertino.barBackground = colorAt(theme.panel, pick(0.86, 0.9));
    c.cupertino.pageBackground = theme.pageBackground;
    c.cupertino.text = text.bodyLarge;
    c.cupertino.actionText = text.bodyLarge.withColor(scheme.primary).withWeight(600);
    c.cupertino.actionSmallText = text.bodyMedium.withColor(scheme.primary).withWeight(600);
    c.cupertino.tabLabel = text.labelMedium.withColor(scheme.onSurfaceVariant).withWeight(600);
    c.cupertino.navigationTitle = text.titleMedium.withColor(scheme.onSurface).withWeight(700);
    c.cupertino.navigationLargeTitle = text.displaySmall.withColor(scheme.onSurface).withWeight(700);
    c.cupertino.navigationAction = text.bodyLarge.withColor(scheme.primary).withWeight(600);
    c.cupertino.pickerText = text.titleMedium.withColor(scheme.onSurface).withWeight(500);
    // A copy of the style set just above, so the two lines must keep their order.
    c.cupertino.datePickerText = c.cupertino.pickerText;
    return c;
}

} // namespace

// Stores the inputs before mixing anything, because pick is asked of the same theme object that is
// being filled.
DiaryTheme buildTheme(const QColor& panelBase, const DiaryColorScheme& scheme, const QColor& fieldBase,
                      const QColor& outline, const QColor& pageBackground, qreal radius, bool emphasizeLines)
{
    DiaryTheme theme;
    theme.scheme = scheme;
    theme.panelBase = panelBase;
    theme.fieldBase = fieldBase;
    theme.outline = outline;
    theme.pageBackground = pageBackground;
    theme.radius = radius;
    theme.emphasizeLines = emphasizeLines;

    // Tints the panel with the primary colour, 16 percent in dark themes and 5 in light ones. The
    // card colour below is made from this result and must come after it.
    theme.panel = blendOver(colorAt(scheme.primary, theme.pick(0.16, 0.05)), panelBase);
    theme.secondaryTint = blendOver(colorAt(scheme.secondary, theme.pick(0.12, 0.04)), scheme.surface);
    // Works the other way round from the tints: the surface is laid over the field base, and more
    // than half of it in light themes.
    theme.field = blendOver(colorAt(scheme.surface, theme.pick(0.22, 0.55)), fieldBase);
    theme.divider = colorAt(outline, theme.pick(0.68, 0.72));
    theme.cardColor = colorAt(theme.panel, theme.pick(0.9, 0.84));

    theme.text = buildTypography(scheme, emphasizeLines);
    // Has to be the last step: the component styles copy colours and text styles, so anything
    // changed in the theme afterwards would not reach them.
    theme.components = buildComponents(theme);
    return theme;
}

// The first call builds the themes for all listed presets and later calls only look one up. C++
// runs this initialisation once, even with several threads calling, and the returned reference
// stays valid until the program shuts down.
const DiaryTheme& buildDiaryTheme(DiaryThemePreset preset)
{
    static const std::array<DiaryTheme, 9> themes = [] {
        std::array<DiaryTheme, 9> built;
        for (DiaryThemePreset each : allThemePresets()) {
            const DiaryThemePalette& p = themePalette(each);
            // The slot is the numeric value of the preset, not its place in the list, so the list
            // may be in any order. Values must lie within 0 to 8, since operator[] does not check;
            // a further preset needs a larger array in both places where the size is written.
            built[static_cast<std::size_t>(each)] =
                buildTheme(p.panelBase, p.scheme, p.fieldBase, p.outline, p.pageBackground, p.radius, p.emphasizeLines);
        }
        return built;
    }();
    return themes[static_cast<std::size_t>(preset)];
}
