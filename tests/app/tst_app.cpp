/*
 * Runs the whole application window against a fresh environment and checks its title, the wrapping
 * and lifetime of routed pages, and the question asked before it closes. Each case makes a
 * TestEnvironment, then a DiaryApp on that environment's container, and drives the window through
 * providers read from the same container. The environment is declared first so that it outlives
 * the window.
 */
#include "app/app.h"
#include "app/app_exit_guard.h"
#include "app/localization/app_language_storage.h"
#include "app/router.h"
#include "app/router_outlet.h"
#include "app/startup_lock_gate.h"
#include "app/window_identity.h"
#include "features/diary/presentation/pages/startup_lock_screen.h"
#include "features/diary/presentation/views/passcode_fields.h"
#include "support/test_support.h"

#include <QTest>

using namespace testing;

class TestApp final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void titleIsTheDefaultNameInBothLanguages_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::newRow("english") << QByteArray(R"({"language": "english"})");
        QTest::newRow("chinese") << QByteArray(R"({"language": "chinese"})");
    }

    void titleIsTheDefaultNameInBothLanguages()
    {
        QFETCH(QByteArray, language);
        TestEnvironment env;
        // Written before the window exists, so that the setting is already on disk when the
        // language is first read.
        writeFile(env.dataRoot() + QStringLiteral("/settings/language_settings.json"), language);
        DiaryApp app(env.container());
        await(env.container().read(appLanguageProvider)->future());
        QCOMPARE(app.windowTitle(), QStringLiteral("日记"));
    }

    void everyScreenIsWrappedIdentityThenLockGate()
    {
        TestEnvironment env;
        DiaryApp app(env.container());
        auto router = env.container().read(appRouterProvider);
        for (const QString& location : {QStringLiteral("/"), QStringLiteral("/settings"), QStringLiteral("/trash")}) {
            router->go(location);
            QWidget* page = app.outlet()->currentPage();
            auto* identity = qobject_cast<WindowIdentitySync*>(page);
            QVERIFY2(identity, qPrintable(location));
            auto* gate = qobject_cast<AppStartupLockGate*>(identity->child());
            QVERIFY(gate);
            QVERIFY(gate->child());
            // A gate directly inside a gate would mean that the screen was wrapped twice.
            QVERIFY(!qobject_cast<AppStartupLockGate*>(gate->child()));
        }
    }

    void coveredPagesStayAliveAndPop()
    {
        TestEnvironment env;
        DiaryApp app(env.container());
        auto router = env.container().read(appRouterProvider);
        router->go(QStringLiteral("/trash"));
        // QPointer turns null when the page is deleted, so it shows whether the page lives without
        // keeping it alive.
        QPointer<QWidget> trash = app.outlet()->currentPage();
        router->push(QStringLiteral("/image-preview"));
        QVERIFY(trash);
        QVERIFY(app.outlet()->currentPage() != trash.data());
        router->pop();
        QCOMPARE(app.outlet()->currentPage(), trash.data());
        router->go(QStringLiteral("/"));
        // Polled because the replaced page may be deleted later, from the event loop.
        QTRY_VERIFY(!trash);
    }

    void closingAsksTheScreensThatGuardTheExit()
    {
        TestEnvironment env;
        DiaryApp app(env.container());
        app.show();
        QObject screen;
        int asked = 0;
        bool agree = false;
        // The guard reads agree by reference at each call, so changing it below changes the next
        // answer.
        env.container().read(appExitGuardProvider)->add(&screen, [&] {
            ++asked;
            return readyFuture(agree);
        });
        QVERIFY(!app.close());
        QTRY_COMPARE(asked, 1);
        QVERIFY(app.isVisible());
        agree = true;
        // The result is not checked, since the window may hide only once the guard's answer
        // arrives. One question per close makes two in all.
        app.close();
        QTRY_VERIFY(!app.isVisible());
        QCOMPARE(asked, 2);
    }
};

QTEST_MAIN(TestApp)
#include "tst_app.moc"
