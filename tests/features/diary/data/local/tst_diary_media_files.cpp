/*
 * Checks how DiaryMediaFiles moves photos, videos and recordings between the live folders and the
 * trash in two steps. First place() gives each file a new name in the target folder while the old
 * name stays valid. The caller then writes its database row and finishes with dropOldNames() if
 * that worked, or dropNewNames() if it did not, so the stored paths lead to a file at every
 * moment. The remaining tests cover missing files, names that cannot be removed, deletion, and the
 * translation of stored paths after the diary has moved to another root.
 */
#include "core/storage/local_storage_service.h"
#include "features/diary/data/local/diary_media_files.h"
#include "support/read_only_folder.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using namespace testing;

namespace {

// Matches a version 4 UUID, whose third group starts with 4 and whose fourth starts with 8, 9, a
// or b, followed by an optional extension. Only lower case passes, so a name ending in .MP4 would
// be refused.
const QRegularExpression
    uuidName(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}(\\.[a-z0-9]+)?$"));

// Images carry no duration, the other types do. The fixed capture time lets a test notice when a
// move loses one of these fields.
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
    void placingKeepsTheOldNamesUntilTheRowIsWritten()
    {
        TestEnvironment env;
        LocalStorageService storage(env.documents());
        DiaryMediaFiles service(storage);
        const QString photo = QDir(storage.imagesDirectory()).filePath(QStringLiteral("a.jpg"));
        // The upper-case extension is deliberate: the name given by the move must end in .mp4.
        const QString video = QDir(storage.videoDirectory()).filePath(QStringLiteral("b.MP4"));
        const QString voice = QDir(storage.audioDirectory()).filePath(QStringLiteral("c.m4a"));
        writeFile(photo, "p");
        writeFile(video, "v");
        writeFile(voice, "a");
        const QList<DiaryMedia> items{media(QStringLiteral("1"), MediaType::image, photo),
                                      media(QStringLiteral("2"), MediaType::video, video),
                                      media(QStringLiteral("3"), MediaType::audio, voice)};

        // The flag picks the direction: true places the files in the trash, false puts them back
        // into the live folders.
        const QList<MediaFileMove> moves = service.place(items, true);
        QCOMPARE(moves.size(), 3);
        // In the same order as the items (image, video, audio), because the loop compares them by
        // index.
        const QStringList trashFolders{storage.trashImagesDirectory(), storage.trashVideoDirectory(),
                                       storage.trashAudioDirectory()};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(moves[i].from, items[i]);
            QCOMPARE(moves[i].to.id, items[i].id);
            QCOMPARE(moves[i].to.durationLabel, items[i].durationLabel);
            QCOMPARE(moves[i].to.capturedAt, items[i].capturedAt);
            QCOMPARE(QFileInfo(moves[i].to.path).absolutePath(), trashFolders[i]);
            QVERIFY(uuidName.match(QFileInfo(moves[i].to.path).fileName()).hasMatch());
            // Both names reach the file until the caller has written the row.
            QCOMPARE(readFile(moves[i].to.path), readFile(items[i].path));
        }
        QVERIFY(moves[1].to.path.endsWith(QStringLiteral(".mp4")));

