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

void writeDiary(TestEnvironment& env, int entries)
{
    DiaryDatabase db(env.documents(), env.clockPtr());
    for (int i = 0; i < entries; ++i) {
        DiaryEntry entry;
        entry.id = QStringLiteral("entry-%1").arg(i);
        entry.title = QStringLiteral("Entry %1").arg(i);
        entry.mood = DiaryMood::fallback();
        entry.createdAt = QDateTime(QDate(2026, 3, 1 + i), QTime(9, 0));
        db.insertEntry(entry);
    }
    db.close();
}

void damage(TestEnvironment& env)
{
    QFile file(QDir(env.dataRoot()).filePath(QStringLiteral("db/diary.db")));
    QVERIFY(file.open(QIODevice::ReadWrite));
    file.write(QByteArray(100, '\xff'));
}

} // namespace

class TestDamagedDiaryWindow final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void offersTheNewestGoodSnapshotOnlyForADamagedDatabase_data()
    {
        QTest::addColumn<bool>("snapshot");
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<bool>("offered");
        QTest::newRow("sound diary") << true << false << false;
        QTest::newRow("damaged, no snapshot") << false << true << false;
        QTest::newRow("damaged with a snapshot") << true << true << true;
    }

    void offersTheNewestGoodSnapshotOnlyForADamagedDatabase()
    {
        QFETCH(bool, snapshot);
        QFETCH(bool, damaged);
        QFETCH(bool, offered);
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        QVERIFY(!await(findDamagedDiary(env.container())));
        writeDiary(env, 2);
        if (snapshot) {
            DiarySnapshotService(env.dataRoot(), env.clockPtr()).takeSnapshot(SnapshotReason::daily);
        }
        if (damaged) {
            damage(env);
        }
        const std::optional<DamagedDiary> found = await(findDamagedDiary(env.container()));
        QCOMPARE(found.has_value(), offered);
        if (found) {
            QCOMPARE(found->problem, QStringLiteral("file is not a database"));
            QCOMPARE(found->snapshot.entryCount, 2);
        }
    }

    void restoringTheSnapshotLetsTheDiaryOpen()
    {
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        writeDiary(env, 3);
        DiarySnapshotService(env.dataRoot(), env.clockPtr()).takeSnapshot(SnapshotReason::daily);
        damage(env);
        env.clock().advance(60000);
        const std::optional<DamagedDiary> found = await(findDamagedDiary(env.container()));
        QVERIFY(found);

        DamagedDiaryWindow window(env.container(), *found);
        window.show();
        QVERIFY2(window.message()->text().contains(QStringLiteral("holds 3 entries")),
                 qPrintable(window.message()->text()));
        QSignalSpy finished(&window, &DamagedDiaryWindow::finished);
        QTRY_VERIFY(window.restoreButton()->isVisible());
        window.restoreButton()->click();
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!window.isRestoring());

        auto database = env.container().read(diaryDatabaseProvider);
        QCOMPARE(await(env.container().read(storageWorkerProvider)->submit([database] {
                     return database->listEntries().size();
                 })),
                 qsizetype(3));
        // The damaged file was kept before the snapshot took its place.
        const QList<DiarySnapshot> snapshots = DiarySnapshotStore(env.dataRoot(), env.clockPtr()).list();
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
        damage(env);
        storePasscode(env, QStringLiteral("1234"));
        DamagedDiaryWindow window(env.container(), *await(findDamagedDiary(env.container())));
        window.show();
        auto* gate = window.findChild<AppStartupLockGate*>();
        QVERIFY(gate);
        QTRY_COMPARE(gate->overlayIdentity(), QStringLiteral("lock-overlay:StartupLockScreen"));
        QVERIFY(!window.restoreButton()->isVisible());
    }

    void openingAnywayRestoresNothing()
    {
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        writeDiary(env, 1);
        DiarySnapshotService(env.dataRoot(), env.clockPtr()).takeSnapshot(SnapshotReason::daily);
        damage(env);
        DamagedDiaryWindow window(env.container(), *await(findDamagedDiary(env.container())));
        window.show();
        QSignalSpy finished(&window, &DamagedDiaryWindow::finished);
        // The startup lock gate shows the screen once it knows there is no passcode.
        QTRY_VERIFY(window.openButton()->isVisible());
        window.openButton()->click();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(DiarySnapshotStore(env.dataRoot(), env.clockPtr()).list().size(), 1);
        QVERIFY(DiarySnapshotStore::schemaProblem(QDir(env.dataRoot()).filePath(QStringLiteral("db/diary.db"))));
    }
};

QTEST_MAIN(TestDamagedDiaryWindow)
#include "tst_damaged_diary_window.moc"
