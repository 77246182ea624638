/*
 * Checks how a grid of media tiles picks its columns, sizes and places the tiles, reports its
 * height to a surrounding layout, and passes clicks on to its callbacks. Before every test a new
 * container is filled with a thumbnail store on a temporary cache folder, and grids built in the
 * test take their services from it by reference. The container therefore has to outlive them,
 * which holds because grids end with the test slot and cleanup() runs afterwards. The cache and
 * media folders are shared by all tests of the class.
 */
#include "features/diary/presentation/views/image_media_grid.h"
#include "features/diary/presentation/views/media_thumbnails.h"
#include "features/diary/presentation/views/visual_media_tile.h"
#include "support/media_files.h"
#include "support/test_support.h"

#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace testing;

namespace {

// Items with index 2, 5 and so on are videos, the others images. The paths name files that are not
// created here, which is enough for checks of layout, names and clicks.
QList<DiaryMedia> items(int count, const QString& folder)
{
    QList<DiaryMedia> result;
    for (int i = 0; i < count; ++i) {
        const MediaType type = i % 3 == 2 ? MediaType::video : MediaType::image;
        result.append(DiaryMedia{QStringLiteral("m%1").arg(i), type, folder + QStringLiteral("/%1.jpg").arg(i),
                                 std::nullopt, std::nullopt});
    }
    return result;
}

} // namespace

class TestImageMediaGrid final : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_files;
    QTemporaryDir m_cache;
    std::unique_ptr<ProviderContainer> m_container;

