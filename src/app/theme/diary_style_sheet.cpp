/*
 * Turns a finished DiaryTheme into what Qt widgets understand: a palette, and one long style sheet
 * string. A widget picks its look through dynamic properties: the name functions give the property
 * values, and the selectors built here match those same values, so both sides must use the same
 * functions. Colours, lengths and font declarations become text through small helpers, and the
 * rules are then collected and joined. Nothing is kept between calls, so a changed theme needs a
 * new palette and a new sheet. The sequence of the rules matters, because Qt lets the later of two
 * equally specific rules win.
 */
#include "app/theme/diary_style_sheet.h"

#include "app/theme/diary_theme.h"

#include <QStringList>

#include <cmath>

// The returned text is the value a widget stores in the "diaryRole" property, and roleSelector
// puts the same text in its selectors. Renaming a string here changes both sides at once, but a
// widget with the value typed in by hand would no longer match.
QString diaryStyleRoleName(DiaryStyleRole role)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point at
    // a new role that has no name yet.
    switch (role) {
    // No role gives a null string, which none of the role selectors below match, so the widget
    // keeps the look of its class.
    case DiaryStyleRole::none:
        break;
    case DiaryStyleRole::card:
        return QStringLiteral("card");
    case DiaryStyleRole::dialog:
        return QStringLiteral("dialog");
    case DiaryStyleRole::sheet:
        return QStringLiteral("sheet");
    case DiaryStyleRole::filledButton:
        return QStringLiteral("filledButton");
    case DiaryStyleRole::outlinedButton:
        return QStringLiteral("outlinedButton");
    case DiaryStyleRole::textButton:
        return QStringLiteral("textButton");
    case DiaryStyleRole::floatingActionButton:
        return QStringLiteral("floatingActionButton");
    case DiaryStyleRole::iconButton:
        return QStringLiteral("iconButton");
    case DiaryStyleRole::segment:
        return QStringLiteral("segment");
    case DiaryStyleRole::chip:
        return QStringLiteral("chip");
    // The property value is "switch", not the enumerator's name, since that word is reserved in
    // C++.
    case DiaryStyleRole::switchToggle:
        return QStringLiteral("switch");
    case DiaryStyleRole::divider:
        return QStringLiteral("divider");
    case DiaryStyleRole::transparent:
        return QStringLiteral("transparent");
    }
    return {};
}

// Works like diaryStyleRoleName, but for the "diaryText" property of labels. The loop at the end
// of diaryStyleSheet writes one rule for each name returned here.
QString diaryTextRoleName(DiaryTextRole role)
{
    switch (role) {
    case DiaryTextRole::none:
        break;
    case DiaryTextRole::displaySmall:
        return QStringLiteral("displaySmall");
    case DiaryTextRole::headlineMedium:
        return QStringLiteral("headlineMedium");
    case DiaryTextRole::titleLarge:
        return QStringLiteral("titleLarge");
    case DiaryTextRole::titleMedium:
        return QStringLiteral("titleMedium");
    case DiaryTextRole::titleSmall:
        return QStringLiteral("titleSmall");
    case DiaryTextRole::bodyLarge:
        return QStringLiteral("bodyLarge");
    case DiaryTextRole::bodyMedium:
        return QStringLiteral("bodyMedium");
    case DiaryTextRole::bodySmall:
        return QStringLiteral("bodySmall");
    case DiaryTextRole::labelLarge:
        return QStringLiteral("labelLarge");
    case DiaryTextRole::labelMedium:
        return QStringLiteral("labelMedium");
    }
    return {};
}

