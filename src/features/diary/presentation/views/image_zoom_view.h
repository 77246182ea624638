#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

/// One picture, whole and centred (fit contain) in a rounded box on a neutral fill, that can be
/// zoomed (wheel, pinch, + and -; 0 goes back) around the pointer or the middle and, once
/// zoomed, dragged. The file is decoded off the UI thread, upright by its EXIF orientation; a
/// file that cannot be decoded shows the broken-image icon.
class ImageZoomView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImageZoomView)

public:
    static constexpr qreal cornerRadius = 28;
    static constexpr qreal maxScale = 8;
    static constexpr qreal keyStep = 1.25;
    static constexpr int brokenIconSize = 56;

    explicit ImageZoomView(const QString& path, QWidget* parent = nullptr);

    enum class LoadState { loading, ready, failed };
    LoadState loadState() const { return m_loadState; }
    QString path() const { return m_path; }

    /// 1 is the whole picture fitted in the box.
    qreal scale() const { return m_scale; }
    QPointF offset() const { return m_offset; }
    /// Where the picture lies in the widget now.
    QRectF imageRect() const;
    /// Zooms by factor keeping the picture's point under anchor (widget coordinates) in place.
    void zoomBy(qreal factor, const QPointF& anchor);
    void resetZoom();

Q_SIGNALS:
    void loadStateChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF fittedRect() const;
    void clampOffset();

    QString m_path;
    QImage m_image;
    LoadState m_loadState = LoadState::loading;
    qreal m_scale = 1;
    QPointF m_offset;
    bool m_dragging = false;
    QPointF m_dragFrom;
};
