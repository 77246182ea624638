/*
 * Tests a diary media tile from the outside: its sizes per density, where a tap opens or deletes,
 * key handling, video labels, picture loading and hover. init() builds a fresh source directory,
 * thumbnail cache and provider container before each test function or data row, and puts one
 * MediaThumbnails into the container, so the tile and the test share it. Tests then build a tile
 * from that container and a DiaryMedia record, show it where painting, loading or clicking
 * matters, and check it through its getters, callbacks or grabbed pixels. Pictures arrive
 * asynchronously, so those tests poll for success or failure before they look.
 */
#include "features/diary/domain/diary_entry.h"
#include "features/diary/presentation/views/media_thumbnails.h"
#include "features/diary/presentation/views/visual_media_tile.h"
#include "support/animation_driver.h"
#include "support/color_test_support.h"
#include "support/media_files.h"
#include "support/test_support.h"
#include "support/widget_test_support.h"

#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

using namespace testing;

// Test data columns are stored by meta type, so a type needs to be known there before addColumn
// and QFETCH can carry it. The optionals have to be named as whole types.
Q_DECLARE_METATYPE(MediaTileDensity)
Q_DECLARE_METATYPE(VideoTimestampStyle)
Q_DECLARE_METATYPE(std::optional<QDateTime>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

/// A parent that records the clicks that reach it.
class ClickCatcher final : public QWidget {
public:
    // Stays at zero as long as a child widget takes the press for itself, which is how a test
    // tells whose click it was.
    int presses = 0;

protected:
    // Accepting the event ends its way up the parent chain here.
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        event->accept();
    }
};

// Each record gets the same id, so two records made here differ only in type, path, duration and
// capture time. A rebinding test therefore changes the path and not the id.
DiaryMedia media(MediaType type, const QString& path, std::optional<QString> duration = std::nullopt,
                 std::optional<QDateTime> capturedAt = std::nullopt)
{
    return DiaryMedia{QStringLiteral("id-1"), type, path, std::move(duration), std::move(capturedAt)};
}

} // namespace

class TestVisualMediaTile final : public QObject {
    Q_OBJECT

private:
    // Holds the source pictures and videos that the records point to, apart from the cache
    // directory, so cached thumbnails cannot mix with the originals.
    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<QTemporaryDir> m_cache;
    std::unique_ptr<ProviderContainer> m_container;
    // Shared with the container, which lets a test read the counters of the very instance the tile
    // loads from.
    std::shared_ptr<MediaThumbnails> m_thumbnails;

