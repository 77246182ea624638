/*
 * Drives DiaryShell, the frame with a bottom bar or a side rail around a page, through layout,
 * marking, navigation and painting. The shell and the test share one provider container, so a test
 * sets the location on the router, clicks a button found by object name, then reads the router's
 * stack or the widgets back. Navigation can pass through a request that returns a future, and
 * several tests hold that future open, refuse it or outlive the shell with it. The last tests
 * render panels into images and compare pixels with values worked out from the theme. Widgets
 * depend on the container, so the environment has to be created before them.
 */
#include "app/app_icon.h"
#include "app/router.h"
#include "app/router_outlet.h"
#include "app/routes.h"
#include "app/theme/app_theme_controller.h"
#include "app/theme/diary_theme.h"
#include "app/theme/theme_backdrops.h"
#include "app/theme/themed_shell_background.h"
#include "features/diary/presentation/views/app_bar_title.h"
#include "features/diary/presentation/views/diary_shell.h"
#include "features/diary/presentation/views/shell_glass_panel.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPromise>
#include <QTest>

using namespace testing;

// QTest keeps data columns as QVariant, so a preset can be a column only once its type is known to
// the meta-type system. The macro specialises a Qt template and therefore stands outside the
// anonymous namespace.
Q_DECLARE_METATYPE(DiaryThemePreset)

namespace {

// The bar has no entry for settings or insight, which is why a narrow shell has to mark another
// item on those pages. Both lists also fix the order in which marked() reports names.
const QStringList barItems{u"shell-nav-home"_qs, u"shell-nav-write"_qs, u"shell-nav-trash"_qs};
const QStringList railItems{u"shell-rail-home"_qs, u"shell-rail-write"_qs, u"shell-rail-settings"_qs,
                            u"shell-rail-trash"_qs, u"shell-rail-insight"_qs};

// Looks through all descendants, hidden ones included, so a test can find a button and then assert
// that it is not visible. A missing name ends the whole test program through qFatal, so callers
// may use the result without a null check.
QAbstractButton* button(const QWidget& shell, const QString& name)
{
    auto* found = shell.findChild<QAbstractButton*>(name);
    if (!found) {
        qFatal("no button %s", qPrintable(name));
    }
    return found;
}

// Same contract as button(), for things that are not buttons: panels, the bar, the rail and the
// content label. The result is never null, and it stays owned by the shell.
QWidget* widget(const QWidget& shell, const QString& name)
{
    auto* found = shell.findChild<QWidget*>(name);
    if (!found) {
        qFatal("no widget %s", qPrintable(name));
    }
    return found;
}

/// The names of the navigation items that are marked.
QStringList marked(const QWidget& shell, const QStringList& names)
{
    // Every given name is checked, so comparing the result with a one-item list proves both that
    // this item is marked and that no other one is.
    QStringList result;
    for (const QString& name : names) {
        if (button(shell, name)->isChecked()) {
            result.append(name);
        }
    }
    return result;
}

/// How much neighbouring pixels differ inside the area (sum of the green channel's steps).
int variation(const QImage& image, const QRect& area)
{
    // Each pixel is compared with its right and its lower neighbour. The x loop stops before the
    // last column, but the y loop includes the last row and reads the one beneath it, so the image
    // must reach at least one row below the area. For QRect(30, 390, 80, 180) the last row read is
    // 570.
    int sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x < area.right(); ++x) {
            sum += qAbs(image.pixelColor(x + 1, y).green() - image.pixelColor(x, y).green());
            sum += qAbs(image.pixelColor(x, y + 1).green() - image.pixelColor(x, y).green());
        }
    }
    return sum;
}

/// A navigation question that the test answers later.
struct PendingQuestion {
    // Holds each location in the order of asking. The promise belongs to the latest question only,
    // since a new question replaces it.
    QStringList asked;
    std::shared_ptr<QPromise<bool>> promise;

    // The closure keeps a pointer to this struct, so the struct must stay where it is for as long
    // as a click can still reach the closure. The promise is started but not finished, which
    // leaves the caller with a future that is pending until answer() runs.
    DiaryShell::NavigationRequest request()
    {
        return [this](const QString& location) {
            asked.append(location);
            promise = std::make_shared<QPromise<bool>>();
            promise->start();
            return promise->future();
        };
    }
    // Needs a question to have been asked before, as there is no promise until then. The result is
    // added before finish(), because a finished future takes no more results.
    void answer(bool allowed)
    {
        promise->addResult(allowed);
        promise->finish();
    }
};

