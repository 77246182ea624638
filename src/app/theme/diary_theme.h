#pragma once

#include "app/theme/theme_preset.h"

#include <QColor>
#include <QFont>

/// The colour X with its alpha replaced by a (0 to 1), rounded to 8 bits the way every colour
/// of the theme is written.
QColor colorAt(const QColor& color, qreal alpha);
/// Ordinary source-over compositing of foreground onto background, in 8-bit channels.
QColor blendOver(const QColor& foreground, const QColor& background);

enum class DiaryBrightness { light, dark };

/// The colour roles of a preset. The eight core roles are given per preset; the others are
/// either generated (daylight) or fall back to core roles (fromCoreColors).
struct DiaryColorScheme {
    DiaryBrightness brightness = DiaryBrightness::light;
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor error;
    QColor onError;
    QColor surface;
    QColor onSurface;
    QColor onSurfaceVariant;
    QColor surfaceContainerHighest;
    QColor outline;
    QColor outlineVariant;
    QColor shadow;
    QColor inverseSurface;
    QColor onInverseSurface;
    QColor inversePrimary;

    bool isDark() const { return brightness == DiaryBrightness::dark; }

    /// A scheme from its eight core colours: on-surface-variant, inverse surface, outline and
    /// outline variant are on-surface; on-inverse-surface is surface; the containers are their
    /// base colours (with their "on" colours); inverse primary is surface; shadow is black.
    static DiaryColorScheme fromCoreColors(DiaryBrightness brightness, QColor primary, QColor onPrimary,
                                           QColor secondary, QColor onSecondary, QColor error, QColor onError,
                                           QColor surface, QColor onSurface);
};

/// One typography role. Sizes are logical pixels, weights on the 100 to 900 scale.
struct DiaryTextStyle {
    int pixelSize = 14;
    int weight = 400;
    qreal letterSpacing = 0;
    /// Line height as a multiple of the size; 0 means the font's own line spacing.
    qreal lineHeight = 0;
    QColor color;

    /// The font of this role on top of base (family and other settings kept).
    QFont font(const QFont& base = QFont()) const;
    /// Line height in logical pixels for the given font metrics' natural height.
    qreal lineHeightPixels(qreal naturalHeight) const;
    DiaryTextStyle withWeight(int value) const;
    DiaryTextStyle withColor(const QColor& value) const;
    DiaryTextStyle withLetterSpacing(qreal value) const;
};

struct DiaryTypography {
    DiaryTextStyle displaySmall;
    DiaryTextStyle headlineMedium;
    DiaryTextStyle titleLarge;
    DiaryTextStyle titleMedium;
    DiaryTextStyle titleSmall;
    DiaryTextStyle bodyLarge;
    DiaryTextStyle bodyMedium;
    DiaryTextStyle bodySmall;
    DiaryTextStyle labelLarge;
    DiaryTextStyle labelMedium;
};

struct DiaryBorder {
    QColor color;
    qreal width = 1;
};

/// The component styles of the theme (colours, radii, paddings, text), toolkit-neutral. The
/// style sheet and the custom-painted views take their values from here.
struct DiaryComponentStyles {
    struct AppBar {
        QColor background;
        QColor foreground;
        int toolbarHeight = 76;
        DiaryTextStyle title;
    } appBar;

    struct Card {
        QColor background;
        QColor shadow;
        qreal radius = 0;
        DiaryBorder border;
    } card;

    struct Dialog {
        QColor background;
        qreal radius = 0;
        DiaryBorder border;
    } dialog;

    /// Bottom sheets: rounded top corners, square bottom corners.
    struct Sheet {
        QColor background;
        qreal topRadius = 0;
        DiaryBorder border;
    } sheet;

    struct SegmentedButton {
        int paddingHorizontal = 14;
        int paddingVertical = 10;
        qreal radius = 0;
        DiaryTextStyle label;
        QColor selectedBackground;
        QColor selectedForeground;
        QColor selectedBorder;
        QColor background;
        QColor foreground;
        QColor border;
    } segmentedButton;

    struct TextField {
        QColor fill;
        qreal radius = 0;
        DiaryBorder focusedBorder;
        DiaryBorder errorBorder;
        DiaryBorder focusedErrorBorder;
        int paddingHorizontal = 20;
        int paddingVertical = 18;
        DiaryTextStyle label;
        DiaryTextStyle floatingLabel;
        QColor hint;
        QColor icon;
    } textField;

    struct TextSelection {
        QColor cursor;
        QColor selection;
        QColor handle;
    } textSelection;

    /// One button kind; a transparent colour means none.
    struct Button {
        QColor background;
        QColor foreground;
        DiaryBorder border;
        qreal radius = 0;
        int paddingHorizontal = 24;
        int paddingVertical = 10;
        DiaryTextStyle text;
        QColor hover;
        QColor pressed;
    };
    Button floatingActionButton;
    Button filledButton;
    Button outlinedButton;
    Button textButton;
    Button iconButton;