// Returns a reference into the theme, not a copy, so the theme must outlive it; calling this with
// a temporary theme and keeping the result would leave a dangling reference.
const DiaryTextStyle& diaryTextStyle(const DiaryTheme& theme, DiaryTextRole role)
{
    const DiaryTypography& t = theme.text;
    switch (role) {
    case DiaryTextRole::displaySmall:
        return t.displaySmall;
    case DiaryTextRole::headlineMedium:
        return t.headlineMedium;
    case DiaryTextRole::titleLarge:
        return t.titleLarge;
    case DiaryTextRole::titleMedium:
        return t.titleMedium;
    case DiaryTextRole::titleSmall:
        return t.titleSmall;
    case DiaryTextRole::bodyLarge:
        return t.bodyLarge;
    // A label without a text role shares the medium body style, so callers get a usable style for
    // every enumerator.
    case DiaryTextRole::none:
    case DiaryTextRole::bodyMedium:
        break;
    case DiaryTextRole::bodySmall:
        return t.bodySmall;
    case DiaryTextRole::labelLarge:
        return t.labelLarge;
    case DiaryTextRole::labelMedium:
        return t.labelMedium;
    }
    return t.bodyMedium;
}

QString cssColor(const QColor& color)
{
    // Converting first means that a colour stored as HSV or in another model is written from its
    // RGB channels.
    const QColor rgb = color.toRgb();
    // Alpha is written as 0 to 255, not as a fraction as on the web: black at 38 percent becomes
    // "rgba(0, 0, 0, 97)".
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(rgb.red()).arg(rgb.green()).arg(rgb.blue()).arg(rgb.alpha());
}

// Fills the three colour groups alike, then overwrites a few roles of the disabled group. Most
// translucent theme colours are flattened over the surface first, so that a style painting with
// the palette needs no particular backdrop to get the intended shade.
QPalette diaryPalette(const DiaryTheme& theme)
{
    const DiaryColorScheme& s = theme.scheme;
    const QColor surface = s.surface;
    // Captures the local surface by reference, so it must not be used after this function returns.
    // The result is fully opaque only if the surface or the colour itself is.
    auto opaque = [&surface](const QColor& color) {
        return blendOver(color, surface);
    };
    // The usual 38 percent ink for disabled content, flattened into one colour and shared by the
    // overrides at the end.
    const QColor disabledText = opaque(colorAt(s.onSurface, 0.38));

    QPalette palette;
    // Setting a colour for one group leaves the other two as they were, so each group is written
    // in turn; otherwise an inactive window would fall back to Qt's default colours.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, theme.pageBackground);
        palette.setColor(group, QPalette::WindowText, s.onSurface);
        palette.setColor(group, QPalette::Base, opaque(theme.field));
        palette.setColor(group, QPalette::AlternateBase, opaque(theme.secondaryTint));
        palette.setColor(group, QPalette::Text, s.onSurface);
        // The hint keeps its own alpha here, unlike the fills around it, so placeholder text lets
        // the field colour shine through.
        palette.setColor(group, QPalette::PlaceholderText, theme.components.textField.hint);
        palette.setColor(group, QPalette::Button, opaque(theme.field));
        palette.setColor(group, QPalette::ButtonText, s.onSurface);
        palette.setColor(group, QPalette::BrightText, s.error);
        palette.setColor(group, QPalette::Light, opaque(theme.panel));
        palette.setColor(group, QPalette::Midlight, opaque(theme.field));
        palette.setColor(group, QPalette::Mid, opaque(colorAt(theme.outline, 0.72)));
        // colorAt replaces the alpha, so at 1.0 the blend returns the outline colour itself, while
        // Mid above it is 72 percent outline mixed with the surface.
        palette.setColor(group, QPalette::Dark, opaque(colorAt(theme.outline, 1.0)));
        palette.setColor(group, QPalette::Shadow, s.shadow);
        palette.setColor(group, QPalette::Highlight, s.primary);
        palette.setColor(group, QPalette::HighlightedText, s.onPrimary);
        palette.setColor(group, QPalette::Link, s.primary);
        palette.setColor(group, QPalette::LinkVisited, s.secondary);
        palette.setColor(group, QPalette::ToolTipBase, s.inverseSurface);
        palette.setColor(group, QPalette::ToolTipText, s.onInverseSurface);
    }
    // This has to follow the loop, which also writes the disabled group and would otherwise put
    // the normal text colours back.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, disabledText);
    }
    // A disabled selection is grey instead of primary: 12 percent ink over the surface, with the
    // disabled text colour on it.
    palette.setColor(QPalette::Disabled, QPalette::Highlight, opaque(colorAt(s.onSurface, 0.12)));
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, disabledText);
    return palette;
}

