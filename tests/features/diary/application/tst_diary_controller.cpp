/*
 * Runs the diary, trash and mood controllers against a real SQLite file and real photo files. A
 * test gets its controllers from the container of a TestEnvironment, awaits the future of a write,
 * and then checks the returned value, the controller's state and the files on disk. Lists other
 * than the writer reload later by themselves, so their state is polled with the QTRY macros
 * instead of being read once. Failing writes are provoked from outside, by a trigger or a deleted
 * row set up through a second database connection, or by a plain file put where a folder belongs.
 */
#include "core/storage/local_storage_service.h"
#include "core/storage/storage_worker.h"
#include "features/diary/application/diary_controller.h"
#include "features/diary/application/diary_revision.h"
#include "features/diary/data/local/diary_database.h"
#include "support/storage_worker_gate.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

using namespace testing;

namespace {

/// Runs SQL on the database file behind the app's back (to make writes fail for real).
void execRaw(const QString& path, const QString& sql)
{
    // Qt keeps connections in a registry by name, and adding a name that exists replaces that
    // connection. A random name keeps this one apart from the connection the app has open.
    const QString name = QUuid::createUuid().toString();
    {
        // The inner block destroys the query and the database handle before removeDatabase runs.
        // Qt warns and leaves queries unusable when a connection is removed while handles to it
        // still exist.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY2(query.exec(sql), qPrintable(sql));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

/// A trigger that refuses every update of one entry: a database whose write fails.
void refuseUpdatesOf(const QString& dbPath, const QString& entryId)
{
    // The trigger name is not quoted, so the dashes of the UUID must go: an id "ab-12" gives
    // refuse_ab12, while the WHEN clause compares the full id. Inserts, deletes and updates of
    // other rows still work. ABORT undoes the statement, and its text "write refused" is what the
    // tests look for in the failure message.
    execRaw(dbPath, QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE UPDATE ON diary_entries WHEN OLD.id = '%2' "
                                   "BEGIN SELECT RAISE(ABORT, 'write refused'); END")
                        .arg(QString(entryId).remove(u'-'), entryId));
}

// Collects titles, since the tests choose those while entry ids are random. The order of the list
// is kept, so a comparison checks the sorting too.
QStringList ids(const DiaryEntryList& entries)
{
    QStringList result;
    for (const DiaryEntry& entry : entries) {
        result.append(entry.title);
    }
    return result;
}

/// A list that no operation knows of: it counts its loads, to show that it follows every write
/// through the diary revision alone.
class TagCountList final : public RepositoryListController<DiaryEntry> {
public:
    using RepositoryListController::RepositoryListController;

    // Raised at the start of a load, so a new count does not yet mean that the new data has
    // arrived.
    int builds = 0;

protected:
    QFuture<DiaryEntryList> build() override
    {
        ++builds;
        // The provider is read at every build, so a reload uses the repository that is current
        // then. The lambda holds its own shared pointer, which keeps the repository alive until
        // the worker has run the job.
        std::shared_ptr<DiaryRepository> repository = container().read(diaryRepositoryProvider);
        return worker()->submit([repository] { return repository->listEntries(); });
    }
};

} // namespace

// Each test slot creates its own TestEnvironment, so no test depends on what another one wrote or
// on the order they run in.
class TestDiaryController final : public QObject {
    Q_OBJECT

private:
    /// An entry with real photo files in the live images folder.
    DiaryEntry addEntryWithPhotos(TestEnvironment& env, const QString& title, int photos)
    {
        auto storage = env.container().read(localStorageServiceProvider);
        auto worker = env.container().read(storageWorkerProvider);
        DiaryEntryInput input;
        input.title = title;
        input.mood = DiaryMood::fallback();
        for (int i = 0; i < photos; ++i) {
            // For the title "photos" and two photos this gives pick/photos-0.jpg and
            // pick/photos-1.jpg, holding "photos0" and "photos1", so no two files have the same
            // bytes.
            const QString source =
                QDir(env.documentsPath()).filePath(QStringLiteral("pick/%1-%2.jpg").arg(title).arg(i));
            writeFile(source, title.toUtf8() + QByteArray::number(i));
            // The copy runs on the storage worker and is awaited, so the entry is saved with the
            // path of a file that already exists in the app's storage.
            const QString path =
                await(worker->submit([storage, source] { return storage->copyImageToAppStorage(source); }));
            input.media.append(
                DiaryMedia{LocalStorageService::newUuid(), MediaType::image, path, std::nullopt, std::nullopt});
        }
        // Creation times come from the test clock. Moving it before every save gives entries added
        // in a row different times.
        env.clock().advance(60000);
        return await(env.container().read(diaryControllerProvider)->addEntry(input));
    }

