/*
 * Exercises diary snapshots from end to end: taking them, thinning them, and restoring one over
 * the current diary. Most tests build a small diary on disk, act through the snapshot store or
 * service, then open the files afresh and compare entries, media bytes and the data check's
 * report. Time comes from the environment's clock, which the tests set by hand because names,
 * daily snapshots and thinning depend on it. The last tests kill a child process in the middle of
 * a restore and require that the old diary or the restored one is found whole.
 */
#include "core/storage/local_storage_service.h"
#include "features/diary/data/local/diary_database.h"
#include "features/diary/data/local/diary_snapshots.h"
#include "features/diary/services/diary_data_check.h"
#include "features/diary/services/draft_recovery.h"
#include "features/diary/services/migration_service.h"
#include "features/diary/services/snapshot_service.h"
#include "support/kill_points.h"
#include "support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing;

namespace {

/// The inode and the number of names of a file.
QPair<quint64, quint64> inodeOf(const QString& path)
{
    // The keyword "struct" is needed, since the function stat hides the type of the same name. A
    // failed call gives {0, 0}. stat follows symbolic links, so for a link the numbers are those
    // of its target.
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return {0, 0};
    }
    return {quint64(info.st_ino), quint64(info.st_nlink)};
}

// The text is derived from the title, so two entries with different titles differ in content too.
// The mood is dereferenced without a check: "happy" has to be one of the known moods.
DiaryEntry makeEntry(const QString& id, const QString& title, const QDateTime& created, QList<DiaryMedia> media = {})
{
    DiaryEntry entry;
    entry.id = id;
    entry.title = title;
    entry.content = title + QStringLiteral(" text");
    entry.mood = *DiaryMood::byId(QStringLiteral("happy"));
    entry.createdAt = created;
    entry.tags = {QStringLiteral("#day")};
    entry.media = std::move(media);
    return entry;
}

/// A diary on disk: two live entries with a photo each (one also names a file that is gone),
/// one trashed entry with a voice note. Its databases are closed when it returns.
struct Diary {
    QList<DiaryEntry> live;
    QList<DiaryEntry> trashed;
    QStringList files; ///< the media files that exist
};

// The prefix goes into ids, titles, file names and file bytes, so two diaries built with "a" and
// "b" share nothing and a test can tell which one it is reading. With "a" the files hold "photo
// one a", "photo two a" and "voice a".
Diary buildDiary(TestEnvironment& env, const QString& prefix = QStringLiteral("a"))
{
    LocalStorageService storage(env.documents());
    DiaryDatabase db(env.documents(), env.clockPtr());
    Diary diary;
    const QString photo1 = QDir(storage.imagesDirectory()).filePath(prefix + QStringLiteral("-1.jpg"));
    const QString photo2 = QDir(storage.imagesDirectory()).filePath(prefix + QStringLiteral("-2.jpg"));
    const QString voice = QDir(storage.trashAudioDirectory()).filePath(prefix + QStringLiteral("-3.m4a"));
    writeFile(photo1, "photo one " + prefix.toUtf8());
    writeFile(photo2, "photo two " + prefix.toUtf8());
    writeFile(voice, "voice " + prefix.toUtf8());
    diary.files = {photo1, photo2, voice};
    const QDateTime base = QDateTime(QDate(2026, 3, 1), QTime(8, 0));
    DiaryEntry first =
        makeEntry(prefix + QStringLiteral("-first"), QStringLiteral("First ") + prefix, base,
                  {DiaryMedia{prefix + QStringLiteral("-m1"), MediaType::image, photo1, std::nullopt, std::nullopt}});
    DiaryEntry second =
        makeEntry(prefix + QStringLiteral("-second"), QStringLiteral("Second ") + prefix, base.addDays(1),
                  {DiaryMedia{prefix + QStringLiteral("-m2"), MediaType::image, photo2, std::nullopt, std::nullopt}});
    DiaryEntry third = makeEntry(
        prefix + QStringLiteral("-third"), QStringLiteral("Third ") + prefix, base.addDays(2),
        {DiaryMedia{prefix + QStringLiteral("-m3"), MediaType::audio, voice, QStringLiteral("00:04"), std::nullopt}});
    // The trash date is what makes this one a trashed entry; its voice note was put in the trash
    // audio folder above to match. It was created on 3 March and trashed on 4 March.
    third.trashedAt = base.addDays(3);
    for (const DiaryEntry& entry : {first, second, third}) {
        db.insertEntry(entry);
    }
    // The expected lists are read back from the database and not taken from the objects above, so
    // later comparisons are between two stored forms. The listing puts the newest first, which is
    // why tests look for "Second" at the front.
    diary.live = db.listEntries();
    diary.trashed = db.listTrashedEntries();
    // Closed before returning, so that a test may copy, damage or replace the file with no
    // connection of this function still on it.
    db.close();
    return diary;
}

// Opens a connection just for this run and closes it again, so the report describes the disk as it
// is at the call. Call it again after each change; an earlier report says nothing about the new
// state.
DataCheckReport check(TestEnvironment& env)
{
    DiaryDatabase db(env.documents(), env.clockPtr());
    DataCheckReport report = DiaryDataCheck(env.dataRoot()).run(db, false);
    db.close();
    return report;
}

// Gives one line per problem with its kind, path and detail. It serves as the failure message of
// the checks, where a bare "not clean" would not tell which file is at fault. An empty report
// gives an empty text.
QString describe(const DataCheckReport& report)
{
    QStringList lines;
    for (const DataCheckProblem& problem : report.problems) {
        lines.append(DiaryDataCheck::kindName(problem.kind) + u' ' + problem.path + u' ' + problem.detail);
    }
    return lines.join(u'\n');
}

QString databaseFile(TestEnvironment& env)
{
    return QDir(env.dataRoot()).filePath(QStringLiteral("db/diary.db"));
}

/// What a diary holds, read back from the disk.
struct Contents {
    QList<DiaryEntry> live;
    QList<DiaryEntry> trashed;
    QStringList mediaBytes;
};

// The bytes are gathered through the paths in the rows, live entries first and trashed ones after,
// in listing order. Two results are therefore equal only if the rows, their order and the files
// they point to agree. A restored database whose media were lost would differ here even with
// identical entries.
Contents readContents(TestEnvironment& env)
{
    DiaryDatabase db(env.documents(), env.clockPtr());
    Contents contents{db.listEntries(), db.listTrashedEntries(), {}};
    db.close();
    for (const QList<DiaryEntry>& entries : {contents.live, contents.trashed}) {
        for (const DiaryEntry& entry : entries) {
            for (const DiaryMedia& media : entry.media) {
                contents.mediaBytes.append(QString::fromUtf8(readFile(media.path)));
            }
        }
    }
    return contents;
}

// Builds a snapshot record with no folder behind it, for the thinning rules that work on lists
// alone. The fields not set here keep their defaults; a case that needs a damaged snapshot clears
// databaseSound itself.
DiarySnapshot snapshotAt(const QString& name, const QDateTime& time, SnapshotReason reason)
{
    DiarySnapshot snapshot;
    snapshot.name = name;
    snapshot.createdAt = time;
    snapshot.reason = reason;
    return snapshot;
}

using SnapshotList = QList<DiarySnapshot>;

/// A package of another diary (built with the prefix "b") to import.
QString exportOtherDiary(TestEnvironment& source)
{
    // The package is written under the documents folder of the source environment, outside that
    // environment's data root. Callers keep the source in scope until the import is over, since
    // the returned path points into it.
    const Diary other = buildDiary(source, QStringLiteral("b"));
    return DiaryMigrationService(source.documents(), source.clockPtr())
        .exportPackage(other.live, QDir(source.documentsPath()).filePath(QStringLiteral("out")), DiaryMood::defaults(),
                       {}, other.trashed)
        .packagePath;
}