namespace {

/// Style sheet lengths are whole pixels.
QString px(qreal value)
{
    // Halves round away from zero, so 13.5 gives "14px". Negative values become "0px"; they can
    // occur because the theme derives radii by subtraction: a theme radius of 8 gives a filled
    // button 8 - 12 = -4.
    return QString::number(std::max<qint64>(0, std::llround(value))) + u"px";
}

/// Border widths round to whole pixels, but a visible hairline never rounds away.
QString borderWidth(qreal width)
{
    // 0.4 and 0.8 both give "1px", 1.6 gives "2px", and zero or less gives "0px".
    return width > 0 ? QString::number(std::max<qint64>(1, std::llround(width))) + u"px" : QStringLiteral("0px");
}

// Gives declarations that end in a semicolon, so callers can place them among others inside a
// rule. Letter spacing, line height and colour are not included; colour is added by each caller.
QString fontRules(const DiaryTextStyle& style)
{
    return QStringLiteral("font-size: %1; font-weight: %2;").arg(px(style.pixelSize)).arg(style.weight);
}

/// A style sheet drops a corner radius larger than half the widget's height altogether, where
/// the theme means a stadium; a minimum content height keeps the widget tall enough for it.
QString fullRadiusHeight(qreal radius, int paddingVertical, qreal border)
{
    // In Qt's box model min-height counts the content alone, so both paddings and both borders
    // come off the needed height of twice the radius. Radius 18, padding 10 and border 1 give 36 -
    // 20 - 2 = 14, hence "min-height: 14px;".
    const qint64 content = std::llround(2 * radius) - 2 * paddingVertical - 2 * std::llround(border);
    // When padding and border already make up the height, nothing is written: radius 10 with
    // padding 12 and border 1 gives 20 - 24 - 2 = -6 and an empty string.
    return content > 0 ? QStringLiteral("min-height: %1px;").arg(content) : QString();
}

/// The state layer of a hover or press over a background, as one colour.
QColor overlay(const QColor& layer, const QColor& background)
{
    // A background-color in a state rule replaces the normal one instead of being painted on top,
    // so the two must be mixed beforehand. Over a fully transparent background the result is the
    // layer itself.
    return blendOver(layer, background);
}

// Writes the normal, hovered, pressed and disabled rules for one kind of button. Colours, border
// and radius come from the component style, while the disabled colours come from the scheme's
// onSurface, so they are the same for each kind that has a fill.
QString buttonRules(const QString& selector, const DiaryComponentStyles::Button& b, const DiaryTheme& theme)
{
    const QColor disabledContent = colorAt(theme.scheme.onSurface, 0.38);
    // A button without a fill, such as the text button, stays clear when disabled; a grey box
    // would otherwise appear behind it.
    const bool hasBackground = b.background.alpha() > 0;
    const QColor disabledBackground = hasBackground ? colorAt(theme.scheme.onSurface, 0.12) : b.background;
    // Several strings given to one arg() call are put in together, in the order of the marker
    // numbers. The first call fills %1 to %9 and the second %10 to %15, so moving an argument
    // between the calls shifts the others. Pressed must stay after hover: a pressed button is
    // usually hovered too, both rules are equally specific, and the later one wins.
    return QStringLiteral("%1 { background-color: %2; color: %3; border: %4 solid %5; border-radius: %6; "
                          "padding: %7 %8; %9 %15 }\n"
                          "%1:hover { background-color: %10; }\n"
                          "%1:pressed { background-color: %11; }\n"
                          "%1:disabled { background-color: %12; color: %13; border-color: %14; }\n")
        .arg(selector, cssColor(b.background), cssColor(b.foreground), borderWidth(b.border.width),
             cssColor(b.border.width > 0 ? b.border.color : QColor(Qt::transparent)), px(b.radius),
             px(b.paddingVertical), px(b.paddingHorizontal), fontRules(b.text))
        .arg(cssColor(overlay(b.hover, b.background)), cssColor(overlay(b.pressed, b.background)),
             cssColor(disabledBackground), cssColor(disabledContent),
             cssColor(b.border.width > 0 ? colorAt(theme.scheme.onSurface, 0.12) : QColor(Qt::transparent)),
             fullRadiusHeight(b.radius, b.paddingVertical, b.border.width));
}

// Yields for example QPushButton[diaryRole="filledButton"]. The attribute makes the selector more
// specific than the bare class name. Qt reads the property when it polishes the widget, so a role
// changed later needs the widget to be polished again.
QString roleSelector(const QString& widgetClass, DiaryStyleRole role)
{
    return QStringLiteral("%1[%2=\"%3\"]")
        .arg(widgetClass, QString::fromLatin1(diaryStyleProperty::role), diaryStyleRoleName(role));
}

} // namespace