    QString dbPath(const TestEnvironment& env) const
    {
        return QDir(env.dataRoot()).filePath(QStringLiteral("db/diary.db"));
    }

private Q_SLOTS:
    void addingNormalizesTheInput()
    {
        TestEnvironment env;
        // The gate has to exist before the controller is read, because reading it starts the first
        // load. With the worker held back, the loading state can be checked without a race.
        StorageWorkerGate gate(env.container());
        auto controller = env.container().read(diaryControllerProvider);
        QVERIFY(controller->state().isLoading());
        gate.release();
        QVERIFY(await(controller->future()).isEmpty());

        DiaryEntryInput input;
        input.title = QStringLiteral("   ");
        input.content = QStringLiteral("  text \n");
        input.location = QStringLiteral("   ");
        // Tags are trimmed, given a leading # and compared without regard to case: " work" and
        // "#Work" both become "#work" and count once, so three inputs leave two tags. A blank
        // title gets a default text, a blank location becomes no value.
        input.tags = {QStringLiteral(" work"), QStringLiteral("#Work"), QStringLiteral("life")};
        input.mood = *DiaryMood::byId(QStringLiteral("happy"));
        // Connected after the first load has ended, so the list records only the changes caused by
        // the write: one to loading, one back to data.
        QList<bool> loadingSeen;
        connect(controller.get(), &AsyncStateHolderBase::changed, this,
                [&] { loadingSeen.append(controller->state().isLoading()); });
        const DiaryEntry created = await(controller->addEntry(input));
        QCOMPARE(loadingSeen, (QList<bool>{true, false}));
        QCOMPARE(created.title, QStringLiteral("Untitled entry"));
        QCOMPARE(created.content, QStringLiteral("text"));
        QVERIFY(!created.location);
        QCOMPARE(created.tags, (QStringList{QStringLiteral("#work"), QStringLiteral("#life")}));
        // The clock has not moved since the save, so the times must be exactly equal.
        QCOMPARE(created.createdAt, env.clock().now());
        QCOMPARE(QUuid::fromString(created.id).version(), QUuid::Random);
        QCOMPARE(controller->state().value()->size(), 1);
        QCOMPARE(controller->state().value()->first(), created);
    }

    void updatingKeepsCreationAndTrashState()
    {
        TestEnvironment env;
        auto controller = env.container().read(diaryControllerProvider);
        DiaryEntryInput input;
        input.title = QStringLiteral("First");
        input.mood = DiaryMood::fallback();
        DiaryEntryAiAnalysis analysis;
        analysis.overviewText = QStringLiteral("Summary");
        input.aiAnalysis = analysis;
        input.location = QStringLiteral("Park");
        const DiaryEntry created = await(controller->addEntry(input));
        QVERIFY(created.aiAnalysis);

        // Without this step a creation time wrongly set anew on update would equal the old one and
        // go unnoticed.
        env.clock().advance(3600000);
        DiaryEntryInput change = input;
        change.title = QStringLiteral(" Second ");
        // A field left empty in the input must clear the stored value, not keep it: the analysis
        // and the location were both set when the entry was created.
        change.aiAnalysis = std::nullopt;
        change.location = QString();
        const DiaryEntry updated = await(controller->updateEntry(created, change));
        QCOMPARE(updated.createdAt, created.createdAt);
        QCOMPARE(updated.title, QStringLiteral("Second"));
        QVERIFY(!updated.aiAnalysis);
        QVERIFY(!updated.location);
        QCOMPARE(controller->state().value()->first(), updated);
    }

    void movingToTheTrashMovesFilesAndTellsTheTrashList()
    {
        TestEnvironment env;
        const DiaryEntry entry = addEntryWithPhotos(env, QStringLiteral("photos"), 2);
        auto live = env.container().read(diaryControllerProvider);
        auto trash = env.container().read(trashDiaryControllerProvider);
        // The trash list is loaded while still empty, so the entry seen in it later proves that
        // the move made it reload.
        QVERIFY(await(trash->future()).isEmpty());

        await(live->moveEntryToTrash(entry));
        QVERIFY(live->state().value()->isEmpty());
        // The awaited future belongs to the live list. The trash list reloads after it, hence the
        // polling.
        QTRY_COMPARE(trash->state().value()->size(), 1);
        const DiaryEntry trashed = trash->state().value()->first();
        QCOMPARE(trashed.trashedAt, std::optional<QDateTime>(env.clock().now()));
        auto storage = env.container().read(localStorageServiceProvider);
        for (int i = 0; i < 2; ++i) {
            // The file has left its live path and has a path in the trash folder, while the media
            // id stays the same.
            QCOMPARE(QFileInfo(trashed.media[i].path).absolutePath(), storage->trashImagesDirectory());
            QVERIFY(QFileInfo::exists(trashed.media[i].path));
            QVERIFY(!QFileInfo::exists(entry.media[i].path));
            QCOMPARE(trashed.media[i].id, entry.media[i].id);
        }
    }

