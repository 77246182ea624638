#pragma once

#include <QFuture>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppBarTitle;
class AppIconController;
class AppRouter;
class ProviderContainer;
class QHBoxLayout;
class RailFooterAction;
class ShellGlassPanel;
class ShellIconButton;
class ShellNavItem;
class ThemedShellBackground;
struct DiaryTheme;

/// The frame of the main screens: the theme's painted background, a bottom navigation bar on
/// narrow windows (below 860 wide) or a side rail on wide ones, an optional title panel, the
/// screen's content and its floating action button. The navigation items follow the location of
/// the page the shell is shown on.
class DiaryShell final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiaryShell)

public:
    /// Asked before the shell navigates away; answers whether it may.
    using NavigationRequest = std::function<QFuture<bool>(const QString& location)>;

    /// Width from which the wide layout (side rail) is used.
    static constexpr int wideLayoutWidth = 860;
    static QMargins defaultCompactInsets() { return {18, 18, 18, 24}; }
    static QMargins defaultWideInsets() { return {24, 6, 24, 24}; }

    explicit DiaryShell(ProviderContainer& container, QWidget* parent = nullptr);
    ~DiaryShell() override;

    QString title() const;
    void setTitle(const QString& title);
    bool showTitle() const { return m_showTitle; }
    void setShowTitle(bool show);
    QWidget* child() const { return m_child; }
    /// Shows child as the content; the shell owns it and deletes the previous one.
    void setChild(QWidget* child);
    QWidget* floatingActionButton() const { return m_floatingActionButton; }
    void setFloatingActionButton(QWidget* button);
    /// The room the floating button takes at the bottom of the content, its margin included
    /// (none without one): a scrolling page ends its content with that much space, so that the
    /// button never covers the last lines.
    int floatingButtonClearance() const;
    QList<QWidget*> actions() const;
    /// Buttons at the right end of the title panel; the shell owns them.
    void setActions(const QList<QWidget*>& actions);
    QMargins compactInsets() const { return m_compactInsets; }
    void setCompactInsets(const QMargins& insets);
    QMargins wideInsets() const { return m_wideInsets; }
    void setWideInsets(const QMargins& insets);
    void setNavigationRequest(NavigationRequest request);

    /// Home 0, Write 1, Trash 2: "/editor..." gives 1, "/trash..." 2, "/settings..." none, any
    /// other location 0.
    static std::optional<int> primaryIndexForLocation(const QString& location);
    static bool isSettingsLocation(const QString& location);

    /// The location of the page the shell is on (the router's location outside a routed page).
    QString location() const;
    bool isWideLayout() const { return width() >= wideLayoutWidth; }
    ThemedShellBackground* background() const { return m_background; }

    /// Yes without a navigation request, else its answer.
    QFuture<bool> canNavigate(const QString& location) const;
    /// Replaces the location with "/", "/editor" or "/trash" once canNavigate agrees.
    void goToIndex(int index);
    /// Pushes "/settings" (push) or replaces the location with it once canNavigate agrees.
    void openSettings(bool push);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Canvas;

    /// Puts widget (owned from now on) in slot on the canvas, deleting the previous one; true
    /// when a new widget came.
    bool adopt(QPointer<QWidget>& slot, QWidget* widget);
    void navigate(const QString& target, bool push);
    void refresh();
    void relayout();
    void applyTheme();
    void applyIconSelection();
    void updateTexts();

    std::shared_ptr<AppRouter> m_router;
    std::shared_ptr<AppIconController> m_iconController;
    ThemedShellBackground* m_background = nullptr;
    Canvas* m_canvas = nullptr;
    const DiaryTheme* m_theme = nullptr;

    ShellGlassPanel* m_titlePanel = nullptr;
    QHBoxLayout* m_titleLayout = nullptr;
    AppBarTitle* m_appBarTitle = nullptr;
    QWidget* m_titleSpacer = nullptr;
    ShellIconButton* m_settingsButton = nullptr;
    ShellIconButton* m_insightButton = nullptr;
    RailFooterAction* m_railInsight = nullptr;
    ShellGlassPanel* m_bottomBar = nullptr;
    QList<ShellNavItem*> m_barItems;
    ShellGlassPanel* m_rail = nullptr;
    QList<RailFooterAction*> m_railItems;
    RailFooterAction* m_railSettings = nullptr;

    QPointer<QWidget> m_child;
    QPointer<QWidget> m_floatingActionButton;
    QList<QPointer<QWidget>> m_actions;
    bool m_showTitle = false;
    QMargins m_compactInsets = defaultCompactInsets();
    QMargins m_wideInsets = defaultWideInsets();
    NavigationRequest m_navigationRequest;
};