        // The result lists the names that could not be removed, so an empty list means full
        // success.
        QCOMPARE(service.dropOldNames(moves), QStringList());
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!QFileInfo::exists(items[i].path));
            QVERIFY(QFileInfo::exists(moves[i].to.path));
        }

        // Back to the live folders, and the row "could not be written": the new names go, the
        // trash names stay as they were.
        const QList<DiaryMedia> trashed = DiaryMediaFiles::movedMedia(moves);
        const QList<MediaFileMove> back = service.place(trashed, false);
        QCOMPARE(QFileInfo(back[0].to.path).absolutePath(), storage.imagesDirectory());
        QVERIFY(back[0].to.path != photo); // every move gives a new name
        QCOMPARE(service.dropNewNames(back), QStringList());
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!QFileInfo::exists(back[i].to.path));
            QCOMPARE(readFile(trashed[i].path), readFile(moves[i].to.path));
        }
    }

    void missingFilesAreNoError()
    {
        TestEnvironment env;
        LocalStorageService storage(env.documents());
        DiaryMediaFiles service(storage);
        // This path does not exist, as if the user had deleted the photo outside the app.
        const DiaryMedia gone = media(QStringLiteral("x"), MediaType::image, QStringLiteral("/deleted/by/hand.jpg"));
        const QList<MediaFileMove> moves = service.place({gone}, true);
        // With no file to move, source and target of the move are the same media item. Both drop
        // calls must accept such a pair and report nothing.
        QCOMPARE(moves, (QList<MediaFileMove>{MediaFileMove{gone, gone}}));
        QCOMPARE(service.dropOldNames(moves), QStringList());
        QCOMPARE(service.dropNewNames(moves), QStringList());
        // Has no return value to check: an exception would fail the test.
        service.deleteFiles({gone});
    }

    void aFailedPlacementRemovesTheNamesPlacedBeforeIt()
    {
        TestEnvironment env;
        LocalStorageService storage(env.documents());
        DiaryMediaFiles service(storage);
        const QString photo = QDir(storage.imagesDirectory()).filePath(QStringLiteral("a.jpg"));
        const QString video = QDir(storage.videoDirectory()).filePath(QStringLiteral("b.mp4"));
        writeFile(photo, "p");
        writeFile(video, "v");
        // A plain file where the trash's video folder belongs: the second file cannot be placed.
        writeFile(QDir(storage.trashDirectory()).filePath(QStringLiteral("video")), "in the way");

        // The order matters. The photo is placed first and succeeds, then the video fails, so
        // there is one finished placement to undo.
        QVERIFY_THROWS_EXCEPTION(AppException, service.place({media(QStringLiteral("1"), MediaType::image, photo),
                                                              media(QStringLiteral("2"), MediaType::video, video)},
                                                             true));
        QCOMPARE(readFile(photo), QByteArray("p"));
        QCOMPARE(readFile(video), QByteArray("v"));
        // The photo's new name has been taken away again, and the two originals above were never
        // touched.
        QVERIFY(QDir(storage.trashImagesDirectory()).isEmpty());
    }

    void namesThatCannotGoAreReported()
    {
        TestEnvironment env;
        LocalStorageService storage(env.documents());
        DiaryMediaFiles service(storage);
        const QString photo = QDir(storage.imagesDirectory()).filePath(QStringLiteral("a.jpg"));
        writeFile(photo, "p");
        const QList<MediaFileMove> moves = service.place({media(QStringLiteral("1"), MediaType::image, photo)}, true);

        // On Unix, removing a file name needs write permission on its folder, not on the file, so
        // locking the folder is enough to block the deletion.
        ReadOnlyFolder trash(storage.trashImagesDirectory());
        // Some accounts, such as root, are not bound by folder permissions. The test is skipped
        // there, since the deletions would succeed.
        if (!trash.isActive()) {
            QSKIP("This machine cannot make a folder read-only.");
        }
        // The same obstacle is reported in two ways: dropNewNames() returns the paths left over,
        // while deleteFiles() throws with the path in its message.
        QCOMPARE(service.dropNewNames(moves), QStringList{moves[0].to.path});
        try {
            service.deleteFiles({moves[0].to});
            QFAIL("deleting from a read-only folder should fail");
        } catch (const AppException& error) {
            QVERIFY2(error.message().contains(moves[0].to.path), qPrintable(error.message()));
        }
        trash.release();
        // Neither failed deletion harmed the content, and the photo can still be read under both
        // names.
        QCOMPARE(readFile(moves[0].to.path), QByteArray("p"));
        QCOMPARE(readFile(photo), QByteArray("p"));
    }

    void deletingRemovesExistingFiles()
    {
        TestEnvironment env;
        LocalStorageService storage(env.documents());
        DiaryMediaFiles service(storage);
        const QString a = QDir(storage.trashImagesDirectory()).filePath(QStringLiteral("a.jpg"));
        writeFile(a, "a");
        // The second path does not exist. A missing file in the list neither raises an error nor
        // keeps the existing one from being deleted.
        service.deleteFiles({media(QStringLiteral("1"), MediaType::image, a),
                             media(QStringLiteral("2"), MediaType::image, a + QStringLiteral(".gone"))});
        QVERIFY(!QFileInfo::exists(a));
    }

    // Supplies the rows for the test of the same name below. An empty "now" column means that no
    // new path is expected.
    void aMovedDiaryFindsItsFilesBelowTheNewRoot_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("now");
        const QString root = QStringLiteral("/home/new/Documents/quenlow");
        // The part from user_data on is kept and put below the new root:
        // /home/old/Documents/quenlow is exchanged for /home/new/Documents/quenlow, and
        // user_data/diary/images/a.jpg stays.
        QTest::newRow("another home") << QStringLiteral("/home/old/Documents/quenlow/user_data/diary/images/a.jpg")
                                      << root + QStringLiteral("/user_data/diary/images/a.jpg");
        QTest::newRow("the trash on another disk") << QStringLiteral("/media/disk/quenlow/user_data/trash/audio/v.m4a")
                                                   << root + QStringLiteral("/user_data/trash/audio/v.m4a");
        // Backslashes count as separators too, and the result is written with forward slashes.
        QTest::newRow("written on Windows")
            << QStringLiteral("C:\\Users\\Li\\Documents\\quenlow\\user_data\\diary\\video\\c.mp4")
            << root + QStringLiteral("/user_data/diary/video/c.mp4");
        // Such a path is already right, so there is nothing to translate.
        QTest::newRow("already below the root") << root + QStringLiteral("/user_data/diary/images/a.jpg") << QString();
        QTest::newRow("no media folder") << QStringLiteral("/home/old/Pictures/a.jpg") << QString();
        // Only the known media folders are translated, and "notes" is not one of them.
        QTest::newRow("an unknown kind") << QStringLiteral("/home/old/quenlow/user_data/diary/notes/a.txt")
                                         << QString();
        QTest::newRow("a folder, not a file")
            << QStringLiteral("/home/old/quenlow/user_data/diary/images/") << QString();
        // Taken as a file name, ".." would point from the images folder to its parent, so the path
        // is turned down.
        QTest::newRow("leading out") << QStringLiteral("/home/old/quenlow/user_data/diary/images/..") << QString();
    }

    void aMovedDiaryFindsItsFilesBelowTheNewRoot()
    {
        QFETCH(QString, stored);
        QFETCH(QString, now);
        const std::optional<QString> moved =
            DiaryMediaFiles::movedRootPath(QStringLiteral("/home/new/Documents/quenlow"), stored);
        // A missing result and an empty expectation both become an empty string, so one comparison
        // covers translated and refused paths.
        QCOMPARE(moved.value_or(QString()), now);
    }

    void relativeFoldersNameTheTypeAndTheTrash()
    {
        // The flag chooses between trash and diary, the type names the last folder. Note the
        // plural "images" next to "audio" and "video". These folders are part of stored paths, so
        // changing one would break the translation tested above.
        QCOMPARE(DiaryMediaFiles::relativeFolder(MediaType::audio, true), QStringLiteral("user_data/trash/audio"));
        QCOMPARE(DiaryMediaFiles::relativeFolder(MediaType::image, false), QStringLiteral("user_data/diary/images"));
        QCOMPARE(DiaryMediaFiles::relativeFolder(MediaType::video, false), QStringLiteral("user_data/diary/video"));
    }
};

QTEST_GUILESS_MAIN(TestDiaryMediaFiles)
#include "tst_diary_media_files.moc"