    void aFailedTrashWriteMovesTheFilesBack()
    {
        TestEnvironment env;
        const DiaryEntry entry = addEntryWithPhotos(env, QStringLiteral("keep"), 2);
        // Installed after the entry was inserted, so the first write to be refused is the one that
        // marks the row as trashed.
        refuseUpdatesOf(dbPath(env), entry.id);
        auto live = env.container().read(diaryControllerProvider);

        const QString failure = awaitFailure(live->moveEntryToTrash(entry));
        QVERIFY2(failure.contains(QStringLiteral("write refused")), qPrintable(failure));
        QVERIFY(live->state().hasError());
        QCOMPARE(live->state().value()->size(), 1); // the last list stays readable
        for (const DiaryMedia& media : entry.media) {
            QVERIFY2(QFileInfo::exists(media.path), qPrintable(media.path));
        }
        auto storage = env.container().read(localStorageServiceProvider);
        // An empty trash folder shows that no second copy was left behind when the files went
        // back.
        QVERIFY(QDir(storage->trashImagesDirectory()).isEmpty());
    }

    void aFailedFileMoveLeavesTheListAsItWas()
    {
        TestEnvironment env;
        const DiaryEntry entry = addEntryWithPhotos(env, QStringLiteral("stuck"), 1);
        auto storage = env.container().read(localStorageServiceProvider);
        const QString trashImages = storage->trashImagesDirectory();
        // Replacing the folder with a plain file of the same name makes it impossible to place
        // anything below it.
        QVERIFY(QDir(trashImages).removeRecursively());
        writeFile(trashImages, "a file in the way");
        auto live = env.container().read(diaryControllerProvider);

        QVERIFY(!awaitFailure(live->moveEntryToTrash(entry)).isEmpty());
        // When the file move fails, the state keeps its data without an error. Compare the refused
        // database write in the test above, which puts the controller into the error state.
        QVERIFY(live->state().hasData());
        QCOMPARE(live->state().value()->size(), 1);
        QVERIFY(QFileInfo::exists(entry.media[0].path));
    }

    void restoringStopsAtTheFirstFailure()
    {
        TestEnvironment env;
        QList<DiaryEntry> entries;
        for (const QString& title : {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}) {
            entries.append(addEntryWithPhotos(env, title, 1));
        }
        auto live = env.container().read(diaryControllerProvider);
        for (const DiaryEntry& entry : entries) {
            await(live->moveEntryToTrash(entry));
        }
        auto trash = env.container().read(trashDiaryControllerProvider);
        const DiaryEntryList trashed = await(trash->future());
        QCOMPARE(ids(trashed), (QStringList{QStringLiteral("three"), QStringLiteral("two"), QStringLiteral("one")}));
        // "two" is already in the trash by now, so the next update of its row is the one made by
        // the restore.
        refuseUpdatesOf(dbPath(env), entries[1].id);

        const DiaryEntryList order{trashed[2], trashed[1], trashed[0]}; // one, two, three
        // "one" is restored, "two" runs into the trigger, and the call ends there without trying
        // "three".
        const QString failure = awaitFailure(trash->restoreEntries(order));
        QVERIFY2(failure.contains(QStringLiteral("write refused")), qPrintable(failure));
        QVERIFY(trash->state().hasError());

        // Asks the repository directly, on the worker, so that the stored rows are checked apart
        // from what any controller shows.
        const DiaryEntryList liveNow = await(
            env.container().read(storageWorkerProvider)->submit([repo = env.container().read(diaryRepositoryProvider)] {
                return repo->listEntries();
            }));
        QCOMPARE(ids(liveNow), QStringList{QStringLiteral("one")});
        // The call as a whole failed, yet one entry was written, so the live list still has to
        // pick it up.
        QTRY_COMPARE(ids(*live->state().value()), QStringList{QStringLiteral("one")});
        // The failed entry's file is back at its trash path; the third was never touched.
        QVERIFY(QFileInfo::exists(trashed[1].media[0].path));
        QVERIFY(QFileInfo::exists(trashed[0].media[0].path));
        // trashed[2] is "one", the entry that was restored: its trash path is gone, and the line
        // below finds its file at the new live path.
        QVERIFY(!QFileInfo::exists(trashed[2].media[0].path));
        QVERIFY(QFileInfo::exists(liveNow[0].media[0].path));
    }

