/*
 * Runs the snapshot settings view against real diary and snapshot services on a test clock, with
 * only the confirmation dialogs faked. Helpers add entries and take snapshots through the
 * container, and SnapshotHost then shows the view over the result. The view works asynchronously,
 * so the tests poll its rows, its labels and the toast until the expected state appears. In each
 * case the environment comes first, then the storage drain, then the host, so that destruction
 * runs the other way round and the view goes before the container it uses.
 */
#include "app/kit/kit_pressable.h"
#include "app/modal_dialogs.h"
#include "app/themed_snackbar.h"
#include "core/storage/data_root_lock.h"
#include "core/storage/storage_worker.h"
#include "features/diary/application/diary_controller.h"
#include "features/diary/presentation/views/settings_toggle_tile.h"
#include "features/diary/presentation/views/snapshot_settings.h"
#include "features/diary/services/snapshot_service.h"
#include "support/fake_modal_dialogs.h"
#include "support/test_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>

using namespace testing;

namespace {

/// The snapshots view in a shown window, with confirmations answered by the test.
struct SnapshotHost {
    // The override is installed before the view is built, so the view's questions reach the fake
    // and no real dialog blocks the test.
    explicit SnapshotHost(TestEnvironment& env)
        : dialogs(std::make_shared<FakeModalDialogs>())
    {
        env.container().overrideWithValue<ModalDialogs>(modalDialogsProvider, dialogs);
        view = new SnapshotSettings(env.container());
        view->resize(800, 600);
        view->show();
    }
    // The view has no parent, so it is deleted here.
    ~SnapshotHost() { delete view; }

    // Shared with the container: the view asks through the provider while the test sets answers
    // and reads the requests on the same object.
    std::shared_ptr<FakeModalDialogs> dialogs;
    SnapshotSettings* view = nullptr;
};

// The clock counts milliseconds and is moved one minute per entry, so no two entries get the same
// time.
DiaryEntry addEntry(TestEnvironment& env, const QString& title)
{
    DiaryEntryInput input;
    input.title = title;
    input.mood = DiaryMood::fallback();
    env.clock().advance(60000);
    return await(env.container().read(diaryControllerProvider)->addEntry(input));
}

// Advances the clock by a minute too, which sets the snapshot apart from the entry before it. The
// work runs on the storage worker, with the service handle captured by copy so that the job does
// not refer to this function's locals.
DiarySnapshot takeSnapshot(TestEnvironment& env, SnapshotReason reason)
{
    auto service = env.container().read(diarySnapshotServiceProvider);
    env.clock().advance(60000);
    return await(env.container().read(storageWorkerProvider)->submit([service, reason] {
        return service->takeSnapshot(reason);
    }));
}

// Gives an empty string while no toast is shown, so callers can poll it from before the toast
// appears.
QString shownToast()
{
    return currentAppSnackBar() ? currentAppSnackBar()->message() : QString();
}

// Returns the texts in the order of the view's rows, the newest snapshot first. Each row must
// contain a label with this object name, since the lookup is not checked for null.
QStringList rowTexts(SnapshotSettings* view)
{
    QStringList texts;
    for (QWidget* row : view->rows()) {
        texts.append(row->findChild<QLabel*>(QStringLiteral("settings-snapshot-label"))->text());
    }
    return texts;
}

} // namespace

