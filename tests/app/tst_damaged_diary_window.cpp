/*
 * Writes small diaries to a test environment, damages the database file in several ways, and
 * checks what findDamagedDiary() reports and what DamagedDiaryWindow does with it. The order
 * matters: the diary is written and closed, then a snapshot is taken, and only then is the file
 * damaged, so the snapshot holds good data. The result of the search is handed to the window,
 * which either restores the snapshot or opens the diary as it is. Results are confirmed on the
 * stored files and through the database, not just in the window.
 */
#include "app/damaged_diary_window.h"
#include "app/kit/kit_pressable.h"
#include "app/startup_lock_gate.h"
#include "core/storage/local_storage_service.h"
#include "core/storage/storage_worker.h"
#include "features/diary/data/local/diary_database.h"
#include "features/diary/services/snapshot_service.h"
#include "support/passcode_test_support.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace testing;

namespace {

// Entries get the ids entry-0, entry-1 and so on, dated from 1 March 2026 one day apart, so the
// count must stay within 31. The content repeats one letter, a for the first entry and b for the
// second; a large contentBytes makes the file span many database pages.
void writeDiary(TestEnvironment& env, int entries, int contentBytes = 0)
{
    DiaryDatabase db(env.documents(), env.clockPtr());
    for (int i = 0; i < entries; ++i) {
        DiaryEntry entry;
        entry.id = QStringLiteral("entry-%1").arg(i);
        entry.title = QStringLiteral("Entry %1").arg(i);
        entry.content = QString(contentBytes, QChar(u'a' + i));
        entry.mood = DiaryMood::fallback();
        entry.createdAt = QDateTime(QDate(2026, 3, 1 + i), QTime(9, 0));
        db.insertEntry(entry);
    }
    // Closed before returning, because the callers go on to copy or overwrite the file behind the
    // database's back.
    db.close();
}

// Overwrites the first 100 bytes, which is the whole SQLite file header, and leaves the rest
// alone. ReadWrite does not truncate the file, and the QFile closes when the function returns.
void damageHeader(TestEnvironment& env)
{
    QFile file(QDir(env.dataRoot()).filePath(QStringLiteral("db/diary.db")));
    QVERIFY(file.open(QIODevice::ReadWrite));
    file.write(QByteArray(100, '\xff'));
}

} // namespace