    void emptyingTheTrash()
    {
        TestEnvironment env;
        const DiaryEntry entry = addEntryWithPhotos(env, QStringLiteral("bye"), 2);
        auto live = env.container().read(diaryControllerProvider);
        await(live->moveEntryToTrash(entry));
        auto trash = env.container().read(trashDiaryControllerProvider);
        const DiaryEntryList trashed = await(trash->future());

        int changes = 0;
        connect(trash.get(), &AsyncStateHolderBase::changed, this, [&] { ++changes; });
        // Clearing nothing must not even pass through the loading state, so no change may be
        // signalled.
        await(trash->clearTrash({}));
        QCOMPARE(changes, 0);

        await(trash->clearTrash(trashed));
        QVERIFY(trash->state().value()->isEmpty());
        // These are the paths inside the trash, taken before clearing. Deleting an entry for good
        // has to delete its files as well.
        for (const DiaryMedia& media : trashed[0].media) {
            QVERIFY(!QFileInfo::exists(media.path));
        }
    }

    void savingAnEntryWhoseRowIsGoneFails()
    {
        TestEnvironment env;
        const DiaryEntry entry = addEntryWithPhotos(env, QStringLiteral("gone"), 0);
        // The row disappears behind the controller's back, while the test still holds the entry as
        // it was saved.
        execRaw(dbPath(env), QStringLiteral("DELETE FROM diary_entries WHERE id = '%1'").arg(entry.id));
        auto live = env.container().read(diaryControllerProvider);
        await(live->future());

        DiaryEntryInput input;
        input.title = QStringLiteral("edited");
        input.mood = entry.mood;
        // The editor hears of the failure instead of a save that wrote nothing.
        QCOMPARE(awaitFailure(live->updateEntry(entry, input)),
                 QStringLiteral("The entry no longer exists: ") + entry.id);
        QVERIFY(live->state().hasError());
    }

    void moodsCreateAndReset()
    {
        TestEnvironment env;
        auto moods = env.container().read(moodLibraryControllerProvider);
        QCOMPARE(await(moods->future()).size(), 5);
        const DiaryMood created = await(moods->createMood(QStringLiteral(" 🌧 "), QStringLiteral(" Rainy ")));
        // Five moods exist, so the new one gets sort order 5 and ends up last in the list. Emoji
        // and label are stored without the surrounding spaces.
        QCOMPARE(created.sortOrder, 5);
        QVERIFY(created.id.startsWith(QStringLiteral("custom_")));
        QCOMPARE(created.label, QStringLiteral("Rainy"));
        QCOMPARE(created.emoji, QStringLiteral("🌧"));
        QCOMPARE(moods->state().value()->last(), created);

        auto live = env.container().read(diaryControllerProvider);
        DiaryEntryInput input;
        input.title = QStringLiteral("rainy day");
        input.mood = created;
        await(live->addEntry(input));
        QCOMPARE(live->state().value()->first().mood, created);

        // Removes the custom mood while an entry still uses it, which forces that entry onto the
        // fallback mood.
        await(moods->resetToDefaults());
        QCOMPARE(*moods->state().value(), DiaryMood::defaults());
        // The live list reloads on its own and now shows the fallback mood.
        QTRY_COMPARE(live->state().value()->first().mood.id, QStringLiteral("neutral"));
        QVERIFY(!live->state().isRefreshing());
    }

