/*
 * Checks when the synchroniser passes a window's title, icon path and dark-frame flag to the
 * window host, and what the Qt host does with them. Most cases put a recording host into the
 * container, show a synchroniser, let storage and events settle, and then compare the recorded
 * calls before and after a change. The recorded list is the evidence throughout, so a case that
 * forgets to settle would count too early. The last case uses a real QWindow with the Qt host
 * instead.
 */
#include "app/app_display_name.h"
#include "app/app_icon_controller.h"
#include "app/theme/app_theme_controller.h"
#include "app/window_identity.h"
#include "core/platform/window_host.h"
#include "support/test_support.h"

#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QWindow>

using namespace testing;

namespace {

/// A window host that records every call.
class RecordingWindowHost final : public WindowHost {
public:
    // Records the call before it may throw, so a refused call is counted like one that succeeded.
    // The failure test relies on this to tell one attempt from two.
    void applyWindowIdentity(QWindow* window, const WindowIdentity& identity) override
    {
        windows.append(window);
        calls.append(identity);
        if (failing) {
            throw AppException(QStringLiteral("no handler"));
        }
    }

    QList<QWindow*> windows;
    QList<WindowIdentity> calls;
    bool failing = false;
};

/// The synchroniser around a label, shown, with its calls recorded.
struct SyncHost {
    // The override comes before the synchroniser is built from the same container, so that it
    // finds the recording host there. The host is shared, which lets the test read the calls while
    // the container holds it too.
    explicit SyncHost(TestEnvironment& env)
        : host(std::make_shared<RecordingWindowHost>())
    {
        env.container().overrideWithValue<WindowHost>(windowHostProvider, host);
        sync = new WindowIdentitySync(env.container(), new QLabel(QStringLiteral("screen")));
        sync->resize(400, 300);
        sync->show();
    }
    // Tests declare the environment before this object, so the synchroniser is destroyed while its
    // container still exists.
    ~SyncHost() { delete sync; }

