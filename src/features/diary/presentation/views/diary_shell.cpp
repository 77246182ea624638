/*
 * Frames the diary's pages with floating panels: a title panel, and either a bottom bar or a side
 * rail depending on the window's width. The panels of both layouts are built once; refresh derives
 * the visible and checked ones from location, width, title and actions, and ends in relayout,
 * which sets the geometry by hand. Clicks on the navigation controls pass through navigate, which
 * asks the navigation request before it moves the router, and the router's stackChanged signal
 * leads back to refresh. The page, the floating button and the panels are children of one canvas,
 * so their stacking order matters.
 */
#include "features/diary/presentation/views/diary_shell.h"

#include "app/app_icon_controller.h"
#include "app/localization/app_strings.h"
#include "app/router.h"
#include "app/router_outlet.h"
#include "app/theme/diary_theme.h"
#include "app/theme/themed_shell_background.h"
#include "core/state/future_utils.h"
#include "features/diary/presentation/localization/insight_strings.h"
#include "features/diary/presentation/views/app_bar_title.h"
#include "features/diary/presentation/views/shell_glass_panel.h"
#include "features/diary/presentation/views/shell_navigation_buttons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// Geometry of the two layouts, in logical pixels.
constexpr int panelMargin = 16;
constexpr int titlePanelHeight = 56;
constexpr int bottomBarHeight = ShellNavItem::barHeight;
constexpr int railWidth = RailFooterAction::railWidth;
constexpr int railGap = 24;
constexpr int floatingMargin = 16;
constexpr qreal titlePanelRadius = 28;
constexpr qreal bottomBarRadius = 28;
constexpr qreal railRadius = 30;

} // namespace

// ---------------------------------------------------------------------------------------------
// DiaryShell

/// Lies over the painted background and holds everything else; paints the panels' shadows
/// before the panels themselves are painted over them.
class DiaryShell::Canvas final : public QWidget {
public:
    // Has no parent at first; the shell's constructor hands it to the themed background, which
    // shows it.
    explicit Canvas(DiaryShell* shell)
        : m_shell(shell)
    {
        setObjectName(QStringLiteral("shell-canvas"));
    }

    // Used for the shadows alone. The panels are children of the canvas, so their lifetime does
    // not depend on this list.
    QList<ShellGlassPanel*> panels;

protected:
    bool event(QEvent* event) override
    {
        // A floating button or child whose size hint changed asks its parent to lay it out again.
        if (event->type() == QEvent::LayoutRequest) {
            m_shell->relayout();
        }
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // A parent paints before its children, so the shadows end up beneath the panels and also
        // beneath the page.
        for (ShellGlassPanel* panel : std::as_const(panels)) {
            panel->paintShadow(painter);
        }
    }

private:
    DiaryShell* m_shell;
};

