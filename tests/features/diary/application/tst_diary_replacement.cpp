/*
 * Replaces the whole diary through DiaryReplacementController, by restoring a snapshot or
 * importing a package, and checks what the rest of the application then shows. A test first brings
 * the lists into a known state, runs the replacement, and polls until the lists have reloaded by
 * themselves. The other half of the contract is failure: a refused or failed replacement must end
 * the busy state and leave the old diary readable. Several tests finish with another write, to
 * prove that the database in place is open and in use.
 */
#include "core/storage/data_root_lock.h"
#include "core/storage/local_storage_service.h"
#include "core/storage/storage_worker.h"
#include "features/diary/application/diary_controller.h"
#include "features/diary/application/diary_replacement.h"
#include "features/diary/data/diary_repository.h"
#include "features/diary/data/local/diary_database.h"
#include "features/diary/services/snapshot_service.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

using namespace testing;

namespace {

// Sorted, so that comparisons depend only on which entries exist and not on the order the list
// shows them in.
QStringList titles(const DiaryEntryList& entries)
{
    QStringList result;
    for (const DiaryEntry& entry : entries) {
        result.append(entry.title);
    }
    result.sort();
    return result;
}

// The title "kept" gives the content "kept text". The mood keeps the default of DiaryEntryInput.
DiaryEntryInput input(const QString& title)
{
    DiaryEntryInput entry;
    entry.title = title;
    entry.content = title + QStringLiteral(" text");
    return entry;
}

} // namespace

