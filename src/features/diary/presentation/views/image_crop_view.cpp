/*
 * Decodes a photo, lets the user drag a crop area over it and encodes the chosen part as JPEG. The
 * controller holds the picture and the area in picture pixels, while the view converts between
 * those and its own coordinates. A press records the grabbed handle and the starting area; each
 * move of a drag then hands a new area to setCropRect, whose changed signal repaints the view. A
 * picture has to be set before crop() can deliver bytes.
 */
#include "features/diary/presentation/views/image_crop_view.h"

#include "core/errors/app_exception.h"
#include "core/imaging/image_decoding.h"
#include "core/state/future_utils.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

ImageCropController::ImageCropController(QObject* parent)
    : QObject(parent)
{
}

void ImageCropController::setImageBytes(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Has to be switched on before the read, because the crop area is counted in the pixels of the
    // turned picture.
    reader.setAutoTransform(true);
    m_image = imageDecoding::readLimited(reader, imageDecoding::shownPixels);
    if (m_image.isNull()) {
        // The old area would refer to a picture that is gone, so it is emptied as well.
        m_cropRect = QRect();
    } else {
        const QSize size = m_image.size();
        const int insetX = int(std::lround(size.width() * 0.1));
        const int insetY = int(std::lround(size.height() * 0.1));
        m_cropRect = QRect(QPoint(0, 0), size).adjusted(insetX, insetY, -insetX, -insetY);
        // Small pictures need this second pass for the minimum side. One 30 wide has an inset of 3
        // and so an area 24 wide; setCropRect widens it to 30 and moves its left edge from 3 to 0.
        setCropRect(m_cropRect);
    }
    // Sent even if the area is the same as before, since the picture is new. When setCropRect had
    // to correct the area, listeners get the signal twice.
    Q_EMIT changed();
}

void ImageCropController::setCropRect(const QRect& rect)
{
    if (m_image.isNull()) {
        return;
    }
    const int width = m_image.width();
    const int height = m_image.height();
    // A picture smaller than the minimum lowers it to its own side; otherwise std::clamp below
    // would get a lower bound above its upper one.
    const int minWidth = std::min(minimumCropSide, width);
    const int minHeight = std::min(minimumCropSide, height);
    QRect kept = rect.normalized();
    // The size is settled before the position, as the room for moving depends on it. In a picture
    // 1000 wide, an area at 990 with a width of 10 becomes 32 wide and moves back to 968.
    kept.setWidth(std::clamp(kept.width(), minWidth, width));
    kept.setHeight(std::clamp(kept.height(), minHeight, height));
    kept.moveLeft(std::clamp(kept.left(), 0, width - kept.width()));
    kept.moveTop(std::clamp(kept.top(), 0, height - kept.height()));
    if (kept != m_cropRect) {
        m_cropRect = kept;
        Q_EMIT changed();
    }
}

// Works on its arguments alone, so a worker thread can run it without touching the controller.
QByteArray ImageCropController::cropToJpeg(const QImage& image, const QRect& area)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(jpegQuality);
    if (!writer.write(image.copy(area))) {
        throw AppException(QStringLiteral("The cropped photo could not be encoded: %1").arg(writer.errorString()));
    }
    return bytes;
}

// The worker gets its own copies of the picture and the area, so later changes in the controller
// do not reach a running crop. QImage shares its pixels until one copy is written to, which keeps
// the copy cheap.
QFuture<QByteArray> ImageCropController::crop() const
{
    if (m_image.isNull()) {
        return failedFuture<QByteArray>(AppException(QStringLiteral("There is no photo to crop")));
    }
    // A photo of a few megapixels takes a noticeable moment to encode: not on the UI thread.
    return QtConcurrent::run([image = m_image, area = m_cropRect] { return cropToJpeg(image, area); });
}

// ImageCropView

ImageCropView::ImageCropView(ImageCropController* controller, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("image-crop-view"));
    // Without tracking, moves arrive only while a button is down, and the cursor could not show
    // what a press would grab.
    setMouseTracking(true);
    connect(controller, &ImageCropController::changed, this, qOverload<>(&QWidget::update));
}

QRectF ImageCropView::imageArea() const
{
    if (!m_controller->hasImage()) {
        return {};
    }
    const QRectF room = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    if (room.isEmpty()) {
        return {};
    }
    QSizeF size = QSizeF(m_controller->image().size());
    // A picture of 4000 x 2000 in a view of 440 x 340 has a room of 400 x 300, becomes 400 x 200
    // and is centred with its top left at (20, 70).
    size.scale(room.size(), Qt::KeepAspectRatio);
    QRectF area(QPointF(), size);
    area.moveCenter(room.center());
    return area;
}

