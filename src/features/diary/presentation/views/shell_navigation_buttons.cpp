/*
 * Draws the shell's navigation buttons by hand in a theme the shell hands over. Each button keeps
 * only a pointer to that theme and paints nothing until setTheme has been called, so the theme
 * object must stay alive as long as the button uses it. The two checkable kinds leave their check
 * alone on a click: the click is still signalled, and the owner then calls setChecked. Icon,
 * colour and label weight are worked out from the check state at paint time. The rail action
 * breaks its label with the same routine for its size hint and for painting, so the height asked
 * for fits the lines drawn.
 */
#include "features/diary/presentation/views/shell_navigation_buttons.h"

#include "app/icons/material_icons.h"
#include "app/theme/diary_theme.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace {

constexpr int navIconSize = 30;

constexpr int railIconSize = 28;
constexpr int railIconGap = 6;
constexpr int railVerticalPadding = 10;
constexpr int railHorizontalPadding = 4;

QColor onSurfaceVariant(const DiaryTheme& theme)
{
    // A theme may leave this colour unset; the plain on-surface colour then stands in for it.
    return theme.scheme.onSurfaceVariant.isValid() ? theme.scheme.onSurfaceVariant : theme.scheme.onSurface;
}

/// Paints a round icon button: while hovered or focused a halo filling the given rectangle in
/// the icon's colour (stronger while pressed), and the tinted icon in the middle.
void paintRoundIconButton(QAbstractButton& button, const QString& iconName, const QColor& color, int iconSize,
                          const QRectF& halo)
{
    QPainter painter(&button);
    painter.setRenderHint(QPainter::Antialiasing);
    if (button.underMouse() || button.hasFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colorAt(color, button.isDown() ? 0.14 : 0.08));
        painter.drawEllipse(halo);
    }
    // Centred by halving the space left over: a button of 40 with an icon of 24 puts it at 8, 8.
    painter.drawPixmap(QPointF((button.width() - iconSize) / 2.0, (button.height() - iconSize) / 2.0),
                       materialIcon(iconName, color, iconSize, button.devicePixelRatioF()));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// ShellNavItem

ShellNavItem::ShellNavItem(QString iconName, QString selectedIconName, QWidget* parent)
    : QAbstractButton(parent)
    , m_iconName(std::move(iconName))
    , m_selectedIconName(std::move(selectedIconName))
{
    setCheckable(true);
    // In an exclusive set Qt would uncheck siblings by itself and refuse to uncheck the marked
    // item, so the owner could not leave all of them unmarked.
    setAutoExclusive(false);
    setCursor(Qt::PointingHandCursor);
    // Focus comes by the Tab key and not by a click; otherwise the focus tint would stay on the
    // item after each click.
    setFocusPolicy(Qt::TabFocus);
}

void ShellNavItem::setTheme(const DiaryTheme& theme)
{
    m_theme = &theme;
    update();
}

QSize ShellNavItem::sizeHint() const
{
    return {64, barHeight};
}

// QAbstractButton calls this before it emits clicked, and its own version would flip the check.
// The signal therefore carries the unchanged state: true when the marked item is clicked again.
void ShellNavItem::nextCheckState() {}

QRectF ShellNavItem::indicatorRect() const
{
    // At the hinted size of 64 by 50 the indicator starts at 0, 9 and spans the full width.
    return QRectF((width() - indicatorWidth) / 2.0, (height() - indicatorHeight) / 2.0, indicatorWidth,
                  indicatorHeight);
}

void ShellNavItem::paintEvent(QPaintEvent*)
{
    if (!m_theme) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor color = isChecked() ? m_theme->scheme.primary : onSurfaceVariant(*m_theme);
    // The theme's navigation-bar indicator under the selected item's icon; hover and focus tint
    // the same shape.
    const QRectF indicator = indicatorRect();
    // Half the height, 16, is the roundest a corner can be; a theme radius of 20 is cut to 16, one
    // of 12 is kept.
    const qreal radius = std::min<qreal>(m_theme->components.navigationBar.indicatorRadius, indicatorHeight / 2.0);
    if (isChecked()) {
        painter.setBrush(m_theme->components.navigationBar.indicator);
        painter.drawRoundedRect(indicator, radius, radius);
    }
    // Drawn over the indicator and under the icon, so a checked item shows its hover tint without
    // the icon being veiled.
    if (underMouse() || hasFocus()) {
        painter.setBrush(colorAt(color, isDown() ? 0.14 : 0.08));
        painter.drawRoundedRect(indicator, radius, radius);
    }
    painter.drawPixmap(
        QPointF((width() - navIconSize) / 2.0, (height() - navIconSize) / 2.0),
        materialIcon(isChecked() ? m_selectedIconName : m_iconName, color, navIconSize, devicePixelRatioF()));
}