/// A shell shown at a size, with a label as its content.
struct ShownShell {
    // The size is set before show(), so the first visible layout is already the one under test.
    // The label gets an object name so that widget() can find it and its geometry can be measured;
    // setChild() is called before anything is shown.
    explicit ShownShell(ProviderContainer& container, const QSize& size)
        : shell(container)
    {
        auto* content = new QLabel(QStringLiteral("content"));
        content->setObjectName(QStringLiteral("content"));
        shell.setChild(content);
        shell.resize(size);
        shell.show();
    }
    DiaryShell shell;
};

} // namespace

// QTest runs each private slot as one test, and a slot ending in _data first fills the rows for
// its namesake. Tests that need a container create their own environment, so none relies on the
// location or the theme that another one left behind.
class TestDiaryShell final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void narrowWindowsGetTheBarWideOnesTheRail_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        // The rows 859 and 860 pin the breakpoint to the pixel: 860 itself already counts as wide.
        QTest::newRow("600") << 600 << false;
        QTest::newRow("859") << 859 << false;
        QTest::newRow("860") << 860 << true;
        QTest::newRow("1280") << 1280 << true;
    }

    void narrowWindowsGetTheBarWideOnesTheRail()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        TestEnvironment env;
        // Locals are destroyed in reverse order: first the shell, then this guard, then the
        // environment. Keep the guard between the other two, so that it acts when the widgets are
        // gone but the container still exists.
        DrainStorageOnExit drain(env.container());
        ShownShell shown(env.container(), QSize(width, 700));
        DiaryShell& shell = shown.shell;
        QCOMPARE(shell.isWideLayout(), wide);
        QCOMPARE(widget(shell, u"shell-bottom-bar"_qs)->isVisible(), !wide);
        QCOMPARE(widget(shell, u"shell-rail"_qs)->isVisible(), wide);

        // The content lies inside the default insets, clear of the bar or the rail.
        const QRect content = widget(shell, u"content"_qs)->geometry();
        if (wide) {
            // The rail keeps 16 pixels from the window edges, so it is 668 high. Content starts
            // after the rail and two gaps of 24, at x = 176. In a window 860 wide it is 860 - 152
            // - 48 = 660 wide, which leaves 24 free on the right; its height is 670.
            QCOMPARE(widget(shell, u"shell-rail"_qs)->geometry(), QRect(16, 16, 112, 700 - 32));
            QCOMPARE(content, QRect(16 + 112 + 24 + 24, 6, width - (16 + 112 + 24) - 48, 700 - 6 - 24));
        } else {
            const QRect bar = widget(shell, u"shell-bottom-bar"_qs)->geometry();
            // At 600 by 700 the bar is at y = 634 and is 568 wide.
            QCOMPARE(bar, QRect(16, 700 - 16 - 50, width - 32, 50));
            // The gear makes a title panel on top; the content starts under it.
            const QRect title = widget(shell, u"shell-title-panel"_qs)->geometry();
            // QRect::bottom() is the last row inside the rectangle, one less than top plus height,
            // hence the + 1 here and the - 1 below. With the bar at 634 the content's last row is
            // 634 - 24 - 1 = 609.
            QCOMPARE(content.top(), title.bottom() + 1 + 18);
            QCOMPARE(content.left(), 18);
            QCOMPARE(content.right(), width - 18 - 1);
            QCOMPARE(content.bottom(), bar.top() - 24 - 1);
        }

        // Crossing the breakpoint switches at once.
        shell.resize(wide ? 859 : 860, 700);
        QCOMPARE(widget(shell, u"shell-bottom-bar"_qs)->isVisible(), wide);
        QCOMPARE(widget(shell, u"shell-rail"_qs)->isVisible(), !wide);
    }

    void primaryIndexFollowsTheLocation_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("index");
        QTest::newRow("home") << u"/"_qs << 0;
        QTest::newRow("timeline") << u"/timeline"_qs << 0;
        QTest::newRow("image preview") << u"/image-preview"_qs << 0;
        QTest::newRow("video preview") << u"/video-preview"_qs << 0;
        QTest::newRow("migration") << u"/migration"_qs << 0;
        // The query part must not keep the location from being matched.
        QTest::newRow("camera") << u"/camera?mode=video"_qs << 0;
        QTest::newRow("editor") << u"/editor"_qs << 1;
        QTest::newRow("trash") << u"/trash"_qs << 2;
        QTest::newRow("trash preview") << u"/trash/preview"_qs << 2;
        // The column is an int, so -1 stands for "no index". Settings is the only row without one,
        // and the test uses the same -1 to decide what isSettingsLocation() must return.
        QTest::newRow("settings") << u"/settings"_qs << -1;
    }

    void primaryIndexFollowsTheLocation()
    {
        QFETCH(QString, location);
        QFETCH(int, index);
        QCOMPARE(DiaryShell::primaryIndexForLocation(location).value_or(-1), index);
        QCOMPARE(DiaryShell::isSettingsLocation(location), index == -1);
    }

    void navigationMarksTheLocation_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("marks");
        QTest::addColumn<bool>("gear");
        const int compact = 600;
        const int wide = 1200;
        QTest::newRow("home compact") << u"/"_qs << compact << QStringList{u"shell-nav-home"_qs} << true;
        QTest::newRow("home wide") << u"/"_qs << wide << QStringList{u"shell-rail-home"_qs} << false;
        QTest::newRow("editor compact") << u"/editor"_qs << compact << QStringList{u"shell-nav-write"_qs} << true;
        QTest::newRow("editor wide") << u"/editor"_qs << wide << QStringList{u"shell-rail-write"_qs} << false;
        // The bar offers no settings item, so home is marked in its place, and the gear is hidden
        // because it would lead to the page already shown.
        QTest::newRow("settings compact marks home, no gear")
            << u"/settings"_qs << compact << QStringList{u"shell-nav-home"_qs} << false;
        QTest::newRow("settings wide marks settings only")
            << u"/settings"_qs << wide << QStringList{u"shell-rail-settings"_qs} << false;
        QTest::newRow("trash preview compact")
            << u"/trash/preview"_qs << compact << QStringList{u"shell-nav-trash"_qs} << true;
        QTest::newRow("trash preview wide")
            << u"/trash/preview"_qs << wide << QStringList{u"shell-rail-trash"_qs} << false;
        QTest::newRow("timeline compact") << u"/timeline"_qs << compact << QStringList{u"shell-nav-home"_qs} << true;
        QTest::newRow("timeline wide") << u"/timeline"_qs << wide << QStringList{u"shell-rail-home"_qs} << false;
        QTest::newRow("insight compact marks home")
            << u"/insight"_qs << compact << QStringList{u"shell-nav-home"_qs} << true;
        QTest::newRow("insight wide marks insight only")
            << u"/insight"_qs << wide << QStringList{u"shell-rail-insight"_qs} << false;
    }

    void navigationMarksTheLocation()
    {
        QFETCH(QString, location);
        QFETCH(int, width);
        QFETCH(QStringList, marks);
        QFETCH(bool, gear);
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        // The location is set before the shell is built, so this covers what a new shell marks at
        // the start, not how it reacts to a later change.
        env.container().read(appRouterProvider)->go(location);
        ShownShell shown(env.container(), QSize(width, 700));
        const bool wide = width >= DiaryShell::wideLayoutWidth;
        QCOMPARE(marked(shown.shell, wide ? railItems : barItems), marks);
        QCOMPARE(button(shown.shell, u"shell-settings-button"_qs)->isVisible(), gear);
        // The insight page is one press away: in the title panel (which the settings screen does
        // without) or in the rail; not on itself.
        QCOMPARE(button(shown.shell, u"shell-insight-button"_qs)->isVisible(),
                 !wide && location != u"/insight" && location != u"/settings");
        QVERIFY(button(shown.shell, u"shell-rail-insight"_qs)->isVisible() == wide);
        // Without actions and without a title, the panel is there only for the gear.
        QCOMPARE(widget(shown.shell, u"shell-title-panel"_qs)->isVisible(), gear);
    }

    // Uses the real outlet, where every page has its own shell. After the push two shells exist at
    // once while the router reports the top location, so a shell that simply read the router would
    // make the covered home page change its marks and lose its gear.
    void theShellFollowsItsOwnPageNotTheTopOne()
    {
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        AppRouter& router = *env.container().read(appRouterProvider);
        RouterOutlet outlet(router, env.container(), {});
        outlet.resize(600, 700);
        outlet.show();
        // This pointer is used again after the push, so the test also relies on the outlet keeping
        // a covered page alive.
        auto* home = outlet.currentPage()->findChild<DiaryShell*>();
        QVERIFY(home);
        QCOMPARE(home->location(), u"/"_qs);
        router.push(QStringLiteral("/settings"));
        // Covered, the home screen still shows where it is; the settings screen marks its own.
        QCOMPARE(home->location(), u"/"_qs);
        // isHidden() tells whether the button itself was hidden. isVisible() would also be false
        // when only the page around it is covered, and so could not tell the two cases apart.
        QVERIFY(!home->findChild<QAbstractButton*>(u"shell-settings-button"_qs)->isHidden());
        auto* settings = outlet.currentPage()->findChild<DiaryShell*>();
        QCOMPARE(settings->location(), u"/settings"_qs);
        QVERIFY(settings->findChild<QAbstractButton*>(u"shell-settings-button"_qs)->isHidden());
    }

    void tappingNavigatesByReplacing_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("stack");
        // The stack always starts as "/" with "/trash" on top. A single location left over means
        // that the whole stack was replaced, while three of them mean that settings was pushed on
        // top.
        QTest::newRow("bar home") << 600 << u"shell-nav-home"_qs << QStringList{u"/"_qs};
        QTest::newRow("bar write") << 600 << u"shell-nav-write"_qs << QStringList{u"/editor"_qs};
        QTest::newRow("bar trash") << 600 << u"shell-nav-trash"_qs << QStringList{u"/trash"_qs};
        QTest::newRow("gear pushes") << 600 << u"shell-settings-button"_qs
                                     << QStringList{u"/"_qs, u"/trash"_qs, u"/settings"_qs};
        QTest::newRow("rail home") << 1000 << u"shell-rail-home"_qs << QStringList{u"/"_qs};
        QTest::newRow("rail write") << 1000 << u"shell-rail-write"_qs << QStringList{u"/editor"_qs};
        // The same target as the gear, but here settings is a main item of the rail, so it
        // replaces the stack like the others.
        QTest::newRow("rail settings replaces") << 1000 << u"shell-rail-settings"_qs << QStringList{u"/settings"_qs};
        QTest::newRow("rail trash") << 1000 << u"shell-rail-trash"_qs << QStringList{u"/trash"_qs};
    }

    void tappingNavigatesByReplacing()
    {
        QFETCH(int, width);
        QFETCH(QString, item);
        QFETCH(QStringList, stack);
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        AppRouter& router = *env.container().read(appRouterProvider);
        // Start on the trash, pushed over home: a go replaces both, a push adds on top.
        router.go(QStringLiteral("/"));
        router.push(QStringLiteral("/trash"));
        ShownShell shown(env.container(), QSize(width, 700));
        // No navigation request is set and no events are processed after the click, so without a
        // question the stack must have changed by the time the click returns.
        QTest::mouseClick(button(shown.shell, item), Qt::LeftButton);
        QStringList actual;
        for (const RoutePage& page : router.stack()) {
            actual.append(page.location);
        }
        QCOMPARE(actual, stack);
    }

    // Follows one shell through a refusal, an approval and another refusal. The order matters: the
    // second question also shows that a refused one does not block the next, and the gear is tried
    // last, from the trash.
    void aRefusedNavigationChangesNothing()
    {
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        AppRouter& router = *env.container().read(appRouterProvider);
        router.go(QStringLiteral("/editor"));
        ShownShell shown(env.container(), QSize(600, 700));
        PendingQuestion question;
        shown.shell.setNavigationRequest(question.request());

        QTest::mouseClick(button(shown.shell, u"shell-nav-home"_qs), Qt::LeftButton);
        QCOMPARE(question.asked, QStringList{u"/"_qs});
        // Nothing moves while the question is open.
        QCOMPARE(router.location(), u"/editor"_qs);
        question.answer(false);
        // The shell may react to the answer only when events are processed. Without this call the
        // checks below would pass even if a "no" did navigate.
        QCoreApplication::processEvents();
        QCOMPARE(router.location(), u"/editor"_qs);
        QCOMPARE(router.stack().size(), 1);
        // A click can toggle a checkable button by itself, so the mark has to be back on the page
        // that is still open.
        QCOMPARE(marked(shown.shell, barItems), QStringList{u"shell-nav-write"_qs});

        // A yes, even a late one, navigates.
        QTest::mouseClick(button(shown.shell, u"shell-nav-trash"_qs), Qt::LeftButton);
        QCOMPARE(question.asked.constLast(), u"/trash"_qs);
        question.answer(true);
        QTRY_COMPARE(router.location(), u"/trash"_qs);

        // The gear asks too.
        QTest::mouseClick(button(shown.shell, u"shell-settings-button"_qs), Qt::LeftButton);
        QCOMPARE(question.asked.constLast(), u"/settings"_qs);
        question.answer(false);
        QCoreApplication::processEvents();
        QCOMPARE(router.location(), u"/trash"_qs);
    }

    // The question is declared outside the inner block and so survives the shell. Its answer then
    // reaches a future whose asker is destroyed, and a "yes" must neither navigate nor touch the
    // dead widget.
    void anAnswerAfterTheShellIsGoneDoesNothing()
    {
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        AppRouter& router = *env.container().read(appRouterProvider);
        router.go(QStringLiteral("/editor"));
        PendingQuestion question;
        {
            ShownShell shown(env.container(), QSize(600, 700));
            shown.shell.setNavigationRequest(question.request());
            QTest::mouseClick(button(shown.shell, u"shell-nav-home"_qs), Qt::LeftButton);
        }
        question.answer(true);
        QCoreApplication::processEvents();
        QCOMPARE(router.location(), u"/editor"_qs);
    }

    void writeFromTheEditorDoesNotAsk()
    {
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        AppRouter& router = *env.container().read(appRouterProvider);
        router.go(QStringLiteral("/"));
        router.push(QStringLiteral("/editor"));
        ShownShell shown(env.container(), QSize(600, 700));
        // The editor's guard: other editor locations pass at once, anything else asks the user.
        QStringList confirmations;
        // This list takes every call, the one above only the locations that would need the user.
        // Comparing both shows that the shell does ask about the editor too, and that it is the
        // guard which lets it through.
        QStringList asked;
        shown.shell.setNavigationRequest([&](const QString& location) {
            asked.append(location);
            if (location.startsWith(u"/editor")) {
                return readyFuture(true);
            }
            confirmations.append(location);
            return readyFuture(false);
        });
        QTest::mouseClick(button(shown.shell, u"shell-nav-write"_qs), Qt::LeftButton);
        // The location is /editor before and after the click, so only the stack can prove the
        // navigation: it shrinks from two pages to one.
        QTRY_COMPARE(router.stack().size(), 1);
        QCOMPARE(router.location(), u"/editor"_qs);
        QCOMPARE(asked, QStringList{u"/editor"_qs});
        QVERIFY(confirmations.isEmpty());

        QTest::mouseClick(button(shown.shell, u"shell-nav-home"_qs), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(confirmations, QStringList{u"/"_qs});
        QCOMPARE(router.location(), u"/editor"_qs);
    }

    void aFailingQuestionCountsAsNo()
    {
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        AppRouter& router = *env.container().read(appRouterProvider);
        ShownShell shown(env.container(), QSize(1000, 700));
        // The exception is thrown before any future exists, so it comes out of the call itself and
        // the shell must catch it there. The return type is spelled out because a lambda that only
        // throws would be deduced to return void.
        shown.shell.setNavigationRequest(
            [](const QString&) -> QFuture<bool> { throw AppException(QStringLiteral("no dialog")); });
        QTest::mouseClick(button(shown.shell, u"shell-rail-trash"_qs), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(router.location(), u"/"_qs);
    }

    // Builds the panel up in steps: nothing, then an action alone, then a title as well. Each
    // setter must take effect at once, since no events are processed in between.
    void titlePanelShowsTitleAndActions()
    {
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        ShownShell shown(env.container(), QSize(1000, 700));
        DiaryShell& shell = shown.shell;
        // Wide, without title or actions: no title panel; the content starts near the top.
        QVERIFY(!widget(shell, u"shell-title-panel"_qs)->isVisible());
        auto* restore = new QLabel(QStringLiteral("restore"));
        restore->setObjectName(QStringLiteral("restore-action"));
        shell.setActions({restore});
        QVERIFY(widget(shell, u"shell-title-panel"_qs)->isVisible());
        QVERIFY(restore->isVisible());
        // An action brings up the panel but not the title, which needs setShowTitle() as well.
        QVERIFY(!widget(shell, u"app-bar-title"_qs)->isVisible());
        shell.setTitle(QStringLiteral("Migration"));
        shell.setShowTitle(true);
        auto* title = shell.findChild<AppBarTitle*>();
        QVERIFY(title->isVisible());
        QCOMPARE(title->title(), u"Migration"_qs);
        QCOMPARE(title->badge()->size(), QSize(30, 30));
        // The action sits at the right end, after the title.
        QVERIFY(restore->mapTo(&shell, QPoint()).x() > title->mapTo(&shell, QPoint()).x());
        // The panel starts at 16 and is 56 high, with a gap of 6, so the content begins at 78. The
        // narrow layout uses a gap of 18 instead.
        QCOMPARE(widget(shell, u"content"_qs)->geometry().top(), 16 + 56 + 6);
    }

    void floatingButtonSitsAboveTheBar()
    {
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        ShownShell shown(env.container(), QSize(600, 700));
        auto* fab = new QLabel(QStringLiteral("fab"));
        fab->setFixedSize(120, 48);
        shown.shell.setFloatingActionButton(fab);
        // Measured from the bottom right corner: a margin of 16, the bar of 50, another 16, then
        // the button, which gives x = 464 and y = 570. Once the shell is wide there is no bar to
        // clear, and the button drops to y = 636.
        QCOMPARE(fab->geometry(), QRect(600 - 16 - 120, 700 - 16 - 50 - 16 - 48, 120, 48));
        shown.shell.resize(1000, 700);
        QCOMPARE(fab->geometry(), QRect(1000 - 16 - 120, 700 - 16 - 48, 120, 48));
    }

    void frostedPanelsAreBlurredOncePerSizeAndPreset()
    {
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        auto theme = env.container().read(appThemeControllerProvider);
        // Waiting here keeps a theme load that ends later from changing the preset between two
        // renders and upsetting the blur counts.
        testing::await(theme->future());
        DiaryShell shell(env.container());
        shell.resize(1000, 700);
        auto* rail = shell.findChild<ShellGlassPanel*>(u"shell-rail"_qs);
        QImage frame(shell.size(), QImage::Format_ARGB32_Premultiplied);
        shell.render(&frame);
        QCOMPARE(rail->blurCount(), 1);
        // Later renders paint into the same frame, so the first result is kept as a copy. Equal
        // pixels then show that the reused frost looks the same as the fresh one.
        const QImage first = frame.copy();
        for (int i = 0; i < 3; ++i) {
            shell.render(&frame);
        }
        QCOMPARE(rail->blurCount(), 1);
        QCOMPARE(frame, first);

        // The frost is what lies behind, softened: inside the rail the backdrop's thin lines are
        // gone, so neighbouring pixels differ far less than in the bare backdrop.
        const QImage backdrop = renderThemeBackdrop(DiaryThemePreset::daylight, shell.size());
        // The rail covers x from 16 to 127, so this area stays clear of its edges and holds
        // nothing but frost.
        const QRect inside(30, 390, 80, 180); // between Settings and Trash
        const int bare = variation(backdrop, inside);
        const int frosted = variation(frame, inside);
        // The tint alone would keep about half of the steps (it covers the backdrop at 0.36 to 0.5).
        QVERIFY2(bare > 0 && frosted * 3 < bare, qPrintable(QStringLiteral("%1 vs %2").arg(frosted).arg(bare)));

        // Another preset or size frosts afresh, once.
        await(theme->setTheme(DiaryThemePreset::night));
        // Two renders for each change: the first has to blur again, the second must reuse that
        // result, so the count rises by exactly one.
        shell.render(&frame);
        shell.render(&frame);
        QCOMPARE(rail->blurCount(), 2);
        shell.resize(1000, 650);
        shell.render(&frame);
        shell.render(&frame);
        QCOMPARE(rail->blurCount(), 3);
    }

    void glassTintFadesAlongTheDiagonal_data()
    {
        QTest::addColumn<DiaryThemePreset>("preset");
        QTest::addColumn<double>("startAlpha");
        QTest::addColumn<double>("endAlpha");
        QTest::addColumn<double>("primaryShare");
        // The light presets share one set of numbers and the dark ones another, with a denser tint
        // and more of the primary colour.
        QTest::newRow("daylight (light)") << DiaryThemePreset::daylight << 0.5 << 0.36 << 0.018;
        QTest::newRow("girl pink (light)") << DiaryThemePreset::girlPink << 0.5 << 0.36 << 0.018;
        QTest::newRow("night (dark)") << DiaryThemePreset::night << 0.62 << 0.5 << 0.06;
        QTest::newRow("hacker (dark)") << DiaryThemePreset::hacker << 0.62 << 0.5 << 0.06;
    }

    void glassTintFadesAlongTheDiagonal()
    {
        QFETCH(DiaryThemePreset, preset);
        QFETCH(double, startAlpha);
        QFETCH(double, endAlpha);
        QFETCH(double, primaryShare);
        // A background of no size has no backdrop, so the panel frosts over its plain card
        // colour: what remains is the tint alone.
        ThemedShellBackground background(preset, nullptr);
        background.resize(0, 0);
        // The panel lives on the stack although it has a parent. Being declared after the
        // background it is destroyed first and leaves the parent's child list, so the parent does
        // not delete it again.
        ShellGlassPanel panel(&background, 20, false, &background);
        panel.resize(300, 100);
        QImage frame(panel.size(), QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        // Only DrawChildren is passed, without DrawWindowBackground, so the unpainted corners keep
        // the transparent fill that the last checks look for.
        panel.render(&frame, {}, {}, QWidget::DrawChildren);

        const DiaryTheme& theme = buildDiaryTheme(preset);
        const QColor card = colorAt(theme.cardColor, 1.0);
        const QColor tint = blendOver(colorAt(theme.scheme.primary, primaryShare), card);
        for (const QPoint point : {QPoint(20, 20), QPoint(150, 50), QPoint(280, 80), QPoint(200, 10)}) {
            // Projects the point onto the diagonal of the 300 by 100 panel, 0 at the top left and
            // 1 at the bottom right. (150, 50) gives 0.5, so daylight has alpha 0.43. (200, 10)
            // lies off the diagonal and gives 0.61, where a purely horizontal fade would give
            // 0.67.
            const double t = (point.x() * 300.0 + point.y() * 100.0) / (300.0 * 300.0 + 100.0 * 100.0);
            const double alpha = startAlpha + (endAlpha - startAlpha) * t;
            const QColor actual = frame.pixelColor(point);
            auto expected = [&](int over, int under) {
                return qRound(over * alpha + under * (1 - alpha));
            };
            // One step of difference per channel is allowed for rounding. The alpha must be full,
            // as the frost under the tint is opaque.
            QVERIFY2(qAbs(actual.red() - expected(tint.red(), card.red())) <= 1 &&
                         qAbs(actual.green() - expected(tint.green(), card.green())) <= 1 &&
                         qAbs(actual.blue() - expected(tint.blue(), card.blue())) <= 1 && actual.alpha() == 255,
                     qPrintable(QStringLiteral("at %1,%2: %3").arg(point.x()).arg(point.y()).arg(actual.name())));
        }
        // The corners are cut round: outside the radius nothing is painted.
        QCOMPARE(frame.pixelColor(1, 1).alpha(), 0);
        QCOMPARE(frame.pixelColor(298, 98).alpha(), 0);
    }

    void borderedPanelsHaveAHairline()
    {
        ThemedShellBackground background(DiaryThemePreset::daylight, nullptr);
        background.resize(0, 0);
        ShellGlassPanel plain(&background, 28, false, &background);
        ShellGlassPanel bordered(&background, 28, true, &background);
        for (ShellGlassPanel* panel : {&plain, &bordered}) {
            panel->resize(300, 56);
        }
        QImage plainFrame(300, 56, QImage::Format_ARGB32_Premultiplied);
        QImage borderedFrame(300, 56, QImage::Format_ARGB32_Premultiplied);
        plainFrame.fill(Qt::transparent);
        borderedFrame.fill(Qt::transparent);
        plain.render(&plainFrame, {}, {}, QWidget::DrawChildren);
        bordered.render(&borderedFrame, {}, {}, QWidget::DrawChildren);
        // One pixel wide along the edge; the inside is the same.
        QVERIFY(plainFrame.pixelColor(150, 0) != borderedFrame.pixelColor(150, 0));
        QCOMPARE(plainFrame.pixelColor(150, 2), borderedFrame.pixelColor(150, 2));
        QCOMPARE(plainFrame.pixelColor(150, 28), borderedFrame.pixelColor(150, 28));
    }
};

// Creates the application object that widgets need, then runs the slots. The moc include has to
// follow because a class with Q_OBJECT is defined in this source file, not in a header.
QTEST_MAIN(TestDiaryShell)
#include "tst_diary_shell.moc"
