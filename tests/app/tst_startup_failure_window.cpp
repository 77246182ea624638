/*
 * Checks that the window put up after a failed start shows its message in full, lets it be copied,
 * and creates no data folder, even once the container's storage work has been drained.
 */
#include "app/startup_failure_window.h"
#include "app/startup_lock_gate.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

using namespace testing;

class TestStartupFailureWindow final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsWhereTheDiaryIsAndOpensNothing()
    {
        TestEnvironment env;
        // Declared after env, so it is destroyed first, while the container still exists.
        DrainStorageOnExit drain(env.container());
        const QString message = QStringLiteral("Exception: An interrupted import could not put the previous diary "
                                               "back; nothing was deleted. It is in '%1'.")
                                    .arg(env.dataRoot() + QStringLiteral("_import_backup_1"));
        StartupFailureWindow window(env.container(), message);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto* label = window.findChild<QLabel*>(QStringLiteral("lock-error-message"));
        QVERIFY(label);
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), message);
        // The path can be copied out of the window.
        QVERIFY(label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        QCOMPARE(window.errorView()->message(), message);
        // Drained before the folder check, because work still waiting in the queue could create
        // the data root after the check had passed.
        drainStorage(env.container());
        // Nothing created a data root in the place the diary has to go back to.
        QVERIFY(!QFileInfo::exists(env.dataRoot()));
    }
};

QTEST_MAIN(TestStartupFailureWindow)
#include "tst_startup_failure_window.moc"
