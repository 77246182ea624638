/*
 * Tests reading and writing whole files through fileBytes, and through settingsFile on top of it.
 * Writes must create missing folders, replace the old contents completely or not at all, and leave
 * no stray files. Reads must turn down anything that is not a regular file or is over the given
 * limit. Failures arrive as AppException, and the tests compare the start of its message, which
 * includes the path.
 */
#include "core/errors/app_exception.h"
#include "core/json/json.h"
#include "core/storage/file_bytes.h"
#include "core/storage/settings_file.h"
#include "support/file_size_limit.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <sys/stat.h>

using namespace testing;

class TestFileBytes final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesANewFileAndItsFolders()
    {
        QTemporaryDir dir;
        // Neither a nor b exists yet, so write has to make both.
        const QString path = QDir(dir.path()).filePath(QStringLiteral("a/b/c.json"));
        fileBytes::write(path, QByteArray("{\"x\": 1}"));
        QCOMPARE(fileBytes::read(path, fileBytes::settingsLimit), QByteArray("{\"x\": 1}"));
        // Empty data is a valid write: it replaces the old contents and leaves a file of zero
        // bytes.
        fileBytes::write(path, QByteArray());
        QCOMPARE(QFileInfo(path).size(), 0);
        // Hidden entries are listed too, so that a leftover temporary file with a leading dot
        // would show up.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("c.json")});
    }

    // A disk that fills up under a write: the bytes that did not fit are an error that reaches
    // the caller, and the file as it was stays in place. A small payload is the case that a
    // plain QSaveFile::commit() reports as written: its buffer is only flushed while closing.
    void aWriteThatDoesNotFitFailsAndKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("payloadBytes");
        QTest::addColumn<bool>("throughSettings");
        // Every payload must be larger than the 64 given to FileSizeLimit below, or the write
        // would succeed.
        QTest::newRow("a small payload") << 200 << false;
        // 1 << 20 is 1048576 bytes, too much to sit in a buffer until the file is closed.
        QTest::newRow("a payload larger than the write buffer") << (1 << 20) << false;
        QTest::newRow("a settings file") << 200 << true;
    }

    void aWriteThatDoesNotFitFailsAndKeepsTheOldFile()
    {
        QFETCH(int, payloadBytes);
        QFETCH(bool, throughSettings);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("settings/theme_settings.json"));
        // Written before the limit applies. These 19 bytes are the old file that has to survive.
        writeFile(path, QByteArray("{\"preset\": \"night\"}"));
        const QByteArray before = readFile(path);

        QString failure;
        {
            // The inner block keeps the limit to the write alone, so the checks after it run
            // without it.
            FileSizeLimit nearlyFull(64);
            if (!nearlyFull.isActive()) {
                QSKIP("This machine does not allow a file size limit.");
            }
            try {
                if (throughSettings) {
                    Json map = Json::object();
                    // The text alone is payloadBytes long, and the key and quotes make the file a
                    // little longer still.
                    map["preset"] = json::fromString(QString(payloadBytes, u'x'));
                    settingsFile::write(path, map);
                } else {
                    fileBytes::write(path, QByteArray(payloadBytes, 'x'));
                }
            } catch (const AppException& error) {
                failure = error.message();
            }
        }
        // If nothing was thrown, failure is still empty and this check fails, so a silent loss of
        // data is caught.
        QVERIFY2(failure.startsWith(QStringLiteral("Cannot write file, path = '") + path), qPrintable(failure));
        QCOMPARE(readFile(path), before);
        // No temporary file is left beside it.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("theme_settings.json")});
    }

    // What may lie where a settings file or a manifest is read: none of it is read whole, and
    // nothing waits for a writer that never comes.
    void hostileFilesAreRefusedWithoutReadingThem_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("a FIFO") << QStringLiteral("fifo") << QStringLiteral("Not a regular file");
        QTest::newRow("a sparse file of 2 GiB") << QStringLiteral("sparse") << QStringLiteral("File too large");
        QTest::newRow("a link to /dev/zero") << QStringLiteral("zero") << QStringLiteral("Not a regular file");
        QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("Not a regular file");
        QTest::newRow("one byte over the limit") << QStringLiteral("over") << QStringLiteral("File too large");
    }

    void hostileFilesAreRefusedWithoutReadingThem()
    {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("theme_settings.json"));
        if (kind == u"fifo") {
            // A plain blocking open of a FIFO for reading waits for a writer, and none exists
            // here, so a read that opened it that way would hang the test.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == u"sparse") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // resize sets the length without writing data. The cast matters: 2 << 30 is
            // 2147483648, one more than a 32-bit int can hold.
            QVERIFY(file.resize(qint64(2) << 30));
        } else if (kind == u"zero") {
            // The device reports no useful size and never ends, so a size check alone would not
            // stop a read of it.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkpath(path));
        } else {
            // The smallest size that must be refused; the file at the end of this test has one
            // byte less and is accepted.
            writeFile(path, QByteArray(int(fileBytes::settingsLimit) + 1, '{'));
        }
        QString failure;
        try {
            settingsFile::read(path);
        } catch (const AppException& error) {
            failure = error.message();
        }
        QVERIFY2(failure.startsWith(said + QStringLiteral(", path = '") + path), qPrintable(failure));
        // Exactly at the limit is read.
        const QString atLimit = QDir(dir.path()).filePath(QStringLiteral("at_limit"));
        writeFile(atLimit, QByteArray(int(fileBytes::settingsLimit), ' '));
        // Read through fileBytes because a file of spaces is not valid JSON; only the size rule is
        // tested here.
        QCOMPARE(fileBytes::read(atLimit, fileBytes::settingsLimit).size(), fileBytes::settingsLimit);
    }

    void aFileThatIsNotThereIsAnError()
    {
        QTemporaryDir dir;
        // A missing file throws instead of giving empty bytes, so a caller can tell it from an
        // empty file.
        QVERIFY_THROWS_EXCEPTION(
            AppException, fileBytes::read(QDir(dir.path()).filePath(QStringLiteral("none")), fileBytes::settingsLimit));
    }
};

QTEST_GUILESS_MAIN(TestFileBytes)
#include "tst_file_bytes.moc"
