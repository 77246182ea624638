#pragma once

#include "features/diary/domain/diary_entry.h"

#include <QImage>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <memory>

class MediaThumbnails;
class ProviderContainer;
class QFont;

/// How a video tile prints its capture time: "yyyy-MM-dd HH:mm" or "yyyy-MM-dd".
enum class VideoTimestampStyle { dateTime, day };
/// Small tiles of a card's media strip, or the larger tiles of a media grid.
enum class MediaTileDensity { compact, regular };

/// One photo or video as a rounded thumbnail, painted entirely by itself: the picture (from
/// MediaThumbnails, at the tile's size in device pixels, never the full file), a dark gradient,
/// for a video its capture stamp, duration and play badge, an optional delete corner, and a
/// hover look that animates in 180 ms.
///
/// Without an open or delete action it is display only: clicks pass through to what lies below
/// (a card takes the tap). With one, it is a tap target that keyboard focus reaches: Enter or
/// Space opens, Delete deletes.
class VisualMediaTile final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VisualMediaTile)

public:
    static constexpr int hoverMs = 180;
    /// The right inset of a video's capture stamp on a tile with a delete corner, so that the
    /// stamp never runs under it.
    static constexpr qreal stampRightInsetBesideDelete = 56;

    VisualMediaTile(ProviderContainer& container, const DiaryMedia& media, VideoTimestampStyle style,
                    MediaTileDensity density, bool enableHover, QWidget* parent = nullptr);
    ~VisualMediaTile() override;

    /// Shows another medium (a list that recycles its tiles); the hover state is kept.
    void setMedia(const DiaryMedia& media);
    const DiaryMedia& media() const { return m_media; }
    /// The action of a tap (and of Enter or Space); an empty function means none.
    void setOnTap(std::function<void()> action);
    /// The action of a tap in the delete corner (and of the Delete key); an empty function
    /// means none, and no delete corner is drawn.
    void setOnDelete(std::function<void()> action);
    bool hasOnTap() const { return static_cast<bool>(m_onTap); }
    bool hasOnDelete() const { return static_cast<bool>(m_onDelete); }

    VideoTimestampStyle timestampStyle() const { return m_style; }
    MediaTileDensity density() const { return m_density; }
    bool hoverEnabled() const { return m_enableHover; }
    /// The pointer is over the tile (only tracked when hover is enabled).
    bool isHovered() const { return m_hovered; }
    /// How far the hover look has come, 0 (plain) to 1 (highlighted).
    qreal highlight() const { return m_highlight; }

    /// Corner radius: 18 compact, 20 regular.
    static qreal defaultBorderRadius(MediaTileDensity density);
    /// Space between the tile's edge and what lies over the picture: 8 compact, 12 regular.
    static qreal overlayInset(MediaTileDensity density);
    /// The side of the delete corner's square: 48 compact, 56 regular.
    static qreal deleteBoxExtent(MediaTileDensity density);
    /// The side of the square in the top-right corner where a tap deletes: 44 compact, 52 regular.
    static qreal deleteTapZoneExtent(MediaTileDensity density);

    /// The video's capture time in the tile's style ("yyyy-MM-dd HH:mm" or "yyyy-MM-dd"), in the
    /// tile's language; empty for other media and for a video without a capture time.
    QString videoTimestampText() const;
    /// The duration label shown at the bottom of a video: its label trimmed, empty when none.
    QString videoDurationText() const;
    /// Whether a tap at position on a tile of that size deletes: only with a delete action, in
    /// the top-right square of the tap-zone size (x >= width - zone and y <= zone).
    bool isDeleteTapZone(const QPointF& position, const QSizeF& size) const;

    /// The thumbnail size this tile asks for: its size in device pixels.
    QSize thumbnailPixelSize() const;
    /// Whether the picture is in hand (false while it loads, for audio and after a failure).
    bool hasPicture() const { return !m_picture.isNull(); }
    /// Whether the picture could not be made (the broken-image look).
    bool pictureFailed() const { return m_pictureFailed; }

    /// Paints the soft shadow of the hover look around the tile's place, in the parent's
    /// coordinates: a shadow reaches beyond a widget's bounds, so the parent paints it under
    /// its children (as the shell does for its glass panels). Nothing while not highlighted.
    void paintShadow(QPainter& painter) const;

Q_SIGNALS:
    /// The hover look moved on; a parent painting the shadow repaints.
    void highlightChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateInteraction();
    void updateAccessibleName();
    void setHovered(bool hovered);
    /// Takes the picture from the cache, or asks for it; repaints when it comes.
    void requestPicture();
    void onThumbnailReady(const QString& path, QSize pixelSize);
    void paintBackground(QPainter& painter, const QRectF& box) const;
    void paintVideoOverlay(QPainter& painter, const QRectF& box) const;
    void paintDeleteBox(QPainter& painter, const QRectF& box) const;
    QFont overlayFont() const;
    void drawOverlayText(QPainter& painter, const QRectF& area, const QString& text, Qt::Alignment alignment) const;
    bool videoFileExists() const;

    std::shared_ptr<MediaThumbnails> m_thumbnails;
    DiaryMedia m_media;
    VideoTimestampStyle m_style;
    MediaTileDensity m_density;
    bool m_enableHover;
    std::function<void()> m_onTap;
    std::function<void()> m_onDelete;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_keyboardFocus = false;
    qreal m_highlight = 0;
    QVariantAnimation m_hoverAnimation;
    QImage m_picture;
    QSize m_pictureSize;
    bool m_pictureFailed = false;
    mutable std::optional<bool> m_videoExists;
};
