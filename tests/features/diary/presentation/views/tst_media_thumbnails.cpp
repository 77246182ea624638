/*
 * Exercises a store of scaled, cropped thumbnails for images and videos. A request answers at
 * once, with a picture or with a null image; null usually means that work has started, and a
 * signal with path and size reports its end, good or bad, after which the caller asks again. The
 * store looks in memory, then in its cache folder, and only then decodes, and its counters let the
 * tests tell which way an answer came. A file's modification time takes part in the lookup, so
 * changed files are read again. Each test uses temporary folders of its own.
 */
#include "features/diary/domain/diary_entry.h"
#include "features/diary/presentation/views/media_thumbnails.h"
#include "support/color_test_support.h"
#include "support/media_files.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QImageIOHandler>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace testing;

namespace {

// Every item gets the same id, so tests that use several pictures rely on the path to tell them
// apart.
DiaryMedia imageMedia(const QString& path)
{
    return DiaryMedia{QStringLiteral("m1"), MediaType::image, path, std::nullopt, std::nullopt};
}

/// A picture in three upright bands, red, green and blue from left to right, so a crop shows
/// which part was kept.
QImage threeBands(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // The outer bands are a quarter of the width each and the middle one half: at 400 wide, red
    // covers 0..99, green 100..299 and blue 300..399.
    for (int x = 0; x < size.width(); ++x) {
        const QColor color = x < size.width() / 4       ? QColor(Qt::red)
                             : x < size.width() * 3 / 4 ? QColor(Qt::green)
                                                        : QColor(Qt::blue);
        for (int y = 0; y < size.height(); ++y) {
            image.setPixelColor(x, y, color);
        }
    }
    return image;
}

/// Waits for the thumbnail of media at size, as a tile does: ask, wait for the signal, ask again.
QImage waitForThumbnail(MediaThumbnails& thumbnails, const DiaryMedia& media, QSize size, int timeoutMs = 20000)
{
    QImage image = thumbnails.thumbnail(media, size);
    // A failure known at once is returned here, since waiting for a signal could then use up the
    // whole timeout.
    if (!image.isNull() || thumbnails.hasFailed(media.path, size)) {
        return image;
    }
    // Attaching the spy after the request is early enough, because the signal is delivered through
    // the event loop, which does not run before wait().
    QSignalSpy ready(&thumbnails, &MediaThumbnails::thumbnailReady);
    while (true) {
        // The timeout counts from the latest signal and not from the start, so reports about other
        // thumbnails extend the wait. Running out gives a null image, just like a failure;
        // hasFailed() tells the two apart.
        if (!ready.wait(timeoutMs)) {
            return {};
        }
        // Path and size must both match, since the store may be working on other requests too.
        // as_const keeps the loop from detaching the spy's list.
        for (const QList<QVariant>& arguments : std::as_const(ready)) {
            if (arguments.at(0).toString() == media.path && arguments.at(1).toSize() == size) {
                return thumbnails.thumbnail(media, size);
            }
        }
        // Drops the reports already looked at, so the next round sees new ones only.
        ready.clear();
    }
}

QStringList cacheFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files);
}

} // namespace

