/*
 * Checks navigation at three levels: the route table and the screens it builds, the page stack
 * that a router keeps, and the outlet that shows the top page and animates changes. The stack
 * tests drive a router alone and read its pages; the outlet tests navigate through the router and
 * then look at the widgets and the animation. Most of these use a small table of plain pages with
 * one text field, while the tests of real screens take the application's own table and a test
 * environment. Animations are moved by setting their time directly, so no test waits for a
 * transition to play. Objects are declared in dependency order, so an outlet is destroyed before
 * the router and container it was given.
 */
#include "app/app.h"
#include "app/router.h"
#include "app/router_outlet.h"
#include "app/routes.h"
#include "features/diary/domain/diary_entry.h"
#include "features/diary/presentation/pages/camera_capture_page.h"
#include "features/diary/presentation/views/diary_shell.h"
#include "support/test_support.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace testing;

// These enums are column types in the data tables. QTest keeps column values by meta type, so
// addColumn and QFETCH depend on the types being known to the meta type system.
Q_DECLARE_METATYPE(PageTransition)
Q_DECLARE_METATYPE(NavigationDirection)
Q_DECLARE_METATYPE(CameraCaptureMode)

namespace {

/// A screen with a text field, so that a test can tell whether a page kept its state.
QWidget* fieldPage(const RoutePage& page, QWidget* parent = nullptr)
{
    // With a null parent the caller owns the screen; otherwise the parent deletes it.
    auto* screen = new QWidget(parent);
    // The name comes from the route path, not the location, so a query never shows up in it. A
    // page at "/list" is named "page /list", and tests find it by that name.
    screen->setObjectName(u"page " + page.routePath);
    // The fieldOf helper looks the field up by this name, so the two must stay the same.
    auto* field = new QLineEdit(screen);
    field->setObjectName(QStringLiteral("field"));
    auto* layout = new QVBoxLayout(screen);
    layout->addWidget(field);
    return screen;
}

/// Counts the times the widgets it watches are given another parent.
class ParentChangeCounter final : public QObject {
public:
    // Goes up by one for each ParentChange event of a watched widget. A parent given before the
    // filter was installed is not counted.
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ParentChange) {
            ++count;
        }
        // Passing the event on to the base class leaves it unconsumed, so watching a widget does
        // not change how it behaves.
        return QObject::eventFilter(watched, event);
    }
};

// Two sections and two detail pages. "/list/detail" is nested under "/list", so a go to it also
// puts the parent on the stack, while "/detail" stands alone and is mostly pushed. The builders
// ignore the container, which is why many tests can pass an empty one.
QList<RouteDefinition> testRoutes()
{
    auto route = [](const char16_t* path, PageTransition transition) {
        // fromUtf16 without a length reads up to the terminating null, so the path has to be a
        // null-terminated literal.
        return RouteDefinition{QString::fromUtf16(path), transition,
                               [](const RoutePage& page, ProviderContainer&, QWidget* parent) {
                                   return fieldPage(page, parent);
                               }};
    };
    return {route(u"/", PageTransition::section), route(u"/list", PageTransition::section),
            route(u"/list/detail", PageTransition::detail), route(u"/detail", PageTransition::detail)};
}

// Lists the locations from the bottom of the stack to the top, so the showing page comes last.
QStringList locations(const AppRouter& router)
{
    QStringList result;
    for (const RoutePage& page : router.stack()) {
        result.append(page.location);
    }
    return result;
}

// Searches all descendants, so it also works when the screen sits inside a frame. Gives null for a
// null page or one without the field.
QLineEdit* fieldOf(QWidget* page)
{
    return page ? page->findChild<QLineEdit*>(QStringLiteral("field")) : nullptr;
}

} // namespace

