/*
 * Decodes one picture on a worker thread and paints it at a zoom and position the user controls.
 * The whole view state is two members: m_scale, a factor over the fitted size, and m_offset, the
 * distance from the widget's centre to the picture's centre in widget coordinates. Wheel, pinch,
 * keys and double click change them through zoomBy or resetZoom, while dragging moves m_offset
 * directly. Whatever can push the picture out of bounds ends in clampOffset, and paintEvent
 * derives the target rectangle afresh from imageRect.
 */
#include "features/diary/presentation/views/image_zoom_view.h"

#include "app/icons/material_icons.h"
#include "app/kit/kit_control_look.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "core/imaging/image_decoding.h"
#include "core/state/future_utils.h"

#include <QImageReader>
#include <QKeyEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

ImageZoomView::ImageZoomView(const QString& path, QWidget* parent)
    : QWidget(parent)
    , m_path(path)
{
    setObjectName(QStringLiteral("image-zoom-view"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A whole photo can take a while to decode; the page is shown meanwhile.
    QFuture<QImage> decoded = QtConcurrent::run([path] {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        // Large enough for deep zoom on any screen; a phone's 48 or 108 megapixels are decoded
        // at a half or a quarter of their size.
        return imageDecoding::readLimited(reader, imageDecoding::shownPixels);
    });
    // The continuation touches widget members, so it belongs here and not in the worker, which
    // captures only a copy of the path.
    continueOn(this, decoded, [this](QFuture<QImage> done) {
        QImage image;
        try {
            image = takeResult(done);
        } catch (const AppException&) {
        }
        // A thrown AppException and a decoder that returns a null image both arrive here as a null
        // image, so they end in the same failed state.
        m_image = image;
        m_loadState = image.isNull() ? LoadState::failed : LoadState::ready;
        update();
        Q_EMIT loadStateChanged();
    });
}

// The picture's place at scale 1. A 4000x3000 image in an 800x800 widget becomes 800x600 at (0,
// 100). The result is empty until an image is loaded or while the widget has no area.
QRectF ImageZoomView::fittedRect() const
{
    if (m_image.isNull() || width() <= 0 || height() <= 0) {
        return {};
    }
    const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

// Grows the fitted size around the shifted centre. With the 800x600 fit above, scale 2 and no
// offset, the result is 1600x1200 at (-400, -200).
QRectF ImageZoomView::imageRect() const
{
    const QRectF fitted = fittedRect();
    if (fitted.isEmpty()) {
        return {};
    }
    const QSizeF scaled = fitted.size() * m_scale;
    const QPointF centre = QRectF(rect()).center() + m_offset;
    return QRectF(centre - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
}

// Uses the current m_scale, so call it after changing the scale. In the same example the limits
// are 400 across and 200 down; without an image both are 0 and the offset returns to zero.
void ImageZoomView::clampOffset()
{
    const QSizeF scaled = fittedRect().size() * m_scale;
    // Along an axis where the picture is smaller than the box it stays centred; where it is
    // larger, its edges never come inside the box.
    const qreal maxX = std::max(0.0, (scaled.width() - width()) / 2);
    const qreal maxY = std::max(0.0, (scaled.height() - height()) / 2);
    m_offset.setX(std::clamp(m_offset.x(), -maxX, maxX));
    m_offset.setY(std::clamp(m_offset.y(), -maxY, maxY));
}

void ImageZoomView::zoomBy(qreal factor, const QPointF& anchor)
{
    if (m_image.isNull() || factor <= 0) {
        return;
    }
    // m_scale never drops below 1, so the division below cannot be by zero. The real ratio
    // replaces factor because of the limits: from 7, a step of 1.25 stops at 8 and applies only
    // 8/7.
    const qreal next = std::clamp(m_scale * factor, 1.0, maxScale);
    const qreal applied = next / m_scale;
    // The point under the anchor stays under it: the centre moves away from the anchor by the
    // same factor as everything else.
    const QPointF centre = QRectF(rect()).center() + m_offset;
    // In an 800 wide widget, doubling from the fitted size around x = 600 moves the centre from
    // 400 to 600 - 200 * 2 = 200, an offset of -200.
    const QPointF newCentre = anchor + (centre - anchor) * applied;
    m_scale = next;
    m_offset = newCentre - QRectF(rect()).center();
    // Near an edge this can shift the picture away from the anchor, since covering the box takes
    // precedence.
    clampOffset();
    update();
}

// No clamping is needed: at scale 1 a zero offset is the only one clampOffset would allow.
void ImageZoomView::resetZoom()
{
    m_scale = 1;
    m_offset = {};
    update();
}

bool ImageZoomView::event(QEvent* event)
{
    // QWidget has no separate handler for native gestures, so the pinch is picked out here. Its
    // value is a change since the last event: 0.05 zooms by 1.05.
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            zoomBy(1 + gesture->value(), gesture->position());
            return true;
        }
    }
    return QWidget::event(event);
}

void ImageZoomView::wheelEvent(QWheelEvent* event)
{
    // A usual wheel notch reports 120. Finer devices send fractions, and the power makes them add
    // up: two events of 60 multiply to one full keyStep.
    const qreal steps = event->angleDelta().y() / 120.0;
    if (steps == 0) {
        // Purely horizontal scrolling is left for a parent widget to use.
        event->ignore();
        return;
    }
    zoomBy(std::pow(keyStep, steps), event->position());
    event->accept();
}

void ImageZoomView::mousePressEvent(QMouseEvent* event)
{
    // At scale 1 there is nothing to move, so the press goes on to the base class.
    if (event->button() == Qt::LeftButton && m_scale > 1) {
        m_dragging = true;
        m_dragFrom = event->position();
        setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ImageZoomView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    m_offset += event->position() - m_dragFrom;
    // The start point follows the pointer even when clamping swallowed the movement, so reversing
    // at an edge moves the picture at once.
    m_dragFrom = event->position();
    clampOffset();
    update();
}

void ImageZoomView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        unsetCursor();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ImageZoomView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click goes to twice the size there, or back to the whole picture.
    if (m_scale > 1) {
        resetZoom();
    } else {
        zoomBy(2, event->position());
    }
}

void ImageZoomView::keyPressEvent(QKeyEvent* event)
{
    const QPointF middle = QRectF(rect()).center();
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomBy(keyStep, middle);
        return;
    case Qt::Key_Minus:
        // The exact inverse of the plus step: 1.25 * 0.8 returns to the same scale, unless a limit
        // cut one of them short.
        zoomBy(1 / keyStep, middle);
        return;
    case Qt::Key_0:
        resetZoom();
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void ImageZoomView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The scale survives a resize but the fitted size changes with the box, so the old offset may
    // now lie beyond its limits.
    clampOffset();
}

void ImageZoomView::paintEvent(QPaintEvent*)
{
    const DiaryTheme& theme = appliedDiaryTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.setClipPath(shape);
    painter.fillRect(rect(), theme.scheme.surfaceContainerHighest);
    // While loading, neither branch applies and only the neutral fill shows.
    if (m_loadState == LoadState::failed) {
        const QPixmap icon =
            materialIcon(QStringLiteral("broken_image"), theme.scheme.onSurfaceVariant, brokenIconSize, this);
        painter.drawPixmap(QPointF((width() - brokenIconSize) / 2.0, (height() - brokenIconSize) / 2.0), icon);
    } else if (!m_image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(imageRect(), m_image);
    }
    // Drawn last so that the picture cannot cover the ring.
    if (hasFocus()) {
        drawKitFocusRing(painter, QRectF(rect()), cornerRadius, theme.scheme.primary);
    }
}