DiaryShell::DiaryShell(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_router(container.read(appRouterProvider))
    , m_iconController(container.read(appIconControllerProvider))
{
    setObjectName(QStringLiteral("diary-shell"));
    // The canvas has to exist before the background, which takes it as its content.
    m_canvas = new Canvas(this);
    m_background = new ThemedShellBackground(container, m_canvas, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_background);

    // Title panel: the app bar title or empty space on the left, the actions on the right.
    m_titlePanel = new ShellGlassPanel(m_background, titlePanelRadius, true, m_canvas);
    m_titlePanel->setObjectName(QStringLiteral("shell-title-panel"));
    m_titleLayout = new QHBoxLayout(m_titlePanel);
    m_titleLayout->setContentsMargins(14, 8, 8, 8);
    m_titleLayout->setSpacing(8);
    m_appBarTitle = new AppBarTitle(m_titlePanel);
    // Stands in for the title when that is hidden. Both have stretch 1 and refresh shows one of
    // the two, so the buttons stay at the right edge either way.
    m_titleSpacer = new QWidget(m_titlePanel);
    m_titleSpacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_titleLayout->addWidget(m_appBarTitle, 1);
    m_titleLayout->addWidget(m_titleSpacer, 1);
    auto* insight = new ShellIconButton(QStringLiteral("sentiment_satisfied"), m_titlePanel);
    insight->setObjectName(QStringLiteral("shell-insight-button"));
    // The buttons in the title panel push their page, while the rail's items for the same pages
    // pass false and use go.
    connect(insight, &QAbstractButton::clicked, this, [this] { navigate(QStringLiteral("/insight"), true); });
    m_insightButton = insight;
    m_titleLayout->addWidget(insight);
    auto* gear = new ShellIconButton(QStringLiteral("settings_outlined"), m_titlePanel);
    gear->setObjectName(QStringLiteral("shell-settings-button"));
    connect(gear, &QAbstractButton::clicked, this, [this] { openSettings(true); });
    m_settingsButton = gear;
    m_titleLayout->addWidget(gear);

    // Bottom bar: Home, Write, Trash.
    m_bottomBar = new ShellGlassPanel(m_background, bottomBarRadius, false, m_canvas);
    m_bottomBar->setObjectName(QStringLiteral("shell-bottom-bar"));
    auto* barLayout = new QHBoxLayout(m_bottomBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    const std::array<std::pair<const char16_t*, const char16_t*>, 3> barIcons{
        {{u"home_outlined", u"home"}, {u"edit_square", u"edit_square"}, {u"delete_outline", u"delete"}}};
    const std::array<const char16_t*, 3> barNames{u"shell-nav-home", u"shell-nav-write", u"shell-nav-trash"};
    // The position i is also the index that goToIndex and primaryIndexForLocation use, so the
    // three orders have to agree.
    for (int i = 0; i < 3; ++i) {
        auto* item = new ShellNavItem(QString::fromUtf16(barIcons[i].first), QString::fromUtf16(barIcons[i].second),
                                      m_bottomBar);
        item->setObjectName(QString::fromUtf16(barNames[i]));
        // Captures i by value, since the loop variable is gone when the click comes.
        connect(item, &QAbstractButton::clicked, this, [this, i] { goToIndex(i); });
        barLayout->addWidget(item);
        m_barItems.append(item);
    }

    // Side rail: Home, Write, Settings, and Trash at the bottom.
    m_rail = new ShellGlassPanel(m_background, railRadius, false, m_canvas);
    m_rail->setObjectName(QStringLiteral("shell-rail"));
    auto* railLayout = new QVBoxLayout(m_rail);
    railLayout->setContentsMargins(8, 18, 8, 18);
    railLayout->setSpacing(0);
    auto addRailItem = [this](const QString& icon, const QString& name) {
        auto* item = new RailFooterAction(icon, m_rail);
        item->setObjectName(name);
        // The order of these calls fixes the list: 0 Home, 1 Write, 2 Settings, 3 Trash, 4
        // insight. refresh and updateTexts rely on these numbers; the order on screen is set
        // separately by the layout below.
        m_railItems.append(item);
        return item;
    };
    RailFooterAction* railHome = addRailItem(QStringLiteral("home"), QStringLiteral("shell-rail-home"));
    RailFooterAction* railWrite = addRailItem(QStringLiteral("edit_square"), QStringLiteral("shell-rail-write"));
    m_railSettings = addRailItem(QStringLiteral("settings"), QStringLiteral("shell-rail-settings"));
    RailFooterAction* railTrash = addRailItem(QStringLiteral("delete"), QStringLiteral("shell-rail-trash"));
    // The insight page: in the rail in wide windows, beside the gear in narrow ones. Added after
    // the four above, so their places in the list stay as they are.
    m_railInsight = addRailItem(QStringLiteral("sentiment_satisfied"), QStringLiteral("shell-rail-insight"));
    railLayout->addWidget(railHome);
    railLayout->addSpacing(8);
    railLayout->addWidget(railWrite);
    railLayout->addSpacing(8);
    railLayout->addWidget(m_railInsight);
    railLayout->addSpacing(8);
    railLayout->addWidget(m_railSettings);
    // Takes up the spare height, which pushes Trash to the bottom of the rail.
    railLayout->addStretch(1);
    railLayout->addWidget(railTrash);
    connect(railHome, &QAbstractButton::clicked, this, [this] { goToIndex(0); });
    connect(railWrite, &QAbstractButton::clicked, this, [this] { goToIndex(1); });
    connect(railTrash, &QAbstractButton::clicked, this, [this] { goToIndex(2); });
    connect(m_railSettings, &QAbstractButton::clicked, this, [this] { openSettings(false); });
    connect(m_railInsight, &QAbstractButton::clicked, this, [this] { navigate(QStringLiteral("/insight"), false); });
    m_canvas->panels = {m_titlePanel, m_bottomBar, m_rail};

    connect(m_background, &ThemedShellBackground::backdropChanged, this, &DiaryShell::applyTheme);
    connect(m_iconController.get(), &AsyncStateHolderBase::changed, this, &DiaryShell::applyIconSelection);
    connect(m_router.get(), &AppRouter::stackChanged, this, &DiaryShell::refresh);

    // Brings the shell to the current state by hand, since the signals report later changes only.
    // refresh comes last, so it lays out controls that already have their theme and texts.
    applyTheme();
    applyIconSelection();
    updateTexts();
    refresh();
}

DiaryShell::~DiaryShell() = default;

QString DiaryShell::title() const
{
    return m_appBarTitle->title();
}

void DiaryShell::setTitle(const QString& title)
{
    m_appBarTitle->setTitle(title);
}

void DiaryShell::setShowTitle(bool show)
{
    m_showTitle = show;
    // Showing or hiding the title can show or hide the whole panel and so move the top of the
    // page, which is why a full refresh is needed.
    refresh();
}

void DiaryShell::setChild(QWidget* child)
{
    // Under the panels, which float over the content.
    if (adopt(m_child, child)) {
        // Reached for a newly adopted widget; for null or the widget already in place adopt
        // returns false, so child is not null here.
        child->lower();
    }
}

void DiaryShell::setFloatingActionButton(QWidget* button)
{
    if (adopt(m_floatingActionButton, button)) {
        button->raise();
    }
}

int DiaryShell::floatingButtonClearance() const
{
    // The room a page can leave at its end so the button does not cover its last content: a button
    // 56 high gives 56 + 16 = 72, and no button gives 0.
    return m_floatingActionButton ? m_floatingActionButton->sizeHint().height() + floatingMargin : 0;
}

// Puts a widget into one of the shell's slots and takes ownership of it. The widget it replaces is
// deleted, and null empties the slot. Returns true for a new widget that is not null, which tells
// the caller to set its stacking order.
bool DiaryShell::adopt(QPointer<QWidget>& slot, QWidget* widget)
{
    // Without this check, passing the same widget again would delete it and then go on using it.
    if (widget == slot) {
        return false;
    }
    delete slot;
    slot = widget;
    if (widget) {
        widget->setParent(m_canvas);
        // Setting a parent hides a widget, so it has to be shown again.
        widget->show();
    }
    relayout();
    return widget != nullptr;
}

QList<QWidget*> DiaryShell::actions() const
{
    QList<QWidget*> result;
    for (const QPointer<QWidget>& action : m_actions) {
        // The pointers are guarded, so an action that was deleted elsewhere has become null and is
        // left out.
        if (action) {
            result.append(action);
        }
    }
    return result;
}

void DiaryShell::setActions(const QList<QWidget*>& actions)
{
    for (const QPointer<QWidget>& action : std::as_const(m_actions)) {
        // Actions that are in the new list too are kept and used again; the shell deletes those
        // that are not.
        if (action && !actions.contains(action.data())) {
            delete action;
        }
    }
    m_actions.clear();
    // After the title (or the space) and before the gear, in the given order.
    int index = m_titleLayout->indexOf(m_settingsButton);
    for (QWidget* action : actions) {
        m_titleLayout->insertWidget(index++, action);
        m_actions.append(action);
    }
    // Having actions is one of the reasons for the title panel to show, so its visibility has to
    // be decided again.
    refresh();
}

void DiaryShell::setCompactInsets(const QMargins& insets)
{
    // Stored even while the wide layout is showing; relayout applies the insets that belong to the
    // current layout.
    m_compactInsets = insets;
    relayout();
}

void DiaryShell::setWideInsets(const QMargins& insets)
{
    m_wideInsets = insets;
    relayout();
}

void DiaryShell::setNavigationRequest(NavigationRequest request)
{
    m_navigationRequest = std::move(request);
}

std::optional<int> DiaryShell::primaryIndexForLocation(const QString& location)
{
    // Matches by prefix, so pages below a section count as that section: "/editor/5" gives 1 and
    // "/settings/x" gives no index. Locations that match none of the prefixes, such as "/", give 0
    // for Home.
    if (location.startsWith(u"/settings") || location.startsWith(u"/insight")) {
        return std::nullopt;
    }
    if (location.startsWith(u"/editor")) {
        return 1;
    }
    if (location.startsWith(u"/trash")) {
        return 2;
    }
    return 0;
}

bool DiaryShell::isSettingsLocation(const QString& location)
{
    return location.startsWith(u"/settings");
}

QString DiaryShell::location() const
{
    // Inside a routed page the shell uses that page's own location, which can differ from the
    // router's while another page lies above it. Elsewhere the router's location is used.
    return RouterOutlet::pageLocationOf(this).value_or(m_router->location());
}

QFuture<bool> DiaryShell::canNavigate(const QString& location) const
{
    // Without a request there is nobody to ask, and navigation is allowed.
    if (!m_navigationRequest) {
        return readyFuture(true);
    }
    try {
        return m_navigationRequest(location);
    } catch (...) {
        // A request that throws before it returns a future becomes a failed future, so navigate
        // has one way to handle both kinds of failure.
        return failedFuture<bool>(AppException::current());
    }
}

void DiaryShell::goToIndex(int index)
{
    static const std::array<QString, 3> targets{QStringLiteral("/"), QStringLiteral("/editor"),
                                                QStringLiteral("/trash")};
    // An index outside the range is moved to the nearest end: -1 leads to "/" and 7 to "/trash".
    navigate(targets.at(static_cast<std::size_t>(std::clamp(index, 0, 2))), false);
}

void DiaryShell::openSettings(bool push)
{
    // The gear in the title panel passes true and the rail passes false.
    navigate(QStringLiteral("/settings"), push);
}

void DiaryShell::navigate(const QString& target, bool push)
{
    // The answer may come after the shell is gone; then, and on a refusal or a failed question,
    // nothing changes.
    continueOn(this, canNavigate(target), [this, target, push](QFuture<bool> answered) {
        bool allowed = false;
        try {
            // Throws when the question failed, which counts as a refusal.
            allowed = takeResult(answered);
        } catch (const AppException&) {
            return;
        }
        if (!allowed) {
            return;
        }
        // The marks are not touched here; they follow when the router reports its changed stack.
        if (push) {
            m_router->push(target);
        } else {
            m_router->go(target);
        }
    });
}

// Works out the state of all controls afresh from the location, the width, the title flag and the
// actions, so it can be called at any time and in any order with the setters.
void DiaryShell::refresh()
{
    const QString here = location();
    const bool settingsShowing = isSettingsLocation(here);
    const std::optional<int> index = primaryIndexForLocation(here);
    const bool wide = isWideLayout();

    // The bar marks Home while the settings screen shows; the rail marks Settings instead.
    const int barIndex = index.value_or(0);
    for (int i = 0; i < m_barItems.size(); ++i) {
        m_barItems[i]->setChecked(i == barIndex);
    }
    // Trash is item 3 of the rail because Settings takes place 2, so the rail's positions cannot
    // serve as primary indexes directly.
    const std::array<RailFooterAction*, 3> railPrimary{m_railItems[0], m_railItems[1], m_railItems[3]};
    for (int i = 0; i < 3; ++i) {
        // An empty index equals no number, so on the settings and insight pages none of the three
        // is marked.
        railPrimary[i]->setChecked(index == i);
    }
    m_railSettings->setChecked(settingsShowing);

    // The rail has a Settings item of its own, so the gear is for narrow windows, and it
    // disappears on the settings pages themselves.
    const bool gear = !wide && !settingsShowing;
    m_settingsButton->setVisible(gear);
    const bool insightShowing = here.startsWith(u"/insight");
    m_insightButton->setVisible(!wide && !insightShowing);
    m_railInsight->setChecked(insightShowing);
    m_appBarTitle->setVisible(m_showTitle);
    m_titleSpacer->setVisible(!m_showTitle);
    const bool hasActions = gear || !actions().isEmpty();
    // An empty panel is hidden altogether, and relayout then lets the page begin at the top edge.
    m_titlePanel->setVisible(m_showTitle || hasActions);
    m_bottomBar->setVisible(!wide);
    m_rail->setVisible(wide);
    // Must come after the visibility is set, because relayout reads whether the title panel is
    // hidden.
    relayout();
}

// Places the panels, the page and the floating button for the present size. It changes no
// visibility, so a switch between bar and rail has to go through refresh.
void DiaryShell::relayout()
{
    if (!m_canvas) {
        return;
    }
    const int w = width();
    const int h = height();
    const bool wide = isWideLayout();
    // Asks isHidden and not isVisible, since isVisible is false for every child until the shell
    // itself is on screen.
    const bool titleShown = !m_titlePanel->isHidden();
    QRect content;
    QPoint fabCorner; // bottom-right corner the floating button keeps its margin from
    if (wide) {
        m_rail->setGeometry(panelMargin, panelMargin, railWidth, std::max(0, h - 2 * panelMargin));
        const int left = panelMargin + railWidth + railGap;
        int top = 0;
        if (titleShown) {
            m_titlePanel->setGeometry(left, panelMargin, std::max(0, w - left - panelMargin), titlePanelHeight);
            // With the title shown the page begins at 16 + 56 = 72, directly at the panel's lower
            // edge; further distance comes from the insets.
            top = panelMargin + titlePanelHeight;
        }
        // The page reaches to the right and bottom edges of the window and keeps clear of the rail
        // and the title panel. The limits at 0 are for windows smaller than the panels.
        content = QRect(left, top, std::max(0, w - left), std::max(0, h - top)).marginsRemoved(m_wideInsets);
        fabCorner = QPoint(w - floatingMargin, h - floatingMargin);
    } else {
        int top = 0;
        if (titleShown) {
            m_titlePanel->setGeometry(panelMargin, panelMargin, std::max(0, w - 2 * panelMargin), titlePanelHeight);
            top = panelMargin + titlePanelHeight;
        }
        const int barTop = h - panelMargin - bottomBarHeight;
        m_bottomBar->setGeometry(panelMargin, barTop, std::max(0, w - 2 * panelMargin), bottomBarHeight);
        content = QRect(0, top, w, std::max(0, barTop - top)).marginsRemoved(m_compactInsets);
        // The corner is measured from the top of the bar, so the button floats above it and not
        // over it.
        fabCorner = QPoint(w - floatingMargin, barTop - floatingMargin);
    }
    if (m_child) {
        // Removing the insets can make a small rectangle negative, so width and height are limited
        // once more.
        m_child->setGeometry(content.x(), content.y(), std::max(0, content.width()), std::max(0, content.height()));
    }
    if (m_floatingActionButton) {
        const QSize size = m_floatingActionButton->sizeHint();
        // In a wide window of 1000 x 700 the corner is (984, 684), and a button of 56 x 56 goes to
        // (928, 628).
        m_floatingActionButton->setGeometry(QRect(fabCorner - QPoint(size.width(), size.height()), size));
        m_floatingActionButton->raise();
    }
    // The canvas paints the shadows, so it has to repaint when the panels have moved.
    m_canvas->update();
}

void DiaryShell::applyTheme()
{
    const DiaryTheme& theme = buildDiaryTheme(m_background->preset());
    // Themes are compared by address and m_theme keeps the pointer, so this relies on
    // buildDiaryTheme returning lasting objects, the same one for the same preset.
    if (m_theme == &theme) {
        return;
    }
    m_theme = &theme;
    m_appBarTitle->setTheme(theme);
    m_settingsButton->setTheme(theme);
    m_insightButton->setTheme(theme);
    for (ShellNavItem* item : std::as_const(m_barItems)) {
        item->setTheme(theme);
    }
    for (RailFooterAction* item : std::as_const(m_railItems)) {
        item->setTheme(theme);
    }
    relayout();
}

void DiaryShell::applyIconSelection()
{
    m_appBarTitle->setSelection(resolveAppIconSelection(m_iconController->state()));
}

void DiaryShell::updateTexts()
{
    const AppStrings strings(locale());
    const std::array<QString, 3> labels{strings.homeNav(), strings.writeNav(), strings.trashNav()};
    for (int i = 0; i < 3; ++i) {
        m_barItems[i]->setText(labels[i]);
        m_barItems[i]->setToolTip(labels[i]);
        m_barItems[i]->setAccessibleName(labels[i]);
    }
    m_railItems[0]->setText(strings.homeNav());
    m_railItems[1]->setText(strings.writeNav());
    m_railItems[2]->setText(strings.settingsTitle());
    m_railItems[3]->setText(strings.trashNav());
    // Also covers the insight item, which still has its earlier text at this point; its name is
    // set again at the end, after its new text.
    for (RailFooterAction* item : std::as_const(m_railItems)) {
        item->setAccessibleName(item->text());
        // The new words may need a different size, so the rail's layout has to measure the item
        // again.
        item->updateGeometry();
    }
    m_settingsButton->setToolTip(strings.settingsTitle());
    m_settingsButton->setAccessibleName(strings.settingsTitle());
    const QString insight = InsightStrings(locale()).title();
    m_insightButton->setToolTip(insight);
    m_insightButton->setAccessibleName(insight);
    m_railInsight->setText(insight);
    m_railInsight->setAccessibleName(insight);
}

void DiaryShell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Crossing the breakpoint switches between the bar and the rail.
    if (m_rail->isHidden() == isWideLayout()) {
        // A hidden rail in a wide window, or a visible one in a narrow window, means the last
        // refresh was made for the other layout. Visibility then has to change as well as
        // geometry.
        refresh();
    } else {
        relayout();
    }
}

void DiaryShell::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Inside a routed page the location is known only once the page is in the outlet.
    refresh();
}

void DiaryShell::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        updateTexts();
    }
}