    struct Chip {
        QColor background;
        QColor selectedBackground;
        QColor deleteIcon;
        int paddingHorizontal = 10;
        int paddingVertical = 8;
        DiaryBorder border;
        qreal radius = 0;
        DiaryTextStyle label;
        QColor selectedLabel;
    } chip;

    struct SnackBar {
        QColor background;
        QColor text;
        qreal radius = 0;
    } snackBar;

    struct NavigationBar {
        int height = 78;
        QColor background;
        QColor indicator;
        qreal indicatorRadius = 0;
        DiaryTextStyle selectedLabel;
        DiaryTextStyle label;
        QColor selectedIcon;
        QColor icon;
    } navigationBar;

    struct NavigationRail {
        QColor background;
        QColor indicator;
        int minWidth = 76;
        int extendedWidth = 200;
        DiaryTextStyle selectedLabel;
        DiaryTextStyle label;
        QColor selectedIcon;
        QColor icon;
    } navigationRail;

    struct PopupMenu {
        QColor background;
        qreal radius = 0;
        DiaryBorder border;
    } popupMenu;

    struct ListTile {
        bool dense = false;
        qreal radius = 0;
        QColor icon;
    } listTile;

    struct CheckBox {
        qreal radius = 8;
        DiaryBorder border;
        QColor checkedFill;
        QColor checkMark;
    } checkBox;

    /// On: track primary, thumb on-primary with a check mark; off: track surface container
    /// with the outline, thumb outline-coloured with a cross.
    struct Switch {
        QColor trackOutline;
        QColor selectedTrack;
        QColor selectedThumb;
        QColor selectedIcon;
        QColor track;
        QColor thumb;
        QColor icon;
        int thumbIconSize = 14;
    } switchStyle;

    struct Tooltip {
        QColor background;
        qreal radius = 0;
        int paddingHorizontal = 12;
        int paddingVertical = 10;
        bool preferBelow = false;
        DiaryTextStyle text;
    } tooltip;

    struct Progress {
        QColor color;
        QColor circularTrack;
    } progress;

    struct Divider {
        QColor color;
        qreal thickness = 1;
        qreal space = 1;
    } divider;

    QColor icon;
    /// Touch feedback: no ink splash, transparent highlight and splash colours.
    QColor highlight;
    QColor splash;

    /// iOS-style controls (pickers, navigation bars) share the theme's colours and text.
    struct Cupertino {
        QColor primary;
        QColor primaryContrasting;
        QColor barBackground;
        QColor pageBackground;
        DiaryTextStyle text;
        DiaryTextStyle actionText;
        DiaryTextStyle actionSmallText;
        DiaryTextStyle tabLabel;
        DiaryTextStyle navigationTitle;
        DiaryTextStyle navigationLargeTitle;
        DiaryTextStyle navigationAction;
        DiaryTextStyle pickerText;
        DiaryTextStyle datePickerText;
    } cupertino;
};

/// The inputs of one preset: its scheme and its five theme inputs.
struct DiaryThemePalette {
    DiaryColorScheme scheme;
    QColor panelBase;
    QColor fieldBase;
    QColor outline;
    QColor pageBackground;
    qreal radius = 0;
    bool emphasizeLines = false;
};

/// The whole application theme of one preset: its inputs (scheme, the five theme inputs and
/// whether lines are emphasized), the derived colours, typography and component styles.
/// Immutable; build it with buildTheme or buildDiaryTheme.
struct DiaryTheme : DiaryThemePalette {
    /// Primary at 0.16 (dark) / 0.05 (light) over the panel base.
    QColor panel;
    /// Secondary at 0.12 / 0.04 over the surface.
    QColor secondaryTint;
    /// Surface at 0.22 / 0.55 over the field base.
    QColor field;
    /// Outline at 0.68 / 0.72.
    QColor divider;
    /// The card colour (panel at 0.9 / 0.84); other views' "card colour" is this one.
    QColor cardColor;

    DiaryTypography text;
    DiaryComponentStyles components;

    bool isDark() const { return scheme.isDark(); }
    /// Picks the dark or light variant of a factor given as dark / light.
    qreal pick(qreal dark, qreal light) const { return isDark() ? dark : light; }
};

/// Derives the application theme from a preset's inputs.
DiaryTheme buildTheme(const QColor& panelBase, const DiaryColorScheme& scheme, const QColor& fieldBase,
                      const QColor& outline, const QColor& pageBackground, qreal radius, bool emphasizeLines = false);

const DiaryThemePalette& themePalette(DiaryThemePreset preset);

/// The theme of a preset, built once and cached for the whole run.
const DiaryTheme& buildDiaryTheme(DiaryThemePreset preset);