    std::shared_ptr<RecordingWindowHost> host;
    WindowIdentitySync* sync = nullptr;
};

/// Waits until every load has settled and the synchroniser has had its turn.
void settle(TestEnvironment& env)
{
    // Storage is drained first because its results may post events. Two rounds of event processing
    // then let an event posted during the first round run as well.
    drainStorage(env.container());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

class TestWindowIdentity final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theFirstCallNamesTheWindowWithTheDefaultName()
    {
        TestEnvironment env;
        SyncHost sync(env);
        settle(env);
        QVERIFY(!sync.host->calls.isEmpty());
        const WindowIdentity last = sync.host->calls.last();
        QCOMPARE(last.title, QStringLiteral("日记"));
        QCOMPARE(last.preferDarkFrame, false);
        QCOMPARE(last.iconPath, env.container().read(appIconStorageProvider)->windowIconFile());
        QCOMPARE(sync.host->windows.last(), sync.sync->windowHandle());
        // Nothing changes: no further call.
        const qsizetype calls = sync.host->calls.size();
        // Asks directly for another sync with nothing changed. The count must stay put, so an
        // unchanged identity is filtered out before it reaches the host.
        sync.sync->syncWindowIdentity();
        QCOMPARE(sync.host->calls.size(), calls);
    }

    void aThemeChangeCallsOnlyWhenTheFrameChanges_data()
    {
        QTest::addColumn<DiaryThemePreset>("next");
        QTest::addColumn<int>("calls");
        QTest::addColumn<bool>("dark");
        // The start is light. A second light theme leaves the frame flag false and expects 0
        // calls, so its dark column is not looked at; either dark theme flips the flag and expects
        // exactly 1.
        QTest::newRow("light to dark") << DiaryThemePreset::night << 1 << true;
        QTest::newRow("light to light") << DiaryThemePreset::girlPink << 0 << false;
        QTest::newRow("light to another dark") << DiaryThemePreset::hacker << 1 << true;
    }

    void aThemeChangeCallsOnlyWhenTheFrameChanges()
    {
        QFETCH(DiaryThemePreset, next);
        QFETCH(int, calls);
        QFETCH(bool, dark);
        TestEnvironment env;
        SyncHost sync(env);
        settle(env);
        const WindowIdentity before = sync.host->calls.last();
        const qsizetype callsBefore = sync.host->calls.size();
        await(env.container().read(appThemeControllerProvider)->setTheme(next));
        settle(env);
        // Compares the difference, because the number of calls made while starting up is not part
        // of this rule.
        QCOMPARE(sync.host->calls.size() - callsBefore, calls);
        if (calls > 0) {
            const WindowIdentity after = sync.host->calls.last();
            QCOMPARE(after.title, before.title);
            QCOMPARE(after.iconPath, before.iconPath);
            QCOMPARE(after.preferDarkFrame, dark);
        }
    }

    void theNameIsSentTrimmedAndABlankNameSendsTheDefault()
    {
        TestEnvironment env;
        SyncHost sync(env);
        settle(env);
        auto name = env.container().read(appDisplayNameControllerProvider);
        await(name->save(QStringLiteral("  Diary  ")));
        settle(env);
        QCOMPARE(sync.host->calls.last().title, QStringLiteral("Diary"));
        // Three spaces trim to nothing, which counts as no name, so the title falls back from
        // "Diary" to the default.
        await(name->save(QStringLiteral("   ")));
        settle(env);
        QCOMPARE(sync.host->calls.last().title, QStringLiteral("日记"));
    }

    void anotherIconSendsTheSamePathAgain()
    {
        TestEnvironment env;
        SyncHost sync(env);
        settle(env);
        const qsizetype before = sync.host->calls.size();
        const QString path = sync.host->calls.last().iconPath;
        // The file's stamp has to move on for the key to change.
        QTest::qWait(5);
        await(env.container().read(appIconControllerProvider)->setPreset(AppIconPreset::neonPulse));
        settle(env);
        // One more call with an unchanged path shows that the path alone does not decide whether
        // something is new. A host has to reload the file even when the path is the one it already
        // has.
        QCOMPARE(sync.host->calls.size(), before + 1);
        QCOMPARE(sync.host->calls.last().iconPath, path);
    }

    void aFailedCallIsNotRepeatedUntilSomethingChanges()
    {
        TestEnvironment env;
        SyncHost sync(env);
        // Set before settling, so the calls made while the loads finish throw after being
        // recorded.
        sync.host->failing = true;
        settle(env);
        const qsizetype calls = sync.host->calls.size();
        QVERIFY(calls > 0);
        sync.sync->syncWindowIdentity();
        QCOMPARE(sync.host->calls.size(), calls);
        // One memory for the whole run: a second screen's synchroniser sends nothing new either.
        WindowIdentitySync second(env.container(), new QLabel);
        second.show();
        settle(env);
        QCOMPARE(sync.host->calls.size(), calls);
    }

    void aHiddenSynchroniserSendsNothing()
    {
        TestEnvironment env;
        auto host = std::make_shared<RecordingWindowHost>();
        env.container().overrideWithValue<WindowHost>(windowHostProvider, host);
        // Never shown, unlike the one in SyncHost; that is the only reason the list stays empty
        // after settling.
        WindowIdentitySync sync(env.container(), new QLabel);
        settle(env);
        QVERIFY(host->calls.isEmpty());
    }

    void theQtHostSetsTitleAndIcon()
    {
        TestEnvironment env;
        const QString icon = env.container().read(appIconStorageProvider)->windowIconFile();
        // Awaited so that the preset's picture is in place before the host reads the icon path.
        await(env.container().read(appIconControllerProvider)->setPreset(AppIconPreset::sunrise));
        QWindow window;
        window.resize(200, 200);
        window.show();
        QtWindowHost host;
        host.applyWindowIdentity(&window, WindowIdentity{QStringLiteral("My Diary"), icon, true});
        QCOMPARE(window.title(), QStringLiteral("My Diary"));
        QVERIFY(!window.icon().isNull());
        // Both pictures are brought to the same pixel format before their corner pixels are
        // compared.
        const QImage shown = window.icon().pixmap(256).toImage().convertToFormat(QImage::Format_RGBA8888);
        QCOMPARE(shown.pixelColor(0, 0), QImage(icon).convertToFormat(QImage::Format_RGBA8888).pixelColor(0, 0));
        // The theme variant is an X11 window property, so it can only be read back on the xcb
        // platform. The second call shows that it is replaced, not just set once.
        if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
            QCOMPARE(QtWindowHost::x11ThemeVariant(&window), QStringLiteral("dark"));
            host.applyWindowIdentity(&window, WindowIdentity{QStringLiteral("My Diary"), icon, false});
            QCOMPARE(QtWindowHost::x11ThemeVariant(&window), QStringLiteral("light"));
        }
        // A file that is no image is refused, and the title was still set.
        const QString broken = QDir(env.documentsPath()).filePath(QStringLiteral("broken.png"));
        writeFile(broken, "not an image");
        QVERIFY_THROWS_EXCEPTION(
            AppException, host.applyWindowIdentity(&window, WindowIdentity{QStringLiteral("Other"), broken, false}));
        // "Other" differs from the earlier title, so it can only come from the call that threw:
        // the title is applied before the icon is loaded.
        QCOMPARE(window.title(), QStringLiteral("Other"));
        drainStorage(env.container());
    }
};

QTEST_MAIN(TestWindowIdentity)
#include "tst_window_identity.moc"