class TestSnapshotSettings final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listsTheSnapshotsAndTheSpaceTheyHold()
    {
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        addEntry(env, QStringLiteral("one"));
        const DiarySnapshot daily = takeSnapshot(env, SnapshotReason::daily);
        // A day later: thinning keeps one snapshot a day.
        env.clock().advance(24 * 3600 * 1000);
        addEntry(env, QStringLiteral("two"));
        const DiarySnapshot manual = takeSnapshot(env, SnapshotReason::manual);
        SnapshotHost host(env);
        QTRY_COMPARE(host.view->rows().size(), 2);
        const QStringList texts = rowTexts(host.view);
        QVERIFY2(texts.at(0).endsWith(QStringLiteral(" · Manual · 2 entries")), qPrintable(texts.at(0)));
        QVERIFY2(texts.at(1).endsWith(QStringLiteral(" · Daily · 1 entry")), qPrintable(texts.at(1)));
        QVERIFY(host.view->restoreButton(daily.name));
        QVERIFY(host.view->restoreButton(manual.name));
        QVERIFY2(host.view->spaceLabel()->text().startsWith(QStringLiteral("2 snapshots · ")),
                 qPrintable(host.view->spaceLabel()->text()));
        QCOMPARE(host.view->dailyTile()->label(), QStringLiteral("Daily snapshots"));

        host.view->setLocale(QLocale(QLocale::Chinese));
        // value(1) yields an empty string when the row is absent, so polling survives a list that
        // is being rebuilt; at(1) would assert.
        QTRY_VERIFY(rowTexts(host.view).value(1).endsWith(QStringLiteral(" · 每日 · 1 篇日记")));
    }

    void aConfirmedRestoreShowsTheRestoredDiaryOnEveryScreen_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }

    void aConfirmedRestoreShowsTheRestoredDiaryOnEveryScreen()
    {
        QFETCH(bool, confirmed);
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        // The window holds the instance lock for its whole run.
        QCOMPARE(env.container().read(dataRootLockProvider)->tryLock(), DataRootLock::Result::acquired);
        addEntry(env, QStringLiteral("kept"));
        const DiarySnapshot snapshot = takeSnapshot(env, SnapshotReason::daily);
        addEntry(env, QStringLiteral("after the snapshot"));
        auto entries = env.container().read(diaryControllerProvider);
        QTRY_VERIFY(entries->state().hasData() && entries->state().value()->size() == 2);

        SnapshotHost host(env);
        QTRY_VERIFY(host.view->restoreButton(snapshot.name));
        // Set before the click, so that the answer is ready whenever the view asks.
        host.dialogs->answerConfirmation(confirmed);
        host.view->restoreButton(snapshot.name)->click();
        QTRY_COMPARE(host.dialogs->confirmationRequests().size(), 1);
        QCOMPARE(host.dialogs->confirmationRequests().first().title, QStringLiteral("Restore this snapshot?"));
        if (!confirmed) {
            // A cancelled restore gives no sign to poll for, so a short wait gives a wrongly
            // started one the chance to show up in the checks below.
            QTest::qWait(50);
            QVERIFY(!host.view->isBusy());
            QCOMPARE(entries->state().value()->size(), 2);
            QCOMPARE(host.view->rows().size(), 1);
            return;
        }
        // The snapshot was taken between the two entries, so it holds only "kept": one entry,
        // while the diary being replaced has two.
        QTRY_COMPARE(shownToast(), QStringLiteral("Snapshot restored: 1 entry."));
        QCOMPARE(currentAppSnackBar()->tone(), AppSnackBarTone::success);
        // The same list object now holds the restored diary.
        QTRY_VERIFY(entries->state().hasData() && entries->state().value()->size() == 1);
        QCOMPARE(entries->state().value()->first().title, QStringLiteral("kept"));
        // The diary it replaced is listed as a snapshot of its own, and can be restored in turn.
        QTRY_COMPARE(host.view->rows().size(), 2);
        QVERIFY2(rowTexts(host.view).first().endsWith(QStringLiteral(" · Before restore · 2 entries")),
                 qPrintable(rowTexts(host.view).first()));
        QVERIFY(!host.view->isBusy());
        // The restore must leave the lock taken at the start in place.
        QVERIFY(env.container().read(dataRootLockProvider)->isLocked());
    }

    void theDailySwitchAndTheTakeButton()
    {
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        addEntry(env, QStringLiteral("one"));
        SnapshotHost host(env);
        QTRY_COMPARE(host.view->spaceLabel()->text(), QStringLiteral("No snapshots yet."));
        QTRY_VERIFY(host.view->dailyTile()->isChecked());
        host.view->dailyTile()->toggle()->click();
        QTRY_COMPARE(shownToast(), QStringLiteral("Daily snapshot setting updated."));
        QVERIFY(!host.view->dailyTile()->isChecked());
        auto service = env.container().read(diarySnapshotServiceProvider);
        // Asks the store on the worker, not the tile, which proves that the switch was saved and
        // not just redrawn.
        QCOMPARE(await(env.container().read(storageWorkerProvider)->submit([service] {
                     return service->store().dailyEnabled();
                 })),
                 false);

        // Daily snapshots are off at this point, so this also shows that taking one by hand does
        // not depend on the switch.
        host.view->takeButton()->click();
        // The toast about the daily setting may still be on screen, so the test waits for the new
        // text and not just for a toast.
        QTRY_COMPARE(shownToast(), QStringLiteral("Snapshot saved."));
        QTRY_COMPARE(host.view->rows().size(), 1);
        QVERIFY2(rowTexts(host.view).first().endsWith(QStringLiteral(" · Manual · 1 entry")),
                 qPrintable(rowTexts(host.view).first()));
    }
};

QTEST_MAIN(TestSnapshotSettings)
#include "tst_snapshot_settings.moc"