    // Writes a 600 x 400 JPEG of a single colour and returns its path. A second call with the same
    // name overwrites the first picture, so a test that needs two passes its own name.
    QString photo(const QColor& color, const QString& name = QStringLiteral("photo.jpg"))
    {
        const QString path = m_files->filePath(name);
        writeJpeg(path, filledImage(QSize(600, 400), color));
        return path;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so no cached
    // thumbnail or decode count carries over from one row to the next.
    void init()
    {
        m_files = std::make_unique<QTemporaryDir>();
        m_cache = std::make_unique<QTemporaryDir>();
        m_container = std::make_unique<ProviderContainer>();
        m_thumbnails = std::make_shared<MediaThumbnails>(m_cache->path());
        // The override has to be in place before a tile is built from the container, or the tile
        // could load through another instance and the counters would say nothing about it.
        m_container->overrideWithValue(mediaThumbnailsProvider, m_thumbnails);
    }

    // Drops the container's reference and then the test's own. The two directories stay until the
    // next init() replaces them, so they outlive both references.
    void cleanup()
    {
        m_container.reset();
        m_thumbnails.reset();
    }

    // In both rows the tap zone is 4 smaller than the delete box: 48 and 44, 56 and 52.
    void sizesFollowTheDensity_data()
    {
        QTest::addColumn<MediaTileDensity>("density");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("inset");
        QTest::addColumn<qreal>("deleteBox");
        QTest::addColumn<qreal>("tapZone");
        QTest::newRow("compact") << MediaTileDensity::compact << 18.0 << 8.0 << 48.0 << 44.0;
        QTest::newRow("regular") << MediaTileDensity::regular << 20.0 << 12.0 << 56.0 << 52.0;
    }

    void sizesFollowTheDensity()
    {
        QFETCH(MediaTileDensity, density);
        QFETCH(qreal, radius);
        QFETCH(qreal, inset);
        QFETCH(qreal, deleteBox);
        QFETCH(qreal, tapZone);
        QCOMPARE(VisualMediaTile::defaultBorderRadius(density), radius);
        QCOMPARE(VisualMediaTile::overlayInset(density), inset);
        QCOMPARE(VisualMediaTile::deleteBoxExtent(density), deleteBox);
        QCOMPARE(VisualMediaTile::deleteTapZoneExtent(density), tapZone);
    }

    // The zone's left edge is the tile width less the extent: 144 - 52 = 92 for regular and 144 -
    // 44 = 100 for compact. Points exactly on the inner edge belong to the zone, so x = 92 deletes
    // and x = 91 opens, and y = 52 deletes while y = 53 opens.
    void aTapDeletesOnlyInTheCornerOfATileWithADeleteAction_data()
    {
        QTest::addColumn<MediaTileDensity>("density");
        QTest::addColumn<bool>("withDelete");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<bool>("deletes");
        QTest::addColumn<bool>("opens");
        // A regular tile of 144: the zone is the square of 52 in the top-right corner.
        QTest::newRow("10 from the corner, with delete")
            << MediaTileDensity::regular << true << QPoint(134, 10) << true << false;
        // The same point as in the row above. Without a delete action the corner is ordinary tile
        // surface and opens the entry.
        QTest::newRow("10 from the corner, without")
            << MediaTileDensity::regular << false << QPoint(134, 10) << false << true;
        QTest::newRow("zone's inner corner") << MediaTileDensity::regular << true << QPoint(92, 52) << true << false;
        QTest::newRow("just left of the zone") << MediaTileDensity::regular << true << QPoint(91, 10) << false << true;
        QTest::newRow("just below the zone") << MediaTileDensity::regular << true << QPoint(134, 53) << false << true;
        QTest::newRow("middle") << MediaTileDensity::regular << true << QPoint(72, 72) << false << true;
        QTest::newRow("compact zone edge") << MediaTileDensity::compact << true << QPoint(100, 44) << true << false;
        QTest::newRow("compact outside") << MediaTileDensity::compact << true << QPoint(99, 44) << false << true;
    }

    // Checks each point twice, once by asking the tile for its zone and once with a real click, so
    // the geometry and the mouse handling cannot drift apart.
    void aTapDeletesOnlyInTheCornerOfATileWithADeleteAction()
    {
        QFETCH(MediaTileDensity, density);
        QFETCH(bool, withDelete);
        QFETCH(QPoint, position);
        QFETCH(bool, deletes);
        QFETCH(bool, opens);
        VisualMediaTile tile(*m_container, media(MediaType::image, photo(Qt::red)), VideoTimestampStyle::dateTime,
                             density, true);
        tile.resize(144, 144);
        int opened = 0;
        int deleted = 0;
        tile.setOnTap([&] { ++opened; });
        // The rows without delete leave the callback unset, since its presence is what switches
        // the corner zone on.
        if (withDelete) {
            tile.setOnDelete([&] { ++deleted; });
        }
        tile.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tile));

