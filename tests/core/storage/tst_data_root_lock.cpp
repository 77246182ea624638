/*
 * Tests the lock that lets one holder at a time use a data root. Each test works in its own
 * temporary folder and looks at the result of tryLock: acquired, heldElsewhere or unavailable.
 * Besides plain contention, the cases cover a holder process that died, a lock file with
 * incomplete contents and a folder where no file can be created.
 */
#include "core/storage/data_root_lock.h"
#include "support/read_only_folder.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

using namespace testing;

class TestDataRootLock final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oneHolderAtATime()
    {
        QTemporaryDir documents;
        const QString root = QDir(documents.path()).filePath(QStringLiteral("quenlow"));
        // The lock path is the root path with ".lock" added, which makes it a sibling of the root.
        QCOMPARE(DataRootLock::lockFilePath(root), QDir(documents.path()).filePath(QStringLiteral("quenlow.lock")));

        DataRootLock first(root);
        // Two objects in the same process exclude each other too, so contention needs no second
        // process here.
        DataRootLock second(root);
        QCOMPARE(first.tryLock(), DataRootLock::Result::acquired);
        QVERIFY(QFileInfo::exists(DataRootLock::lockFilePath(root)));
        // The lock lies beside the data root and makes nothing inside it.
        QVERIFY(!QFileInfo::exists(root));
        QCOMPARE(second.tryLock(), DataRootLock::Result::heldElsewhere);
        first.unlock();
        QCOMPARE(second.tryLock(), DataRootLock::Result::acquired);
    }

    void aLockOfAProcessThatDiedIsTakenOver()
    {
        QTemporaryDir documents;
        const QString root = QDir(documents.path()).filePath(QStringLiteral("quenlow"));
        // A real child process is needed so that the lock file names a holder that no longer runs.
        const pid_t child = fork();
        if (child == 0) {
            DataRootLock lock(root);
            // Dies holding it, as a crash or a kill would.
            _exit(lock.tryLock() == DataRootLock::Result::acquired ? 0 : 1);
        }
        int status = 0;
        // Waiting also reaps the child; until then its process id would still exist as a zombie.
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // Proves that the file was left behind, so the tryLock below meets a stale lock and not a
        // free path.
        QVERIFY(QFileInfo::exists(DataRootLock::lockFilePath(root)));

        DataRootLock lock(root);
        QCOMPARE(lock.tryLock(), DataRootLock::Result::acquired);
    }

    void aLockFileItsHolderDiedBeforeFillingIsTakenOver_data()
    {
        QTest::addColumn<QByteArray>("contents");
        // Killed right after creating the file, or half-way through writing it.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut short") << QByteArray("12");
    }

    void aLockFileItsHolderDiedBeforeFillingIsTakenOver()
    {
        QFETCH(QByteArray, contents);
        QTemporaryDir documents;
        const QString root = QDir(documents.path()).filePath(QStringLiteral("quenlow"));
        // Puts the leftover file in place directly, with no lock object involved.
        writeFile(DataRootLock::lockFilePath(root), contents);
        DataRootLock lock(root);
        QCOMPARE(lock.tryLock(), DataRootLock::Result::acquired);
        // And it is held for real now.
        DataRootLock second(root);
        QCOMPARE(second.tryLock(), DataRootLock::Result::heldElsewhere);
    }

    void aFolderThatRefusesNewFilesMakesTheLockUnavailable()
    {
        QTemporaryDir documents;
        const QString root = QDir(documents.path()).filePath(QStringLiteral("quenlow"));
        ReadOnlyFolder readOnly(documents.path());
        if (!readOnly.isActive()) {
            QSKIP("This machine cannot make a folder read-only.");
        }
        DataRootLock lock(root);
        // Being unable to create the file is reported apart from heldElsewhere, so a caller can
        // tell the two apart.
        QCOMPARE(lock.tryLock(), DataRootLock::Result::unavailable);
    }
};

QTEST_GUILESS_MAIN(TestDataRootLock)
#include "tst_data_root_lock.moc"