// Every test builds its own TestEnvironment, so damage done in one does not reach another.
class TestDamagedDiaryWindow final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty problem means that nothing may be offered, and "*" accepts any text that is not
    // empty. A damaged file without a snapshot also has an empty problem, since there is nothing
    // to offer in its place.
    void offersTheNewestGoodSnapshotOnlyForADamagedDatabase_data()
    {
        QTest::addColumn<bool>("snapshot");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("withMedia");
        QTest::addColumn<QString>("problem");
        QTest::newRow("sound diary") << true << QString() << true << QString();
        QTest::newRow("damaged, no snapshot") << false << QStringLiteral("header") << false << QString();
        QTest::newRow("damaged with a snapshot")
            << true << QStringLiteral("header") << false << QStringLiteral("file is not a database");
        // The schema reads well; only reading every page finds the damage.
        QTest::newRow("a damaged data page") << true << QStringLiteral("page") << false << QStringLiteral("*");
        QTest::newRow("emptied beside the photos") << true << QStringLiteral("empty") << true
                                                   << QStringLiteral("is empty, but the diary's media files are there");
        QTest::newRow("deleted beside the photos")
            << true << QStringLiteral("missing") << true
            << QStringLiteral("is missing, but the diary's media files are there");
        // Without media files there is nothing to tell it from a first start.
        QTest::newRow("deleted, no photos") << true << QStringLiteral("missing") << false << QString();
    }

    void offersTheNewestGoodSnapshotOnlyForADamagedDatabase()
    {
        QFETCH(bool, snapshot);
        QFETCH(QString, damage);
        QFETCH(bool, withMedia);
        QFETCH(QString, problem);
        TestEnvironment env;
        // Declared after env and therefore destroyed before it, while the container still exists.
        // The other tests keep the same order.
        DrainStorageOnExit drain(env.container());
        // With no diary written yet, a first start must not be taken for damage.
        QVERIFY(!await(findDamagedDiary(env.container())));
        // Two entries of 40000 characters make the file long enough to have a middle page well
        // away from the first.
        writeDiary(env, 2, 40000);
        if (withMedia) {
            writeFile(QDir(env.dataRoot()).filePath(QStringLiteral("user_data/diary/images/a.jpg")), "photo");
        }
        if (snapshot) {
            DiarySnapshotService(env.dataRoot(), env.clockPtr()).takeSnapshot(SnapshotReason::daily);
        }
        // Not opened yet: the branches below open, resize or remove the file as they need.
        QFile file(QDir(env.dataRoot()).filePath(QStringLiteral("db/diary.db")));
        if (damage == u"header") {
            damageHeader(env);
        } else if (damage == u"page") {
            // A page in the middle of the file, far from the schema on the first page.
            QVERIFY(file.open(QIODevice::ReadWrite));
            const qint64 pages = file.size() / 4096;
            // With 9 pages, the fewest allowed, 9 / 2 = 4 gives the offset 16384, four whole pages
            // past the start. A shorter file could bring the damage close to the schema.
            QVERIFY(pages > 8);
            QVERIFY(file.seek((pages / 2) * 4096));
            file.write(QByteArray(4096, '\xff'));
            // Closing flushes the bytes to disk, so the check on the next line reads the damaged
            // file.
            file.close();
            // Proves that this row tests what it claims: the schema check alone sees nothing wrong
            // here.
            QVERIFY(!DiarySnapshotStore::schemaProblem(file.fileName()));
        } else if (damage == u"empty") {
            QVERIFY(file.resize(0));
        } else if (damage == u"missing") {
            QVERIFY(file.remove());
        }
        // Damaged pages beyond the schema are found only by reading every page; the rest already
        // when the file is opened.
        QCOMPARE(await(findDamagedDiary(env.container(), DiaryCheck::opening)).has_value(),
                 !problem.isEmpty() && damage != u"page");
        const std::optional<DamagedDiary> found = await(findDamagedDiary(env.container(), DiaryCheck::pages));
        QCOMPARE(found.has_value(), !problem.isEmpty());
        if (found) {
            // A "*" row passes this check with any text, which is why the next line insists that
            // there is some.
            QVERIFY2(problem == u"*" || found->problem.contains(problem), qPrintable(found->problem));
            QVERIFY(!found->problem.isEmpty());
            // Both entries written before the damage must be in the snapshot on offer.
            QCOMPARE(found->snapshot.entryCount, 2);
        }
    }

    void restoringTheSnapshotLetsTheDiaryOpen()
    {
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        writeDiary(env, 3);
        DiarySnapshotService(env.dataRoot(), env.clockPtr()).takeSnapshot(SnapshotReason::daily);
        damageHeader(env);
        // Moves time on, so that the copy kept during the restore is dated after the daily
        // snapshot.
        env.clock().advance(60000);
        const std::optional<DamagedDiary> found = await(findDamagedDiary(env.container()));
        QVERIFY(found);

        DamagedDiaryWindow window(env.container(), *found);
        window.show();
        QVERIFY2(window.message()->text().contains(QStringLiteral("holds 3 entries")),
                 qPrintable(window.message()->text()));
        // The spy is attached before the click, so the signal cannot be missed however soon it
        // comes.
        QSignalSpy finished(&window, &DamagedDiaryWindow::finished);
        // The button shows only after the startup lock gate has found that there is no passcode,
        // so the test has to wait for it.
        QTRY_VERIFY(window.restoreButton()->isVisible());
        window.restoreButton()->click();
        // The restore finishes later, while the event loop runs, and must announce its end exactly
        // once.
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!window.isRestoring());

        auto database = env.container().read(diaryDatabaseProvider);
        // The query is run as a job on the storage worker instead of directly in the test. The
        // lambda holds its own copy of the database handle.
        QCOMPARE(await(env.container().read(storageWorkerProvider)->submit([database] {
                     return database->listEntries().size();
                 })),
                 qsizetype(3));
        // The damaged file was kept before the snapshot took its place.
        const QList<DiarySnapshot> snapshots = DiarySnapshotStore(env.dataRoot(), env.clockPtr()).list();
        // One is the daily snapshot, the other the copy made by the restore, listed first. That
        // copy holds the broken file, so it must not count as restorable.
        QCOMPARE(snapshots.size(), 2);
        QCOMPARE(snapshots.first().reason, SnapshotReason::preRestore);
        QVERIFY(!snapshots.first().isRestorable());
    }

    void aPasscodeGuardsTheOffer()
    {
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        writeDiary(env, 1);
        DiarySnapshotService(env.dataRoot(), env.clockPtr()).takeSnapshot(SnapshotReason::daily);
        damageHeader(env);
        storePasscode(env, QStringLiteral("1234"));
        DamagedDiaryWindow window(env.container(), *await(findDamagedDiary(env.container())));
        window.show();
        auto* gate = window.findChild<AppStartupLockGate*>();
        QVERIFY(gate);
        // Waiting for the lock screen comes first. Without it, the hidden button would prove
        // nothing, since the button is also hidden while the gate is still finding out whether a
        // passcode exists.
        QTRY_COMPARE(gate->overlayIdentity(), QStringLiteral("lock-overlay:StartupLockScreen"));
        QVERIFY(!window.restoreButton()->isVisible());
    }

    void openingAnywayRestoresNothing()
    {
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        writeDiary(env, 1);
        DiarySnapshotService(env.dataRoot(), env.clockPtr()).takeSnapshot(SnapshotReason::daily);
        damageHeader(env);
        DamagedDiaryWindow window(env.container(), *await(findDamagedDiary(env.container())));
        window.show();
        QSignalSpy finished(&window, &DamagedDiaryWindow::finished);
        // The startup lock gate shows the screen once it knows there is no passcode.
        QTRY_VERIFY(window.openButton()->isVisible());
        window.openButton()->click();
        // Compared at once, without waiting: opening anyway has no restore to run, so the signal
        // must come during the click.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(DiarySnapshotStore(env.dataRoot(), env.clockPtr()).list().size(), 1);
        // The header is still broken and the list holds just the daily snapshot, so neither the
        // file was replaced nor a copy of it made.
        QVERIFY(DiarySnapshotStore::schemaProblem(QDir(env.dataRoot()).filePath(QStringLiteral("db/diary.db"))));
    }
};

QTEST_MAIN(TestDamagedDiaryWindow)
#include "tst_damaged_diary_window.moc"
