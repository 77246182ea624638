#include "core/storage/local_storage_service.h"
#include "features/diary/data/local/diary_database.h"
#include "features/diary/data/local/diary_snapshots.h"
#include "features/diary/services/diary_data_check.h"
#include "features/diary/services/migration_service.h"
#include "features/diary/services/snapshot_service.h"
#include "support/kill_points.h"
#include "support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return {0, 0};
    }
    return {quint64(info.st_ino), quint64(info.st_nlink)};
}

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
    third.trashedAt = base.addDays(3);
    for (const DiaryEntry& entry : {first, second, third}) {
        db.insertEntry(entry);
    }
    diary.live = db.listEntries();
    diary.trashed = db.listTrashedEntries();
    db.close();
    return diary;
}

DataCheckReport check(TestEnvironment& env)
{
    DiaryDatabase db(env.documents(), env.clockPtr());
    DataCheckReport report = DiaryDataCheck(env.dataRoot()).run(db, false);
    db.close();
    return report;
}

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

DiarySnapshot snapshotAt(const QString& name, const QDateTime& time, SnapshotReason reason)
{
    DiarySnapshot snapshot;
    snapshot.name = name;
    snapshot.createdAt = time;
    snapshot.reason = reason;
    return snapshot;
}

using SnapshotList = QList<DiarySnapshot>;

} // namespace

Q_DECLARE_METATYPE(SnapshotList)

