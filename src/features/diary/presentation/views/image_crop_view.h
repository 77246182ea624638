#pragma once

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QWidget>

/// Drives a crop view: holds the decoded picture and the crop area (in the picture's pixels),
/// and crops. Setting new bytes starts over with a crop area of the middle 80 % of the picture.
class ImageCropController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImageCropController)

public:
    /// The crop area is never narrower or lower than this (or the whole picture, when smaller).
    static constexpr int minimumCropSide = 32;
    static constexpr int jpegQuality = 92;

    explicit ImageCropController(QObject* parent = nullptr);

    /// Decodes the encoded picture (any format Qt reads, turned as its EXIF orientation says).
    /// Undecodable bytes leave no picture.
    void setImageBytes(const QByteArray& bytes);
    const QImage& image() const { return m_image; }
    bool hasImage() const { return !m_image.isNull(); }

    QRect cropRect() const { return m_cropRect; }
    /// Sets the crop area, kept inside the picture and at least the minimum size.
    void setCropRect(const QRect& rect);

    /// The picture inside the crop area, encoded as JPEG. Encoding runs on a worker thread; the
    /// future finishes on it. Fails (AppException) without a picture.
    QFuture<QByteArray> crop() const;

    /// The area of the picture as JPEG bytes (what crop() delivers), done in the calling thread.
    static QByteArray cropToJpeg(const QImage& image, const QRect& area);

Q_SIGNALS:
    void changed();

private:
    QImage m_image;
    QRect m_cropRect;
};

/// The picture of a crop controller fitted into the view, everything outside the crop area
/// masked with black at 55 %, and the crop area framed with handles: a corner handle moves two
/// sides, an edge handle one, and dragging inside the area moves it whole.
class ImageCropView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImageCropView)

public:
    enum class Handle { none, move, left, top, right, bottom, topLeft, topRight, bottomLeft, bottomRight };

    static constexpr qreal maskOpacity = 0.55;
    /// Space around the picture so that the handles at its border can be grabbed.
    static constexpr int margin = 20;
    static constexpr qreal handleReach = 16;

    explicit ImageCropView(ImageCropController* controller, QWidget* parent = nullptr);

    /// Where the picture is drawn, in the view's coordinates.
    QRectF imageArea() const;
    /// Where the crop area is drawn, in the view's coordinates.
    QRectF cropArea() const;
    /// What a press at the point would grab.
    Handle handleAt(const QPointF& point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    /// Picture pixels per view pixel.
    qreal scale() const;
    void updateCursor(Handle handle);

    ImageCropController* m_controller;
    Handle m_dragging = Handle::none;
    QPointF m_dragStart;
    QRect m_startRect;
};