qreal ImageCropView::scale() const
{
    const QRectF area = imageArea();
    // The width alone is enough, because the aspect ratio is kept. The 1.0 avoids a division by
    // zero when nothing is drawn.
    return area.isEmpty() ? 1.0 : m_controller->image().width() / area.width();
}

QRectF ImageCropView::cropArea() const
{
    const QRectF area = imageArea();
    if (area.isEmpty()) {
        return {};
    }
    const qreal factor = 1.0 / scale();
    const QRect crop = m_controller->cropRect();
    // With a picture 4000 wide drawn 400 wide from x = 20, the factor is 0.1 and an area starting
    // at pixel 400 is drawn from x = 60.
    return QRectF(area.left() + crop.x() * factor, area.top() + crop.y() * factor, crop.width() * factor,
                  crop.height() * factor);
}

ImageCropView::Handle ImageCropView::handleAt(const QPointF& point) const
{
    const QRectF crop = cropArea();
    if (crop.isEmpty()) {
        return Handle::none;
    }
    const bool nearLeft = std::abs(point.x() - crop.left()) <= handleReach;
    const bool nearRight = std::abs(point.x() - crop.right()) <= handleReach;
    const bool nearTop = std::abs(point.y() - crop.top()) <= handleReach;
    const bool nearBottom = std::abs(point.y() - crop.bottom()) <= handleReach;
    const bool withinX = point.x() >= crop.left() - handleReach && point.x() <= crop.right() + handleReach;
    const bool withinY = point.y() >= crop.top() - handleReach && point.y() <= crop.bottom() + handleReach;
    // Corners go before edges, since a point near a corner is near two edges too. Left goes before
    // right and top before bottom, which matters in small areas: in one drawn 20 wide, the middle
    // is 10 from both sides and counts as left.
    if (nearLeft && nearTop) {
        return Handle::topLeft;
    }
    if (nearRight && nearTop) {
        return Handle::topRight;
    }
    if (nearLeft && nearBottom) {
        return Handle::bottomLeft;
    }
    if (nearRight && nearBottom) {
        return Handle::bottomRight;
    }
    if (nearLeft && withinY) {
        return Handle::left;
    }
    if (nearRight && withinY) {
        return Handle::right;
    }
    if (nearTop && withinX) {
        return Handle::top;
    }
    if (nearBottom && withinX) {
        return Handle::bottom;
    }
    return crop.contains(point) ? Handle::move : Handle::none;
}

void ImageCropView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = imageArea();
    if (area.isEmpty()) {
        return;
    }
    painter.drawImage(area, m_controller->image());
    const QRectF crop = cropArea();
    QPainterPath outside;
    outside.addRect(area);
    outside.addRect(crop);
    // The crop area lies inside both rectangles, so the odd-even rule leaves it as a hole and only
    // its surroundings are darkened.
    outside.setFillRule(Qt::OddEvenFill);
    painter.fillPath(outside, QColor::fromRgbF(0, 0, 0, maskOpacity));

    // The frame, thirds to help composing, and the handles.
    painter.setPen(QPen(QColor(255, 255, 255, 220), 1.5));
    painter.drawRect(crop);
    painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
    for (int i = 1; i < 3; ++i) {
        const qreal x = crop.left() + crop.width() * i / 3;
        const qreal y = crop.top() + crop.height() * i / 3;
        painter.drawLine(QPointF(x, crop.top()), QPointF(x, crop.bottom()));
        painter.drawLine(QPointF(crop.left(), y), QPointF(crop.right(), y));
    }
    // Half a side at most, so the arms of two neighbouring corners meet but do not overlap: 15 in
    // an area drawn 30 wide.
    const qreal arm = std::min<qreal>({22, crop.width() / 2, crop.height() / 2});
    painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::SquareCap));
    const QPointF corners[] = {crop.topLeft(), crop.topRight(), crop.bottomLeft(), crop.bottomRight()};
    for (const QPointF& corner : corners) {
        // The corners are built from these same edges, so the exact comparison holds and each arm
        // points along the frame, not out of it.
        const qreal dx = corner.x() == crop.left() ? arm : -arm;
        const qreal dy = corner.y() == crop.top() ? arm : -arm;
        painter.drawLine(corner, corner + QPointF(dx, 0));
        painter.drawLine(corner, corner + QPointF(0, dy));
    }
    const qreal half = std::min<qreal>(12, crop.width() / 4);
    const qreal halfY = std::min<qreal>(12, crop.height() / 4);
    const QPointF middle = crop.center();
    painter.drawLine(QPointF(middle.x() - half, crop.top()), QPointF(middle.x() + half, crop.top()));
    painter.drawLine(QPointF(middle.x() - half, crop.bottom()), QPointF(middle.x() + half, crop.bottom()));
    painter.drawLine(QPointF(crop.left(), middle.y() - halfY), QPointF(crop.left(), middle.y() + halfY));
    painter.drawLine(QPointF(crop.right(), middle.y() - halfY), QPointF(crop.right(), middle.y() + halfY));
}