/// An unsaved editor draft that names media files (as the editor leaves one at a crash).
void writeDraftNaming(TestEnvironment& env, const QString& first, const QString& second = QString())
{
    // No database row names these files; the draft is the one thing that does. The first path is
    // stored as audio and the second as an image whatever the files are, and an empty second path
    // gives a draft with a single medium.
    RecoveredEditorDraft draft;
    draft.title = QStringLiteral("unsaved");
    draft.createdAt = QDateTime(QDate(2026, 3, 10), QTime(9, 0));
    draft.media.append(
        DiaryMedia{QStringLiteral("d1"), MediaType::audio, first, QStringLiteral("00:03"), std::nullopt});
    if (!second.isEmpty()) {
        draft.media.append(DiaryMedia{QStringLiteral("d2"), MediaType::image, second, std::nullopt, std::nullopt});
    }
    DraftRecoveryStorage(env.documents()).write(draft);
}

} // namespace

// The thinning table uses this list as a column type, so the meta-type system has to know it. The
// macro specialises a template of Qt's and so has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(SnapshotList)

class TestSnapshotService final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aSnapshotHoldsTheDatabaseAndHardLinksToTheMedia()
    {
        TestEnvironment env;
        const Diary diary = buildDiary(env);
        // The name is made from this time, with dashes in place of the colons: 09:30:00 on 15
        // December becomes "2026-12-15T09-30-00".
        env.clock().set(QDateTime(QDate(2026, 12, 15), QTime(9, 30)));
        const DiarySnapshotStore store(env.dataRoot(), env.clockPtr());

        const DiarySnapshot taken = store.take(SnapshotReason::daily);
        QCOMPARE(taken.name, QStringLiteral("2026-12-15T09-30-00"));
        // Snapshots live beside the data root, not in it, so replacing the whole root in an import
        // or a restore leaves them alone.
        QCOMPARE(QFileInfo(taken.path).absolutePath(),
                 QDir(env.documentsPath()).filePath(QStringLiteral("quenlow_snapshots")));
        // entryCount covers live entries alone, so the three entries appear as 2 and 1. The media
        // count takes both kinds together: two photos and one voice note.
        QCOMPARE(taken.entryCount, 2);
        QCOMPARE(taken.trashedCount, 1);
        QCOMPARE(taken.mediaCount, 3);
        QCOMPARE(taken.media, SnapshotMedia::hardLinks);
        QVERIFY(taken.databaseSound);

        // The listing reads the same back from the manifest.
        const QList<DiarySnapshot> listed = store.list();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().name, taken.name);
        QCOMPARE(listed.first().reason, SnapshotReason::daily);
        QCOMPARE(listed.first().createdAt, taken.createdAt);
        QCOMPARE(listed.first().entryCount, 2);
        QCOMPARE(listed.first().mediaCount, 3);
        QCOMPARE(listed.first().addedBytes, taken.addedBytes);

        for (const QString& file : diary.files) {
            // A file keeps its path relative to the data root inside the snapshot, so the snapshot
            // is laid out like a root of its own.
            const QString inSnapshot = QDir(taken.path).filePath(QDir(env.dataRoot()).relativeFilePath(file));
            const auto live = inodeOf(file);
            QCOMPARE(inodeOf(inSnapshot).first, live.first);
            // Two names for one inode: the diary's and the snapshot's. A plain copy would show a
            // different inode and a count of 1.
            QCOMPARE(live.second, quint64(2));
        }
        // The media cost nothing: the snapshots hold only the database and the manifest.
        QCOMPARE(store.spaceUsed() < taken.databaseBytes + 8192 + 4096, true);
        QVERIFY(store.spaceUsed() >= taken.databaseBytes);

        // A file deleted from the diary lives on in the snapshot, and then costs space there.
        const qint64 before = store.spaceUsed();
        // Deleting removes one name and leaves the bytes reachable through the other. The link
        // count falls from 2 to 1, and from then on the space counts as the snapshot's, which is
        // why spaceUsed grows although nothing was written.
        QVERIFY(QFile::remove(diary.files.first()));
        const QString kept = QDir(taken.path).filePath(QDir(env.dataRoot()).relativeFilePath(diary.files.first()));
        QCOMPARE(readFile(kept), QByteArray("photo one a"));
        QVERIFY(store.spaceUsed() > before);

        // The copy of the database is a sound diary of its own.
        QVERIFY(!DiarySnapshotStore::databaseProblem(taken.databaseFile()));
        // The media paths are read from the copied database, trashed entries included, hence 3.
        // The count doesn't depend on the files being there: one was deleted from the diary just
        // above.
        QCOMPARE(DiarySnapshotStore::mediaPathsOf(taken.databaseFile()).size(), 3);
    }

    void aVolumeWithoutHardLinksCopiesOnlyWhatFits_data()
    {
        QTest::addColumn<qint64>("freeBytes");
        QTest::addColumn<int>("media");
        QTest::addColumn<int>("mediaCount");
        QTest::newRow("room for copies") << qint64(1000000000) << int(SnapshotMedia::copies) << 3;
        // The reserve is set to 500 bytes below. The media take 29, so even without the database
        // 510 - 29 = 481 would fall under it.
        QTest::newRow("copies would not leave the reserve") << qint64(510) << int(SnapshotMedia::databaseOnly) << 0;
        // A negative number means the volume couldn't tell its free space. That is treated as no
        // room, so the snapshot falls back to the database alone.
        QTest::newRow("free space unknown") << qint64(-1) << int(SnapshotMedia::databaseOnly) << 0;
    }

    void aVolumeWithoutHardLinksCopiesOnlyWhatFits()
    {
        QFETCH(qint64, freeBytes);
        QFETCH(int, media);
        QFETCH(int, mediaCount);
        TestEnvironment env;
        const Diary diary = buildDiary(env);
        SnapshotVolume volume = SnapshotVolume::system();
        // Only the three volume functions are replaced, so the rest of the store runs as on a real
        // disk. A link that reports false stands for a file system without hard links and sends
        // the store to the choice between copying and leaving the media out.
        volume.hardLink = [](const QString&, const QString&) {
            return false;
        };
        volume.freeBytes = [freeBytes](const QString&) {
            return freeBytes;
        };
        volume.reserveBytes = [](const QString&) {
            return qint64(500);
        };
        const DiarySnapshotStore store(env.dataRoot(), env.clockPtr(), volume);

        const DiarySnapshot taken = store.take(SnapshotReason::manual);
        QCOMPARE(int(taken.media), media);
        QCOMPARE(taken.mediaCount, mediaCount);
        // The kind of media is read back from disk too, so a later listing can still tell a
        // snapshot without media from a complete one.
        QCOMPARE(store.list().first().media, taken.media);
        for (const QString& file : diary.files) {
            const QString inSnapshot = QDir(taken.path).filePath(QDir(env.dataRoot()).relativeFilePath(file));
            QCOMPARE(QFileInfo::exists(inSnapshot), mediaCount > 0);
            if (mediaCount > 0) {
                // A copy has an inode of its own, so a change made in place to the diary's file
                // can't reach the snapshot. With hard links both names would show the change.
                QVERIFY(inodeOf(inSnapshot).first != inodeOf(file).first);
                QCOMPARE(readFile(inSnapshot), readFile(file));
            }
        }
        // 11 + 11 + 7 bytes for the two photos and the voice note make 29. mediaBytes tells what
        // the diary's media amount to even when they were left out, while addedBytes counts them
        // only if they were copied.
        QCOMPARE(taken.mediaBytes, qint64(29));
        QCOMPARE(taken.addedBytes, taken.databaseBytes + (mediaCount > 0 ? taken.mediaBytes : 0));
    }

    // Before an import or a restore deletes the old root, its snapshot must hold the media: a
    // snapshot of the database alone is refused, and nothing is replaced.
    void aReplacementsSnapshotWithoutItsMediaIsRefused_data()
    {
        QTest::addColumn<int>("reason");
        QTest::newRow("before an import") << int(SnapshotReason::preImport);
        QTest::newRow("before a restore") << int(SnapshotReason::preRestore);
    }

    void aReplacementsSnapshotWithoutItsMediaIsRefused()
    {
        QFETCH(int, reason);
        TestEnvironment env;
        buildDiary(env);
        SnapshotVolume volume = SnapshotVolume::system();
        volume.hardLink = [](const QString&, const QString&) {
            return false;
        };
        // The same squeeze as in the test above: 510 bytes free against a reserve of 500. There a
        // manual snapshot settles for the database alone; here the reason of the snapshot turns
        // that result into a refusal.
        volume.freeBytes = [](const QString&) {
            return qint64(510);
        };
        volume.reserveBytes = [](const QString&) {
            return qint64(500);
        };
        const DiarySnapshotStore store(env.dataRoot(), env.clockPtr(), volume);
        try {
            store.take(SnapshotReason(reason));
            QFAIL("the snapshot should be refused");
        } catch (const AppException& error) {
            QVERIFY2(error.message().contains(QStringLiteral("has no hard links")), qPrintable(error.message()));
            QVERIFY2(error.message().contains(QStringLiteral("Nothing was changed.")), qPrintable(error.message()));
        }
        // Hidden entries are listed as well, because a snapshot is built under a name that starts
        // with a dot. A half-made folder or its lock file left behind by the refusal would show up
        // here.
        QCOMPARE(QDir(store.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    // What an import drops besides the diary (the settings, what a repair set aside, the media
    // of an unsaved draft) is in the snapshot taken before it.
    void theSnapshotBeforeAnImportKeepsWhatTheImportDrops()
    {
        TestEnvironment source;
        const QString package = exportOtherDiary(source);

        TestEnvironment env;
        buildDiary(env);
        const QDir root(env.dataRoot());
        // Three things that no diary row names are planted: a setting, a file a repair set aside
        // and the photo of an unsaved draft. A snapshot that followed the rows alone would lose
        // all three.
        writeFile(root.filePath(QStringLiteral("settings/theme_settings.json")), "{\"preset\": \"night\"}");
        writeFile(root.filePath(QStringLiteral("lost_and_found/user_data/diary/images/set-aside.jpg")), "set aside");
        const QString draftPhoto = root.filePath(QStringLiteral("user_data/diary/images/draft.jpg"));
        writeFile(draftPhoto, "draft photo");
        writeDraftNaming(env, draftPhoto);
        {
            DiaryDatabase open(env.documents(), env.clockPtr());
            LocalStorageService storage(env.documents());
            // The import takes its own snapshot before replacing the root; the test never asks for
            // one. The block ends the database and storage objects before the disk is examined.
            DiaryMigrationService(env.documents(), env.clockPtr()).importPackage(open, package, storage);
            open.close();
        }
        // The set-aside file is gone from the live root now, so the copy in the snapshot is what
        // the restore further down has to work from.
        QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("lost_and_found"))));
        const QList<DiarySnapshot> snapshots = DiarySnapshotStore(env.dataRoot(), env.clockPtr()).list();
        QCOMPARE(snapshots.size(), 1);
        const QDir kept(snapshots.first().path);
        QCOMPARE(readFile(kept.filePath(QStringLiteral("settings/theme_settings.json"))),
                 QByteArray("{\"preset\": \"night\"}"));
        QCOMPARE(readFile(kept.filePath(QStringLiteral("lost_and_found/user_data/diary/images/set-aside.jpg"))),
                 QByteArray("set aside"));
        QCOMPARE(readFile(kept.filePath(QStringLiteral("user_data/diary/images/draft.jpg"))),
                 QByteArray("draft photo"));
        // The count still covers the diary's own three files. The draft photo and the set-aside
        // photo are held in the snapshot without being counted.
        QCOMPARE(snapshots.first().mediaCount, 3);

        // Restoring it brings back what a repair had set aside.
        env.clock().advance(1000);
        DiaryDatabase open(env.documents(), env.clockPtr());
        DiarySnapshotService(env.dataRoot(), env.clockPtr()).restore(open, snapshots.first().name);
        open.close();
        QCOMPARE(readFile(root.filePath(QStringLiteral("lost_and_found/user_data/diary/images/set-aside.jpg"))),
                 QByteArray("set aside"));
    }

    // The media of an unsaved draft are named by no row: a restore keeps them for the draft, and
    // the data check does not take them for strays.
    void aRestoreKeepsTheMediaOfAnUnsavedDraft()
    {
        TestEnvironment env;
        buildDiary(env);
        const DiarySnapshotService service(env.dataRoot(), env.clockPtr());
        const DiarySnapshot taken = service.takeSnapshot(SnapshotReason::manual);
        const QDir root(env.dataRoot());
        // One file in the audio folder and one in the images folder, both written after the
        // snapshot. The snapshot being restored therefore holds neither, and they can come only
        // from the diary that is replaced.
        const QStringList draftFiles{root.filePath(QStringLiteral("user_data/diary/audio/voice.m4a")),
                                     root.filePath(QStringLiteral("user_data/diary/images/shot.jpg"))};
        writeFile(draftFiles[0], "voice note");
        writeFile(draftFiles[1], "camera shot");
        writeDraftNaming(env, draftFiles[0], draftFiles[1]);
        // Checked before the restore as well, so that a report of stray files afterwards can be
        // blamed on the restore and not on the setup.
        QVERIFY2(check(env).isClean(), qPrintable(describe(check(env))));

        env.clock().advance(1000);
        DiaryDatabase open(env.documents(), env.clockPtr());
        const SnapshotRestoreResult result = service.restore(open, taken.name);
        open.close();
        QCOMPARE(readFile(draftFiles[0]), QByteArray("voice note"));
        QCOMPARE(readFile(draftFiles[1]), QByteArray("camera shot"));
        const DataCheckReport report = check(env);
        QVERIFY2(report.isClean(), qPrintable(describe(report)));
        // The diary the restore replaced keeps them too.
        QVERIFY(result.previous);
        // The snapshot of the replaced diary is the way back from this restore, so it has to hold
        // the draft's files too, although the restored root also keeps them.
        QCOMPARE(readFile(QDir(result.previous->path).filePath(QStringLiteral("user_data/diary/images/shot.jpg"))),
                 QByteArray("camera shot"));
    }

    void takingFailsWithoutADiaryAndLeavesNothingHalfMade()
    {
        TestEnvironment env;
        const DiarySnapshotStore store(env.dataRoot(), env.clockPtr());
        // With no database there is nothing to take, so the call throws where it might have left
        // an empty snapshot in the list.
        QVERIFY_THROWS_EXCEPTION(AppException, store.take(SnapshotReason::manual));
        QVERIFY(store.list().isEmpty());

        // A damaged database is no snapshot, except as the bytes of a diary being replaced.
        writeFile(databaseFile(env), QByteArray(8192, 'x'));
        // databaseProblem returns an optional: a value describes the trouble, no value means the
        // database is sound. A run of "x" has no SQLite header, so it counts as damaged.
        QVERIFY(DiarySnapshotStore::databaseProblem(databaseFile(env)).has_value());
        QVERIFY_THROWS_EXCEPTION(AppException, store.take(SnapshotReason::daily));
        QCOMPARE(QDir(store.folder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        // The reason decides what happens to a damaged database. A daily snapshot of it is
        // refused, but before a restore the bytes are kept as they are, since they may be the last
        // trace of that diary. The result is marked as not restorable.
        const DiarySnapshot kept = store.take(SnapshotReason::preRestore);
        QVERIFY(!kept.isRestorable());
        QCOMPARE(readFile(kept.databaseFile()), QByteArray(8192, 'x'));
    }

    void thinningKeepsDaysWeeksMonthsAndRecentSafetySnapshots_data()
    {
        QTest::addColumn<SnapshotList>("snapshots");
        QTest::addColumn<QStringList>("thinned");
        // "Now" is Saturday 2026-03-14 12:00.
        const QDateTime now(QDate(2026, 3, 14), QTime(12, 0));
        // Counts back in calendar days and then sets the hour, so the distance to noon varies:
        // daysAgo(1, 14) is 13 March 14:00, 22 hours back, while daysAgo(1, 9) is 27 hours back.
        const auto daysAgo = [&](int days, int hour = 9) {
            return QDateTime(now.date().addDays(-days), QTime(hour, 0));
        };

        // Three days ago: the day's first and last stay, what lies between goes.
        SnapshotList sameDay{snapshotAt(QStringLiteral("late"), daysAgo(3, 10), SnapshotReason::daily),
                             snapshotAt(QStringLiteral("middle"), daysAgo(3, 9), SnapshotReason::daily),
                             snapshotAt(QStringLiteral("early"), daysAgo(3, 8), SnapshotReason::daily)};
        QTest::newRow("the first and the last of a day") << sameDay << QStringList{QStringLiteral("middle")};
        // Emptying the trash, then a snapshot by hand to be safe: the morning's daily one, the
        // only one that still holds the trashed entries, stays.
        SnapshotList aMistakeToday{snapshotAt(QStringLiteral("after"), daysAgo(0, 11), SnapshotReason::manual),
                                   snapshotAt(QStringLiteral("between"), daysAgo(0, 10), SnapshotReason::daily),
                                   snapshotAt(QStringLiteral("morning"), daysAgo(0, 8), SnapshotReason::daily)};
        QTest::newRow("everything of the last 24 hours") << aMistakeToday << QStringList();
        // The 24 hours reach back to 13 March 12:00. y14 and y13 fall inside; y10 and y9 are 26
        // and 27 hours old. y9 stays as the first of its day, so y10 is the one that goes.
        SnapshotList yesterday{snapshotAt(QStringLiteral("y14"), daysAgo(1, 14), SnapshotReason::daily),
                               snapshotAt(QStringLiteral("y13"), daysAgo(1, 13), SnapshotReason::daily),
                               snapshotAt(QStringLiteral("y10"), daysAgo(1, 10), SnapshotReason::daily),
                               snapshotAt(QStringLiteral("y9"), daysAgo(1, 9), SnapshotReason::daily)};
        QTest::newRow("24 hours reach into yesterday") << yesterday << QStringList{QStringLiteral("y10")};

        SnapshotList eightDays;
        // One snapshot a day at 09:00, from d0 on 14 March back to d7 on 7 March: one day more
        // than the rule for days covers.
        for (int day = 0; day < 8; ++day) {
            eightDays.append(snapshotAt(QStringLiteral("d%1").arg(day), daysAgo(day), SnapshotReason::daily));
        }
        // d6 (Sunday the 8th) is also the newest of its week; d7 (Saturday the 7th) is nothing.
        QTest::newRow("seven days") << eightDays << QStringList{QStringLiteral("d7")};

        SnapshotList weeks;
        // The late ones fall on 13 March, 6 March, 27, 20, 13 and 6 February, the early ones two
        // days before each. The gaps make the seven days that count days with a snapshot and not
        // the last seven on the calendar.
        for (int week = 0; week < 6; ++week) {
            weeks.append(snapshotAt(QStringLiteral("w%1").arg(week), daysAgo(week * 7 + 1), SnapshotReason::daily));
            weeks.append(
                snapshotAt(QStringLiteral("w%1-early").arg(week), daysAgo(week * 7 + 3), SnapshotReason::daily));
        }
        // Days keep the 7 newest (w0 to w3, the early ones of w0 to w2); weeks keep w0 to w3;
        // months keep the newest of March (w0) and of February (w2, the 27th).
        QTest::newRow("four weeks") << weeks
                                    << QStringList{QStringLiteral("w3-early"), QStringLiteral("w4"),
                                                   QStringLiteral("w4-early"), QStringLiteral("w5"),
                                                   QStringLiteral("w5-early")};

        SnapshotList months;
        // m0 is 1 March 2026, m11 is 1 April 2025, and m12 and m13 are 1 March and 1 February
        // 2025. With one snapshot in each month, the twelve newest months stay and the last two
        // go.
        for (int month = 0; month < 14; ++month) {
            months.append(snapshotAt(QStringLiteral("m%1").arg(month),
                                     QDateTime(QDate(2026, 3, 1).addMonths(-month), QTime(9, 0)),
                                     SnapshotReason::daily));
        }
        QTest::newRow("twelve months") << months << QStringList{QStringLiteral("m12"), QStringLiteral("m13")};

        // These four reasons get the longer protection. The rows made from them differ in nothing
        // else, so a reason that loses its protection fails under its own name.
        const SnapshotReason safety[] = {SnapshotReason::preImport, SnapshotReason::preRestore,
                                         SnapshotReason::preUpgrade, SnapshotReason::manual};
        for (const SnapshotReason reason : safety) {
            // A day's first and last stay anyway; what lies between shows the 30 days.
            SnapshotList kept{snapshotAt(QStringLiteral("today"), daysAgo(0), SnapshotReason::daily),
                              snapshotAt(QStringLiteral("recent-late"), daysAgo(29, 10), reason),
                              snapshotAt(QStringLiteral("recent-middle"), daysAgo(29, 9), reason),
                              snapshotAt(QStringLiteral("recent-early"), daysAgo(29, 8), reason),
                              snapshotAt(QStringLiteral("old-late"), daysAgo(31, 10), reason),
                              snapshotAt(QStringLiteral("old-middle"), daysAgo(31, 9), reason),
                              snapshotAt(QStringLiteral("old-early"), daysAgo(31, 8), reason)};
            // 29 days ago is 13 February and 31 days ago is 11 February, on either side of the
            // limit. Both days keep their first and last, so the middle one of the older day is
            // the sole loss.
            QTest::addRow("%s kept for 30 days", qPrintable(snapshotReasonName(reason)))
                << kept << QStringList{QStringLiteral("old-middle")};
        }
        SnapshotList daily{snapshotAt(QStringLiteral("today"), daysAgo(0), SnapshotReason::daily),
                           snapshotAt(QStringLiteral("recent-late"), daysAgo(29, 10), SnapshotReason::daily),
                           snapshotAt(QStringLiteral("recent-middle"), daysAgo(29, 9), SnapshotReason::daily),
                           snapshotAt(QStringLiteral("recent-early"), daysAgo(29, 8), SnapshotReason::daily)};
        // The same layout as above without the protected reason: at 29 days the middle one goes
        // already.
        QTest::newRow("daily ones are not kept for 30 days") << daily << QStringList{QStringLiteral("recent-middle")};
        SnapshotList undo{snapshotAt(QStringLiteral("restored"), daysAgo(0, 9), SnapshotReason::daily),
                          snapshotAt(QStringLiteral("before-restore"), daysAgo(0, 10), SnapshotReason::preRestore)};
        QTest::newRow("a restored snapshot and the one before the restore") << undo << QStringList();
        SnapshotList damaged{snapshotAt(QStringLiteral("today"), daysAgo(0), SnapshotReason::daily),
                             snapshotAt(QStringLiteral("damaged-recent"), daysAgo(29), SnapshotReason::preRestore),
                             snapshotAt(QStringLiteral("damaged-old"), daysAgo(40), SnapshotReason::preImport)};
        // A damaged snapshot has no claim to a place as the first or last of its day. There are
        // only three days here, so a sound one of 40 days would stay; the damaged one goes once
        // its 30 days are over.
        damaged[1].databaseSound = false;
        damaged[2].databaseSound = false;
        QTest::newRow("a damaged one only for 30 days") << damaged << QStringList{QStringLiteral("damaged-old")};
        SnapshotList one{snapshotAt(QStringLiteral("only"), daysAgo(900), SnapshotReason::manual)};
        QTest::newRow("the newest always stays") << one << QStringList();
        SnapshotList lastGood{snapshotAt(QStringLiteral("damaged"), daysAgo(40), SnapshotReason::preRestore),
                              snapshotAt(QStringLiteral("good"), daysAgo(400), SnapshotReason::daily)};
        // The newest of the list is damaged and past 30 days, so it goes. The good one stays
        // though it is 400 days old: "newest" is judged among the snapshots that can be restored.
        lastGood[0].databaseSound = false;
        QTest::newRow("the newest whole one stays behind a damaged newer one")
            << lastGood << QStringList{QStringLiteral("damaged")};
    }

    void thinningKeepsDaysWeeksMonthsAndRecentSafetySnapshots()
    {
        QFETCH(SnapshotList, snapshots);
        QFETCH(QStringList, thinned);
        // The rules take the list and the time as arguments and touch no disk. Both sides are
        // sorted before the comparison, so the order in which names are returned is left open.
        QStringList got = DiarySnapshotStore::namesToThin(snapshots, QDateTime(QDate(2026, 3, 14), QTime(12, 0)));
        got.sort();
        thinned.sort();
        QCOMPARE(got, thinned);
    }

    void thinningRemovesSnapshotsFromTheDisk()
    {
        TestEnvironment env;
        buildDiary(env);
        const DiarySnapshotStore store(env.dataRoot(), env.clockPtr());
        // Three snapshots on one day, then the clock goes to 3 March 09:00. They are 48, 47 and 46
        // hours old by then, past the 24 hours in which everything stays, so the middle one can
        // go.
        env.clock().set(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        const DiarySnapshot first = store.take(SnapshotReason::daily);
        env.clock().set(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        const DiarySnapshot middle = store.take(SnapshotReason::daily);
        env.clock().set(QDateTime(QDate(2026, 3, 1), QTime(11, 0)));
        const DiarySnapshot last = store.take(SnapshotReason::daily);
        env.clock().set(QDateTime(QDate(2026, 3, 3), QTime(9, 0)));
        // A snapshot cut off half-way by a run that died (its lock file left behind too), and one
        // that another run is building right now.
        const QString dead = QDir(store.folder()).filePath(QStringLiteral(".partial-2026-03-01T12-00-00"));
        writeFile(QDir(dead).filePath(QStringLiteral("db/diary.db")), "half");
        // Written in the form QLockFile uses, with the process id on the first line. No running
        // process is expected to have this id, so the lock counts as stale and the folder under it
        // may be cleared.
        writeFile(dead + QStringLiteral(".lock"), "999999999\nquenlow\n\n");
        // One that died between making its lock file and writing who it is.
        const QString deadEarly = QDir(store.folder()).filePath(QStringLiteral(".partial-2026-03-01T12-30-00"));
        writeFile(QDir(deadEarly).filePath(QStringLiteral("db/diary.db")), "hardly begun");
        writeFile(deadEarly + QStringLiteral(".lock"), "");
        // A lock file without a folder, as a run leaves it that died before making the folder. It
        // has to go too, or such files would pile up.
        writeFile(QDir(store.folder()).filePath(QStringLiteral(".partial-2026-03-01T13-00-00.lock")), "");
        const QString building = QDir(store.folder()).filePath(QStringLiteral(".partial-2026-03-03T08-59-59"));
        writeFile(QDir(building).filePath(QStringLiteral("db/diary.db")), "in the making");
        // This lock is really held, by the test's own process. It is the one difference between
        // this folder and the dead ones, so it is the lock and not the folder's age that protects
        // a snapshot being built.
        QLockFile buildingLock(building + QStringLiteral(".lock"));
        QVERIFY(buildingLock.tryLock(0));

        // A link named like a hidden folder, to a folder of the user's: never emptied.
        writeFile(QDir(env.documentsPath()).filePath(QStringLiteral("Holiday/1.jpg")), "one");
        QVERIFY(QFile::link(QDir(env.documentsPath()).filePath(QStringLiteral("Holiday")),
                            QDir(store.folder()).filePath(QStringLiteral(".partial-x"))));

        // The result names the finished snapshots that were thinned. The half-made folders are
        // cleared in the same call but aren't reported.
        QCOMPARE(store.thin(), QStringList{middle.name});
        QCOMPARE(readFile(QDir(env.documentsPath()).filePath(QStringLiteral("Holiday/1.jpg"))), QByteArray("one"));
        // Removes the link and not its target. That this succeeds also shows that thinning left
        // the link in place; it is taken away here so that the listings below hold only the
        // store's own folders.
        QVERIFY(QFile::remove(QDir(store.folder()).filePath(QStringLiteral(".partial-x"))));
        // Both dead folders are gone and the locked one is left. A dot sorts before the digits, so
        // the hidden folder comes first.
        QCOMPARE(QDir(store.folder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral(".partial-2026-03-03T08-59-59"), first.name, last.name}));
        QCOMPARE(readFile(QDir(building).filePath(QStringLiteral("db/diary.db"))), QByteArray("in the making"));
        QCOMPARE(check(env).isClean(), true);
        buildingLock.unlock();
        // With the lock released the same folder counts as abandoned. This listing includes files,
        // so it also shows that no lock file outlived its folder.
        store.thin();
        QCOMPARE(QDir(store.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{first.name, last.name}));
    }

    // Two runs that take a snapshot in the same second (two commands, a command beside the
    // window) each get a folder of their own.
    void snapshotsOfTheSameInstantNeverShareAFolder()
    {
        TestEnvironment env;
        buildDiary(env);
        const DiarySnapshotStore store(env.dataRoot(), env.clockPtr());
        // Another run holds the first name of this second while it builds.
        QDir().mkpath(store.folder());
        const QString otherRun = QDir(store.folder())
                                     .filePath(QStringLiteral(".partial-") +
                                               env.clock().now().toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss")));
        writeFile(QDir(otherRun).filePath(QStringLiteral("db/diary.db")), "the other run's");
        // The folder name follows the clock's present second, the very name that take would choose
        // first. The lock makes it look like a run at work, so the store has to pass over it and
        // not clear it.
        QLockFile otherLock(otherRun + QStringLiteral(".lock"));
        QVERIFY(otherLock.tryLock(0));

        const DiarySnapshot a = store.take(SnapshotReason::manual);
        const DiarySnapshot b = store.take(SnapshotReason::manual);
        // The clock stands still between the calls. The plain name is held by the other run and
        // "-2" goes to the first snapshot, so the second gets "-3".
        QVERIFY(a.name.endsWith(QStringLiteral("-2")));
        QVERIFY(b.name.endsWith(QStringLiteral("-3")));
        QCOMPARE(readFile(QDir(otherRun).filePath(QStringLiteral("db/diary.db"))), QByteArray("the other run's"));
        QCOMPARE(store.list().size(), 2);
        for (const DiarySnapshot& snapshot : store.list()) {
            QVERIFY(!DiarySnapshotStore::databaseProblem(snapshot.databaseFile()));
        }
    }

    // The snapshot before an import holds the diary that was replaced: the day's snapshot of the
    // imported diary is still due.
    void theDailySnapshotAfterAnImportIsOfTheImportedDiary()
    {
        TestEnvironment env;
        buildDiary(env);
        const DiarySnapshotStore store(env.dataRoot(), env.clockPtr());
        env.clock().set(QDateTime(QDate(2026, 3, 2), QTime(8, 0)));
        store.take(SnapshotReason::preImport);
        env.clock().set(QDateTime(QDate(2026, 3, 2), QTime(8, 5)));
        // Five minutes after the snapshot made for the import, on the same day, a daily one is
        // still due. Only then is the day covered, so the next call returns nothing.
        const std::optional<DiarySnapshot> daily = store.takeDailyIfDue();
        QVERIFY(daily);
        QCOMPARE(daily->reason, SnapshotReason::daily);
        QVERIFY(!store.takeDailyIfDue());
    }

    void theDailySnapshotIsTakenOncePerDayUnlessTurnedOff()
    {
        TestEnvironment env;
        const DiarySnapshotStore store(env.dataRoot(), env.clockPtr());
        // No diary yet: the daily call returns an empty optional where take would throw, so it can
        // run at each start without special care for a new user.
        QVERIFY(!store.takeDailyIfDue());
        buildDiary(env);
        env.clock().set(QDateTime(QDate(2026, 3, 2), QTime(8, 0)));
        const std::optional<DiarySnapshot> morning = store.takeDailyIfDue();
        QVERIFY(morning);
        QCOMPARE(morning->reason, SnapshotReason::daily);
        // Fourteen hours later but on the same date, so nothing is due. What counts is the
        // calendar day and not the hours passed.
        env.clock().set(QDateTime(QDate(2026, 3, 2), QTime(22, 0)));
        QVERIFY(!store.takeDailyIfDue());
        QVERIFY(store.dailyEnabled());
        // Switched off, a new day brings no snapshot. Switched on again, the one for 3 March is
        // taken at once, which makes two with that of 2 March.
        store.setDailyEnabled(false);
        QVERIFY(!store.dailyEnabled());
        env.clock().set(QDateTime(QDate(2026, 3, 3), QTime(8, 0)));
        QVERIFY(!store.takeDailyIfDue());
        store.setDailyEnabled(true);
        QVERIFY(store.takeDailyIfDue());
        QCOMPARE(store.list().size(), 2);
    }

    void aSchemaUpgradeIsPrecededByASnapshot()
    {
        TestEnvironment env;
        buildDiary(env);
        {
            // The file as an older version of the app left it.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
            db.setDatabaseName(databaseFile(env));
            QVERIFY(db.open());
            // Only the version number is set back; the tables stay as they are. That is enough for
            // the next opening to treat the file as one to upgrade.
            QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = 4"));
            db.close();
        }
        // Comes after the block on purpose: Qt wants no QSqlDatabase object of a connection left
        // when the connection is removed.
        QSqlDatabase::removeDatabase(QStringLiteral("older"));

        auto database = env.container().read(diaryDatabaseProvider);
        // The query is submitted to the storage worker and awaited, so the upgrade and its
        // snapshot are finished before the test looks at the disk.
        QCOMPARE(await(env.container().read(storageWorkerProvider)->submit([database] {
                     return database->listEntries().size();
                 })),
                 qsizetype(2));
        const QList<DiarySnapshot> snapshots = DiarySnapshotStore(env.dataRoot(), env.clockPtr()).list();
        QCOMPARE(snapshots.size(), 1);
        QCOMPARE(snapshots.first().reason, SnapshotReason::preUpgrade);
        QCOMPARE(snapshots.first().entryCount, 2);
        // The worker is emptied first so that no queued job still uses the database when its
        // provider is reset, and again afterwards for whatever the reset itself hands to the
        // worker.
        drainStorage(env.container());
        env.container().reset(diaryDatabaseProvider);
        drainStorage(env.container());
    }

    void aRestoreBringsBackADiaryWhoseDatabaseIsDamaged()
    {
        TestEnvironment env;
        const Diary diary = buildDiary(env);
        const DiarySnapshotService service(env.dataRoot(), env.clockPtr());
        const DiarySnapshot good = service.takeSnapshot(SnapshotReason::daily);
        writeFile(QDir(env.dataRoot()).filePath(QStringLiteral("settings/theme_settings.json")),
                  "{\"preset\":\"night\"}");
        // Damaged bytes where the database was: nothing opens it.
        QFile file(databaseFile(env));
        // ReadWrite doesn't truncate, so only the first 100 bytes are overwritten, which is the
        // length of the SQLite header. The rest of the file is intact but useless without it.
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(100, '\xff'));
        file.close();
        QVERIFY(DiarySnapshotStore::databaseProblem(databaseFile(env)));
        QCOMPARE(service.newestRestorable()->name, good.name);

        env.clock().advance(60000);
        DiaryDatabase open(env.documents(), env.clockPtr());
        // The damaged diary can't be opened, yet it is kept like any other before the swap. That
        // is why there is a previous snapshot here and why it isn't restorable.
        const SnapshotRestoreResult result = service.restore(open, good.name);
        QCOMPARE(result.restored.name, good.name);
        QVERIFY(result.previous);
        QVERIFY(!result.previous->isRestorable());

        QVERIFY(!DiarySnapshotStore::databaseProblem(databaseFile(env)));
        const Contents contents = readContents(env);
        // The rows must match the diary as first built, and the three media files must be
        // reachable through their paths.
        QCOMPARE(contents.live, diary.live);
        QCOMPARE(contents.trashed, diary.trashed);
        QCOMPARE(contents.mediaBytes.size(), 3);
        // The settings stay as they were before the restore.
        QCOMPARE(readFile(QDir(env.dataRoot()).filePath(QStringLiteral("settings/theme_settings.json"))),
                 QByteArray("{\"preset\":\"night\"}"));
        const DataCheckReport report = check(env);
        QVERIFY2(report.isClean(), qPrintable(describe(report)));
        // The newest good snapshot is still the one restored: the damaged diary is not offered.
        QCOMPARE(service.newestRestorable()->name, good.name);
    }

    void aRestoreUndoesAnImport()
    {
        TestEnvironment source;
        const QString package = exportOtherDiary(source);

        TestEnvironment env;
        const Diary diary = buildDiary(env);
        const Contents before = readContents(env);
        {
            DiaryDatabase open(env.documents(), env.clockPtr());
            LocalStorageService storage(env.documents());
            DiaryMigrationService(env.documents(), env.clockPtr()).importPackage(open, package, storage);
            open.close();
        }
        // Proof that the import did replace the diary. Without it, the comparisons after the
        // restore would also pass if nothing had happened at all.
        QCOMPARE(readContents(env).live.first().title, QStringLiteral("Second b"));

        const DiarySnapshotService service(env.dataRoot(), env.clockPtr());
        const QList<DiarySnapshot> snapshots = service.store().list();
        QCOMPARE(snapshots.size(), 1);
        QCOMPARE(snapshots.first().reason, SnapshotReason::preImport);

        env.clock().advance(1000);
        DiaryDatabase open(env.documents(), env.clockPtr());
        const SnapshotRestoreResult result = service.restore(open, snapshots.first().name);
        open.close();
        const Contents after = readContents(env);
        // Rows and media bytes are compared separately, because the rows could come back right
        // while their files still belonged to the imported diary.
        QCOMPARE(after.live, before.live);
        QCOMPARE(after.trashed, before.trashed);
        QCOMPARE(after.mediaBytes, before.mediaBytes);
        const DataCheckReport report = check(env);
        QVERIFY2(report.isClean(), qPrintable(describe(report)));

        // The imported diary was kept in turn: restoring it undoes the restore.
        QVERIFY(result.previous);
        QCOMPARE(result.previous->reason, SnapshotReason::preRestore);
        env.clock().advance(1000);
        DiaryDatabase reopened(env.documents(), env.clockPtr());
        // The name comes from the first restore's result and not from a search of the list, so it
        // is sure to be the snapshot of the imported diary.
        service.restore(reopened, result.previous->name);
        reopened.close();
        QCOMPARE(readContents(env).live.first().title, QStringLiteral("Second b"));
        QVERIFY(check(env).isClean());
        Q_UNUSED(diary);
    }

    void aRestoreRefusesWhatCannotBeRestored()
    {
        TestEnvironment env;
        buildDiary(env);
        const DiarySnapshotService service(env.dataRoot(), env.clockPtr());
        const DiarySnapshot good = service.takeSnapshot(SnapshotReason::manual);
        const Contents before = readContents(env);
        DiaryDatabase open(env.documents(), env.clockPtr());
        // Among the names are one that no snapshot has and one that climbs out of the snapshots
        // folder to the data root beside it. A name has to match a listed snapshot and is not
        // simply joined to a path.
        for (const QString& name :
             {QStringLiteral("2020-01-01T00-00-00"), QStringLiteral("../quenlow"), QStringLiteral("")}) {
            QVERIFY_THROWS_EXCEPTION(AppException, service.restore(open, name));
        }
        // A snapshot whose database was damaged after it was taken.
        QFile file(good.databaseFile());
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The damage comes after the snapshot was taken, so its manifest still describes a good
        // one. The restore has to look at the database itself to notice.
        file.write(QByteArray(100, '\xff'));
        file.close();
        try {
            service.restore(open, good.name);
            QFAIL("the restore should refuse a damaged snapshot");
        } catch (const AppException& error) {
            QVERIFY2(error.message().contains(QStringLiteral("damaged")), qPrintable(error.message()));
        }
        open.close();
        QCOMPARE(readContents(env).live, before.live);
        // The count is still 1, so the refusal comes before the current diary is copied: a failed
        // attempt leaves no extra snapshot behind.
        QCOMPARE(service.store().list().size(), 1);
    }

    // A snapshot folder copied in by hand may hold a link to a file elsewhere (a restore would
    // land the link in the diary, which then moves and deletes what it points to) or a pipe.
    void aRestoreRefusesASnapshotHoldingLinksOrPipes_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::newRow("a link to a file elsewhere") << QStringLiteral("user_data/diary/images/passwd.jpg");
        QTest::newRow("a media file replaced by a link") << QStringLiteral("user_data/diary/images/a-1.jpg");
        QTest::newRow("a link to a folder elsewhere") << QStringLiteral("user_data/diary/video");
        QTest::newRow("a pipe") << QStringLiteral("user_data/diary/images/fifo.jpg");
    }

    void aRestoreRefusesASnapshotHoldingLinksOrPipes()
    {
        QFETCH(QString, planted);
        TestEnvironment env;
        buildDiary(env);
        const DiarySnapshotService service(env.dataRoot(), env.clockPtr());
        const DiarySnapshot good = service.takeSnapshot(SnapshotReason::manual);
        const QString outside = QDir(env.documentsPath()).filePath(QStringLiteral("private/passwd"));
        // The target sits outside both the data root and the snapshots folder. Its bytes are
        // compared at the end, to show that the refusal neither moved nor changed it.
        writeFile(QDir(outside).filePath(QStringLiteral("secret.jpg")), "secret");
        const QString path = QDir(good.path).filePath(planted);
        // The result is ignored because most of the planted paths don't exist yet. For a-1.jpg
        // this removes the snapshot's name for the file; the diary has its own name for it and
        // keeps its photo.
        QFile::remove(path);
        if (planted.endsWith(u"fifo.jpg")) {
            // Opening a pipe for reading waits until someone writes to it, so a restore that tried
            // to copy this one could hang. It has to be recognised by its type before it is
            // opened.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (planted.endsWith(u"video")) {
            QVERIFY(QFile::link(outside, path));
        } else {
            QVERIFY(QFile::link(QDir(outside).filePath(QStringLiteral("secret.jpg")), path));
        }
        const Contents before = readContents(env);

        DiaryDatabase open(env.documents(), env.clockPtr());
        try {
            service.restore(open, good.name);
            QFAIL("the restore should refuse the snapshot");
        } catch (const AppException& error) {
            // The message must name the planted path, so the user can find the entry, and the
            // check can't pass on a refusal for another cause.
            QVERIFY2(error.message().contains(path) && error.message().contains(QStringLiteral("not a regular file")),
                     qPrintable(error.message()));
        }
        open.close();
        QCOMPARE(readContents(env).mediaBytes, before.mediaBytes);
        QCOMPARE(service.store().list().size(), 1);
        QCOMPARE(readFile(QDir(outside).filePath(QStringLiteral("secret.jpg"))), QByteArray("secret"));
        QVERIFY(!QFileInfo::exists(QDir(env.dataRoot()).filePath(QStringLiteral("user_data/diary/images/passwd.jpg"))));
    }

    // A row naming a link out of the diary, or a file elsewhere: the snapshot takes in neither.
    void aSnapshotTakesInNoFileFromElsewhere()
    {
        TestEnvironment env;
        const Diary diary = buildDiary(env);
        const QString outside = QDir(env.documentsPath()).filePath(QStringLiteral("private/secret.jpg"));
        writeFile(outside, "secret");
        QVERIFY(QFile::remove(diary.files.at(0)));
        // The row of the first photo still names a path inside the diary, but that path now leads
        // outside. A check of the path's text alone would let it through.
        QVERIFY(QFile::link(outside, diary.files.at(0)));
        const QString database = databaseFile(env);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            db.setDatabaseName(database);
            QVERIFY(db.open());
            QSqlQuery query(db);
            // The second case is the reverse: a regular file, but at a path outside the data root.
            // The row is changed through a plain SQLite connection, past whatever the diary's own
            // code would do.
            QVERIFY(query.exec(QStringLiteral("UPDATE diary_media SET path = '%1' WHERE id = 'a-m2'").arg(outside)));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));

        const DiarySnapshot taken = DiarySnapshotStore(env.dataRoot(), env.clockPtr()).take(SnapshotReason::manual);
        QCOMPARE(taken.mediaCount, 1);
        // Both refused files are counted as missing and don't make the snapshot fail: one taken,
        // two missing, three in the rows.
        QCOMPARE(taken.mediaMissing, 2);
        QStringList held;
        // The System flag adds entries that are neither plain files nor folders, such as pipes and
        // broken links, which the Files filter alone would leave out.
        QDirIterator it(taken.path, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QVERIFY2(!QFileInfo(file).isSymLink(), qPrintable(file));
            held.append(QDir(taken.path).relativeFilePath(file));
        }
        held.sort();
        // The exact list also shows that a-2.jpg was left out. It still lies in the images folder,
        // but since the change above no row names it.
        QCOMPARE(held, (QStringList{QStringLiteral("db/diary.db"), QStringLiteral("manifest.json"),
                                    QStringLiteral("user_data/trash/audio/a-3.m4a")}));
    }

    void aRestoreKilledAtAnyPointLeavesOneWholeDiary_data()
    {
        QTest::addColumn<QByteArray>("killAt");
        // The rows follow the order in which a restore reaches these points. The first two lie in
        // the snapshot of the current diary, before anything is replaced, and the others follow
        // the swap of the roots to its end.
        QTest::newRow("previous diary copied") << QByteArray("Snapshot database copied");
        QTest::newRow("previous diary's media linked") << QByteArray("Snapshot media placed");
        QTest::newRow("previous diary kept") << QByteArray("Restore: the current diary is kept as a snapshot");
        QTest::newRow("restored root built") << QByteArray("Restore: the restored data root is built");
        QTest::newRow("previous root set aside") << QByteArray("Restore: the previous data root is set aside");
        QTest::newRow("restored root in place") << QByteArray("Restore: the restored data root is in place");
        QTest::newRow("finished") << QByteArray("Restore: finished");
    }

    void aRestoreKilledAtAnyPointLeavesOneWholeDiary()
    {
        QFETCH(QByteArray, killAt);
        // Built before the child starts, so the parent holds the expected contents and judges the
        // disk after the child's death. A new case for each row keeps one kill from affecting the
        // next.
        RestoreCase restore;
        const ChildEnd end = runKilledAt(killAt, QStringLiteral("quenlow.snapshots.debug=true"), [&] {
            DiaryDatabase open(restore.env.documents(), restore.env.clockPtr());
            restore.service().restore(open, restore.target.name);
        });
        // Without this the row would also pass if its text no longer matched a message of the
        // restore: the child would finish unharmed and the diary would be whole.
        QVERIFY(end.killed);
        verifyOneWholeDiary(restore, QString::fromUtf8(killAt));
    }

    void aRestoreKilledAtRandomInstantsLeavesOneWholeDiary()
    {
        // How long a restore takes here, so that the kills spread over all of it.
        qint64 duration = 0;
        {
            RestoreCase restore;
            QElapsedTimer timer;
            timer.start();
            const ChildEnd end = runKilledAt({}, QString(), [&] {
                DiaryDatabase open(restore.env.documents(), restore.env.clockPtr());
                restore.service().restore(open, restore.target.name);
            });
            // Nanoseconds to microseconds, the unit usleep takes. The measured time includes
            // starting the child, so it comes out a little longer than the restore.
            duration = timer.nsecsElapsed() / 1000;
            QCOMPARE(end.exitCode, 0);
            verifyOneWholeDiary(restore, QStringLiteral("no kill"));
            // A failed check in the helper returns from the helper alone, so the caller has to ask
            // and stop by itself. Otherwise the rounds would go on after a failure and bury the
            // first message.
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        // A new seed on each run covers other instants over time. It is logged and repeated in the
        // failure messages, so the delays of a failed run can be drawn again.
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("random kills with seed %u; a restore took %lld us", seed, duration);
        QRandomGenerator random(seed);
        int killed = 0;
        for (int round = 0; round < 12; ++round) {
            RestoreCase restore;
            // bounded needs an upper limit above zero, hence the maximum with 1. For a restore of
            // 8000 us the delay lies between 0 and 7999.
            const qint64 delay = random.bounded(std::max<qint64>(duration, 1));
            const pid_t child = ::fork();
            if (child == 0) {
                // The child is a copy of the whole test process. It must not return into the test
                // runner or run destructors that could clean up the parent's files, so both ways
                // out are _exit, with code 1 for an exception.
                try {
                    DiaryDatabase open(restore.env.documents(), restore.env.clockPtr());
                    restore.service().restore(open, restore.target.name);
                } catch (...) {
                    ::_exit(1);
                }
                ::_exit(0);
            }
            // Not a wait for something to happen: the instant the child dies.
            ::usleep(useconds_t(delay));
            ::kill(child, SIGKILL);
            const ChildEnd end = waitForChild(child);
            // A short restore may end before the signal, which is fine with exit code 0. Code 1
            // means that the restore threw, and that fails the round.
            QVERIFY(end.killed || end.exitCode == 0);
            // Counts the rounds in which the signal came in time. If it stayed at zero, the test
            // would have watched twelve undisturbed restores and shown nothing about kills.
            killed += end.killed ? 1 : 0;
            verifyOneWholeDiary(
                restore,
                QStringLiteral("killed %1 us into a restore of %2 us (seed %3)").arg(delay).arg(duration).arg(seed));
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        // The kills land inside the restore, not after it, most of the time.
        QVERIFY2(killed > 0, qPrintable(QStringLiteral("seed %1").arg(seed)));
    }

private:
    /// A diary with a snapshot, and one more entry with a photo written after it: restoring the
    /// snapshot brings back the diary without that entry.
    struct RestoreCase {
        RestoreCase()
        {
            buildDiary(env);
            // The order matters: the snapshot and the record of its contents come before the later
            // entry. restored then has two live entries and previous has three, so a look at the
            // diary tells which of them it is.
            target = service().takeSnapshot(SnapshotReason::daily);
            restored = readContents(env);
            LocalStorageService storage(env.documents());
            DiaryDatabase db(env.documents(), env.clockPtr());
            const QString photo = QDir(storage.imagesDirectory()).filePath(QStringLiteral("later.jpg"));
            writeFile(photo, "later photo");
            db.insertEntry(makeEntry(
                QStringLiteral("later"), QStringLiteral("Later"), QDateTime(QDate(2026, 3, 10), QTime(9, 0)),
                {DiaryMedia{QStringLiteral("later-m"), MediaType::image, photo, std::nullopt, std::nullopt}}));
            db.close();
            previous = readContents(env);
            // Moves the clock on, so the snapshot that the restore takes of the current diary gets
            // a later time than the target.
            env.clock().advance(60000);
        }
        // Made anew on each call, so the child's service and the one used for checking afterwards
        // share nothing but the files.
        DiarySnapshotService service() const { return DiarySnapshotService(env.dataRoot(), env.clockPtr()); }

        TestEnvironment env;
        DiarySnapshot target;
        // The two outcomes a killed restore may leave: the snapshot's contents here, and those of
        // the diary with the later entry below.
        Contents restored;
        Contents previous;
    };

    /// What the next start finds: the previous diary or the restored one, whole and clean, and
    /// the snapshot that was being restored untouched.
    static void verifyOneWholeDiary(RestoreCase& restore, const QString& label)
    {
        TestEnvironment& env = restore.env;
        // Has to come before the diary is read. A kill between setting the old root aside and
        // putting the new one in place leaves no root under the usual name, and this step settles
        // which of the two stays.
        DiaryMigrationService::recoverInterruptedImport(env.dataRoot());
        // Exactly the data root and the snapshots folder may remain, so a root set aside or half
        // built under a visible name would fail here. Hidden folders aren't listed.
        QCOMPARE(QDir(env.documentsPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("quenlow"), QStringLiteral("quenlow_snapshots")}));
        const Contents now = readContents(env);
        // Rows and bytes have to come from the same diary. The restored database with the previous
        // media, or the other way round, matches neither side and fails.
        const bool isPrevious = now.live == restore.previous.live && now.mediaBytes == restore.previous.mediaBytes;
        const bool isRestored = now.live == restore.restored.live && now.mediaBytes == restore.restored.mediaBytes;
        QVERIFY2(isPrevious || isRestored,
                 qPrintable(label + QStringLiteral(": %1 live entries").arg(now.live.size())));
        // The later entry is a live one, so the trash is the same before and after a restore and
        // one expected list serves both outcomes.
        QCOMPARE(now.trashed, restore.previous.trashed);
        const DataCheckReport report = check(env);
        QVERIFY2(report.isClean(), qPrintable(label + u'\n' + describe(report)));
        // The target must still be listed and sound whatever the outcome, so that the user can
        // start the same restore again.
        QVERIFY(restore.service().store().find(restore.target.name));
        QVERIFY(!DiarySnapshotStore::databaseProblem(restore.target.databaseFile()));
    }
};

QTEST_GUILESS_MAIN(TestSnapshotService)
#include "tst_snapshot_service.moc"