        QCOMPARE(tile.isDeleteTapZone(position, QSizeF(144, 144)), deletes);
        QTest::mouseClick(&tile, Qt::LeftButton, {}, position);
        // Both counters are compared, so a click that deleted and also opened would fail.
        QCOMPARE(deleted, deletes ? 1 : 0);
        QCOMPARE(opened, opens ? 1 : 0);
    }

    // Covers a tile without callbacks inside a clickable parent, and then the same tile after it
    // is given an action.
    void aDisplayOnlyTileLetsTheClickThroughToItsCard()
    {
        ClickCatcher card;
        card.resize(200, 200);
        // The card is the parent and deletes the tile, so the raw pointer needs no delete here.
        auto* tile = new VisualMediaTile(*m_container, media(MediaType::image, photo(Qt::red)),
                                         VideoTimestampStyle::dateTime, MediaTileDensity::compact, false, &card);
        tile->setGeometry(10, 10, 128, 128);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QCOMPARE(tile->focusPolicy(), Qt::NoFocus);
        QVERIFY(tile->testAttribute(Qt::WA_TransparentForMouseEvents));
        // childAt() passes over widgets that are transparent for mouse events. The point (50, 50)
        // lies inside the tile's rectangle, so a null result means that a click there would go to
        // the card.
        QCOMPARE(card.childAt(50, 50), nullptr);

        // With an action, the tile takes the tap itself.
        int opened = 0;
        // Set after the tile is already on screen: the mouse transparency has to be updated by the
        // setter and not only at construction.
        tile->setOnTap([&] { ++opened; });
        QCOMPARE(card.childAt(50, 50), tile);
        // The position is in tile coordinates. With the tile at (10, 10), its (40, 40) is the
        // card's (50, 50), the point probed above.
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(opened, 1);
        QCOMPARE(card.presses, 0);
    }

    // The tile is not shown here, because keyClick() delivers its events straight to the widget it
    // is given.
    void theKeyboardOpensAndDeletes()
    {
        VisualMediaTile tile(*m_container, media(MediaType::image, photo(Qt::red)), VideoTimestampStyle::dateTime,
                             MediaTileDensity::regular, true);
        int opened = 0;
        int deleted = 0;
        tile.setOnTap([&] { ++opened; });
        tile.setOnDelete([&] { ++deleted; });
        QCOMPARE(tile.focusPolicy(), Qt::StrongFocus);
        // The spoken name is made of the media type and the file name, without the directory.
        QCOMPARE(tile.accessibleName(), u"Image: photo.jpg"_qs);
        QTest::keyClick(&tile, Qt::Key_Return);
        QTest::keyClick(&tile, Qt::Key_Space);
        QCOMPARE(opened, 2);
        QTest::keyClick(&tile, Qt::Key_Delete);
        QCOMPARE(deleted, 1);
        // Still two: the Delete key must not count as opening too.
        QCOMPARE(opened, 2);
    }

    void videoStampsAndDurations_data()
    {
        QTest::addColumn<VideoTimestampStyle>("style");
        QTest::addColumn<std::optional<QDateTime>>("capturedAt");
        QTest::addColumn<std::optional<QString>>("duration");
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("durationText");
        const QDateTime time(QDate(2026, 3, 14), QTime(9, 5));
        QTest::newRow("date and time") << VideoTimestampStyle::dateTime << std::optional(time)
                                       << std::optional(u"00:12"_qs) << u"2026-03-14 09:05"_qs << u"00:12"_qs;
        QTest::newRow("day") << VideoTimestampStyle::day << std::optional(time) << std::optional(u"01:02:03"_qs)
                             << u"2026-03-14"_qs << u"01:02:03"_qs;
        // The duration has spaces around it and is expected trimmed. A missing capture time gives
        // an empty stamp and leaves the duration alone.
        QTest::newRow("no capture time") << VideoTimestampStyle::dateTime << std::optional<QDateTime>()
                                         << std::optional(u" 00:07 "_qs) << QString() << u"00:07"_qs;
        QTest::newRow("blank duration") << VideoTimestampStyle::day << std::optional(time) << std::optional(u"   "_qs)
                                        << u"2026-03-14"_qs << QString();
        QTest::newRow("nothing") << VideoTimestampStyle::day << std::optional<QDateTime>() << std::optional<QString>()
                                 << QString() << QString();
    }

    void videoStampsAndDurations()
    {
        QFETCH(VideoTimestampStyle, style);
        QFETCH(std::optional<QDateTime>, capturedAt);
        QFETCH(std::optional<QString>, duration);
        QFETCH(QString, stamp);
        QFETCH(QString, durationText);
        // The video file is not written and the tile is not shown, so both texts must come from
        // the record alone.
        VisualMediaTile tile(*m_container,
                             media(MediaType::video, m_files->filePath(u"v.mp4"_qs), duration, capturedAt), style,
                             MediaTileDensity::compact, false);
        QCOMPARE(tile.videoTimestampText(), stamp);
        QCOMPARE(tile.videoDurationText(), durationText);

        // A photo never has a stamp, whatever its record says.
        tile.setMedia(media(MediaType::image, m_files->filePath(u"p.jpg"_qs), duration, capturedAt));
        QVERIFY(tile.videoTimestampText().isEmpty());
        QVERIFY(tile.videoDurationText().isEmpty());
    }

    void aVideoWithoutCaptureTimeStillShowsItsDurationAndPlayBadge()
    {
        const QString path = m_files->filePath(u"clip.avi"_qs);
        // A white video: the badge's dark circle and the white label stand out on the grey it
        // becomes under the gradient.
        writeMjpegAvi(path, {filledImage(QSize(160, 160), QColor(200, 200, 200))});
        VisualMediaTile tile(*m_container, media(MediaType::video, path, u"00:42"_qs), VideoTimestampStyle::dateTime,
                             MediaTileDensity::regular, false);
        tile.resize(144, 144);
        tile.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tile));
        // Waits for either outcome, so a back end that reports failure ends the wait at once and
        // does not use up the 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(tile.hasPicture() || tile.pictureFailed(), 20000);
        if (tile.pictureFailed()) {
            QSKIP("This machine's multimedia back end cannot play a Motion-JPEG AVI");
        }
        const QImage shot = tile.grab().toImage();
        // A point near the top left that serves as the reference for the plain picture under the
        // gradient. The ring and the stamp area are both compared with it.
        const QColor corner = shot.pixelColor(40, 20);
        // The play circle's white disc left of its arrow, and the badge's dark ring around it.
        const QColor badge = shot.pixelColor(72 - 18, 72);
        const QColor ring = shot.pixelColor(72 - 29, 72);
        QVERIFY2(colorDistance(badge, Qt::white) < 20, qPrintable(colorHex(badge)));
        QVERIFY2(ring.lightness() < corner.lightness() - 20, qPrintable(colorHex(ring) + u' ' + colorHex(corner)));
        // The duration's white text in the bottom-left corner.
        bool white = false;
        // Where a glyph lands depends on the font, so any one nearly white pixel in this rectangle
        // is enough.
        for (int x = 12; x < 60 && !white; ++x) {
            for (int y = 110; y < 132 && !white; ++y) {
                white = colorDistance(shot.pixelColor(x, y), Qt::white) < 30;
            }
        }
        QVERIFY(white);
        // No stamp: the top-left stays the plain picture under the gradient.
        for (int x = 12; x < 100; ++x) {
            QVERIFY(colorDistance(shot.pixelColor(x, 18), corner) < 12);
        }
    }

    void thePictureComesAtTheTileSizeInDevicePixels()
    {
        VisualMediaTile tile(*m_container, media(MediaType::image, photo(Qt::blue)), VideoTimestampStyle::dateTime,
                             MediaTileDensity::compact, false);
        tile.resize(120, 90);
        // The picture is not there right after construction and resizing. It comes later, which is
        // why the check below polls.
        QVERIFY(!tile.hasPicture());
        tile.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tile));
        QTRY_VERIFY(tile.hasPicture());
        const QSize pixels = tile.thumbnailPixelSize();
        // Each side is rounded by itself: at a ratio of 1.25 the 120 x 90 tile asks for 150 x 113,
        // as 112.5 rounds up.
        QCOMPARE(pixels, QSize(qRound(120 * tile.devicePixelRatioF()), qRound(90 * tile.devicePixelRatioF())));
        // Asks for the same file and size as the tile did, so it has to be served from the earlier
        // result. The counter on the next line still reads 1 after this second request.
        QCOMPARE(m_thumbnails->thumbnail(tile.media(), pixels).size(), pixels);
        QCOMPARE(m_thumbnails->counters().decodes, 1);
        const QImage shot = tile.grab().toImage();
        // Blue under the light top of the gradient (black at 8 %).
        QVERIFY2(colorsNear(shot.pixelColor(60, 12), composite(colorAt(Qt::black, 0.09), Qt::blue), 14),
                 qPrintable(colorHex(shot.pixelColor(60, 12))));

        // Rebinding shows the other picture.
        tile.setMedia(media(MediaType::image, photo(Qt::red, u"other.jpg"_qs)));
        QVERIFY(!tile.hasPicture());
        QTRY_VERIFY(tile.hasPicture());
        QVERIFY(colorDistance(tile.grab().toImage().pixelColor(60, 45), Qt::red) < 80);
    }

    void aBrokenPictureShowsTheBrokenImageLook()
    {
        const QString path = m_files->filePath(u"broken.jpg"_qs);
        // The file exists and can be read but does not decode, so the failure comes from its
        // content and not from a missing path.
        writeFile(path, "not a picture");
        VisualMediaTile tile(*m_container, media(MediaType::image, path), VideoTimestampStyle::dateTime,
                             MediaTileDensity::regular, false);
        tile.resize(100, 100);
        tile.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tile));
        QTRY_VERIFY(tile.pictureFailed());
        QVERIFY(!tile.hasPicture());
    }

    void hoverAnimatesOnlyWhenEnabled_data()
    {
        QTest::addColumn<bool>("enableHover");
        QTest::newRow("enabled") << true;
        QTest::newRow("disabled") << false;
    }

    void hoverAnimatesOnlyWhenEnabled()
    {
        QFETCH(bool, enableHover);
        // Time for the hover animation moves by the advance() calls below and not by the clock,
        // which makes the values in between repeatable.
        ManualAnimationDriver driver;
        VisualMediaTile tile(*m_container, media(MediaType::image, photo(Qt::red)), VideoTimestampStyle::dateTime,
                             MediaTileDensity::regular, enableHover);
        tile.resize(144, 144);
        tile.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tile));
        // The event is built by hand and sent directly, so the test does not depend on where the
        // real pointer is.
        QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
        QCoreApplication::sendEvent(&tile, &enter);
        QCOMPARE(tile.isHovered(), enableHover);
        driver.advance(90);
        if (enableHover) {
            // Ease-out: more than half way at half the time.
            QVERIFY2(tile.highlight() > 0.6 && tile.highlight() < 1.0, qPrintable(QString::number(tile.highlight())));
        }
        // Now 90 + 120 = 210 ms have passed, beyond the end of the animation, so the value is
        // compared exactly.
        driver.advance(120);
        QCOMPARE(tile.highlight(), enableHover ? 1.0 : 0.0);

        // Leaving is sent in the disabled row too, where the highlight has to stay at 0
        // throughout.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&tile, &leave);
        QVERIFY(!tile.isHovered());
        driver.advance(200);
        QCOMPARE(tile.highlight(), 0.0);
    }
};

// Creates the QApplication that widgets need. The moc file is included below because the class
// with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestVisualMediaTile)
#include "tst_visual_media_tile.moc"
