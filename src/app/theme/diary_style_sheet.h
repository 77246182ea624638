#pragma once

#include <QPalette>
#include <QString>

struct DiaryTheme;
struct DiaryTextStyle;

/// What a standard widget stands for, set as the dynamic property "diaryRole" so that the
/// style sheet can tell a card frame from a plain frame or a filled button from an outlined one.
/// Widgets without a role get the default look of their class (push buttons are outlined).
enum class DiaryStyleRole {
    none,
    card,
    dialog,
    sheet,
    filledButton,
    outlinedButton,
    textButton,
    floatingActionButton,
    iconButton,
    segment,
    chip,
    switchToggle,
    divider,
    /// A scroll area (and its viewport) that lets the backdrop behind it show.
    transparent,
};

/// A typography role for labels, set as the dynamic property "diaryText" (size, weight and
/// colour come from the style sheet; letter spacing needs DiaryTextStyle::font()).
enum class DiaryTextRole {
    none,
    displaySmall,
    headlineMedium,
    titleLarge,
    titleMedium,
    titleSmall,
    bodyLarge,
    bodyMedium,
    bodySmall,
    labelLarge,
    labelMedium,
};

namespace diaryStyleProperty {
/// The dynamic property that holds the DiaryStyleRole's name.
inline constexpr char role[] = "diaryRole";
/// The dynamic property that holds the DiaryTextRole's name.
inline constexpr char text[] = "diaryText";
/// A boolean dynamic property: the text field shows an error.
inline constexpr char error[] = "diaryError";
} // namespace diaryStyleProperty

QString diaryStyleRoleName(DiaryStyleRole role);
QString diaryTextRoleName(DiaryTextRole role);
const DiaryTextStyle& diaryTextStyle(const DiaryTheme& theme, DiaryTextRole role);

/// The application palette of a theme: window and page colours, text, fields, selection,
/// tooltips, and the disabled colours.
QPalette diaryPalette(const DiaryTheme& theme);

/// The application style sheet of a theme: cards, dialogs, sheets, text fields, buttons,
/// chips, check boxes, tooltips, progress bars, sliders, dividers, menus, lists and scroll bars.
QString diaryStyleSheet(const DiaryTheme& theme);

/// A colour in style sheet notation: rgba(r, g, b, a) with a from 0 to 255.
QString cssColor(const QColor& color);