// QTest runs each private slot as a test. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once per row.
class TestRouter final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One row for each route of the application. The test also compares the size of the table with
    // the number of rows, so a new route needs a row here and a new count there.
    void routeTableHasEveryScreen_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<PageTransition>("transition");
        QTest::newRow("home") << u"/"_qs << PageTransition::section;
        QTest::newRow("editor") << u"/editor"_qs << PageTransition::section;
        QTest::newRow("migration") << u"/migration"_qs << PageTransition::detail;
        QTest::newRow("settings") << u"/settings"_qs << PageTransition::section;
        QTest::newRow("camera") << u"/camera"_qs << PageTransition::detail;
        QTest::newRow("timeline") << u"/timeline"_qs << PageTransition::section;
        QTest::newRow("trash") << u"/trash"_qs << PageTransition::section;
        QTest::newRow("trash preview") << u"/trash/preview"_qs << PageTransition::detail;
        QTest::newRow("video preview") << u"/video-preview"_qs << PageTransition::detail;
        QTest::newRow("image preview") << u"/image-preview"_qs << PageTransition::detail;
        QTest::newRow("mood insight") << u"/insight"_qs << PageTransition::section;
    }

    void routeTableHasEveryScreen()
    {
        QFETCH(QString, path);
        QFETCH(PageTransition, transition);
        TestEnvironment env;
        // Declared after the environment, so its destructor runs first, while the container still
        // exists. The other tests with an environment keep the same order.
        DrainStorageOnExit drain(env.container());
        AppRouter router(appRoutes());
        const RouteDefinition* route = router.routeFor(path);
        QVERIFY(route);
        QCOMPARE(route->transition, transition);
        router.go(path);
        QCOMPARE(router.location(), path);
        QCOMPARE(router.stack().constLast().transition, transition);
        // Built without a parent, so the unique_ptr is the sole owner. As the last local it is
        // destroyed first, before the router and the container it was built with.
        std::unique_ptr<QWidget> screen(route->build(router.stack().constLast(), env.container(), nullptr));
        QVERIFY(screen);
        // A screen that carries this object name does not count as a real one, so a route that
        // builds it fails even though its path is known.
        QVERIFY(screen->objectName() != u"empty-route");
        // Catches a route that was added to the table without a row above, which the rows alone
        // would never notice.
        QCOMPARE(appRoutes().size(), 11);
    }

    // Only the migration rows expect the title to be shown; the others still expect the shell to
    // carry one. The home row runs in English yet expects the same title as the Chinese timeline
    // row, so that title does not follow the locale.
    void shellScreensCarryTheirTitles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("withEntry");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("showTitle");
        QTest::newRow("new entry") << u"/editor"_qs << false << u"en"_qs << u"New Entry"_qs << false;
        QTest::newRow("edit entry") << u"/editor"_qs << true << u"en"_qs << u"Edit entry"_qs << false;
        QTest::newRow("new entry zh") << u"/editor"_qs << false << u"zh"_qs << u"新建日记"_qs << false;
        QTest::newRow("trash") << u"/trash"_qs << false << u"en"_qs << u"Trash"_qs << false;
        QTest::newRow("trash zh") << u"/trash"_qs << false << u"zh"_qs << u"垃圾桶"_qs << false;
        QTest::newRow("trash preview") << u"/trash/preview"_qs << true << u"en"_qs << u"Preview entry"_qs << false;
        QTest::newRow("settings") << u"/settings"_qs << false << u"en"_qs << u"Settings"_qs << false;
        QTest::newRow("settings zh") << u"/settings"_qs << false << u"zh"_qs << u"设置"_qs << false;
        QTest::newRow("migration") << u"/migration"_qs << false << u"en"_qs << u"Migration"_qs << true;
        QTest::newRow("migration zh") << u"/migration"_qs << false << u"zh"_qs << u"数据迁移"_qs << true;
        QTest::newRow("home") << u"/"_qs << false << u"en"_qs << u"日记"_qs << false;
        QTest::newRow("timeline") << u"/timeline"_qs << false << u"zh"_qs << u"日记"_qs << false;
    }

    void shellScreensCarryTheirTitles()
    {
        QFETCH(QString, path);
        QFETCH(bool, withEntry);
        QFETCH(QString, locale);
        QFETCH(QString, title);
        QFETCH(bool, showTitle);
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        AppRouter router(appRoutes());
        // The entry travels as the page's extra. For "/editor" it decides between the two titles:
        // an empty extra gives "New Entry", an entry gives "Edit entry".
        router.go(path, withEntry ? std::any(DiaryEntry{}) : std::any());
        QWidget parent;
        // The locale is set on the parent and not on the screen. The screen is built before it has
        // a parent, so its title must be right once the locale reaches it by inheritance.
        parent.setLocale(QLocale(locale));
        QWidget* screen = router.routeFor(path)->build(router.stack().constLast(), env.container(), nullptr);
        // This also hands over ownership: the parent on the stack deletes the screen, and does so
        // before the router and the environment go away.
        screen->setParent(&parent);
        auto* shell = screen->findChild<DiaryShell*>();
        QVERIFY(shell);
        QCOMPARE(shell->title(), title);
        QCOMPARE(shell->showTitle(), showTitle);
    }

    void editorInsetsAreTighter()
    {
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        AppRouter router(appRoutes());
        router.go(QStringLiteral("/editor"));
        std::unique_ptr<QWidget> screen(
            router.routeFor(u"/editor"_qs)->build(router.stack().constLast(), env.container(), nullptr));
        auto* shell = screen->findChild<DiaryShell*>();
        // QMargins takes left, top, right, bottom. The editor has 12 at the sides and 8 above and
        // below; the trash screen, in its compact form, has 18 on three sides and 24 at the
        // bottom.
        QCOMPARE(shell->compactInsets(), QMargins(12, 8, 12, 8));
        QCOMPARE(shell->wideInsets(), QMargins(14, 14, 14, 14));
        // The editor screen is still alive here. It belongs to the unique_ptr and no outlet is
        // involved, so navigating does not delete it.
        router.go(QStringLiteral("/trash"));
        std::unique_ptr<QWidget> trash(
            router.routeFor(u"/trash"_qs)->build(router.stack().constLast(), env.container(), nullptr));
        QCOMPARE(trash->findChild<DiaryShell*>()->compactInsets(), QMargins(18, 18, 18, 24));
        QCOMPARE(trash->findChild<DiaryShell*>()->wideInsets(), QMargins(24, 6, 24, 24));
    }

    // Only the exact value "video" selects video; a missing, empty, unknown or differently cased
    // value falls back to photo. The value is compared after percent-decoding: %65 is "e", so
    // "vid%65o" reads as "video". The last row has "video" as a parameter name, which does not
    // count.
    void cameraModeComesFromTheQuery_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<CameraCaptureMode>("mode");
        QTest::newRow("no parameter") << u"/camera"_qs << CameraCaptureMode::photo;
        QTest::newRow("video") << u"/camera?mode=video"_qs << CameraCaptureMode::video;
        QTest::newRow("photo") << u"/camera?mode=photo"_qs << CameraCaptureMode::photo;
        QTest::newRow("other case") << u"/camera?mode=Video"_qs << CameraCaptureMode::photo;
        QTest::newRow("empty value") << u"/camera?mode="_qs << CameraCaptureMode::photo;
        QTest::newRow("unknown value") << u"/camera?mode=movie"_qs << CameraCaptureMode::photo;
        QTest::newRow("with other parameters") << u"/camera?x=1&mode=video"_qs << CameraCaptureMode::video;
        QTest::newRow("percent-encoded") << u"/camera?mode=vid%65o"_qs << CameraCaptureMode::video;
        QTest::newRow("other parameter only") << u"/camera?video=mode"_qs << CameraCaptureMode::photo;
    }

    void cameraModeComesFromTheQuery()
    {
        QFETCH(QString, location);
        QFETCH(CameraCaptureMode, mode);
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        AppRouter router(appRoutes());
        router.push(location);
        const RoutePage& page = router.stack().constLast();
        // The route path has lost the query, so it can find the route, while the location keeps
        // the text exactly as it was pushed, percent-encoding included. The builder reads the mode
        // from the page it is given.
        QCOMPARE(page.routePath, u"/camera"_qs);
        QCOMPARE(page.location, location);
        std::unique_ptr<QWidget> screen(router.routeFor(page.routePath)->build(page, env.container(), nullptr));
        auto* camera = qobject_cast<CameraCapturePage*>(screen.get());
        QVERIFY(camera);
        QCOMPARE(camera->initialMode(), mode);
    }

    void childRouteSitsOnItsParent()
    {
        AppRouter router(testRoutes());
        router.go(QStringLiteral("/list"));
        // The key identifies a page on the stack. Comparing it later tells a page that was kept
        // from a new one at the same location.
        const QString listKey = router.stack().constLast().key;
        router.go(QStringLiteral("/list/detail"), QStringLiteral("extra"));
        QCOMPARE(locations(router), (QStringList{u"/list"_qs, u"/list/detail"_qs}));
        // The parent that was showing stays the same page; the extra goes to the child only.
        QCOMPARE(router.stack().constFirst().key, listKey);
        QVERIFY(!router.stack().constFirst().extra.has_value());
        QCOMPARE(std::any_cast<QString>(router.stack().constLast().extra), u"extra"_qs);
        // Two pages are on the stack, so one can go. After the pop the list page is alone, and it
        // still has its first key.
        QVERIFY(router.canPop());
        router.pop();
        QCOMPARE(locations(router), QStringList{u"/list"_qs});
        QCOMPARE(router.stack().constLast().key, listKey);
        // The last page is never popped.
        router.pop();
        QCOMPARE(locations(router), QStringList{u"/list"_qs});
    }

    void pushedPageHandsBackWhatPopGives()
    {
        AppRouter router(testRoutes());
        // The future belongs to the pushed page and stays unfinished while that page is on the
        // stack.
        QFuture<std::any> popped = router.push(QStringLiteral("/detail"));
        QVERIFY(!popped.isFinished());
        // The value is wrapped in a std::any, so it must be read back as the same type:
        // any_cast<int> throws if anything but an int was stored.
        router.pop(42);
        QVERIFY(popped.isFinished());
        QCOMPARE(std::any_cast<int>(popped.result()), 42);

        // Replaced by a go, or popped without a value: finished, with nothing.
        QFuture<std::any> replaced = router.push(QStringLiteral("/detail"));
        // The stack is now "/", "/detail", "/list". The pop with 7 takes only the top page, so it
        // finishes the second future and leaves the first one pending.
        QFuture<std::any> below = router.push(QStringLiteral("/list"));
        router.pop(7);
        QVERIFY(below.isFinished());
        QCOMPARE(std::any_cast<int>(below.result()), 7);
        QVERIFY(!replaced.isFinished());
        router.go(QStringLiteral("/list"));
        // Checked before the result is read, because result() blocks on an unfinished future and
        // the test would hang instead of failing.
        QVERIFY(replaced.isFinished());
        QVERIFY(!replaced.result().has_value());
    }

    void aPopGuardHoldsThePopUntilItAgrees()
    {
        AppRouter router(testRoutes());
        QFuture<std::any> popped = router.push(QStringLiteral("/detail"));
        const QString key = router.stack().constLast().key;
        bool agree = false;
        QList<int> asked;
        // The guard holds agree by reference, so changing the variable later changes its answer.
        // pop(5) is asked and refused, leaving two pages and a pending future; pop(6) is asked and
        // accepted, leaving one page and the result 6.
        router.setPopGuard(key, [&](const std::any& result) {
            asked.append(std::any_cast<int>(result));
            return agree;
        });
        router.pop(5);
        QCOMPARE(router.stack().size(), 2);
        QVERIFY(!popped.isFinished());
        agree = true;
        router.pop(6);
        QCOMPARE(asked, (QList<int>{5, 6}));
        QCOMPARE(router.stack().size(), 1);
        QCOMPARE(std::any_cast<int>(popped.result()), 6);

        // A guard leaves with its page, and a cleared guard asks nothing.
        router.push(QStringLiteral("/detail"));
        // This guard refuses every pop. The go removes its page, and the next push of the same
        // path makes a page that pops freely: a guard is tied to the page's key, not to its path.
        router.setPopGuard(router.stack().constLast().key, [](const std::any&) { return false; });
        router.go(QStringLiteral("/list"));
        router.push(QStringLiteral("/detail"));
        router.pop();
        QCOMPARE(router.stack().size(), 1);
        router.push(QStringLiteral("/detail"));
        router.setPopGuard(router.stack().constLast().key, [](const std::any&) { return false; });
        // An empty function takes the guard away. Had the refusing one stayed, the stack would
        // still hold two pages after the pop.
        router.setPopGuard(router.stack().constLast().key, {});
        router.pop();
        QCOMPARE(router.stack().size(), 1);
    }

    // The transition belongs to the page that comes or goes on top: "/list/detail" back to "/list"
    // is a detail transition in reverse, though the page that remains is a section. A pop has no
    // target, so its row leaves that column empty.
    void pageChangeTellsDirectionAndTransition_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("target");
        QTest::addColumn<NavigationDirection>("direction");
        QTest::addColumn<PageTransition>("transition");
        QTest::newRow("push detail") << u"/"_qs << u"push"_qs << u"/detail"_qs << NavigationDirection::forward
                                     << PageTransition::detail;
        QTest::newRow("push section") << u"/"_qs << u"push"_qs << u"/list"_qs << NavigationDirection::forward
                                      << PageTransition::section;
        QTest::newRow("pop detail") << u"/detail"_qs << u"pop"_qs << QString() << NavigationDirection::reverse
                                    << PageTransition::detail;
        QTest::newRow("go to a section") << u"/"_qs << u"go"_qs << u"/list"_qs << NavigationDirection::forward
                                         << PageTransition::section;
        QTest::newRow("go to a child") << u"/list"_qs << u"go"_qs << u"/list/detail"_qs << NavigationDirection::forward
                                       << PageTransition::detail;
        QTest::newRow("go back to the parent")
            << u"/list/detail"_qs << u"go"_qs << u"/list"_qs << NavigationDirection::reverse << PageTransition::detail;
        QTest::newRow("go where we are") << u"/list"_qs << u"go"_qs << u"/list"_qs << NavigationDirection::none
                                         << PageTransition::section;
    }

    void pageChangeTellsDirectionAndTransition()
    {
        QFETCH(QString, start);
        QFETCH(QString, action);
        QFETCH(QString, target);
        QFETCH(NavigationDirection, direction);
        QFETCH(PageTransition, transition);
        AppRouter router(testRoutes());
        // Pushed rather than reached by a go, so that the home page lies beneath it and the pop
        // row has something to return to.
        if (start == u"/detail") {
            router.push(start);
        } else {
            router.go(start);
        }
        // A copy of the stack from before the action. The change is worked out by comparing the
        // two lists, so this must be taken before navigating.
        const QList<RoutePage> before = router.stack();
        if (action == u"push") {
            router.push(target);
        } else if (action == u"pop") {
            router.pop();
        } else {
            router.go(target);
        }
        const PageChange change = pageChange(before, router.stack());
        QCOMPARE(change.direction, direction);
        // Without a direction there is no movement, so the transition in that row is only a filler
        // and is not compared.
        if (direction != NavigationDirection::none) {
            QCOMPARE(change.transition, transition);
        }
    }

    // The values run in a straight line between the two ends. For a section, opacity at 0.5 is
    // 0.76 + 0.24 × 0.5 = 0.88 and the slide is 0.018 × 0.5 = 0.009. Easing is no part of this:
    // the progress passed in has already been through the curve.
    void transitionFrames_data()
    {
        QTest::addColumn<PageTransition>("transition");
        QTest::addColumn<qreal>("progress");
        QTest::addColumn<qreal>("opacity");
        QTest::addColumn<QPointF>("slide");
        QTest::newRow("section entering") << PageTransition::section << 0.0 << 0.76 << QPointF(0, 0.018);
        QTest::newRow("section halfway") << PageTransition::section << 0.5 << 0.88 << QPointF(0, 0.009);
        QTest::newRow("section in place") << PageTransition::section << 1.0 << 1.0 << QPointF(0, 0);
        QTest::newRow("detail entering") << PageTransition::detail << 0.0 << 0.7 << QPointF(0.015, 0.02);
        QTest::newRow("detail halfway") << PageTransition::detail << 0.5 << 0.85 << QPointF(0.0075, 0.01);
        QTest::newRow("detail in place") << PageTransition::detail << 1.0 << 1.0 << QPointF(0, 0);
    }

    void transitionFrames()
    {
        QFETCH(PageTransition, transition);
        QFETCH(qreal, progress);
        QFETCH(qreal, opacity);
        QFETCH(QPointF, slide);
        const PageTransitionFrame frame = pageTransitionFrame(transition, progress);
        // Compared with a tolerance, as these decimals have no exact binary form. The message
        // shows the opacity that was really computed.
        QVERIFY2(qAbs(frame.opacity - opacity) < 1e-9, qPrintable(QString::number(frame.opacity)));
        QVERIFY(qAbs(frame.slide.x() - slide.x()) < 1e-9);
        QVERIFY(qAbs(frame.slide.y() - slide.y()) < 1e-9);
    }

    // The duration depends on both the transition and the direction: detail takes 220 ms forward
    // and 170 in reverse, a section 180 and 140.
    void outletPlaysTheTransition_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("target");
        QTest::addColumn<PageTransition>("transition");
        QTest::addColumn<NavigationDirection>("direction");
        QTest::addColumn<int>("duration");
        QTest::newRow("push detail") << u"push"_qs << u"/detail"_qs << PageTransition::detail
                                     << NavigationDirection::forward << 220;
        QTest::newRow("go section") << u"go"_qs << u"/list"_qs << PageTransition::section
                                    << NavigationDirection::forward << 180;
        QTest::newRow("pop detail") << u"pop"_qs << u"/detail"_qs << PageTransition::detail
                                    << NavigationDirection::reverse << 170;
        QTest::newRow("pop section") << u"pop"_qs << u"/list"_qs << PageTransition::section
                                     << NavigationDirection::reverse << 140;
    }

    void outletPlaysTheTransition()
    {
        QFETCH(QString, action);
        QFETCH(QString, target);
        QFETCH(PageTransition, transition);
        QFETCH(NavigationDirection, direction);
        QFETCH(int, duration);
        ProviderContainer container;
        AppRouter router(testRoutes());
        // The empty third argument means that screens get no frame around them, so the current
        // page is the screen itself.
        RouterOutlet outlet(router, container, {});
        outlet.resize(400, 300);
        outlet.show();
        if (action == u"pop") {
            router.push(target);
            // 10000 ms is beyond either push duration, and the animation clamps it to its end. It
            // finishes at once, without an event loop.
            outlet.transitionAnimation()->setCurrentTime(10000); // let the push end
        }
        QVERIFY(!outlet.isTransitionRunning());
        // Created after the setup push has ended, so that only the transition under test is
        // counted.
        QSignalSpy finished(&outlet, &RouterOutlet::transitionFinished);

        if (action == u"push") {
            router.push(target);
        } else if (action == u"go") {
            router.go(target);
        } else {
            router.pop();
        }
        // The outlet reacts within the navigation call itself; no events are processed in between.
        QVERIFY(outlet.isTransitionRunning());
        QVariantAnimation* animation = outlet.transitionAnimation();
        QCOMPARE(animation->duration(), duration);
        QCOMPARE(outlet.runningChange().direction, direction);
        QCOMPARE(outlet.runningChange().transition, transition);
        const bool reverse = direction == NavigationDirection::reverse;
        QCOMPARE(animation->easingCurve().type(), reverse ? QEasingCurve::InCubic : QEasingCurve::OutCubic);
        // A reverse transition runs the same animation backward, from its full duration down to 0,
        // instead of swapping the start and end values.
        QCOMPARE(animation->direction(), reverse ? QAbstractAnimation::Backward : QAbstractAnimation::Forward);
        // The real top page is already in place under the picture of the transition.
        QVERIFY(outlet.currentPage()->isVisible());
        QCOMPARE(outlet.currentPage()->geometry(), outlet.rect());

        // Halfway through the time: the curve decides how far the page has come.
        const QEasingCurve curve(reverse ? QEasingCurve::InCubic : QEasingCurve::OutCubic);
        animation->setCurrentTime(duration / 2);
        // The durations are even, so this is exactly half the time. OutCubic then gives 1 - 0.5³ =
        // 0.875 and InCubic gives 0.5³ = 0.125. A pushed detail page thus has an opacity of 0.7 +
        // 0.3 × 0.875 = 0.9625.
        const qreal progress = curve.valueForProgress((duration / 2) / qreal(duration));
        const PageTransitionFrame expected = pageTransitionFrame(transition, progress);
        QVERIFY(qAbs(outlet.currentFrame().opacity - expected.opacity) < 1e-6);
        QVERIFY(qAbs(outlet.currentFrame().slide.y() - expected.slide.y()) < 1e-6);
        // Forward, the page is past the middle of its way (ease-out); in reverse it leaves slowly
        // at first (ease-in, read from the end), so halfway in time it is still mostly in place.
        QVERIFY(reverse ? progress < 0.5 && progress > 0 : progress > 0.5 && progress < 1);

        // At the end in its own direction the transition is over.
        animation->setCurrentTime(reverse ? 0 : duration);
        QVERIFY(!outlet.isTransitionRunning());
        QCOMPARE(finished.count(), 1);
        QVERIFY(!outlet.findChild<QWidget*>(QStringLiteral("page-transition-overlay"))->isVisible());
        // Full opacity after a reverse transition too, although its last progress was 0: once
        // nothing runs, the frame is that of a page in place.
        QCOMPARE(outlet.currentFrame().opacity, 1.0);
    }

    void navigationDuringATransitionStartsAfresh()
    {
        ProviderContainer container;
        AppRouter router(testRoutes());
        RouterOutlet outlet(router, container, {});
        outlet.resize(400, 300);
        QSignalSpy finished(&outlet, &RouterOutlet::transitionFinished);
        router.push(QStringLiteral("/detail"));
        // A QPointer turns null if the outlet deletes the animation, so the comparison below
        // cannot be fooled by a new animation at the same address.
        QPointer<QVariantAnimation> first = outlet.transitionAnimation();
        // 50 ms into the 220 of a detail push, so the next navigation arrives while the transition
        // is running.
        first->setCurrentTime(50);
        router.go(QStringLiteral("/list"));
        // The interrupted transition reports its end once, and the new one has not ended yet. The
        // new one is a section going forward, hence 180 ms, and it starts from 0 instead of taking
        // over the 50.
        QCOMPARE(finished.count(), 1);
        QVERIFY(outlet.transitionAnimation() != first.data());
        QCOMPARE(outlet.transitionAnimation()->duration(), 180);
        QCOMPARE(outlet.transitionAnimation()->currentTime(), 0);
        QCOMPARE(outlet.currentPage()->objectName(), u"page /list"_qs);
    }

    void coveredPagesKeepTheirState()
    {
        ProviderContainer container;
        AppRouter router(testRoutes());
        RouterOutlet outlet(router, container, {});
        outlet.resize(400, 300);
        outlet.show();
        QWidget* home = outlet.currentPage();
        fieldOf(home)->setText(QStringLiteral("half-written"));

        router.push(QStringLiteral("/detail"));
        // Watched through a QPointer because the pop deletes this page. The home page is only
        // hidden while covered, so a plain pointer to it stays valid until the go further down.
        QPointer<QWidget> detail = outlet.currentPage();
        QVERIFY(detail != home);
        QVERIFY(!home->isVisible());
        QVERIFY(detail->isVisible());
        // A covered page can still be reached by its key, and it is the same widget as before, not
        // a rebuilt one.
        QCOMPARE(outlet.pageForKey(router.stack().constFirst().key), home);

        router.pop();
        QCOMPARE(outlet.currentPage(), home);
        QVERIFY(home->isVisible());
        QCOMPARE(fieldOf(home)->text(), u"half-written"_qs);
        // The popped page is gone for good.
        QTRY_VERIFY(detail.isNull());

        // A go to another section replaces the page: its state starts afresh.
        QPointer<QWidget> oldHome = home;
        router.go(QStringLiteral("/list"));
        router.go(QStringLiteral("/"));
        // Home was replaced on the way to "/list", so coming back to "/" builds a new page with an
        // empty field and the old text is lost.
        QTRY_VERIFY(oldHome.isNull());
        QVERIFY(fieldOf(outlet.currentPage())->text().isEmpty());
    }

    void pageLocationIsKnownInsideThePage()
    {
        ProviderContainer container;
        AppRouter router(testRoutes());
        RouterOutlet outlet(router, container, {});
        router.go(QStringLiteral("/list"));
        router.push(QStringLiteral("/detail?x=1"));
        // Asked from a widget deep inside the page. The answer is the full location with its
        // query, and a covered page still gives its own location, not that of the page on top. A
        // widget outside any page gives no value.
        QCOMPARE(RouterOutlet::pageLocationOf(fieldOf(outlet.currentPage())),
                 std::optional<QString>(u"/detail?x=1"_qs));
        QCOMPARE(RouterOutlet::pageLocationOf(fieldOf(outlet.pageForKey(router.stack().constFirst().key))),
                 std::optional<QString>(u"/list"_qs));
        QLineEdit loose;
        QCOMPARE(RouterOutlet::pageLocationOf(&loose), std::nullopt);
    }

    void screensAreBuiltInsideTheirFrameAndNeverMoved()
    {
        // A widget tree moved into another parent is polished again, all of it, under the
        // application's style sheet: the outlet builds each screen where it will stay.
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        QList<QPointer<QWidget>> screens;
        // Declared before the outlet, like the list of screens, because the route builders hold
        // both by reference and the filter watches screens that the outlet owns.
        ParentChangeCounter moves;
        auto route = [&](const char16_t* path) {
            return RouteDefinition{QString::fromUtf16(path), PageTransition::section,
                                   [&](const RoutePage& page, ProviderContainer&, QWidget* parent) {
                                       QWidget* screen = fieldPage(page, parent);
                                       // Installed once the screen already has its parent, so only
                                       // a later move is counted.
                                       screen->installEventFilter(&moves);
                                       screens.append(screen);
                                       return screen;
                                   }};
        };
        AppRouter router({route(u"/"), route(u"/list")});
        // The frame function gets a builder and not a finished screen, so that the frame can
        // create the screen directly under its final parent. This is the application's own
        // wrapping.
        RouterOutlet outlet(router, env.container(), [&](const RouterOutlet::ScreenBuilder& build, QWidget* parent) {
            return DiaryApp::wrapScreen(env.container(), build, parent);
        });
        outlet.resize(400, 300);
        outlet.show();
        router.push(QStringLiteral("/list"));
        // Home and "/list" were built once each; covering the first page did not build anything
        // again.
        QCOMPARE(screens.size(), 2);
        for (const QPointer<QWidget>& screen : std::as_const(screens)) {
            QVERIFY(screen);
            QVERIFY(outlet.isAncestorOf(screen));
            QVERIFY(screen->parentWidget() != &outlet); // inside the frame
        }
        // With a frame, the current page is the frame and the screen is a descendant of it.
        // findChild does not consider the widget it is called on, so this also proves the nesting.
        QCOMPARE(outlet.currentPage()->findChild<QWidget*>(u"page /list"_qs), screens.constLast().data());
        QCOMPARE(moves.count, 0);
    }

    // Back input leaves detail pages only. A section stays even though there is a page beneath it
    // that a pop could return to.
    void backPopsADetailPageOnly_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("pops");
        QTest::newRow("escape on a detail page") << u"/detail"_qs << u"escape"_qs << true;
        QTest::newRow("back key on a detail page") << u"/detail"_qs << u"alt+left"_qs << true;
        QTest::newRow("mouse back on a detail page") << u"/detail"_qs << u"mouse"_qs << true;
        QTest::newRow("escape on a section") << u"/list"_qs << u"escape"_qs << false;
        QTest::newRow("mouse back on a section") << u"/list"_qs << u"mouse"_qs << false;
    }

    void backPopsADetailPageOnly()
    {
        QFETCH(QString, location);
        QFETCH(QString, how);
        QFETCH(bool, pops);
        ProviderContainer container;
        AppRouter router(testRoutes());
        RouterOutlet outlet(router, container, {});
        outlet.resize(400, 300);
        outlet.show();
        router.push(location);
        QWidget* target = outlet.currentPage();
        if (how == u"escape") {
            // Sent to the text field and not to the outlet, so the key has to take effect from a
            // child inside the page as well.
            QTest::keyClick(fieldOf(target), Qt::Key_Escape);
        } else if (how == u"alt+left") {
            QTest::keyClick(&outlet, Qt::Key_Left, Qt::AltModifier);
        } else {
            QTest::mousePress(target, Qt::BackButton);
        }
        // The push left two pages, home and the target. A pop brings the stack down to home;
        // otherwise both remain and the target is still showing.
        QCOMPARE(router.stack().size(), pops ? 1 : 2);
        QCOMPARE(router.location(), pops ? u"/"_qs : location);
    }

    void aSingleDetailPageIsNotPopped()
    {
        ProviderContainer container;
        // The second argument is the starting location, so the detail page is the only one on the
        // stack. Escape would pop a detail page, but the last page has to stay.
        AppRouter router(testRoutes(), QStringLiteral("/detail"));
        RouterOutlet outlet(router, container, {});
        QTest::keyClick(&outlet, Qt::Key_Escape);
        QCOMPARE(router.location(), u"/detail"_qs);
    }
};

// Creates the QApplication that the widgets need before any test runs. The moc output is included
// after it because the test class is declared in a source file and not in a header.
QTEST_MAIN(TestRouter)
#include "tst_router.moc"