class TestMediaThumbnails final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theCacheLivesInThePerUserCacheFolder()
    {
        const QString folder = MediaThumbnails::defaultCacheFolder();
        QCOMPARE(folder, QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/thumbnails");
        QVERIFY(!folder.contains(u"Documents"));
    }

    void decodesCoverCroppedAtTheRequestedSize_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<QColor>("left");
        QTest::addColumn<QColor>("middle");
        QTest::addColumn<QColor>("right");
        // A wide picture in a square keeps its middle half (all green); in a wide box of the
        // same shape it keeps everything.
        QTest::newRow("wide into square")
            << QSize(400, 200) << QSize(64, 64) << QColor(Qt::green) << QColor(Qt::green) << QColor(Qt::green);
        // 400x200 and 80x40 are both 2:1, so nothing is cut off and all three bands remain.
        QTest::newRow("wide into wide") << QSize(400, 200) << QSize(80, 40) << QColor(Qt::red) << QColor(Qt::green)
                                        << QColor(Qt::blue);
        // A small picture is scaled up to fill the box.
        QTest::newRow("small into large")
            << QSize(40, 40) << QSize(120, 120) << QColor(Qt::red) << QColor(Qt::green) << QColor(Qt::blue);
        // A 4:3 photo in a square keeps its middle 3000 columns: the last sixth of the red band,
        // all the green, the first sixth of the blue.
        QTest::newRow("12 MP photo") << QSize(4000, 3000) << QSize(128, 128) << QColor(Qt::red) << QColor(Qt::green)
                                     << QColor(Qt::blue);
    }

    void decodesCoverCroppedAtTheRequestedSize()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, target);
        QFETCH(QColor, left);
        QFETCH(QColor, middle);
        QFETCH(QColor, right);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("photo.jpg"));
        writeJpeg(path, threeBands(source));

        // This call works directly on the file and returns the result, with no store, cache or
        // signal involved.
        const QImage image = MediaThumbnails::decodeThumbnail(path, target);
        QCOMPARE(image.size(), target);
        const int y = target.height() / 2;
        // Samples one pixel in from each side, halfway down. The narrowest outer band is that of
        // the large photo: 500 of 3000 columns become about 21 of 128, so the samples at 1 and 126
        // are well inside their bands.
        QVERIFY2(colorsNear(image.pixelColor(1, y), left, 24), qPrintable(colorHex(image.pixelColor(1, y))));
        QVERIFY2(colorsNear(image.pixelColor(target.width() / 2, y), middle, 24),
                 qPrintable(colorHex(image.pixelColor(target.width() / 2, y))));
        QVERIFY2(colorsNear(image.pixelColor(target.width() - 2, y), right, 24),
                 qPrintable(colorHex(image.pixelColor(target.width() - 2, y))));
    }

    void honoursTheExifOrientation()
    {
        // Stored upright-narrow: top half red, bottom half blue. Turned a quarter clockwise it
        // is wide, blue on the left and red on the right.
        QImage stored(100, 200, QImage::Format_RGB32);
        stored.fill(Qt::red);
        for (int y = 100; y < 200; ++y) {
            for (int x = 0; x < 100; ++x) {
                stored.setPixelColor(x, y, Qt::blue);
            }
        }
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("turned.jpg"));
        writeJpeg(path, stored, QImageIOHandler::TransformationRotate90);

        // Turned, the picture is 200x100, the same 2:1 shape as the target, so nothing is cropped.
        // If the orientation were ignored, the colours would lie above each other and both samples
        // below would show the same one.
        const QImage image = MediaThumbnails::decodeThumbnail(path, QSize(40, 20));
        QCOMPARE(image.size(), QSize(40, 20));
        QVERIFY2(colorsNear(image.pixelColor(2, 10), Qt::blue, 24), qPrintable(colorHex(image.pixelColor(2, 10))));
        QVERIFY2(colorsNear(image.pixelColor(37, 10), Qt::red, 24), qPrintable(colorHex(image.pixelColor(37, 10))));
    }

    void aSecondRequestIsAnsweredFromMemory()
    {
        QTemporaryDir files;
        QTemporaryDir cache;
        const QString path = files.filePath(QStringLiteral("a.jpg"));
        writeJpeg(path, filledImage(QSize(800, 600), Qt::red));
        MediaThumbnails thumbnails(cache.path());
        // Created before the first request, so that the very first report is recorded.
        QSignalSpy ready(&thumbnails, &MediaThumbnails::thumbnailReady);

        QVERIFY(thumbnails.thumbnail(imageMedia(path), QSize(96, 96)).isNull());
        QVERIFY(ready.wait());
        QCOMPARE(ready.first().at(0).toString(), path);
        QCOMPARE(ready.first().at(1).toSize(), QSize(96, 96));

        const QImage image = thumbnails.thumbnail(imageMedia(path), QSize(96, 96));
        QCOMPARE(image.size(), QSize(96, 96));
        QVERIFY(colorsNear(image.pixelColor(48, 48), Qt::red, 16));
        // One decode and one memory hit together show that the second request was served from
        // memory and that the first, unanswered one did not count as a hit.
        QCOMPARE(thumbnails.counters().decodes, 1);
        QCOMPARE(thumbnails.counters().memoryHits, 1);
        QVERIFY(!thumbnails.hasFailed(path, QSize(96, 96)));

        // Another size is another thumbnail.
        QVERIFY(thumbnails.thumbnail(imageMedia(path), QSize(48, 48)).isNull());
        QCOMPARE(waitForThumbnail(thumbnails, imageMedia(path), QSize(48, 48)).size(), QSize(48, 48));
        // The size is part of what identifies a thumbnail, so the 96x96 picture in memory is not
        // scaled down for a 48x48 request. The helper repeats the request made just before, yet
        // only one decode is added.
        QCOMPARE(thumbnails.counters().decodes, 2);
    }

    void requestsForTheSamePictureShareOneDecode()
    {
        QTemporaryDir files;
        QTemporaryDir cache;
        const QString path = files.filePath(QStringLiteral("a.jpg"));
        writeJpeg(path, filledImage(QSize(300, 300), Qt::green));
        MediaThumbnails thumbnails(cache.path());
        QSignalSpy ready(&thumbnails, &MediaThumbnails::thumbnailReady);
        for (int i = 0; i < 5; ++i) {
            // All five requests come before the event loop runs, so the later four meet work
            // already under way and have to join it.
            QVERIFY(thumbnails.thumbnail(imageMedia(path), QSize(64, 64)).isNull());
        }
        QVERIFY(ready.wait());
        QTest::qWait(50); // room for any duplicate to finish as well
        QCOMPARE(ready.count(), 1);
        QCOMPARE(thumbnails.counters().decodes, 1);
    }

    void aNewInstanceFindsTheThumbnailOnDisk()
    {
        QTemporaryDir files;
        QTemporaryDir cache;
        const QString path = files.filePath(QStringLiteral("a.jpg"));
        writeJpeg(path, filledImage(QSize(640, 480), Qt::blue));
        {
            // The inner block ends this instance, so its memory cannot answer the second one; only
            // the cache folder is left.
            MediaThumbnails first(cache.path());
            QVERIFY(!waitForThumbnail(first, imageMedia(path), QSize(80, 80)).isNull());
            QCOMPARE(first.counters().decodes, 1);
        }
        QCOMPARE(cacheFiles(cache.path()).size(), 1);
        QVERIFY(cacheFiles(cache.path()).first().endsWith(u".jpg"));

        MediaThumbnails second(cache.path());
        const QImage image = waitForThumbnail(second, imageMedia(path), QSize(80, 80));
        QCOMPARE(image.size(), QSize(80, 80));
        // The tolerance is needed because the cached copy is itself a JPEG, which shifts colours
        // slightly.
        QVERIFY(colorsNear(image.pixelColor(40, 40), Qt::blue, 16));
        // Read together with the zero decodes below: the picture came from the cache file, and the
        // original was not decoded again.
        QCOMPARE(second.counters().diskHits, 1);
        QCOMPARE(second.counters().decodes, 0);
    }

    void aChangedFileGetsANewThumbnail()
    {
        QTemporaryDir files;
        QTemporaryDir cache;
        const QString path = files.filePath(QStringLiteral("a.jpg"));
        writeJpeg(path, filledImage(QSize(200, 200), Qt::red));
        MediaThumbnails thumbnails(cache.path());
        QVERIFY(
            colorsNear(waitForThumbnail(thumbnails, imageMedia(path), QSize(32, 32)).pixelColor(16, 16), Qt::red, 16));

        // Same name and size, another picture and another modification time.
        writeJpeg(path, filledImage(QSize(200, 200), Qt::blue));
        QFile file(path);
        // ReadWrite keeps the contents, whereas WriteOnly alone would empty the file. The file has
        // to be open for its time to be set.
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Set by hand because two quick writes could end up with the same time. It lies an hour
        // back, so an older time has to count as a change as well, not just a newer one.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        file.close();

        // Path and size are those of the first request, so a red picture here would mean that the
        // outdated copy in memory was used.
        const QImage image = waitForThumbnail(thumbnails, imageMedia(path), QSize(32, 32));
        QVERIFY2(colorsNear(image.pixelColor(16, 16), Qt::blue, 16), qPrintable(colorHex(image.pixelColor(16, 16))));
        QCOMPARE(thumbnails.counters().decodes, 2);
        // The outdated cache file is not removed; the new one is stored beside it under another
        // name.
        QCOMPARE(cacheFiles(cache.path()).size(), 2);

        // A new start sees the new picture too, not the old cache file.
        MediaThumbnails next(cache.path());
        QVERIFY(colorsNear(waitForThumbnail(next, imageMedia(path), QSize(32, 32)).pixelColor(16, 16), Qt::blue, 16));
        QCOMPARE(next.counters().diskHits, 1);
    }

    void anUnreadableFileFailsOnce_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a picture") << QByteArray("this is not a picture at all");
        // The length is given because the data contains a zero byte. Without it the array would
        // end there, after 4 bytes instead of 10.
        QTest::newRow("cut short") << QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF", 10);
        QTest::newRow("empty") << QByteArray();
    }

    void anUnreadableFileFailsOnce()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir files;
        QTemporaryDir cache;
        const QString path = files.filePath(QStringLiteral("broken.jpg"));
        writeFile(path, bytes);
        MediaThumbnails thumbnails(cache.path());
        QSignalSpy ready(&thumbnails, &MediaThumbnails::thumbnailReady);

        QVERIFY(thumbnails.thumbnail(imageMedia(path), QSize(64, 64)).isNull());
        // A failure is announced by the same signal as a success, so a waiting tile is told either
        // way and has to ask hasFailed().
        QVERIFY(ready.wait());
        QVERIFY(thumbnails.hasFailed(path, QSize(64, 64)));
        QCOMPARE(thumbnails.counters().failures, 1);
        // Failures are remembered in memory only; nothing about them is written to the cache
        // folder.
        QVERIFY(cacheFiles(cache.path()).isEmpty());

        // Asked again (every paint of its tile asks), it is not tried again.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(thumbnails.thumbnail(imageMedia(path), QSize(64, 64)).isNull());
        }
        // Waits for new signals only, so 300 ms of silence means that none of the three requests
        // started another attempt.
        QVERIFY(!ready.wait(300));
        QCOMPARE(thumbnails.counters().failures, 1);

        // Once the file is repaired, it is.
        writeJpeg(path, filledImage(QSize(100, 100), Qt::green));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The remembered failure belongs to the file as it was. A time one minute ahead is sure to
        // differ from that of the broken file, so the repaired one is tried again.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        file.close();
        QVERIFY(!waitForThumbnail(thumbnails, imageMedia(path), QSize(64, 64)).isNull());
        // Success also has to clear the failed mark, or the tile would go on treating the path as
        // broken.
        QVERIFY(!thumbnails.hasFailed(path, QSize(64, 64)));
    }

    void aMissingFileFailsAtOnce()
    {
        QTemporaryDir cache;
        MediaThumbnails thumbnails(cache.path());
        const QString path = cache.filePath(QStringLiteral("gone.jpg"));
        QVERIFY(thumbnails.thumbnail(imageMedia(path), QSize(64, 64)).isNull());
        // Already true right after the request, with no event loop in between, so a caller need
        // not wait for a signal.
        QVERIFY(thumbnails.hasFailed(path, QSize(64, 64)));
    }

    void audioHasNoPicture()
    {
        QTemporaryDir files;
        const QString path = files.filePath(QStringLiteral("a.wav"));
        writeWav(path, 200);
        MediaThumbnails thumbnails(QString{});
        QSignalSpy ready(&thumbnails, &MediaThumbnails::thumbnailReady);
        // The file is a real recording that exists, so the missing picture is due to the media
        // type and not to a missing file.
        DiaryMedia audio = imageMedia(path);
        audio.type = MediaType::audio;
        QVERIFY(thumbnails.thumbnail(audio, QSize(64, 64)).isNull());
        QVERIFY(!ready.wait(200));
        // Audio is neither pending nor failed: the request returns null, sends no signal and
        // leaves no mark. Code that waits for one of these would wait in vain.
        QVERIFY(!thumbnails.hasFailed(path, QSize(64, 64)));
    }

    void memoryKeepsTheMostRecentlyUsedWithinItsBudget()
    {
        QTemporaryDir files;
        MediaThumbnails thumbnails(QString{}); // memory only: an evicted picture is decoded again
        const QSize size(64, 64);
        // Four bytes per pixel: 64 * 64 * 4 = 16384 bytes. The budget of twice that holds exactly
        // two thumbnails, so the third one forces one out.
        const qint64 one = 64 * 64 * 4;
        thumbnails.setMemoryBudget(2 * one);
        QStringList paths;
        for (int i = 0; i < 3; ++i) {
            paths.append(files.filePath(QStringLiteral("%1.jpg").arg(i)));
            writeJpeg(paths.last(), filledImage(QSize(100, 100), Qt::red));
        }
        QVERIFY(!waitForThumbnail(thumbnails, imageMedia(paths[0]), size).isNull());
        QVERIFY(!waitForThumbnail(thumbnails, imageMedia(paths[1]), size).isNull());
        // Using the first again makes the second the oldest.
        QVERIFY(!thumbnails.thumbnail(imageMedia(paths[0]), size).isNull());
        // The order of use is now 1, 0, 2 from oldest to newest, so picture 1 has to go. Dropping
        // by order of arrival would have removed picture 0 instead.
        QVERIFY(!waitForThumbnail(thumbnails, imageMedia(paths[2]), size).isNull());

        QVERIFY(!thumbnails.thumbnail(imageMedia(paths[0]), size).isNull());
        QVERIFY(!thumbnails.thumbnail(imageMedia(paths[2]), size).isNull());
        // Has to come after the other two checks, because this miss starts new work whose result
        // would push out one of the kept pictures. That work is not counted yet when the next line
        // still expects three decodes.
        QVERIFY(thumbnails.thumbnail(imageMedia(paths[1]), size).isNull());
        QCOMPARE(thumbnails.counters().decodes, 3);
    }

    void aVideoGivesItsFirstFrame()
    {
        QTemporaryDir files;
        QTemporaryDir cache;
        const QString path = files.filePath(QStringLiteral("clip.avi"));
        // The first frame is red, the others blue: only the first may show.
        QList<QImage> frames{filledImage(QSize(160, 120), Qt::red)};
        for (int i = 0; i < 9; ++i) {
            frames.append(filledImage(QSize(160, 120), Qt::blue));
        }
        writeMjpegAvi(path, frames);
        DiaryMedia video{QStringLiteral("v1"), MediaType::video, path, QStringLiteral("00:01"), std::nullopt};

        MediaThumbnails thumbnails(cache.path());
        const QImage image = waitForThumbnail(thumbnails, video, QSize(60, 40));
        // Null alone is not enough to skip, as a timeout gives null too. In that case the test
        // goes on and fails at the size check.
        if (image.isNull() && thumbnails.hasFailed(path, QSize(60, 40))) {
            QSKIP("This machine's multimedia back end cannot play a Motion-JPEG AVI (GStreamer's avi and jpeg "
                  "plugins are missing)");
        }
        QCOMPARE(image.size(), QSize(60, 40));
        // The tolerance is wider than for still pictures, since the colour passes through both the
        // compressed clip and the video back end. Blue would still be far outside it.
        QVERIFY2(colorsNear(image.pixelColor(30, 20), Qt::red, 40), qPrintable(colorHex(image.pixelColor(30, 20))));
        QCOMPARE(thumbnails.counters().videoFrames, 1);
        QCOMPARE(cacheFiles(cache.path()).size(), 1);

        // The next start needs no player.
        MediaThumbnails next(cache.path());
        QVERIFY(!waitForThumbnail(next, video, QSize(60, 40)).isNull());
        // A frame taken from a video is cached like any picture, so a later instance reads the
        // file and leaves the multimedia back end alone.
        QCOMPARE(next.counters().diskHits, 1);
        QCOMPARE(next.counters().videoFrames, 0);
    }

    void aVideoThatCannotBePlayedFails()
    {
        QTemporaryDir files;
        const QString path = files.filePath(QStringLiteral("clip.mp4"));
        // The file exists but holds no video, so the failure has to come from trying to play it
        // and not from the check for a missing file.
        writeFile(path, QByteArray(4096, 'x'));
        DiaryMedia video{QStringLiteral("v1"), MediaType::video, path, std::nullopt, std::nullopt};
        MediaThumbnails thumbnails(QString{});
        QVERIFY(waitForThumbnail(thumbnails, video, QSize(60, 40)).isNull());
        // Needed beside the null image above, which a mere timeout would give as well.
        QVERIFY(thumbnails.hasFailed(path, QSize(60, 40)));
    }
};

QTEST_MAIN(TestMediaThumbnails)
#include "tst_media_thumbnails.moc"
