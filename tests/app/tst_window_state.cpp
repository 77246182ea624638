/*
 * Checks how the main window's place is computed, stored and brought back. The placement table
 * feeds saved states and screen lists to a pure function, the storage cases write and damage the
 * JSON file, and the last cases run the real window through closing and restoring. A saved state
 * is used only if its file is well formed and enough of it shows on its screen; otherwise the
 * window gets the default size, centred and not maximised. Writes are queued, so the tests drain
 * storage before they look at the file.
 */
#include "app/app.h"
#include "core/storage/window_state_storage.h"
#include "support/test_support.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace testing;

namespace {

const QSize defaultSize(1280, 820);
// The two areas touch at x = 1920 and differ in height, so one rectangle can hang over from the
// left screen to the right one.
const WindowScreen left{QStringLiteral("DP-1"), QRect(0, 0, 1920, 1040)};
const WindowScreen right{QStringLiteral("HDMI-1"), QRect(1920, 0, 1280, 984)};

QString windowStateFile(const TestEnvironment& env)
{
    return env.dataRoot() + QStringLiteral("/settings/window_state.json");
}

} // namespace

class TestWindowState final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void placement_data()
    {
        QTest::addColumn<std::optional<WindowState>>("saved");
        QTest::addColumn<QList<WindowScreen>>("screens");
        QTest::addColumn<WindowPlacement>("expected");

        const QList<WindowScreen> both{left, right};
        // Centred on the left screen: (1920 - 1280) / 2 = 320 and (1040 - 820) / 2 = 110. Rows
        // that expect this value also expect the saved maximised flag to be dropped.
        const WindowPlacement centred{QRect(320, 110, 1280, 820), false};
        QTest::newRow("nothing saved: default size centred on the primary")
            << std::optional<WindowState>() << both << centred;
        QTest::newRow("on its screen: kept") << std::optional(WindowState{QRect(100, 60, 900, 700), false, left.name})
                                             << both << WindowPlacement{QRect(100, 60, 900, 700), false};
        QTest::newRow("on the second screen, maximised")
            << std::optional(WindowState{QRect(2000, 40, 1000, 800), true, right.name}) << both
            << WindowPlacement{QRect(2000, 40, 1000, 800), true};
        QTest::newRow("its screen is gone") << std::optional(WindowState{QRect(2000, 40, 1000, 800), true, right.name})
                                            << QList<WindowScreen>{left} << centred;
        // The rectangle would fit on the left screen, but no screen is called eDP-1. A saved name
        // that is not found discards the state, and position is not tried instead.
        QTest::newRow("its screen now has another name")
            << std::optional(WindowState{QRect(100, 60, 900, 700), false, QStringLiteral("eDP-1")}) << both << centred;
        QTest::newRow("off every screen")
            << std::optional(WindowState{QRect(5000, 3000, 900, 700), false, left.name}) << both << centred;
        // Only x from 1880 to 1919 lies on the left screen, 40 of 900 columns. The rest would show
        // on the right screen, but just the named screen counts.
        QTest::newRow("only a sliver on its screen")
            << std::optional(WindowState{QRect(1880, 500, 900, 700), false, left.name}) << both << centred;
        // The right edge would be 1500 + 900 = 2400, so x becomes 1920 - 900 = 1020; the bottom
        // would be 1300, so y becomes 1040 - 700 = 340. The size is kept.
        QTest::newRow("half on its screen: moved in")
            << std::optional(WindowState{QRect(1500, 600, 900, 700), false, left.name}) << both
            << WindowPlacement{QRect(1020, 340, 900, 700), false};
        // 1800 x 1200 exceeds the screen both ways, so the size is cut to 1280 x 984 and the
        // window then fills the area from its top left corner.
        QTest::newRow("the screen got smaller: shrunk to fit")
            << std::optional(WindowState{QRect(1950, 10, 1800, 1200), false, right.name}) << both
            << WindowPlacement{QRect(1920, 0, 1280, 984), false};
        // Spans x from 2100 to 2899, inside the right screen's 1920 to 3199. With an empty name,
        // position alone is enough to keep it.
        QTest::newRow("no screen name: any screen that shows it")
            << std::optional(WindowState{QRect(2100, 100, 800, 600), false, QString()}) << both
            << WindowPlacement{QRect(2100, 100, 800, 600), false};
        QTest::newRow("empty geometry") << std::optional(WindowState{QRect(100, 100, 0, 0), true, left.name}) << both
                                        << centred;
        // The default size is limited to the screen too: 1280 x 820 becomes 1024 x 700.
        QTest::newRow("primary smaller than the default size")
            << std::optional<WindowState>()
            << QList<WindowScreen>{WindowScreen{QStringLiteral("small"), QRect(0, 0, 1024, 700)}}
            << WindowPlacement{QRect(0, 0, 1024, 700), false};
    }

    void placement()
    {
        QFETCH(std::optional<WindowState>, saved);
        QFETCH(QList<WindowScreen>, screens);
        QFETCH(WindowPlacement, expected);
        // The first screen in a row stands for the primary one, so no row may have an empty list.
        const WindowPlacement placed = windowPlacement::place(saved, screens, screens.front(), defaultSize);
        QCOMPARE(placed.geometry, expected.geometry);
        QCOMPARE(placed.maximized, expected.maximized);
    }

    void storageRoundTrip()
    {
        TestEnvironment env;
        WindowStateStorage storage(env.documents());
        QVERIFY(!storage.read());
        // A negative x, as on a screen left of the primary one, and a name outside ASCII: both
        // must survive the trip through JSON.
        const WindowState state{QRect(-1800, 35, 1111, 777), true, QStringLiteral("显示器 2")};
        storage.write(state);
        const std::optional<WindowState> read = storage.read();
        QVERIFY(read);
        QCOMPARE(read->normalGeometry, state.normalGeometry);
        QCOMPARE(read->maximized, state.maximized);
        QCOMPARE(read->screenName, state.screenName);
        // A settings file like the others: two-space indented UTF-8 JSON.
        const QByteArray bytes = readFile(windowStateFile(env));
        QVERIFY2(bytes.startsWith("{\n  \"x\": -1800,\n"), bytes.constData());
        QVERIFY(bytes.contains("\"screen\": \"显示器 2\""));
        // Written beside the target and renamed over it: nothing else is left in the folder.
        QCOMPARE(QDir(env.dataRoot() + QStringLiteral("/settings")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("window_state.json")});
    }

    void damagedFilesReadAsNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Valid members without the braces. The last row wraps them and adds a string with two
        // bytes that are not UTF-8, so the encoding is the only thing wrong there.
        const QByteArray good = R"("x": 10, "y": 20, "width": 800, "height": 600, "maximized": false, "screen": "a")";
        QTest::newRow("not json") << QByteArray("{\"x\": 10, ");
        // This row still writes a file, one of zero length. A missing file is covered by the round
        // trip, which reads before it writes.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("an array") << QByteArray("[10, 20, 800, 600]");
        QTest::newRow("no height") << QByteArray(
            R"({"x": 10, "y": 20, "width": 800, "maximized": false, "screen": "a"})");
        QTest::newRow("width as text") << QByteArray(
            R"({"x": 10, "y": 20, "width": "800", "height": 600, "maximized": false, "screen": "a"})");
        QTest::newRow("fractional x") << QByteArray(
            R"({"x": 10.5, "y": 20, "width": 800, "height": 600, "maximized": false, "screen": "a"})");
        QTest::newRow("zero width") << QByteArray(
            R"({"x": 10, "y": 20, "width": 0, "height": 600, "maximized": false, "screen": "a"})");
        // The number is valid JSON but larger than a 32-bit int can hold, so it must be refused
        // and not cut down to some other height.
        QTest::newRow("absurd height") << QByteArray(
            R"({"x": 10, "y": 20, "width": 800, "height": 99999999999, "maximized": false, "screen": "a"})");
        QTest::newRow("maximized as number")
            << QByteArray(R"({"x": 10, "y": 20, "width": 800, "height": 600, "maximized": 1, "screen": "a"})");
        QTest::newRow("screen missing") << QByteArray(
            R"({"x": 10, "y": 20, "width": 800, "height": 600, "maximized": false})");
        QTest::newRow("not utf-8") << (QByteArray("{") + good + QByteArray(", \"n\": \"\xff\xfe\"}"));
    }

    void damagedFilesReadAsNothing()
    {
        QFETCH(QByteArray, bytes);
        TestEnvironment env;
        writeFile(windowStateFile(env), bytes);
        QVERIFY(!WindowStateStorage(env.documents()).read());
    }

    void theWindowComesBackWhereItClosed_data()
    {
        QTest::addColumn<bool>("maximized");
        QTest::newRow("normal") << false;
        QTest::newRow("maximised") << true;
    }

    void theWindowComesBackWhereItClosed()
    {
        QFETCH(bool, maximized);
        TestEnvironment env;
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Placed relative to the available area, since a panel may move its origin. The window
        // needs at least 660 x 586 of free space to fit unchanged.
        const QRect normal(area.left() + 40, area.top() + 16, 620, 570);
        {
            // Declared before the window and so destroyed after it, which leaves the drain for
            // last, even when a check returns early.
            DrainStorageOnExit drain(env.container());
            DiaryApp app(env.container());
            // Starts 30 pixels away from the final place, so the later geometry calls really move
            // the window.
            app.setGeometry(normal.translated(30, 30));
            app.show();
            QVERIFY(QTest::qWaitForWindowExposed(&app));
            // Moving and resizing write nothing; only closing does.
            app.setGeometry(normal.adjusted(10, 10, 20, 20));
            app.setGeometry(normal);
            // Without draining, a write that was still queued would go unnoticed and the check
            // below would pass by luck.
            drainStorage(env.container());
            QVERIFY(!QFile::exists(windowStateFile(env)));
            if (maximized) {
                app.showMaximized();
            }
            // The window system may apply the state some time after the request, so the test polls
            // for it.
            QTRY_COMPARE(app.isMaximized(), maximized);
            // While maximised, this still has to be the rectangle from before, because that is
            // what gets saved next to the flag.
            QCOMPARE(app.normalGeometry(), normal);
            QVERIFY(app.close());
            drainStorage(env.container());
        }
        QVERIFY(QFile::exists(windowStateFile(env)));

        // The first window is gone by now and the container is restarted, so the second window
        // stands for the next launch and depends on the file.
        env.restartContainer();
        DrainStorageOnExit drainNext(env.container());
        DiaryApp next(env.container());
        // Called before show(), so the window appears in its final place.
        next.restoreWindowState();
        next.show();
        QVERIFY(QTest::qWaitForWindowExposed(&next));
        QTRY_COMPARE(next.isMaximized(), maximized);
        QCOMPARE(next.normalGeometry(), normal);
        if (maximized) {
            // Leaving the maximised state shows that the restored normal rectangle is really used
            // and not merely reported.
            next.showNormal();
            QTRY_COMPARE(next.geometry(), normal);
        }
    }

    void withoutAGoodFileTheWindowTakesTheDefaultPlace_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Empty bytes mean that no file is written at all here, unlike in the table of damaged
        // files.
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("damaged") << QByteArray("{\"x\": 1, \"y\"");
        // This row and the next are well-formed files that say maximised. The test expects a
        // normal window, so the flag must be dropped together with the rejected place.
        QTest::newRow("off every screen") << QByteArray(
            R"({"x": 90000, "y": 90000, "width": 700, "height": 600, "maximized": true, "screen": "offscreen"})");
        QTest::newRow("screen gone") << QByteArray(
            R"({"x": 10, "y": 10, "width": 700, "height": 600, "maximized": true, "screen": "unplugged"})");
    }

    void withoutAGoodFileTheWindowTakesTheDefaultPlace()
    {
        QFETCH(QByteArray, bytes);
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        if (!bytes.isEmpty()) {
            writeFile(windowStateFile(env), bytes);
        }
        DiaryApp app(env.container());
        app.restoreWindowState();
        QScreen* primary = QGuiApplication::primaryScreen();
        const WindowPlacement expected = windowPlacement::defaultPlacement(
            WindowScreen{primary->name(), primary->availableGeometry()}, DiaryApp::defaultSize);
        QCOMPARE(app.geometry(), expected.geometry);
        QVERIFY(!app.isMaximized());
        // Checks the centring against the screen itself, without leaning on the function that
        // produced the expected rectangle.
        QCOMPARE(app.geometry().center(), primary->availableGeometry().center());
    }
};

QTEST_MAIN(TestWindowState)
#include "tst_window_state.moc"
