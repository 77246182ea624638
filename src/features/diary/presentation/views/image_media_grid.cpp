/*
 * Arranges one tile per photo or video in rows and keeps tiles, items and actions in step.
 * setMedia reuses tiles by their key, binds the actions and lays the tiles out; a resize only lays
 * them out again. The tiles and the items are parallel lists, so an index means the same entry in
 * both. heightForWidth and layoutTiles use the same column and width calculations and have to be
 * changed together.
 */
#include "features/diary/presentation/views/image_media_grid.h"

#include "features/diary/presentation/views/visual_media_tile.h"

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>

ImageMediaGrid::ImageMediaGrid(ProviderContainer& container, QList<DiaryMedia> media, int maxColumns, qreal tileExtent,
                               qreal childAspectRatio, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_maxColumns(std::max(2, maxColumns))
    , m_tileExtent(std::max<qreal>(1, tileExtent))
    , m_childAspectRatio(childAspectRatio > 0 ? childAspectRatio : 1)
{
    setObjectName(QStringLiteral("image-media-grid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMedia(std::move(media));
}

int ImageMediaGrid::resolveCrossAxisCount(qreal width, int maxColumns, qreal tileExtent)
{
    // The last tile has no gap after it, so one spacing is added to the width. With an extent of
    // 160, a width of 504 gives 516 / 172 = 3 columns, and 503 gives 2.
    const int count = int(std::floor((width + spacing) / (tileExtent + spacing)));
    return std::clamp(count, 2, std::max(2, maxColumns));
}

qreal ImageMediaGrid::resolveGridWidth(qreal width, int maxColumns, qreal tileExtent)
{
    const int columns = resolveCrossAxisCount(width, maxColumns, tileExtent);
    // Tiles shrink only when two full ones do not fit: with an extent of 160, a width of 300 stays
    // 300 and makes tiles 144 wide, while 500 is cut to 332.
    return std::clamp(width, 0.0, columns * tileExtent + (columns - 1) * spacing);
}

QString ImageMediaGrid::tileKey(const DiaryMedia& item)
{
    return mediaTypeName(item.type) + u"-media-tile-" + item.id;
}

void ImageMediaGrid::setMedia(QList<DiaryMedia> media)
{
    m_media = std::move(media);
    QHash<QString, VisualMediaTile*> previous;
    for (VisualMediaTile* tile : std::as_const(m_tiles)) {
        previous.insert(tile->objectName(), tile);
    }
    QList<VisualMediaTile*> tiles;
    for (const DiaryMedia& item : std::as_const(m_media)) {
        // Taking the tile out of the hash leaves only those whose items are gone, which are
        // deleted below.
        VisualMediaTile* tile = previous.take(tileKey(item));
        if (tile) {
            tile->setMedia(item);
        } else {
            tile = new VisualMediaTile(m_container, item, VideoTimestampStyle::dateTime, MediaTileDensity::regular,
                                       true, this);
            // Connected only on creation, so a reused tile is not connected again. The grid has to
            // repaint because it draws the tiles' shadows.
            connect(tile, &VisualMediaTile::highlightChanged, this, qOverload<>(&QWidget::update));
            // A child added to a parent that is already visible stays hidden until it is shown.
            tile->show();
        }
        tile->setObjectName(tileKey(item));
        // Reused tiles are bound again too, because the actions hold a copy of the item.
        bindTile(tile, item);
        tiles.append(tile);
    }
    for (VisualMediaTile* gone : std::as_const(previous)) {
        delete gone;
    }
    m_tiles = tiles;
    // Keyboard focus goes through the tiles in the items' order.
    for (qsizetype i = 1; i < m_tiles.size(); ++i) {
        setTabOrder(m_tiles[i - 1], m_tiles[i]);
    }
    updateGeometry();
    // Called directly, since new items do not cause a resize event when the grid keeps its size.
    layoutTiles();
    update();
}

void ImageMediaGrid::bindTile(VisualMediaTile* tile, const DiaryMedia& item)
{
    if (m_onOpen) {
        tile->setOnTap([this, item] {
            // The local copy keeps the function alive even if the action replaces m_onOpen while
            // it runs.
            const auto action = m_onOpen;
            action(item);
        });
    } else {
        tile->setOnTap({});
    }
    if (m_onDelete) {
        tile->setOnDelete([this, item] {
            const auto action = m_onDelete;
            action(item);
        });
    } else {
        tile->setOnDelete({});
    }
}

void ImageMediaGrid::setOnOpen(std::function<void(const DiaryMedia&)> action)
{
    m_onOpen = std::move(action);
    // The tiles read m_onOpen at the tap, but whether they have a tap action at all is decided in
    // bindTile, so each is bound again.
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        bindTile(m_tiles[i], m_media[i]);
    }
}

void ImageMediaGrid::setOnDelete(std::function<void(const DiaryMedia&)> action)
{
    m_onDelete = std::move(action);
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        bindTile(m_tiles[i], m_media[i]);
    }
}

int ImageMediaGrid::columnCount() const
{
    return resolveCrossAxisCount(width(), m_maxColumns, m_tileExtent);
}

QList<VisualMediaTile*> ImageMediaGrid::tiles() const
{
    return m_tiles;
}

QSize ImageMediaGrid::sizeHint() const
{
    if (m_media.isEmpty()) {
        return {0, 0};
    }
    const int width = int(std::ceil(m_maxColumns * m_tileExtent + (m_maxColumns - 1) * spacing));
    return {width, heightForWidth(width)};
}

QSize ImageMediaGrid::minimumSizeHint() const
{
    return {0, 0};
}

int ImageMediaGrid::heightForWidth(int width) const
{
    if (m_media.isEmpty() || width <= 0) {
        return 0;
    }
    const int columns = resolveCrossAxisCount(width, m_maxColumns, m_tileExtent);
    const qreal gridWidth = resolveGridWidth(width, m_maxColumns, m_tileExtent);
    const qreal tileWidth = std::max<qreal>(0, (gridWidth - (columns - 1) * spacing) / columns);
    const qreal tileHeight = tileWidth / m_childAspectRatio;
    // Rounds up to whole rows: 7 items in 3 columns give (7 + 2) / 3 = 3.
    const qsizetype rows = (m_media.size() + columns - 1) / columns;
    return int(std::ceil(rows * tileHeight + (rows - 1) * spacing));
}

void ImageMediaGrid::layoutTiles()
{
    if (m_tiles.isEmpty()) {
        return;
    }
    const int columns = columnCount();
    const qreal gridWidth = resolveGridWidth(width(), m_maxColumns, m_tileExtent);
    const qreal tileWidth = std::max<qreal>(0, (gridWidth - (columns - 1) * spacing) / columns);
    const qreal tileHeight = tileWidth / m_childAspectRatio;
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        const qsizetype row = i / columns;
        const qsizetype column = i % columns;
        // Edges are rounded, not sizes, so the gaps stay even when tiles have fractional widths.
        const qreal left = column * (tileWidth + spacing);
        const qreal top = row * (tileHeight + spacing);
        const int x = qRound(left);
        const int y = qRound(top);
        // At a width of 301 with an extent of 160, two tiles of 144.5 span 0 to 145 and 157 to
        // 301: they are 145 and 144 wide, and the gap stays 12.
        m_tiles[i]->setGeometry(x, y, qRound(left + tileWidth) - x, qRound(top + tileHeight) - y);
    }
}

void ImageMediaGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutTiles();
}

void ImageMediaGrid::paintEvent(QPaintEvent*)
{
    // The hover shadows reach beyond the tiles, so they are painted here, under them.
    QPainter painter(this);
    for (const VisualMediaTile* tile : std::as_const(m_tiles)) {
        tile->paintShadow(painter);
    }
}
