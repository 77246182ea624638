#include "core/storage/local_storage_service.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using namespace testing;

namespace {

const QRegularExpression uuidName(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}(\\.[a-z0-9]+)?$"));

DiaryMedia media(const QString& id, MediaType type, const QString& path)
{
    return DiaryMedia{id, type, path, type == MediaType::image ? std::nullopt : std::optional<QString>(QStringLiteral("00:07")),
                      QDateTime(QDate(2024, 2, 2), QTime(10, 0))};
}

} // namespace

class TestLocalStorageService final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstFolderCallCreatesTheWholeChain()
    {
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
        QTest::addColumn<QString>("sourceName");
        QTest::addColumn<QString>("extension");
        QTest::newRow("capitals") << QStringLiteral("Holiday.JPG") << QStringLiteral(".jpg");
        QTest::newRow("two dots") << QStringLiteral("scan.final.PnG") << QStringLiteral(".png");
        QTest::newRow("none") << QStringLiteral("README") << QString();
        QTest::newRow("hidden file") << QStringLiteral(".secret") << QString();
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
        QCOMPARE(QFileInfo(copy).fileName().size(), 36 + extension.size());
        QCOMPARE(readFile(copy), QByteArray("photo bytes"));
        QVERIFY(QFileInfo::exists(source));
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
        const QByteArray png("\x89PNG not really a jpeg");
        const QString saved = service.saveImageBytesToAppStorage(png);
        QVERIFY(saved.endsWith(QStringLiteral(".jpg")));
        QCOMPARE(readFile(saved), png);
        const QString recording = service.createAudioRecordingPath();
        QCOMPARE(QFileInfo(recording).absolutePath(), service.audioDirectory());
        QVERIFY(recording.endsWith(QStringLiteral(".m4a")));
        QVERIFY(!QFileInfo::exists(recording));
        QVERIFY(QFileInfo(service.audioDirectory()).isDir());
    }

    void movingToTheTrashAndBack()
    {
        TestEnvironment env;
        LocalStorageService service(env.documents());
        const QString photo = QDir(service.imagesDirectory()).filePath(QStringLiteral("a.jpg"));
        const QString video = QDir(service.videoDirectory()).filePath(QStringLiteral("b.MP4"));
        const QString voice = QDir(service.audioDirectory()).filePath(QStringLiteral("c.m4a"));
        writeFile(photo, "p");
        writeFile(video, "v");
        writeFile(voice, "a");
        const QList<DiaryMedia> items{media(QStringLiteral("1"), MediaType::image, photo),
                                      media(QStringLiteral("2"), MediaType::video, video),
                                      media(QStringLiteral("3"), MediaType::audio, voice)};

        const QList<MediaFileMove> moves = service.moveMediaFilesToTrash(items);
        QCOMPARE(moves.size(), 3);
        const QStringList trashFolders{service.trashImagesDirectory(), service.trashVideoDirectory(),
                                       service.trashAudioDirectory()};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(moves[i].from, items[i]);
            QCOMPARE(moves[i].to.id, items[i].id);
            QCOMPARE(moves[i].to.durationLabel, items[i].durationLabel);
            QCOMPARE(moves[i].to.capturedAt, items[i].capturedAt);
            QCOMPARE(QFileInfo(moves[i].to.path).absolutePath(), trashFolders[i]);
            QVERIFY(uuidName.match(QFileInfo(moves[i].to.path).fileName()).hasMatch());
            QVERIFY(QFileInfo::exists(moves[i].to.path));
            QVERIFY(!QFileInfo::exists(items[i].path));
        }
        QVERIFY(moves[1].to.path.endsWith(QStringLiteral(".mp4")));

        QList<DiaryMedia> trashed;
        for (const MediaFileMove& move : moves) {
            trashed.append(move.to);
        }
        const QList<MediaFileMove> restored = service.restoreMediaFilesFromTrash(trashed);
        QCOMPARE(QFileInfo(restored[0].to.path).absolutePath(), service.imagesDirectory());
        QVERIFY(restored[0].to.path != photo); // every move gives a new name
        service.revertMediaMoves(restored);
        for (const DiaryMedia& item : trashed) {
            QVERIFY2(QFileInfo::exists(item.path), qPrintable(item.path));
        }
    }

    void missingFilesAreNoError()
    {
        TestEnvironment env;
        LocalStorageService service(env.documents());
        const DiaryMedia gone = media(QStringLiteral("x"), MediaType::image, QStringLiteral("/deleted/by/hand.jpg"));
        const QList<MediaFileMove> moves = service.moveMediaFilesToTrash({gone});
        QCOMPARE(moves, (QList<MediaFileMove>{MediaFileMove{gone, gone}}));
        service.revertMediaMoves(moves);
        service.deleteMediaFiles({gone});
    }

    void aFailedMoveMovesTheEarlierFilesBack()
    {
        TestEnvironment env;
        LocalStorageService service(env.documents());
        const QString photo = QDir(service.imagesDirectory()).filePath(QStringLiteral("a.jpg"));
        const QString video = QDir(service.videoDirectory()).filePath(QStringLiteral("b.mp4"));
        writeFile(photo, "p");
        writeFile(video, "v");
        // A plain file where the trash's video folder belongs: the second move cannot happen.
        writeFile(QDir(service.trashDirectory()).filePath(QStringLiteral("video")), "in the way");

        QVERIFY_THROWS_EXCEPTION(AppException,
                                 service.moveMediaFilesToTrash({media(QStringLiteral("1"), MediaType::image, photo),
                                                                media(QStringLiteral("2"), MediaType::video, video)}));
        QCOMPARE(readFile(photo), QByteArray("p"));
        QCOMPARE(readFile(video), QByteArray("v"));
        QVERIFY(QDir(service.trashImagesDirectory()).isEmpty());
    }

    void revertSkipsVanishedFiles()
    {
        TestEnvironment env;
        LocalStorageService service(env.documents());
        const QString a = QDir(service.imagesDirectory()).filePath(QStringLiteral("a.jpg"));
        const QString b = QDir(service.imagesDirectory()).filePath(QStringLiteral("b.jpg"));
        writeFile(a, "a");
        writeFile(b, "b");
        const QList<MediaFileMove> moves = service.moveMediaFilesToTrash(
            {media(QStringLiteral("1"), MediaType::image, a), media(QStringLiteral("2"), MediaType::image, b)});
        QVERIFY(QFile::remove(moves[0].to.path));
        service.revertMediaMoves(moves);
        QVERIFY(!QFileInfo::exists(a));
        QCOMPARE(readFile(b), QByteArray("b"));
    }

    void deletingRemovesExistingFiles()
    {
        TestEnvironment env;
        LocalStorageService service(env.documents());
        const QString a = QDir(service.trashImagesDirectory()).filePath(QStringLiteral("a.jpg"));
        writeFile(a, "a");
        service.deleteMediaFiles({media(QStringLiteral("1"), MediaType::image, a),
                                  media(QStringLiteral("2"), MediaType::image, a + QStringLiteral(".gone"))});
        QVERIFY(!QFileInfo::exists(a));
    }
};

QTEST_GUILESS_MAIN(TestLocalStorageService)
#include "tst_local_storage_service.moc"
