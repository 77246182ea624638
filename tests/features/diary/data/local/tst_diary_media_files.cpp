#include "core/storage/local_storage_service.h"
#include "features/diary/data/local/diary_media_files.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using namespace testing;

namespace {

const QRegularExpression
    uuidName(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}(\\.[a-z0-9]+)?$"));

DiaryMedia media(const QString& id, MediaType type, const QString& path)
{
    return DiaryMedia{id, type, path,
                      type == MediaType::image ? std::nullopt : std::optional<QString>(QStringLiteral("00:07")),
                      QDateTime(QDate(2024, 2, 2), QTime(10, 0))};
}

} // namespace

class TestDiaryMediaFiles final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void movingToTheTrashAndBack()
    {
        TestEnvironment env;
        LocalStorageService storage(env.documents());
        DiaryMediaFiles service(storage);
        const QString photo = QDir(storage.imagesDirectory()).filePath(QStringLiteral("a.jpg"));
        const QString video = QDir(storage.videoDirectory()).filePath(QStringLiteral("b.MP4"));
        const QString voice = QDir(storage.audioDirectory()).filePath(QStringLiteral("c.m4a"));
        writeFile(photo, "p");
        writeFile(video, "v");
        writeFile(voice, "a");
        const QList<DiaryMedia> items{media(QStringLiteral("1"), MediaType::image, photo),
                                      media(QStringLiteral("2"), MediaType::video, video),
                                      media(QStringLiteral("3"), MediaType::audio, voice)};

        const QList<MediaFileMove> moves = service.moveToTrash(items);
        QCOMPARE(moves.size(), 3);
        const QStringList trashFolders{storage.trashImagesDirectory(), storage.trashVideoDirectory(),
                                       storage.trashAudioDirectory()};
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
        const QList<MediaFileMove> restored = service.restoreFromTrash(trashed);
        QCOMPARE(QFileInfo(restored[0].to.path).absolutePath(), storage.imagesDirectory());
        QVERIFY(restored[0].to.path != photo); // every move gives a new name
        service.revertMoves(restored);
        for (const DiaryMedia& item : trashed) {
            QVERIFY2(QFileInfo::exists(item.path), qPrintable(item.path));
        }
    }

    void missingFilesAreNoError()
    {
        TestEnvironment env;
        LocalStorageService storage(env.documents());
        DiaryMediaFiles service(storage);
        const DiaryMedia gone = media(QStringLiteral("x"), MediaType::image, QStringLiteral("/deleted/by/hand.jpg"));
        const QList<MediaFileMove> moves = service.moveToTrash({gone});
        QCOMPARE(moves, (QList<MediaFileMove>{MediaFileMove{gone, gone}}));
        service.revertMoves(moves);
        service.deleteFiles({gone});
    }

    void aFailedMoveMovesTheEarlierFilesBack()
    {
        TestEnvironment env;
        LocalStorageService storage(env.documents());
        DiaryMediaFiles service(storage);
        const QString photo = QDir(storage.imagesDirectory()).filePath(QStringLiteral("a.jpg"));
        const QString video = QDir(storage.videoDirectory()).filePath(QStringLiteral("b.mp4"));
        writeFile(photo, "p");
        writeFile(video, "v");
        // A plain file where the trash's video folder belongs: the second move cannot happen.
        writeFile(QDir(storage.trashDirectory()).filePath(QStringLiteral("video")), "in the way");

        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Moving media files to the trash failed: Cannot create "
                                                               "directory.* - the files moved before it went back$")));
        QVERIFY_THROWS_EXCEPTION(AppException,
                                 service.moveToTrash({media(QStringLiteral("1"), MediaType::image, photo),
                                                      media(QStringLiteral("2"), MediaType::video, video)}));
        QCOMPARE(readFile(photo), QByteArray("p"));
        QCOMPARE(readFile(video), QByteArray("v"));
        QVERIFY(QDir(storage.trashImagesDirectory()).isEmpty());
    }

    void revertSkipsVanishedFiles()
    {
        TestEnvironment env;
        LocalStorageService storage(env.documents());
        DiaryMediaFiles service(storage);
        const QString a = QDir(storage.imagesDirectory()).filePath(QStringLiteral("a.jpg"));
        const QString b = QDir(storage.imagesDirectory()).filePath(QStringLiteral("b.jpg"));
        writeFile(a, "a");
        writeFile(b, "b");
        const QList<MediaFileMove> moves = service.moveToTrash(
            {media(QStringLiteral("1"), MediaType::image, a), media(QStringLiteral("2"), MediaType::image, b)});
        QVERIFY(QFile::remove(moves[0].to.path));
        service.revertMoves(moves);
        QVERIFY(!QFileInfo::exists(a));
        QCOMPARE(readFile(b), QByteArray("b"));
    }

    void deletingRemovesExistingFiles()
    {
        TestEnvironment env;
        LocalStorageService storage(env.documents());
        DiaryMediaFiles service(storage);
        const QString a = QDir(storage.trashImagesDirectory()).filePath(QStringLiteral("a.jpg"));
        writeFile(a, "a");
        service.deleteFiles({media(QStringLiteral("1"), MediaType::image, a),
                             media(QStringLiteral("2"), MediaType::image, a + QStringLiteral(".gone"))});
        QVERIFY(!QFileInfo::exists(a));
    }

    void relativeFoldersNameTheTypeAndTheTrash()
    {
        QCOMPARE(DiaryMediaFiles::relativeFolder(MediaType::audio, true), QStringLiteral("user_data/trash/audio"));
        QCOMPARE(DiaryMediaFiles::relativeFolder(MediaType::image, false), QStringLiteral("user_data/diary/images"));
        QCOMPARE(DiaryMediaFiles::relativeFolder(MediaType::video, false), QStringLiteral("user_data/diary/video"));
    }
};

QTEST_GUILESS_MAIN(TestDiaryMediaFiles)
#include "tst_diary_media_files.moc"
