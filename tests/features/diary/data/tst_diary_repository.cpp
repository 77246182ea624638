/*
 * Checks that a diary entry's row and its media files stay in step when trashing, restoring or
 * emptying the trash is cut short, comes too late or meets a file from elsewhere. addEntry opens
 * and drops its own Store, so a test that uses it goes on through a second Store over the same
 * folder and sees what was really stored. The repository's debug messages mark its steps:
 * runKilledAt and LogMessageHook are given the text of one and act there. The step names used here
 * must therefore match the wording of those messages.
 */
#include "core/storage/local_storage_service.h"
#include "features/diary/data/diary_repository.h"
#include "features/diary/data/local/diary_database.h"
#include "support/kill_points.h"
#include "support/read_only_folder.h"
#include "support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace testing;

namespace {

// A Qt logging rule that switches on the debug messages of this category. Both the kill run and
// the hook get it, since the steps they wait for are announced as debug messages.
const QString repositoryRules = QStringLiteral("quenlow.repository.debug=true");

/// The repository as the app builds it, over the test's folder and clock.
struct Store {
    explicit Store(TestEnvironment& env)
        : database(std::make_shared<DiaryDatabase>(env.documents(), env.clockPtr()))
        , storage(std::make_shared<LocalStorageService>(env.documents()))
        , repository(database, storage, env.clockPtr())
    {
    }

    // Members are initialised in the order they are declared, and the repository is built from the
    // two pointers above it, so it has to stay last.
    std::shared_ptr<DiaryDatabase> database;
    std::shared_ptr<LocalStorageService> storage;
    SqlDiaryRepository repository;
};

/// An entry with a photo and a voice note, both real files; trashed when asked.
DiaryEntry addEntry(TestEnvironment& env, const QString& title, bool trashed)
{
    Store store(env);
    DiaryEntryInput input;
    input.title = title;
    input.mood = DiaryMood::fallback();
    // File names and media ids come from the title: "live" gives live.jpg, live.m4a, p-live and
    // v-live. Titles within one test must differ, or a later entry would overwrite the files of an
    // earlier one.
    const QString photo = QDir(store.storage->imagesDirectory()).filePath(title + QStringLiteral(".jpg"));
    const QString voice = QDir(store.storage->audioDirectory()).filePath(title + QStringLiteral(".m4a"));
    writeFile(photo, title.toUtf8() + " photo");
    writeFile(voice, title.toUtf8() + " voice");
    input.media = {
        DiaryMedia{QStringLiteral("p-") + title, MediaType::image, photo, std::nullopt, std::nullopt},
        DiaryMedia{QStringLiteral("v-") + title, MediaType::audio, voice, QStringLiteral("00:03"), std::nullopt}};
    DiaryEntry entry = store.repository.createEntry(input);
    // Trashing goes through the repository so that the files move too. The returned entry replaces
    // the created one because its media paths now point into the trash folders.
    if (trashed) {
        entry = store.repository.trashEntry(entry);
    }
    return entry;
}

/// Every media file under the data root.
QStringList mediaFiles(const TestEnvironment& env)
{
    QStringList files;
    QDirIterator it(QDir(env.dataRoot()).filePath(QStringLiteral("user_data")), QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.append(it.next());
    }
    // QDirIterator promises no order, so the list is sorted to let two snapshots be compared
    // directly.
    files.sort();
    return files;
}

} // namespace

