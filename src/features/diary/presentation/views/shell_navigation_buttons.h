#pragma once

#include <QAbstractButton>
#include <QString>

struct DiaryTheme;

// The navigation of the shell: the items of the bottom bar, the round icon button of the title
// panel and the actions of the side rail. They paint in the theme the shell gives them; which
// one is marked follows the location, never a click.

/// One item of the bottom navigation bar: an icon of size 30, the outline form unless checked,
/// in the primary colour when checked and the on-surface-variant colour otherwise. A checked item
/// sits on the theme's navigation-bar indicator (64 by 32, the theme's indicator colour and
/// radius, at most a stadium).
class ShellNavItem final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShellNavItem)

public:
    /// The height of the bottom bar, which the items fill.
    static constexpr int barHeight = 50;
    static constexpr int indicatorWidth = 64;
    static constexpr int indicatorHeight = 32;

    ShellNavItem(QString iconName, QString selectedIconName, QWidget* parent = nullptr);

    void setTheme(const DiaryTheme& theme);
    QSize sizeHint() const override;
    QRectF indicatorRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    /// Checking is the shell's business (it follows the location), not the click's.
    void nextCheckState() override;

private:
    QString m_iconName;
    QString m_selectedIconName;
    const DiaryTheme* m_theme = nullptr;
};

/// A round icon button of the title panel (the gear), icon in the primary colour.
class ShellIconButton final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShellIconButton)

public:
    explicit ShellIconButton(QString iconName, QWidget* parent = nullptr);

    void setTheme(const DiaryTheme& theme);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_iconName;
    const DiaryTheme* m_theme = nullptr;
};

/// A full-width rail button: an icon above a centred label of at most two lines. Checked
/// (selected), icon and label are in the primary colour and the label is bold; otherwise both are
/// in the on-surface-variant colour. Clicking does not change the check; the owner sets it.
class RailFooterAction final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RailFooterAction)

public:
    /// The width of the side rail; an action takes it less the rail's padding of 8 on each side.
    static constexpr int railWidth = 112;

    RailFooterAction(QString iconName, QWidget* parent = nullptr);

    void setTheme(const DiaryTheme& theme);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    QFont labelFont() const;
    /// The label broken into at most two lines of the given width, the second cut with an ellipsis.
    QStringList labelLines(int width) const;

    QString m_iconName;
    const DiaryTheme* m_theme = nullptr;
};