    void everyWriteReloadsTheOtherListsButNotTheWriter()
    {
        TestEnvironment env;
        // Built directly on the container instead of through a provider, so it has to be started
        // by hand. It is declared after env and therefore destroyed before it.
        TagCountList watcher(env.container());
        watcher.start();
        await(watcher.future());
        auto live = env.container().read(diaryControllerProvider);
        auto trash = env.container().read(trashDiaryControllerProvider);
        auto moods = env.container().read(moodLibraryControllerProvider);
        await(live->future());
        await(trash->future());
        await(moods->future());
        QCOMPARE(watcher.builds, 1);
        // Created once all lists have loaded, so it counts only what the following writes cause.
        QSignalSpy liveChanges(live.get(), &AsyncStateHolderBase::changed);

        DiaryEntryInput input;
        input.title = QStringLiteral("followed");
        const DiaryEntry created = await(live->addEntry(input));
        // Each write adds exactly one build to the first load: 2 after adding, 3 after trashing, 4
        // after restoring, 5 after creating a mood.
        QTRY_COMPARE(watcher.builds, 2);
        QTRY_COMPARE(watcher.state().value()->size(), 1);
        // The writer shows its own fresh list: loading, then data; no reload after it.
        QCOMPARE(liveChanges.count(), 2);

        await(live->moveEntryToTrash(created));
        QTRY_COMPARE(watcher.builds, 3);
        // The next line passes the content of the trash list to the restore, so the reload has to
        // have arrived first.
        QTRY_COMPARE(trash->state().value()->size(), 1);
        await(trash->restoreEntries(*trash->state().value()));
        QTRY_COMPARE(watcher.builds, 4);
        QTRY_COMPARE(live->state().value()->size(), 1);
        await(moods->createMood(QStringLiteral("🙂"), QStringLiteral("Fine")));
        QTRY_COMPARE(watcher.builds, 5);
        // The build count rises before the data is there, so the end of the refresh must be
        // awaited before the value is read.
        QTRY_VERIFY(!watcher.state().isRefreshing());
        QCOMPARE(watcher.state().value()->size(), 1);
    }

    void aFailedWriteMovesNoRevision()
    {
        TestEnvironment env;
        // With no photos there is no file to move, so the refused row update is what makes the
        // move fail.
        const DiaryEntry entry = addEntryWithPhotos(env, QStringLiteral("kept"), 0);
        auto live = env.container().read(diaryControllerProvider);
        await(live->future());
        auto revision = env.container().read(diaryRevisionProvider);
        const quint64 before = revision->value();
        refuseUpdatesOf(dbPath(env), entry.id);
        QVERIFY(!awaitFailure(live->moveEntryToTrash(entry)).isEmpty());
        // Lists reload when the revision moves. An unchanged value means that a write which stored
        // nothing triggers no reload.
        QCOMPARE(revision->value(), before);
    }

    void aReloadFromAnotherListKeepsTheLastData()
    {
        TestEnvironment env;
        addEntryWithPhotos(env, QStringLiteral("shown"), 0);
        auto live = env.container().read(diaryControllerProvider);
        await(live->future());
        auto moods = env.container().read(moodLibraryControllerProvider);
        await(moods->future());
        bool sawRefreshing = false;
        // The refreshing state is brief and could be missed by polling, so it is checked inside
        // the signal handler, where the old entry must still be readable.
        connect(live.get(), &AsyncStateHolderBase::changed, this, [&] {
            if (live->state().isRefreshing()) {
                sawRefreshing = true;
                QVERIFY(live->state().hasData());
                QCOMPARE(live->state().value()->size(), 1);
            }
        });
        // The entry was saved with the fallback mood, so changing that mood's label must show up
        // in the entry after the reload.
        await(moods->saveMood(DiaryMood::fallback().copyWith(QStringLiteral("😶"), QStringLiteral("Meh"))));
        QTRY_VERIFY(!live->state().isRefreshing());
        // Without this flag the checks in the handler could pass by never having run.
        QVERIFY(sawRefreshing);
        QCOMPARE(live->state().value()->first().mood.label, QStringLiteral("Meh"));
    }

    void resetAfterReplacingTheDatabaseReloadsTheLists()
    {
        TestEnvironment env;
        addEntryWithPhotos(env, QStringLiteral("before"), 0);
        auto live = env.container().read(diaryControllerProvider);
        QCOMPARE(await(live->future()).size(), 1);
        // Holding the old pointer keeps that object alive, so a new repository cannot get the same
        // address and the comparison at the end is reliable.
        auto oldRepository = env.container().read(diaryRepositoryProvider);

        env.container().reset(diaryDatabaseProvider);
        // Jobs already queued must finish before the file is removed, as they may still be using
        // the database.
        env.container().read(storageWorkerProvider)->drain();
        QVERIFY(QFile::remove(dbPath(env)));
        StorageWorkerGate gate(env.container());
        // The same controller object stays in use across the reset: live goes back to loading and
        // then shows the new, empty database.
        env.container().reset(diaryControllerProvider);
        QVERIFY(live->state().isLoading());
        gate.release();
        QVERIFY(await(live->future()).isEmpty());
        QVERIFY(env.container().read(diaryRepositoryProvider) != oldRepository);
    }
};

// Starts a QCoreApplication without any GUI. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestDiaryController)
#include "tst_diary_controller.moc"