class TestDiaryRepository final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aKillAtAnyStepLeavesEveryRowWithItsFiles_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("killAt");
        // Three steps for each of trash and restore, plus two for emptying the trash, give eight
        // rows. The second column is the full message to die at, such as "restore: row written".
        for (const char* step : {"files placed", "row written", "old names dropped"}) {
            QTest::addRow("trash, %s", step) << QStringLiteral("trash") << QByteArray("trash: ") + step;
            QTest::addRow("restore, %s", step) << QStringLiteral("restore") << QByteArray("restore: ") + step;
        }
        for (const char* step : {"rows deleted", "files deleted"}) {
            QTest::addRow("empty trash, %s", step) << QStringLiteral("empty") << QByteArray("empty trash: ") + step;
        }
    }

    // The action runs in a child that dies at the chosen step; the parent then opens the same
    // folder and checks what was left. It accepts an entry on either side of the move, as long as
    // the row and the folder of its files agree.
    void aKillAtAnyStepLeavesEveryRowWithItsFiles()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, killAt);
        TestEnvironment env;
        // One entry for each starting state: "live" is there to be trashed, "trashed" to be
        // restored, and "trashed" and "other" to be deleted together. Those an action does not
        // touch must come through unchanged in number and files.
        const DiaryEntry live = addEntry(env, QStringLiteral("live"), false);
        const DiaryEntry trashed = addEntry(env, QStringLiteral("trashed"), true);
        const DiaryEntry other = addEntry(env, QStringLiteral("other"), true);

        const ChildEnd end = runKilledAt(killAt, repositoryRules, [&] {
            // The child opens its own Store. The parent has none open at this moment: those of
            // addEntry are gone, and the one for checking comes after the child's end.
            Store store(env);
            if (action == u"trash") {
                store.repository.trashEntry(live);
            } else if (action == u"restore") {
                store.repository.restoreEntry(trashed);
            } else {
                store.repository.deleteEntriesForGood({trashed, other});
            }
        });
        // Without this check a step name that matches no message would let the action run to its
        // end, and the checks below would pass without a kill having happened.
        QVERIFY2(end.killed, "the child was to die at that step");

        // The next start: each entry is there exactly once (or, emptied, gone entirely), and
        // every file a row names exists.
        Store store(env);
        // Both lists are joined so that an entry showing up as live and as trashed at once appears
        // twice in ids and fails the comparison below.
        const QList<DiaryEntry> all = store.repository.listEntries() + store.repository.listTrashedEntries();
        QStringList ids;
        QStringList named;
        for (const DiaryEntry& entry : all) {
            ids.append(entry.id);
            QCOMPARE(entry.media.size(), 2);
            for (const DiaryMedia& media : entry.media) {
                QVERIFY2(QFileInfo::exists(media.path), qPrintable(entry.title + u' ' + media.path));
                // The folder must fit the row's own state: a row with trashedAt set names files in
                // the trash folders, one without it names files in the ordinary folders. A row
                // switched before its files were in place would fail here or at the existence
                // check.
                QCOMPARE(QFileInfo(media.path).absolutePath(),
                         entry.trashedAt ? (media.type == MediaType::image ? store.storage->trashImagesDirectory()
                                                                           : store.storage->trashAudioDirectory())
                                         : (media.type == MediaType::image ? store.storage->imagesDirectory()
                                                                           : store.storage->audioDirectory()));
                named.append(media.path);
            }
        }
        ids.sort();
        if (action == u"empty") {
            // Both kill points of this action come once the rows are deleted, so neither trashed
            // entry may reappear, even if its files are still on disk.
            QCOMPARE(ids, QStringList{live.id});
        } else {
            QStringList expected{live.id, trashed.id, other.id};
            expected.sort();
            QCOMPARE(ids, expected);
        }
        // Files no row names are at most the leftovers of the step that was cut short.
        for (const QString& file : mediaFiles(env)) {
            // Unnamed files are accepted after "files placed", "row written" and "rows deleted",
            // where old or new names are still waiting to be removed. After the last step of each
            // action there must be none.
            if (!named.contains(file)) {
                QVERIFY2(killAt != "trash: old names dropped" && killAt != "restore: old names dropped" &&
                             killAt != "empty trash: files deleted",
                         qPrintable(file));
            }
        }
    }

    // The first word of action picks the call under test and the last word what happened to the
    // row before it. The failure text is the message up to the entry's id.
    void aRowGoneOrMovedMeanwhileChangesNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("failure");
        QTest::newRow("trash a deleted entry")
            << QStringLiteral("trash deleted") << QStringLiteral("The entry is no longer in the diary: ");
        QTest::newRow("trash a trashed entry")
            << QStringLiteral("trash twice") << QStringLiteral("The entry is no longer in the diary: ");
        QTest::newRow("restore a restored entry")
            << QStringLiteral("restore twice") << QStringLiteral("The entry is no longer in the trash: ");
        QTest::newRow("update a deleted entry")
            << QStringLiteral("update deleted") << QStringLiteral("The entry no longer exists: ");
        QTest::newRow("empty a restored entry")
            << QStringLiteral("empty restored") << QStringLiteral("The entry is no longer in the trash: ");
    }

    void aRowGoneOrMovedMeanwhileChangesNothing()
    {
        QFETCH(QString, action);
        QFETCH(QString, failure);
        TestEnvironment env;
        // Restoring and emptying need an entry that starts in the trash. For "restore twice" it is
        // trashed here, restored once below, and then restored again from the outdated copy.
        const bool startTrashed = action.startsWith(u"restore") || action.startsWith(u"empty");
        const DiaryEntry entry = addEntry(env, QStringLiteral("stale"), startTrashed);
        Store store(env);
        // What another window of the list (or a slow one) did meanwhile.
        if (action.endsWith(u"deleted")) {
            // Deleting through the database removes the row alone and leaves the files on disk, so
            // the later call finds files but no row.
            store.database->deleteEntry(entry.id);
        } else if (action == u"trash twice") {
            // The result is dropped on purpose: entry keeps the state and paths from before the
            // move, as an outdated list would.
            store.repository.trashEntry(entry);
        } else {
            store.repository.restoreEntry(entry);
        }
        // Taken after the change made meanwhile, so the comparison at the end measures the failing
        // call by itself.
        const QStringList filesBefore = mediaFiles(env);
        const QList<DiaryEntry> rowsBefore = store.repository.listEntries() + store.repository.listTrashedEntries();

        try {
            if (action.startsWith(u"trash")) {
                store.repository.trashEntry(entry);
            } else if (action.startsWith(u"restore")) {
                store.repository.restoreEntry(entry);
            } else if (action.startsWith(u"update")) {
                DiaryEntryInput input;
                input.title = QStringLiteral("changed");
                store.repository.updateEntry(entry, input);
            } else {
                store.repository.deleteEntriesForGood({entry});
            }
            QFAIL("the write should fail");
        } catch (const AppException& error) {
            // The whole message is compared, not just its beginning, so it also shows that no
            // leftover files were reported.
            QCOMPARE(error.message(), failure + entry.id);
        }
        QCOMPARE(mediaFiles(env), filesBefore);
        QCOMPARE(store.repository.listEntries() + store.repository.listTrashedEntries(), rowsBefore);
    }

    // A row naming a file outside the diary (written by hand, or a link planted in a media
    // folder): trash and restore leave that file where it is, emptying the trash never deletes
    // it and names it among the files left; the entry's own files move as always.
    void filesOutsideTheDiaryAreNeverMovedOrDeleted_data()
    {
        // The rows are built before the test has its folders, so the paths hold placeholders that
        // the test fills in. The last two begin with the images folder as text, so comparing
        // prefixes would not tell them from the diary's own files. The climbing path reaches the
        // holiday photo only while the images folder lies four levels below the documents folder.
        QTest::addColumn<QString>("named");
        QTest::newRow("a path elsewhere") << QStringLiteral("{outside}");
        QTest::newRow("a link in the images folder") << QStringLiteral("{images}/planted.jpg");
        QTest::newRow("a path climbing out of the root") << QStringLiteral("{images}/../../../../Holiday photos/1.jpg");
    }

    void filesOutsideTheDiaryAreNeverMovedOrDeleted()
    {
        QFETCH(QString, named);
        TestEnvironment env;
        Store store(env);
        const QString outside = QDir(env.documentsPath()).filePath(QStringLiteral("Holiday photos/1.jpg"));
        writeFile(outside, "the user's photo");
        const QString images = store.storage->imagesDirectory();
        const QString path =
            QString(named).replace(QStringLiteral("{outside}"), outside).replace(QStringLiteral("{images}"), images);
        // Only this row needs something created at the path; the link points to the outside photo.
        // In the others the path leads to that photo by itself.
        if (named.endsWith(u"planted.jpg")) {
            QVERIFY(QFile::link(outside, path));
        }
        const QString own = QDir(images).filePath(QStringLiteral("own.jpg"));
        writeFile(own, "the diary's photo");
        DiaryEntryInput input;
        input.title = QStringLiteral("planted");
        input.mood = DiaryMood::fallback();
        // The outside file comes first and the diary's own second; the checks below rely on that
        // order surviving each move.
        input.media = {DiaryMedia{QStringLiteral("outside"), MediaType::image, path, std::nullopt, std::nullopt},
                       DiaryMedia{QStringLiteral("own"), MediaType::image, own, std::nullopt, std::nullopt}};
        const DiaryEntry created = store.repository.createEntry(input);

        const DiaryEntry trashed = store.repository.trashEntry(created);
        QCOMPARE(trashed.media.at(0).path, path);
        QVERIFY(trashed.media.at(1).path.startsWith(store.storage->trashImagesDirectory()));
        const DiaryEntry restored = store.repository.restoreEntry(trashed);
        QCOMPARE(restored.media.at(0).path, path);
        // Only the folder is compared, since the file may carry another name after its way through
        // the trash.
        QCOMPARE(QFileInfo(restored.media.at(1).path).absolutePath(), images);
        QCOMPARE(readFile(outside), QByteArray("the user's photo"));

        // Deleting for good works on trashed entries, so the restored one has to go back to the
        // trash first.
        const DiaryEntry again = store.repository.trashEntry(restored);
        const QStringList left = store.repository.deleteEntriesForGood({again});
        // The file left behind is reported by the path the row holds, not by the target of the
        // link or the resolved path.
        QCOMPARE(left, QStringList{path});
        QCOMPARE(readFile(outside), QByteArray("the user's photo"));
        QVERIFY(!QFileInfo::exists(again.media.at(1).path));
    }

    // The row is already gone when trashing starts, but the files get their new names before that
    // is noticed. The repository must then take the new names away again, and the one it cannot
    // remove has to appear in the error.
    void extraCopiesThatCannotGoAreNamedInTheFailure()
    {
        TestEnvironment env;
        const DiaryEntry entry = addEntry(env, QStringLiteral("stuck"), false);
        Store store(env);
        store.database->deleteEntry(entry.id);
        const QString trashImages = store.storage->trashImagesDirectory();

        // Right after the files got their new names the trash's images folder turns read-only:
        // the photo's new name cannot go when the row turns out to be gone.
        std::unique_ptr<ReadOnlyFolder> frozen;
        const LogMessageHook hook("trash: files placed", repositoryRules,
                                  [&] { frozen = std::make_unique<ReadOnlyFolder>(trashImages); });
        try {
            store.repository.trashEntry(entry);
            QFAIL("trashing a deleted entry should fail");
        } catch (const AppException& error) {
            // Where the folder stays writable, the photo's new name can be removed and there is
            // nothing left to report, so the test is skipped.
            if (!frozen || !frozen->isActive()) {
                QSKIP("This machine cannot make a folder read-only.");
            }
            // The leftover's name is read from the folder instead of being assumed. Exactly one
            // file is expected, the photo, as the voice note goes to a different folder.
            const QStringList left = QDir(trashImages).entryList(QDir::Files);
            QCOMPARE(left.size(), 1);
            QVERIFY2(error.message().startsWith(QStringLiteral("The entry is no longer in the diary: ")),
                     qPrintable(error.message()));
            QVERIFY2(error.message().contains(QDir(trashImages).filePath(left.first())), qPrintable(error.message()));
        }
        frozen.reset();
        // The voice note's new name went; the old names were never touched.
        QVERIFY(QDir(store.storage->trashAudioDirectory()).isEmpty());
        for (const DiaryMedia& media : entry.media) {
            QVERIFY(QFileInfo::exists(media.path));
        }
    }
};

// Runs the slots without a GUI. The moc include after it is needed because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDiaryRepository)
#include "tst_diary_repository.moc"
