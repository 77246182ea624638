#pragma once

#include "features/diary/domain/diary_entry.h"

#include <QList>
#include <QWidget>

#include <functional>

class ProviderContainer;
class VisualMediaTile;

/// The photos and videos of an entry as a grid of VisualMediaTiles: as many columns of at most
/// tileExtent as the width allows (at least two, at most maxColumns), 12 between tiles, tiles of
/// childAspectRatio (width over height). The grid is as tall as its rows (height for width), does
/// not scroll by itself and sits at the left of the width it is given. With no media it takes no
/// room.
class ImageMediaGrid final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImageMediaGrid)

public:
    static constexpr qreal spacing = 12;

    ImageMediaGrid(ProviderContainer& container, QList<DiaryMedia> media, int maxColumns, qreal tileExtent,
                   qreal childAspectRatio, QWidget* parent = nullptr);

    /// The column count at a width: floor((width + 12) / (tileExtent + 12)), clamped to
    /// 2..maxColumns.
    static int resolveCrossAxisCount(qreal width, int maxColumns, qreal tileExtent);
    /// The width the grid takes of an available width: at most its columns of full tiles.
    static qreal resolveGridWidth(qreal width, int maxColumns, qreal tileExtent);

    /// Replaces the items; a tile whose item stays keeps its state (hover, picture).
    void setMedia(QList<DiaryMedia> media);
    const QList<DiaryMedia>& media() const { return m_media; }
    /// What a tap on a tile opens; an empty function makes the tiles display only.
    void setOnOpen(std::function<void(const DiaryMedia&)> action);
    /// What the delete corner of a tile does; an empty function shows no delete corners.
    void setOnDelete(std::function<void(const DiaryMedia&)> action);

    int maxColumns() const { return m_maxColumns; }
    qreal tileExtent() const { return m_tileExtent; }
    qreal childAspectRatio() const { return m_childAspectRatio; }
    /// The columns at the current width.
    int columnCount() const;
    /// The tiles in the order of the items.
    QList<VisualMediaTile*> tiles() const;

    /// The width of maxColumns full tiles, the grid's width where the width is not bounded.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static QString tileKey(const DiaryMedia& item);
    void bindTile(VisualMediaTile* tile, const DiaryMedia& item);
    void layoutTiles();

    ProviderContainer& m_container;
    QList<DiaryMedia> m_media;
    QList<VisualMediaTile*> m_tiles;
    int m_maxColumns;
    qreal m_tileExtent;
    qreal m_childAspectRatio;
    std::function<void(const DiaryMedia&)> m_onOpen;
    std::function<void(const DiaryMedia&)> m_onDelete;
};