void ImageCropView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Without a picture this is Handle::none, so the moves that follow only update the cursor.
    m_dragging = handleAt(event->position());
    m_dragStart = event->position();
    // Moves are reckoned from this area and the whole distance since the press. Rounding therefore
    // does not add up, and a side pulled past its limit meets the pointer again on the way back.
    m_startRect = m_controller->cropRect();
    event->accept();
}

void ImageCropView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging == Handle::none) {
        updateCursor(handleAt(event->position()));
        return;
    }
    const QPointF delta = (event->position() - m_dragStart) * scale();
    const QSize size = m_controller->image().size();
    const qreal minWidth = std::min(ImageCropController::minimumCropSide, size.width());
    const qreal minHeight = std::min(ImageCropController::minimumCropSide, size.height());
    qreal left = m_startRect.left();
    qreal top = m_startRect.top();
    // QRect::right() is one less than left plus width, so the outer edge is built from the width.
    // The largest right edge is then the picture's width.
    qreal right = left + m_startRect.width();
    qreal bottom = top + m_startRect.height();
    if (m_dragging == Handle::move) {
        // The shift is limited, not the edges, so the area keeps its size. An area from 100 to 500
        // in a picture 600 wide can shift by -100 to 100.
        const qreal dx = std::clamp(delta.x(), -left, size.width() - right);
        const qreal dy = std::clamp(delta.y(), -top, size.height() - bottom);
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    } else {
        const auto moves = [this](std::initializer_list<Handle> handles) {
            return std::find(handles.begin(), handles.end(), m_dragging) != handles.end();
        };
        if (moves({Handle::left, Handle::topLeft, Handle::bottomLeft})) {
            // A side stops at the minimum distance from the opposite one, so the two cannot cross:
            // with right at 500 and a minimum of 32, left ends at 468.
            left = std::clamp(left + delta.x(), 0.0, right - minWidth);
        }
        if (moves({Handle::right, Handle::topRight, Handle::bottomRight})) {
            right = std::clamp(right + delta.x(), left + minWidth, qreal(size.width()));
        }
        if (moves({Handle::top, Handle::topLeft, Handle::topRight})) {
            top = std::clamp(top + delta.y(), 0.0, bottom - minHeight);
        }
        if (moves({Handle::bottom, Handle::bottomLeft, Handle::bottomRight})) {
            bottom = std::clamp(bottom + delta.y(), top + minHeight, qreal(size.height()));
        }
    }
    const int x = int(std::lround(left));
    const int y = int(std::lround(top));
    // The size comes from the rounded edges, so a side that is not dragged stays on its pixel.
    m_controller->setCropRect(QRect(x, y, int(std::lround(right)) - x, int(std::lround(bottom)) - y));
    event->accept();
}

void ImageCropView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Cleared first, so that later moves are treated as hovering; the cursor did not follow
        // the pointer's position during the drag.
        m_dragging = Handle::none;
        updateCursor(handleAt(event->position()));
    }
    QWidget::mouseReleaseEvent(event);
}

void ImageCropView::updateCursor(Handle handle)
{
    switch (handle) {
    case Handle::none:
        unsetCursor();
        break;
    case Handle::move:
        setCursor(Qt::SizeAllCursor);
        break;
    case Handle::left:
    case Handle::right:
        setCursor(Qt::SizeHorCursor);
        break;
    case Handle::top:
    case Handle::bottom:
        setCursor(Qt::SizeVerCursor);
        break;
    case Handle::topLeft:
    case Handle::bottomRight:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case Handle::topRight:
    case Handle::bottomLeft:
        setCursor(Qt::SizeBDiagCursor);
        break;
    }
}
