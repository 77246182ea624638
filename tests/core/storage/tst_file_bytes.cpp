#include "core/errors/app_exception.h"
#include "core/json/json.h"
#include "core/storage/file_bytes.h"
#include "core/storage/settings_file.h"
#include "support/file_size_limit.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace testing;

class TestFileBytes final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesANewFileAndItsFolders()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("a/b/c.json"));
        fileBytes::write(path, QByteArray("{\"x\": 1}"));
        QCOMPARE(fileBytes::read(path), QByteArray("{\"x\": 1}"));
        fileBytes::write(path, QByteArray());
        QCOMPARE(QFileInfo(path).size(), 0);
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
        QTest::newRow("a small payload") << 200 << false;
        QTest::newRow("a payload larger than the write buffer") << (1 << 20) << false;
        QTest::newRow("a settings file") << 200 << true;
    }

    void aWriteThatDoesNotFitFailsAndKeepsTheOldFile()
    {
        QFETCH(int, payloadBytes);
        QFETCH(bool, throughSettings);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("settings/theme_settings.json"));
        writeFile(path, QByteArray("{\"preset\": \"night\"}"));
        const QByteArray before = readFile(path);

        QString failure;
        {
            FileSizeLimit nearlyFull(64);
            if (!nearlyFull.isActive()) {
                QSKIP("This machine does not allow a file size limit.");
            }
            try {
                if (throughSettings) {
                    Json map = Json::object();
                    map["preset"] = json::fromString(QString(payloadBytes, u'x'));
                    settingsFile::write(path, map);
                } else {
                    fileBytes::write(path, QByteArray(payloadBytes, 'x'));
                }
            } catch (const AppException& error) {
                failure = error.message();
            }
        }
        QVERIFY2(failure.startsWith(QStringLiteral("Cannot write file, path = '") + path), qPrintable(failure));
        QCOMPARE(readFile(path), before);
        // No temporary file is left beside it.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("theme_settings.json")});
    }

    void aFileThatIsNotThereIsAnError()
    {
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(AppException, fileBytes::read(QDir(dir.path()).filePath(QStringLiteral("none"))));
    }
};

QTEST_GUILESS_MAIN(TestFileBytes)
#include "tst_file_bytes.moc"