// ---------------------------------------------------------------------------------------------
// ShellIconButton

ShellIconButton::ShellIconButton(QString iconName, QWidget* parent)
    : QAbstractButton(parent)
    , m_iconName(std::move(iconName))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void ShellIconButton::setTheme(const DiaryTheme& theme)
{
    m_theme = &theme;
    update();
}

QSize ShellIconButton::sizeHint() const
{
    return {40, 40};
}

void ShellIconButton::paintEvent(QPaintEvent*)
{
    if (!m_theme) {
        return;
    }
    // The halo takes the whole widget, so it is a circle only while the button is square, as its
    // size hint of 40 by 40 makes it.
    paintRoundIconButton(*this, m_iconName, m_theme->scheme.primary, 24, QRectF(rect()));
}

// ---------------------------------------------------------------------------------------------
// RailFooterAction

RailFooterAction::RailFooterAction(QString iconName, QWidget* parent)
    : QAbstractButton(parent)
    , m_iconName(std::move(iconName))
{
    setCheckable(true);
    setAutoExclusive(false);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The height is fixed to the size hint, which grows with the number of label lines; the width
    // is left to the rail.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RailFooterAction::nextCheckState()
{
    // Which item is marked follows the location, not the click.
}

void RailFooterAction::setTheme(const DiaryTheme& theme)
{
    m_theme = &theme;
    // The label font comes from the theme, so a new theme can change the line height and the
    // wrapping, and with them the size hint.
    updateGeometry();
    update();
}

QFont RailFooterAction::labelFont() const
{
    // Lets the size hint be measured before a theme is set, with the widget's own font.
    if (!m_theme) {
        return font();
    }
    return m_theme->text.labelMedium.withWeight(isChecked() ? 700 : 600).font(font());
}

QStringList RailFooterAction::labelLines(int width) const
{
    const QFont font = labelFont();
    QTextLayout layout(text(), font);
    QTextOption option(Qt::AlignHCenter);
    // Breaks between words where it can, and inside a word only when that word alone is wider than
    // the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // One line already stored means that this is the second and last. It is taken from its
        // start to the end of the text, not just the part that fits, so that the ellipsis shows
        // when something is cut.
        if (lines.size() == 1) {
            // The second line takes the rest, cut with an ellipsis.
            const QString rest = text().mid(line.textStart());
            lines.append(QFontMetrics(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        // The laid-out line includes the space at which it was broken; left in, it would push the
        // centred text off the middle.
        lines.append(text().mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QSize RailFooterAction::sizeHint() const
{
    const int lineHeight = QFontMetrics(labelFont()).height();
    // Measured at the width painting will have: 112 - 16 - 2 * 4 = 88. The height is 2 * 10 + 28 +
    // 6 = 54 plus the lines, so two lines of 16 give 86.
    const int lines = std::max<qsizetype>(1, labelLines(railWidth - 16 - 2 * railHorizontalPadding).size());
    return {railWidth - 16,
            2 * railVerticalPadding + railIconSize + railIconGap + static_cast<int>(lines) * lineHeight};
}

void RailFooterAction::paintEvent(QPaintEvent*)
{
    if (!m_theme) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = isChecked() ? m_theme->scheme.primary : onSurfaceVariant(*m_theme);
    if (underMouse() || hasFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colorAt(color, isDown() ? 0.12 : 0.07));
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 0, -2, 0), 18, 18);
    }
    painter.drawPixmap(QPointF((width() - railIconSize) / 2.0, railVerticalPadding),
                       materialIcon(m_iconName, color, railIconSize, devicePixelRatioF()));
    const QFont font = labelFont();
    painter.setFont(font);
    painter.setPen(color);
    const int lineHeight = QFontMetrics(font).height();
    // The text starts at 10 + 28 + 6 = 44, below the icon and its gap, and each line moves y down
    // by one line height.
    int y = railVerticalPadding + railIconSize + railIconGap;
    const int textWidth = width() - 2 * railHorizontalPadding;
    for (const QString& line : labelLines(textWidth)) {
        painter.drawText(QRect(railHorizontalPadding, y, textWidth, lineHeight), Qt::AlignHCenter | Qt::AlignTop, line);
        y += lineHeight;
    }
}
