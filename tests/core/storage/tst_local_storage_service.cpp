/*
 * Checks where the storage service puts media and what it names the results, by running it against
 * the data root that each test's own environment supplies. Folder tests compare the returned paths
 * and confirm that asking for a folder also creates it. Copy tests write a source file, pass it
 * through the service, then check the folder, name, bytes and permissions of the result. Failure
 * tests pin the exact exception text, path included.
 */
#include "core/storage/local_storage_service.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using namespace testing;

namespace {

// Anchored at both ends, so the whole file name has to fit. The fixed 4 and the [89ab] group are
// the version and variant digits of a random UUID. Upper-case letters fail, in the UUID as in the
// extension.
const QRegularExpression
    uuidName(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}(\\.[a-z0-9]+)?$"));

} // namespace

class TestLocalStorageService final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstFolderCallCreatesTheWholeChain()
    {
        // The trash folder lies three levels below the data root, so a single call has to make
        // every level on the way, not just the last.
        TestEnvironment env;
        LocalStorageService service(env.documents());
        const QString folder = service.trashAudioDirectory();
        QCOMPARE(folder, QDir(env.dataRoot()).filePath(QStringLiteral("user_data/trash/audio")));
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(service.imagesDirectory(), QDir(env.dataRoot()).filePath(QStringLiteral("user_data/diary/images")));
        QCOMPARE(service.videoDirectory(), QDir(env.dataRoot()).filePath(QStringLiteral("user_data/diary/video")));
        QCOMPARE(service.appRootDirectory(), env.dataRoot());
    }

    void copiesGetUuidNamesWithLowerCaseExtensions_data()
    {
        // The expected extension includes its dot, or is empty when the copy should have none. A
        // leading dot alone does not start an extension, and characters that cannot stay are
        // dropped: "JP\ng" becomes "jpg", while ")]" leaves nothing, so the dot goes too.
        QTest::addColumn<QString>("sourceName");
        QTest::addColumn<QString>("extension");
        QTest::newRow("capitals") << QStringLiteral("Holiday.JPG") << QStringLiteral(".jpg");
        QTest::newRow("two dots") << QStringLiteral("scan.final.PnG") << QStringLiteral(".png");
        QTest::newRow("none") << QStringLiteral("README") << QString();
        QTest::newRow("hidden file") << QStringLiteral(".secret") << QString();
        QTest::newRow("a control character") << QStringLiteral("x.JP\ng") << QStringLiteral(".jpg");
        QTest::newRow("only punctuation") << QStringLiteral("x.)]") << QString();
    }

    void copiesGetUuidNamesWithLowerCaseExtensions()
    {
        QFETCH(QString, sourceName);
        QFETCH(QString, extension);
        TestEnvironment env;
        LocalStorageService service(env.documents());
        const QString source = QDir(env.documentsPath()).filePath(QStringLiteral("picked/") + sourceName);
        writeFile(source, "photo bytes");
        const QString copy = service.copyImageToAppStorage(source);
        QCOMPARE(QFileInfo(copy).absolutePath(), service.imagesDirectory());
        QVERIFY2(uuidName.match(QFileInfo(copy).fileName()).hasMatch(), qPrintable(copy));
        QVERIFY(copy.endsWith(extension));
        // Every string ends with an empty one, so the check above proves nothing for rows without
        // an extension; the length does. A UUID with hyphens has 36 characters, which makes 40
        // with ".jpg" and exactly 36 for "README".
        QCOMPARE(QFileInfo(copy).fileName().size(), 36 + extension.size());
        QCOMPARE(readFile(copy), QByteArray("photo bytes"));
        QVERIFY(QFileInfo::exists(source));
#ifdef Q_OS_UNIX
        // The picked file may be readable by everyone; its copy in the diary is not.
        QVERIFY(QFile::setPermissions(source, QFileInfo(source).permissions() | QFile::ReadGroup | QFile::ReadOther));
        // A second copy is needed because the source was opened up only after the first one; this
        // would show permissions carried over from the source.
        const QString second = service.copyImageToAppStorage(source);
        QCOMPARE(QFileInfo(second).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
#endif
    }

    void copyingAMissingSourceFails()
    {
        TestEnvironment env;
        LocalStorageService service(env.documents());
        const QString missing = QDir(env.documentsPath()).filePath(QStringLiteral("nope.jpg"));
        try {
            service.copyImageToAppStorage(missing);
            QFAIL("expected a failure");
        } catch (const AppException& error) {
            QCOMPARE(error.message(), QStringLiteral("Image file does not exist: ") + missing);
        }
        try {
            service.copyVideoToAppStorage(missing);
            QFAIL("expected a failure");
        } catch (const AppException& error) {
            QCOMPARE(error.message(), QStringLiteral("Video file does not exist: ") + missing);
        }
    }

    void photoBytesAndRecordingPaths()
    {
        TestEnvironment env;
        LocalStorageService service(env.documents());
        // The bytes are not a JPEG, yet the saved name ends in ".jpg": the extension is fixed and
        // the content is stored unchanged.
        const QByteArray png("\x89PNG not really a jpeg");
        const QString saved = service.saveImageBytesToAppStorage(png);
        QVERIFY(saved.endsWith(QStringLiteral(".jpg")));
        QCOMPARE(readFile(saved), png);
        const QString recording = service.createAudioRecordingPath();
        QCOMPARE(QFileInfo(recording).absolutePath(), service.audioDirectory());
        QVERIFY(recording.endsWith(QStringLiteral(".m4a")));
        // Only a path is handed out. The recording itself does not exist yet, but its folder must,
        // so that a recorder can open the file.
        QVERIFY(!QFileInfo::exists(recording));
        QVERIFY(QFileInfo(service.audioDirectory()).isDir());
    }
};

QTEST_GUILESS_MAIN(TestLocalStorageService)
#include "tst_local_storage_service.moc"