class TestSnapshotService final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aSnapshotHoldsTheDatabaseAndHardLinksToTheMedia()
    {
        TestEnvironment env;
        const Diary diary = buildDiary(env);
        env.clock().set(QDateTime(QDate(2026, 12, 15), QTime(9, 30)));
        const DiarySnapshotStore store(env.dataRoot(), env.clockPtr());

        const DiarySnapshot taken = store.take(SnapshotReason::daily);
        QCOMPARE(taken.name, QStringLiteral("2026-12-15T09-30-00"));
        QCOMPARE(QFileInfo(taken.path).absolutePath(),
                 QDir(env.documentsPath()).filePath(QStringLiteral("quenlow_snapshots")));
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
            const QString inSnapshot = QDir(taken.path).filePath(QDir(env.dataRoot()).relativeFilePath(file));
            const auto live = inodeOf(file);
            QCOMPARE(inodeOf(inSnapshot).first, live.first);
            QCOMPARE(live.second, quint64(2));
        }
        // The media cost nothing: the snapshots hold only the database and the manifest.
        QCOMPARE(store.spaceUsed() < taken.databaseBytes + 8192 + 4096, true);
        QVERIFY(store.spaceUsed() >= taken.databaseBytes);

        // A file deleted from the diary lives on in the snapshot, and then costs space there.
        const qint64 before = store.spaceUsed();
        QVERIFY(QFile::remove(diary.files.first()));
        const QString kept = QDir(taken.path).filePath(QDir(env.dataRoot()).relativeFilePath(diary.files.first()));
        QCOMPARE(readFile(kept), QByteArray("photo one a"));
        QVERIFY(store.spaceUsed() > before);

        // The copy of the database is a sound diary of its own.
        QVERIFY(!DiarySnapshotStore::databaseProblem(taken.databaseFile()));
        QCOMPARE(DiarySnapshotStore::mediaPathsOf(taken.databaseFile()).size(), 3);
    }

    void aVolumeWithoutHardLinksCopiesOnlyWhatFits_data()
    {
        QTest::addColumn<qint64>("freeBytes");
        QTest::addColumn<int>("media");
        QTest::addColumn<int>("mediaCount");
        QTest::newRow("room for copies") << qint64(1000000000) << int(SnapshotMedia::copies) << 3;
        QTest::newRow("copies would not leave the reserve") << qint64(510) << int(SnapshotMedia::databaseOnly) << 0;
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
        QCOMPARE(store.list().first().media, taken.media);
        for (const QString& file : diary.files) {
            const QString inSnapshot = QDir(taken.path).filePath(QDir(env.dataRoot()).relativeFilePath(file));
            QCOMPARE(QFileInfo::exists(inSnapshot), mediaCount > 0);
            if (mediaCount > 0) {
                QVERIFY(inodeOf(inSnapshot).first != inodeOf(file).first);
                QCOMPARE(readFile(inSnapshot), readFile(file));
            }
        }
        QCOMPARE(taken.mediaBytes, qint64(29));
        QCOMPARE(taken.addedBytes, taken.databaseBytes + (mediaCount > 0 ? taken.mediaBytes : 0));
    }

    void takingFailsWithoutADiaryAndLeavesNothingHalfMade()
    {
        TestEnvironment env;
        const DiarySnapshotStore store(env.dataRoot(), env.clockPtr());
        QVERIFY_THROWS_EXCEPTION(AppException, store.take(SnapshotReason::manual));
        QVERIFY(store.list().isEmpty());

        // A damaged database is no snapshot, except as the bytes of a diary being replaced.
        writeFile(databaseFile(env), QByteArray(8192, 'x'));
        QVERIFY(DiarySnapshotStore::databaseProblem(databaseFile(env)).has_value());
        QVERIFY_THROWS_EXCEPTION(AppException, store.take(SnapshotReason::daily));
        QCOMPARE(QDir(store.folder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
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
        const auto daysAgo = [&](int days, int hour = 9) {
            return QDateTime(now.date().addDays(-days), QTime(hour, 0));
        };

        SnapshotList sameDay{snapshotAt(QStringLiteral("late"), daysAgo(0, 10), SnapshotReason::daily),
                             snapshotAt(QStringLiteral("early"), daysAgo(0, 8), SnapshotReason::manual)};
        QTest::newRow("the newest of a day") << sameDay << QStringList{QStringLiteral("early")};

        SnapshotList eightDays;
        for (int day = 0; day < 8; ++day) {
            eightDays.append(snapshotAt(QStringLiteral("d%1").arg(day), daysAgo(day), SnapshotReason::daily));
        }
        // d6 (Sunday the 8th) is also the newest of its week; d7 (Saturday the 7th) is nothing.
        QTest::newRow("seven days") << eightDays << QStringList{QStringLiteral("d7")};

        SnapshotList weeks;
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
        for (int month = 0; month < 14; ++month) {
            months.append(snapshotAt(QStringLiteral("m%1").arg(month),
                                     QDateTime(QDate(2026, 3, 1).addMonths(-month), QTime(9, 0)),
                                     SnapshotReason::daily));
        }
        QTest::newRow("twelve months") << months << QStringList{QStringLiteral("m12"), QStringLiteral("m13")};

        const SnapshotReason safety[] = {SnapshotReason::preImport, SnapshotReason::preRestore,
                                         SnapshotReason::preUpgrade};
        for (const SnapshotReason reason : safety) {
            SnapshotList kept{snapshotAt(QStringLiteral("today"), daysAgo(0), SnapshotReason::daily),
                              snapshotAt(QStringLiteral("recent-late"), daysAgo(29, 10), reason),
                              snapshotAt(QStringLiteral("recent-early"), daysAgo(29, 8), reason),
                              snapshotAt(QStringLiteral("old-late"), daysAgo(31, 10), reason),
                              snapshotAt(QStringLiteral("old-early"), daysAgo(31, 8), reason)};
            QTest::addRow("%s kept for 30 days", qPrintable(snapshotReasonName(reason)))
                << kept << QStringList{QStringLiteral("old-early")};
        }
        SnapshotList daily{snapshotAt(QStringLiteral("today"), daysAgo(0), SnapshotReason::daily),
                           snapshotAt(QStringLiteral("recent-late"), daysAgo(29, 10), SnapshotReason::daily),
                           snapshotAt(QStringLiteral("recent-early"), daysAgo(29, 8), SnapshotReason::daily)};
        QTest::newRow("daily ones are not kept for 30 days") << daily << QStringList{QStringLiteral("recent-early")};
        SnapshotList undo{snapshotAt(QStringLiteral("restored"), daysAgo(0, 9), SnapshotReason::daily),
                          snapshotAt(QStringLiteral("before-restore"), daysAgo(0, 10), SnapshotReason::preRestore)};
        QTest::newRow("a restored snapshot and the one before the restore") << undo << QStringList();
        SnapshotList damaged{snapshotAt(QStringLiteral("today"), daysAgo(0), SnapshotReason::daily),
                             snapshotAt(QStringLiteral("damaged-recent"), daysAgo(29), SnapshotReason::preRestore),
                             snapshotAt(QStringLiteral("damaged-old"), daysAgo(40), SnapshotReason::preImport)};
        damaged[1].databaseSound = false;
        damaged[2].databaseSound = false;
        QTest::newRow("a damaged one only for 30 days") << damaged << QStringList{QStringLiteral("damaged-old")};
        SnapshotList one{snapshotAt(QStringLiteral("only"), daysAgo(900), SnapshotReason::manual)};
        QTest::newRow("the newest always stays") << one << QStringList();
    }

    void thinningKeepsDaysWeeksMonthsAndRecentSafetySnapshots()
    {
        QFETCH(SnapshotList, snapshots);
        QFETCH(QStringList, thinned);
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
        env.clock().set(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        const DiarySnapshot first = store.take(SnapshotReason::daily);
        env.clock().set(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        const DiarySnapshot second = store.take(SnapshotReason::manual);
        // A snapshot cut off half-way.
        writeFile(QDir(store.folder()).filePath(QStringLiteral(".partial-2026-03-01T11-00-00/db/diary.db")), "half");

        QCOMPARE(store.thin(), QStringList{first.name});
        QCOMPARE(QDir(store.folder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{second.name});
        QCOMPARE(check(env).isClean(), true);
    }

    void theDailySnapshotIsTakenOncePerDayUnlessTurnedOff()
    {
        TestEnvironment env;
        const DiarySnapshotStore store(env.dataRoot(), env.clockPtr());
        QVERIFY(!store.takeDailyIfDue());
        buildDiary(env);
        env.clock().set(QDateTime(QDate(2026, 3, 2), QTime(8, 0)));
        const std::optional<DiarySnapshot> morning = store.takeDailyIfDue();
        QVERIFY(morning);
        QCOMPARE(morning->reason, SnapshotReason::daily);
        env.clock().set(QDateTime(QDate(2026, 3, 2), QTime(22, 0)));
        QVERIFY(!store.takeDailyIfDue());
        QVERIFY(store.dailyEnabled());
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
            QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = 4"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("older"));

        auto database = env.container().read(diaryDatabaseProvider);
        QCOMPARE(await(env.container().read(storageWorkerProvider)->submit([database] {
                     return database->listEntries().size();
                 })),
                 qsizetype(2));
        const QList<DiarySnapshot> snapshots = DiarySnapshotStore(env.dataRoot(), env.clockPtr()).list();
        QCOMPARE(snapshots.size(), 1);
        QCOMPARE(snapshots.first().reason, SnapshotReason::preUpgrade);
        QCOMPARE(snapshots.first().entryCount, 2);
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
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(100, '\xff'));
        file.close();
        QVERIFY(DiarySnapshotStore::databaseProblem(databaseFile(env)));
        QCOMPARE(service.newestRestorable()->name, good.name);

        env.clock().advance(60000);
        DiaryDatabase open(env.documents(), env.clockPtr());
        const SnapshotRestoreResult result = service.restore(open, good.name);
        QCOMPARE(result.restored.name, good.name);
        QVERIFY(result.previous);
        QVERIFY(!result.previous->isRestorable());

        QVERIFY(!DiarySnapshotStore::databaseProblem(databaseFile(env)));
        const Contents contents = readContents(env);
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
        const Diary other = buildDiary(source, QStringLiteral("b"));
        const QString package =
            DiaryMigrationService(source.documents(), source.clockPtr())
                .exportPackage(other.live, QDir(source.documentsPath()).filePath(QStringLiteral("out")),
                               DiaryMood::defaults(), {}, other.trashed)
                .packagePath;

        TestEnvironment env;
        const Diary diary = buildDiary(env);
        const Contents before = readContents(env);
        {
            DiaryDatabase open(env.documents(), env.clockPtr());
            LocalStorageService storage(env.documents());
            DiaryMigrationService(env.documents(), env.clockPtr()).importPackage(open, package, storage);
            open.close();
        }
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
        for (const QString& name :
             {QStringLiteral("2020-01-01T00-00-00"), QStringLiteral("../quenlow"), QStringLiteral("")}) {
            QVERIFY_THROWS_EXCEPTION(AppException, service.restore(open, name));
        }
        // A snapshot whose database was damaged after it was taken.
        QFile file(good.databaseFile());
        QVERIFY(file.open(QIODevice::ReadWrite));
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
        QCOMPARE(service.store().list().size(), 1);
    }

    void aRestoreKilledAtAnyPointLeavesOneWholeDiary_data()
    {
        QTest::addColumn<QByteArray>("killAt");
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
        RestoreCase restore;
        const ChildEnd end = runKilledAt(killAt, QStringLiteral("quenlow.snapshots.debug=true"), [&] {
            DiaryDatabase open(restore.env.documents(), restore.env.clockPtr());
            restore.service().restore(open, restore.target.name);
        });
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
            duration = timer.nsecsElapsed() / 1000;
            QCOMPARE(end.exitCode, 0);
            verifyOneWholeDiary(restore, QStringLiteral("no kill"));
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("random kills with seed %u; a restore took %lld us", seed, duration);
        QRandomGenerator random(seed);
        int killed = 0;
        for (int round = 0; round < 12; ++round) {
            RestoreCase restore;
            const qint64 delay = random.bounded(std::max<qint64>(duration, 1));
            const pid_t child = ::fork();
            if (child == 0) {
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
            QVERIFY(end.killed || end.exitCode == 0);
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
            env.clock().advance(60000);
        }
        DiarySnapshotService service() const { return DiarySnapshotService(env.dataRoot(), env.clockPtr()); }

        TestEnvironment env;
        DiarySnapshot target;
        Contents restored;
        Contents previous;
    };

    /// What the next start finds: the previous diary or the restored one, whole and clean, and
    /// the snapshot that was being restored untouched.
    static void verifyOneWholeDiary(RestoreCase& restore, const QString& label)
    {
        TestEnvironment& env = restore.env;
        DiaryMigrationService::recoverInterruptedImport(env.dataRoot());
        QCOMPARE(QDir(env.documentsPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("quenlow"), QStringLiteral("quenlow_snapshots")}));
        const Contents now = readContents(env);
        const bool isPrevious = now.live == restore.previous.live && now.mediaBytes == restore.previous.mediaBytes;
        const bool isRestored = now.live == restore.restored.live && now.mediaBytes == restore.restored.mediaBytes;
        QVERIFY2(isPrevious || isRestored,
                 qPrintable(label + QStringLiteral(": %1 live entries").arg(now.live.size())));
        QCOMPARE(now.trashed, restore.previous.trashed);
        const DataCheckReport report = check(env);
        QVERIFY2(report.isClean(), qPrintable(label + u'\n' + describe(report)));
        QVERIFY(restore.service().store().find(restore.target.name));
        QVERIFY(!DiarySnapshotStore::databaseProblem(restore.target.databaseFile()));
    }
};

QTEST_GUILESS_MAIN(TestSnapshotService)
#include "tst_snapshot_service.moc"