QString diaryStyleSheet(const DiaryTheme& theme)
{
    const DiaryColorScheme& s = theme.scheme;
    const DiaryComponentStyles& c = theme.components;
    // Rules are kept in the order in which they are added, and several groups below depend on that
    // order.
    QStringList rules;
    auto add = [&rules](const QString& rule) {
        rules.append(rule);
    };

    // Tooltips sit above their target; the tip text is the small body style.
    add(QStringLiteral("QToolTip { background-color: %1; color: %2; border: none; border-radius: %3; "
                       "padding: %4 %5; %6 }")
            .arg(cssColor(c.tooltip.background), cssColor(c.tooltip.text.color), px(c.tooltip.radius),
                 px(c.tooltip.paddingVertical), px(c.tooltip.paddingHorizontal), fontRules(c.tooltip.text)));

    // Cards, dialogs and sheets.
    add(QStringLiteral("%1 { background-color: %2; border: %3 solid %4; border-radius: %5; }")
            .arg(roleSelector(QStringLiteral("QFrame"), DiaryStyleRole::card), cssColor(c.card.background),
                 borderWidth(c.card.border.width), cssColor(c.card.border.color), px(c.card.radius)));
    // Covers real QDialog windows without any property; the role rule after it covers other
    // widgets that act as a dialog, and adds border and radius.
    add(QStringLiteral("QDialog { background-color: %1; }").arg(cssColor(c.dialog.background)));
    add(QStringLiteral("%1 { background-color: %2; border: %3 solid %4; border-radius: %5; }")
            .arg(roleSelector(QStringLiteral("QWidget"), DiaryStyleRole::dialog), cssColor(c.dialog.background),
                 borderWidth(c.dialog.border.width), cssColor(c.dialog.border.color), px(c.dialog.radius)));
    // The bottom edge is removed after the border shorthand, which would otherwise set it again.
    // The sheet's single radius goes to the two top corners, while the bottom ones stay square.
    add(QStringLiteral("%1 { background-color: %2; border: %3 solid %4; border-bottom: none; "
                       "border-top-left-radius: %5; border-top-right-radius: %5; "
                       "border-bottom-left-radius: 0px; border-bottom-right-radius: 0px; }")
            .arg(roleSelector(QStringLiteral("QWidget"), DiaryStyleRole::sheet), cssColor(c.sheet.background),
                 borderWidth(c.sheet.border.width), cssColor(c.sheet.border.color), px(c.sheet.topRadius)));

    // Text fields: filled, no border until focused; an error shows through "diaryError".
    // (Combo boxes are drawn by the application style in the same look.)
    const QString fields = QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox");
    const auto& f = c.textField;
    // The border is there from the start at the focused width, but transparent. Gaining focus then
    // changes only its colour, and the text does not jump by a pixel. %3 serves both normal and
    // selected text, so a selection tints the background and leaves the letters as they are.
    add(QStringLiteral("%1 { background-color: %2; color: %3; border: %4 solid transparent; border-radius: %5; "
                       "padding: %6 %7; selection-background-color: %8; selection-color: %3; %9 }")
            .arg(fields, cssColor(f.fill), cssColor(s.onSurface), borderWidth(f.focusedBorder.width), px(f.radius),
                 px(f.paddingVertical), px(f.paddingHorizontal), cssColor(c.textSelection.selection),
                 fontRules(theme.text.bodyLarge)));
    // Obscured text (passcodes, keys) shows as bullets.
    add(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
    add(QStringLiteral("QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QAbstractSpinBox:focus "
                       "{ border-color: %1; }")
            .arg(cssColor(f.focusedBorder.color)));
    const QString error = QString::fromLatin1(diaryStyleProperty::error);
    // An attribute and a pseudo-state count the same in specificity, so this rule beats the plain
    // :focus rule only by coming later. After diaryError changes, the field must be polished again
    // for the border to follow.
    add(QStringLiteral("QLineEdit[%1=\"true\"], QTextEdit[%1=\"true\"], QPlainTextEdit[%1=\"true\"], "
                       "QAbstractSpinBox[%1=\"true\"] { border-color: %2; }")
            .arg(error, cssColor(f.errorBorder.color)));
    // With both an attribute and a state this selector outranks the two before it, giving a
    // focused field with an error its own shade.
    add(QStringLiteral("QLineEdit[%1=\"true\"]:focus, QTextEdit[%1=\"true\"]:focus, "
                       "QPlainTextEdit[%1=\"true\"]:focus, QAbstractSpinBox[%1=\"true\"]:focus "
                       "{ border-color: %2; }")
            .arg(error, cssColor(f.focusedErrorBorder.color)));
    add(QStringLiteral("QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, "
                       "QAbstractSpinBox:disabled { color: %1; }")
            .arg(cssColor(colorAt(s.onSurface, 0.38))));
    // Only text properties, so that the application style keeps drawing the box itself.
    add(QStringLiteral("QComboBox { color: %1; %2 }").arg(cssColor(s.onSurface), fontRules(theme.text.bodyLarge)));
    // The drop-down list is a separate view with its own rule. It takes the popup menu's colours
    // so that it looks like the menus, and the selected row keeps the normal text colour over a 12
    // percent primary tint.
    add(QStringLiteral("QComboBox QAbstractItemView { background-color: %1; color: %2; border: %3 solid %4; "
                       "selection-background-color: %5; selection-color: %2; outline: none; }")
            .arg(cssColor(c.popupMenu.background), cssColor(s.onSurface), borderWidth(c.popupMenu.border.width),
                 cssColor(c.popupMenu.border.color), cssColor(colorAt(s.primary, 0.12))));

    // Buttons: plain push buttons are outlined; the other kinds go by role.
    add(buttonRules(QStringLiteral("QPushButton"), c.outlinedButton, theme));
    // This selector is as specific as QPushButton:hover from the plain rules above, so it must
    // come after them to keep its own fill. Its own state rules rank higher still.
    add(buttonRules(roleSelector(QStringLiteral("QPushButton"), DiaryStyleRole::filledButton), c.filledButton, theme));
    add(buttonRules(roleSelector(QStringLiteral("QPushButton"), DiaryStyleRole::textButton), c.textButton, theme));
    add(buttonRules(roleSelector(QStringLiteral("QPushButton"), DiaryStyleRole::floatingActionButton),
                    c.floatingActionButton, theme));
    const QString iconButtons = roleSelector(QStringLiteral("QToolButton"), DiaryStyleRole::iconButton) + u", " +
                                roleSelector(QStringLiteral("QPushButton"), DiaryStyleRole::iconButton);
    add(buttonRules(iconButtons, c.iconButton, theme));

    // Segmented buttons and chips are checkable push buttons.
    const auto& seg = c.segmentedButton;
    const QString segment = roleSelector(QStringLiteral("QPushButton"), DiaryStyleRole::segment);
    // Checking a segment changes colours only, so its size stays put. The fixed 1px border matches
    // the 1 passed to fullRadiusHeight, and the two must change together. Like the role buttons,
    // this rule must follow the plain QPushButton rules, or a hovered segment would take on the
    // outlined button's hover fill.
    add(QStringLiteral("%1 { background-color: %2; color: %3; border: 1px solid %4; border-radius: %5; "
                       "padding: %6 %7; %8 %12 }\n"
                       "%1:checked { background-color: %9; color: %10; border-color: %11; }")
            .arg(segment, cssColor(seg.background), cssColor(seg.foreground), cssColor(seg.border), px(seg.radius),
                 px(seg.paddingVertical), px(seg.paddingHorizontal), fontRules(seg.label),
                 cssColor(seg.selectedBackground))
            .arg(cssColor(seg.selectedForeground), cssColor(seg.selectedBorder),
                 fullRadiusHeight(seg.radius, seg.paddingVertical, 1)));
    const auto& chip = c.chip;
    const QString chipSelector = roleSelector(QStringLiteral("QPushButton"), DiaryStyleRole::chip);
    // The first call again takes nine values and the second the remaining three, so the height
    // rule is %12 although it stands in the first block. The checked state leaves the border as it
    // was.
    add(QStringLiteral("%1 { background-color: %2; color: %3; border: %4 solid %5; border-radius: %6; "
                       "padding: %7 %8; %9 %12 }\n"
                       "%1:checked { background-color: %10; color: %11; }")
            .arg(chipSelector, cssColor(chip.background), cssColor(chip.label.color), borderWidth(chip.border.width),
                 cssColor(chip.border.color), px(chip.radius), px(chip.paddingVertical), px(chip.paddingHorizontal),
                 fontRules(chip.label))
            .arg(cssColor(chip.selectedBackground), cssColor(chip.selectedLabel),
                 fullRadiusHeight(chip.radius, chip.paddingVertical, chip.border.width)));

    // Check boxes and switches: colours here, the indicators are drawn by the application style.
    add(QStringLiteral("QCheckBox, QRadioButton { color: %1; spacing: 10px; }").arg(cssColor(s.onSurface)));
    add(QStringLiteral("QCheckBox:disabled, QRadioButton:disabled { color: %1; }")
            .arg(cssColor(colorAt(s.onSurface, 0.38))));

    // Progress bars and sliders.
    add(QStringLiteral("QProgressBar { background-color: %1; border: none; border-radius: 2px; color: %2; "
                       "text-align: center; }\n"
                       "QProgressBar::chunk { background-color: %3; border-radius: 2px; }")
            .arg(cssColor(c.progress.circularTrack), cssColor(s.onSurface), cssColor(c.progress.color)));
    // The handle is laid out inside the 4px groove, and the negative margins let it stick out 6px
    // above and below: 4 + 6 + 6 = 16. With a radius of half that it becomes a circle.
    add(QStringLiteral("QSlider::groove:horizontal { height: 4px; background-color: %1; border-radius: 2px; }\n"
                       "QSlider::sub-page:horizontal { background-color: %2; border-radius: 2px; }\n"
                       "QSlider::handle:horizontal { background-color: %2; width: 16px; height: 16px; "
                       "margin: -6px 0px; border-radius: 8px; }")
            .arg(cssColor(colorAt(s.primary, 0.24)), cssColor(s.primary)));

    // Dividers: horizontal and vertical lines of frames, and the divider role.
    add(QStringLiteral("QFrame[frameShape=\"4\"], %1 { background-color: %2; border: none; min-height: %3; "
                       "max-height: %3; }\n"
                       "QFrame[frameShape=\"5\"] { background-color: %2; border: none; min-width: %3; "
                       "max-width: %3; }")
            .arg(roleSelector(QStringLiteral("QFrame"), DiaryStyleRole::divider), cssColor(c.divider.color),
                 borderWidth(c.divider.thickness)));

    // Menus and lists.
    add(QStringLiteral("QMenu { background-color: %1; color: %2; border: %3 solid %4; border-radius: %5; "
                       "padding: 6px; }\n"
                       "QMenu::item { padding: 8px 16px; border-radius: 8px; background-color: transparent; }\n"
                       "QMenu::item:selected { background-color: %6; }\n"
                       "QMenu::item:disabled { color: %7; }\n"
                       "QMenu::separator { height: 1px; background-color: %8; margin: 4px 8px; }")
            .arg(cssColor(c.popupMenu.background), cssColor(s.onSurface), borderWidth(c.popupMenu.border.width),
                 cssColor(c.popupMenu.border.color), px(c.popupMenu.radius), cssColor(colorAt(s.primary, 0.08)),
                 cssColor(colorAt(s.onSurface, 0.38)), cssColor(c.divider.color)));
    // Selected follows hover because both are equally specific; a selected row under the mouse
    // thus keeps its selection colour.
    add(QStringLiteral("QListView::item, QTreeView::item { border-radius: %1; padding: 8px 12px; color: %2; }\n"
                       "QListView::item:hover, QTreeView::item:hover { background-color: %3; }\n"
                       "QListView::item:selected, QTreeView::item:selected { background-color: %4; color: %5; }")
            .arg(px(c.listTile.radius), cssColor(s.onSurface), cssColor(colorAt(s.primary, 0.08)),
                 cssColor(colorAt(s.secondaryContainer, 0.86)), cssColor(s.onSecondaryContainer)));

    // Scroll bars: slim rounded handles on a clear track.
    const QColor handle = colorAt(s.onSurfaceVariant, 0.32);
    const QColor handleHover = colorAt(s.onSurfaceVariant, 0.5);
    // The arrow buttons are shrunk to nothing and the page areas cleared, which leaves just the
    // handle visible. Its 32px minimum keeps it easy to grab when the content is very long.
    add(QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }\n"
                       "QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }\n"
                       "QScrollBar::handle { background-color: %1; border-radius: 3px; }\n"
                       "QScrollBar::handle:vertical { min-height: 32px; }\n"
                       "QScrollBar::handle:horizontal { min-width: 32px; }\n"
                       "QScrollBar::handle:hover, QScrollBar::handle:pressed { background-color: %2; }\n"
                       "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; }\n"
                       "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
            .arg(cssColor(handle), cssColor(handleHover)));

    // Scroll areas over the backdrop.
    const QString transparent = roleSelector(QStringLiteral("QAbstractScrollArea"), DiaryStyleRole::transparent);
    // The three selectors reach the scroll area, its viewport and the widget inside the viewport.
    // Each can paint a background of its own, so leaving one out could hide the backdrop. Widgets
    // nested deeper are not matched.
    add(QStringLiteral("%1, %1 > QWidget, %1 > QWidget > QWidget { background: transparent; border: none; }")
            .arg(transparent));

    // Typography roles of labels.
    const QString textProperty = QString::fromLatin1(diaryStyleProperty::text);
    // The none role is left out, so labels without the property get no rule from here. A new text
    // role must be added to this list as well as to the two switches above.
    for (DiaryTextRole role :
         {DiaryTextRole::displaySmall, DiaryTextRole::headlineMedium, DiaryTextRole::titleLarge,
          DiaryTextRole::titleMedium, DiaryTextRole::titleSmall, DiaryTextRole::bodyLarge, DiaryTextRole::bodyMedium,
          DiaryTextRole::bodySmall, DiaryTextRole::labelLarge, DiaryTextRole::labelMedium}) {
        const DiaryTextStyle& style = diaryTextStyle(theme, role);
        // The colour comes from the style itself, so small body text keeps its softer 72 percent
        // ink.
        add(QStringLiteral("QLabel[%1=\"%2\"] { color: %3; %4 }")
                .arg(textProperty, diaryTextRoleName(role), cssColor(style.color), fontRules(style)));
    }
    return rules.join(u'\n') + u'\n';
}