private Q_SLOTS:
    void init()
    {
        m_container = std::make_unique<ProviderContainer>();
        // The override has to be in place before a grid is built from this container, so that
        // thumbnails land in the temporary folder.
        m_container->overrideWithValue(mediaThumbnailsProvider, std::make_shared<MediaThumbnails>(m_cache.path()));
    }

    void cleanup() { m_container.reset(); }

    void columnCount_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("maxColumns");
        QTest::addColumn<qreal>("tileExtent");
        QTest::addColumn<int>("columns");
        QTest::addColumn<qreal>("gridWidth");
        // The rows fit columns = floor((width + 12) / (extent + 12)), held between two and the
        // maximum, where 12 is the gap. For 546 that is 558 / 182 = 3.07, so 3; for 533 it is 545
        // / 182 = 2.99, so 2. The grid width is the columns at full extent plus gaps, 3 * 170 + 2
        // * 12 = 534, but no more than the width on offer: two columns want 352 and get 300.
        QTest::newRow("300 of the editor") << 300.0 << 4 << 170.0 << 2 << 300.0;
        QTest::newRow("546 of the editor") << 546.0 << 4 << 170.0 << 3 << 534.0;
        QTest::newRow("533: one short of three") << 533.0 << 4 << 170.0 << 2 << 352.0;
        QTest::newRow("800 of the editor") << 800.0 << 4 << 170.0 << 4 << 716.0;
        QTest::newRow("very wide") << 5000.0 << 4 << 170.0 << 4 << 716.0;
        QTest::newRow("narrow keeps two") << 100.0 << 4 << 170.0 << 2 << 100.0;
        QTest::newRow("read-only view") << 620.0 << 3 << 190.0 << 3 << 594.0;
    }

    void columnCount()
    {
        QFETCH(qreal, width);
        QFETCH(int, maxColumns);
        QFETCH(qreal, tileExtent);
        QFETCH(int, columns);
        QFETCH(qreal, gridWidth);
        QCOMPARE(ImageMediaGrid::resolveCrossAxisCount(width, maxColumns, tileExtent), columns);
        QCOMPARE(ImageMediaGrid::resolveGridWidth(width, maxColumns, tileExtent), gridWidth);
    }

    void tilesAtAWidth_data()
    {
        QTest::addColumn<int>("width");
        // Tiles shrink only when the full extent does not fit: (300 - 12) / 2 = 144. With room to
        // spare they stay at 170, and the rest is left empty on the right, 12 pixels of 546.
        QTest::addColumn<int>("tileWidth");
        QTest::addColumn<int>("gridRight");
        QTest::addColumn<int>("height");
        // Six items: three rows of two, two rows of three, two rows of four (one half full).
        QTest::newRow("300") << 300 << 144 << 300 << 3 * 144 + 2 * 12;
        QTest::newRow("546") << 546 << 170 << 534 << 2 * 170 + 12;
        QTest::newRow("800") << 800 << 170 << 716 << 2 * 170 + 12;
    }

    void tilesAtAWidth()
    {
        QFETCH(int, width);
        QFETCH(int, tileWidth);
        QFETCH(int, gridRight);
        QFETCH(int, height);
        ImageMediaGrid grid(*m_container, items(6, m_files.path()), 4, 170, 1);
        QCOMPARE(grid.heightForWidth(width), height);
        // The height is taken from the grid itself for this width, as a layout would do, so the
        // last tile should end exactly at the bottom edge.
        grid.resize(width, grid.heightForWidth(width));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const QList<VisualMediaTile*> tiles = grid.tiles();
        QCOMPARE(tiles.size(), 6);
        int right = 0;
        for (VisualMediaTile* tile : tiles) {
            QCOMPARE(tile->width(), tileWidth);
            QCOMPARE(tile->height(), tileWidth);
            // QRect::right() is the last pixel inside the rectangle, so the edge is one further.
            // The same goes for bottom() below.
            right = std::max(right, tile->geometry().right() + 1);
        }
        QCOMPARE(tiles.first()->pos(), QPoint(0, 0));
        QCOMPARE(tiles[1]->x(), tileWidth + 12);
        QCOMPARE(right, gridRight);
        QCOMPARE(tiles.last()->geometry().bottom() + 1, height);
    }

    void anUnboundedGridTakesAllColumnsOfFullTiles()
    {
        ImageMediaGrid grid(*m_container, items(2, m_files.path()), 3, 190, 1.08);
        // With no width given, the hint assumes the maximum of three columns even though there are
        // only two items: 570 + 24 = 594.
        QCOMPARE(grid.sizeHint().width(), 3 * 190 + 2 * 12);
        // One row of tiles 190 wide and 190 / 1.08 tall.
        QCOMPARE(grid.sizeHint().height(), qCeil(190 / 1.08));
    }

    void anEmptyGridTakesNoRoom()
    {
        ImageMediaGrid grid(*m_container, {}, 4, 170, 1);
        // Zero rows must not count a gap: rows * height + (rows - 1) * 12 taken literally would
        // give -12.
        QCOMPARE(grid.heightForWidth(500), 0);
        QCOMPARE(grid.sizeHint(), QSize(0, 0));
        QVERIFY(grid.tiles().isEmpty());
    }

    void itSitsInAScrollingColumnAtItsHeight()
    {
        QScrollArea area;
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        // No delete is needed: adding the grid to the layout makes it a child of the column, and
        // the scroll area takes over the column in setWidget().
        auto* grid = new ImageMediaGrid(*m_container, items(5, m_files.path()), 4, 170, 1);
        layout->addWidget(grid);
        layout->addStretch();
        area.setWidget(column);
        area.setWidgetResizable(true);
        // The frame is added on both sides, so 300 pixels remain inside it.
        area.resize(300 + area.frameWidth() * 2, 400);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        // The width is compared with the viewport and not with 300, because a scroll bar may take
        // part of it. The check is retried since the layout can still be settling.
        QTRY_COMPARE(grid->width(), area.viewport()->width());
        // Three rows of 144-wide tiles: taller than the viewport, so the column scrolls.
        QCOMPARE(grid->height(), grid->heightForWidth(grid->width()));
        // At 300 wide this is 3 * 144 + 2 * 12 = 456 against a viewport of at most 400.
        QVERIFY(grid->height() > area.viewport()->height());
    }

    void tilesAreKeyedAndBoundToTheirItems()
    {
        const QList<DiaryMedia> media = items(3, m_files.path());
        ImageMediaGrid grid(*m_container, media, 4, 170, 1);
        grid.resize(600, grid.heightForWidth(600));
        QList<DiaryMedia> opened;
        QList<DiaryMedia> deleted;
        grid.setOnOpen([&](const DiaryMedia& item) { opened.append(item); });

        // The object name joins the kind of media with the item's id, so it stays the same when
        // the item changes its place.
        QCOMPARE(grid.tiles()[0]->objectName(), u"image-media-tile-m0"_qs);
        QCOMPARE(grid.tiles()[2]->objectName(), u"video-media-tile-m2"_qs);
        for (VisualMediaTile* tile : grid.tiles()) {
            QCOMPARE(tile->density(), MediaTileDensity::regular);
            QCOMPARE(tile->timestampStyle(), VideoTimestampStyle::dateTime);
            QVERIFY(tile->hoverEnabled());
            QVERIFY(!tile->hasOnDelete());
        }
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Without a delete action, the corner opens.
        QTest::mouseClick(grid.tiles()[1], Qt::LeftButton, {}, QPoint(grid.tiles()[1]->width() - 10, 10));
        QCOMPARE(opened, QList<DiaryMedia>{media[1]});

        grid.setOnDelete([&](const DiaryMedia& item) { deleted.append(item); });
        // The same corner now deletes. The unchanged count of opened items shows that one click
        // does not trigger both actions.
        QTest::mouseClick(grid.tiles()[2], Qt::LeftButton, {}, QPoint(grid.tiles()[2]->width() - 10, 10));
        QCOMPARE(deleted, QList<DiaryMedia>{media[2]});
        QCOMPARE(opened.size(), 1);

        // Removing the first item keeps the other tiles (and their state), in the new order.
        VisualMediaTile* second = grid.tiles()[1];
        VisualMediaTile* third = grid.tiles()[2];
        // The two tile pointers were taken before this call; finding them again proves that tiles
        // are matched by item and not rebuilt. They are also moved at once, without waiting for
        // the event loop.
        grid.setMedia({media[1], media[2]});
        QCOMPARE(grid.tiles(), (QList<VisualMediaTile*>{second, third}));
        QCOMPARE(second->pos(), QPoint(0, 0));
        // Clicks away from the top right corner, which now deletes. The tile sits at index 0 but
        // has to report its own item, media[1], so the callback may not depend on an old position.
        QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(20, 60));
        QCOMPARE(opened.last(), media[1]);
    }
};

QTEST_MAIN(TestImageMediaGrid)
#include "tst_image_media_grid.moc"