class TestDiaryReplacement final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A restore through the holder: every list, the mood library and the snapshot list show the
    // diary now in place, without a screen telling them.
    void aRestoreReachesEveryListAndTheSnapshotList()
    {
        TestEnvironment env;
        // Declared after env, so it is destroyed first, while the container it refers to still
        // exists.
        DrainStorageOnExit drain(env.container());
        auto entries = env.container().read(diaryControllerProvider);
        auto trash = env.container().read(trashDiaryControllerProvider);
        auto snapshots = env.container().read(diarySnapshotsControllerProvider);
        await(entries->addEntry(input(QStringLiteral("kept"))));
        // Taken between the two saves, so the snapshot knows "kept" but not "later". After the
        // restore "later" must be missing from both the live list and the trash.
        const DiarySnapshot taken = await(snapshots->takeSnapshot());
        const DiaryEntry later = await(entries->addEntry(input(QStringLiteral("later"))));
        await(entries->moveEntryToTrash(later));
        // Waits until the lists are at rest, so that the changes seen further down come from the
        // restore and not from a reload still on its way.
        QTRY_VERIFY(trash->state().hasData() && !trash->state().isRefreshing() && trash->state().value()->size() == 1);
        QTRY_VERIFY(snapshots->state().hasData() && !snapshots->state().isRefreshing() &&
                    snapshots->state().value()->snapshots.size() == 1);

        auto replacement = env.container().read(diaryReplacementControllerProvider);
        QSignalSpy busy(replacement.get(), &DiaryReplacementController::busyChanged);
        const SnapshotRestoreResult result = await(replacement->restoreSnapshot(taken.name));
        QCOMPARE(result.restored.name, taken.name);
        QVERIFY(result.previous);
        // One signal when the work starts and one when it ends.
        QCOMPARE(busy.size(), 2);
        QVERIFY(!replacement->isBusy());

        // While reloading, the state may hold no value. The empty default then simply fails the
        // comparison, and the macro tries again.
        QTRY_COMPARE(titles(entries->state().value().value_or(DiaryEntryList())), QStringList{QStringLiteral("kept")});
        QTRY_VERIFY(trash->state().hasData() && trash->state().value()->isEmpty());
        // Two snapshots now: the one taken by hand and the one made of the diary that the restore
        // replaced.
        QTRY_VERIFY(snapshots->state().hasData() && !snapshots->state().isRefreshing() &&
                    snapshots->state().value()->snapshots.size() == 2);
        // This is the first time the test reads the mood library, so it may still be loading. An
        // error is the only outcome ruled out here, and the next check awaits the content.
        QVERIFY(env.container().read(moodLibraryControllerProvider)->state().hasData() ||
                env.container().read(moodLibraryControllerProvider)->state().isLoading());
        QCOMPARE(await(env.container().read(moodLibraryControllerProvider)->future()).size(),
                 DiaryMood::defaults().size());
        // The restored diary is the one written to from now on.
        await(entries->addEntry(input(QStringLiteral("after"))));
        QCOMPARE(titles(await(entries->future())), (QStringList{QStringLiteral("after"), QStringLiteral("kept")}));
    }

    // Another quenlow that writes (a command still running) holds the data root: the holder
    // refuses with its own error and changes nothing.
    void anotherWriterKeepsTheDiaryAsItIs()
    {
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        auto entries = env.container().read(diaryControllerProvider);
        await(entries->addEntry(input(QStringLiteral("first"))));
        const DiarySnapshot taken = await(env.container().read(diarySnapshotsControllerProvider)->takeSnapshot());
        await(entries->addEntry(input(QStringLiteral("second"))));

        // A second lock object on the same data root plays the other process. It has to be
        // acquired, or the refusal below would prove nothing.
        DataRootLock command(env.dataRoot());
        QCOMPARE(command.tryLock(), DataRootLock::Result::acquired);
        auto replacement = env.container().read(diaryReplacementControllerProvider);
        QFuture<SnapshotRestoreResult> refused = replacement->restoreSnapshot(taken.name);
        bool busyError = false;
        // The refusal arrives through the future and is thrown by await. Its type matters: any
        // other AppException leaves busyError false and fails the check.
        try {
            await(refused);
        } catch (const DiaryWriterBusyError&) {
            busyError = true;
        } catch (const AppException&) {
        }
        QVERIFY(busyError);
        QVERIFY(!replacement->isBusy());
        // The snapshot holds only "first", so finding "second" as well shows that nothing was
        // restored.
        QCOMPARE(titles(await(entries->future())), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
        // Reads the snapshots from disk without the controller. Still one means that the refusal
        // came before a snapshot of the current diary was made.
        QCOMPARE(DiarySnapshotStore(env.dataRoot(), env.clockPtr()).list().size(), 1);
    }

    // An import: the lists show the imported diary, and the snapshot list the snapshot of the
    // diary it replaced, without the settings page being told.
    void anImportReachesTheListsAndTheSnapshotList()
    {
        // The exporting environment must live until the end of the test, because the package lies
        // in its documents folder and is read by the import below.
        TestEnvironment source;
        QString package;
        {
            DrainStorageOnExit drain(source.container());
            await(source.container().read(diaryControllerProvider)->addEntry(input(QStringLiteral("imported"))));
            auto repository = source.container().read(diaryRepositoryProvider);
            auto migration = source.container().read(diaryMigrationServiceProvider);
            const QString out = QDir(source.documentsPath()).filePath(QStringLiteral("out"));
            package =
                await(source.container().read(storageWorkerProvider)->submit([repository, migration, out] {
                    return migration->exportPackage(repository->listEntries(), out, repository->listMoodLibrary(),
                                                    repository->listTagLibrary(), repository->listTrashedEntries());
                })).packagePath;
        }

        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        auto entries = env.container().read(diaryControllerProvider);
        auto snapshots = env.container().read(diarySnapshotsControllerProvider);
        await(entries->addEntry(input(QStringLiteral("mine"))));
        // The list is loaded and empty before the import, so the single snapshot found afterwards
        // can only come from it.
        QTRY_VERIFY(snapshots->state().hasData() && snapshots->state().value()->snapshots.isEmpty());

        const MigrationImportResult result =
            await(env.container().read(diaryReplacementControllerProvider)->importPackage(package));
        QCOMPARE(result.entryCount, 1);
        // An import replaces the diary and does not merge into it: "mine" is gone from the list
        // and survives only in the snapshot.
        QTRY_COMPARE(titles(entries->state().value().value_or(DiaryEntryList())),
                     QStringList{QStringLiteral("imported")});
        QTRY_VERIFY(snapshots->state().hasData() && !snapshots->state().isRefreshing() &&
                    snapshots->state().value()->snapshots.size() == 1);
        QCOMPARE(snapshots->state().value()->snapshots.first().reason, SnapshotReason::preImport);
    }

    // A failed import still opens the diary in place (the database was closed on the way).
    void aFailedImportLeavesTheDiaryOpen()
    {
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        auto entries = env.container().read(diaryControllerProvider);
        await(entries->addEntry(input(QStringLiteral("mine"))));
        auto replacement = env.container().read(diaryReplacementControllerProvider);
        // Nothing was ever written to this path, so the import has no package to read.
        const QString failure =
            awaitFailure(replacement->importPackage(QDir(env.documentsPath()).filePath(QStringLiteral("nothing"))));
        QVERIFY2(failure.startsWith(QStringLiteral("Migration package does not exist")), qPrintable(failure));
        QVERIFY(!replacement->isBusy());
        // A write needs an open database. Both titles in the list show that it is the old diary
        // that was opened again.
        await(entries->addEntry(input(QStringLiteral("more"))));
        QCOMPARE(titles(await(entries->future())), (QStringList{QStringLiteral("mine"), QStringLiteral("more")}));
    }
};

QTEST_GUILESS_MAIN(TestDiaryReplacement)
#include "tst_diary_replacement.moc"
