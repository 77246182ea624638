/*
 * Shows the frames of a video sink inside a centred rectangle of a set aspect ratio. An arriving
 * frame replaces the one held and schedules a repaint, and paintEvent turns the held frame into an
 * image and draws it clipped to rounded corners. The repaint region, the painting and the badge's
 * place all come from previewRect, so whatever changes the ratio or the view's size must also
 * place the badge again.
 */
#include "features/diary/presentation/views/camera_preview_view.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVideoFrame>
#include <QVideoSink>

#include <cmath>

CameraPreviewView::CameraPreviewView(QWidget* parent)
    : QWidget(parent)
    , m_sink(new QVideoSink(this))
    , m_frame(std::make_unique<QVideoFrame>())
{
    setObjectName(QStringLiteral("camera-preview"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        *m_frame = frame;
        update(previewRect());
    });
    m_badge = new QLabel(this);
    m_badge->setObjectName(QStringLiteral("camera-recording-badge"));
    m_badge->setTextFormat(Qt::RichText);
    m_badge->setStyleSheet(QStringLiteral("QLabel { background: rgba(211, 47, 47, 230); color: white; "
                                          "border-radius: 14px; padding: 5px 12px; font-weight: 700; }"));
    m_badge->hide();
}

CameraPreviewView::~CameraPreviewView() = default;

void CameraPreviewView::setAspectRatio(qreal ratio)
{
    // Zero, negative and NaN ratios become 1, a square, so previewRect never scales from an empty
    // or reversed size.
    const qreal kept = ratio > 0 ? ratio : 1.0;
    if (!qFuzzyCompare(kept, m_aspectRatio)) {
        m_aspectRatio = kept;
        placeBadge();
        update();
    }
}

void CameraPreviewView::setRecording(bool recording, const QString& label)
{
    m_recording = recording;
    // The dot is a character of its own colour, so the badge stays one label.
    m_badge->setText(u"<span style=\"color:#ffffff\">●</span>&nbsp;&nbsp;"_qs + label.toHtmlEscaped());
    m_badge->setAccessibleName(label);
    m_badge->setVisible(recording);
    placeBadge();
}

QRect CameraPreviewView::previewRect() const
{
    QSizeF size(m_aspectRatio, 1.0);
    // With a ratio of 2 in a view of 800 x 600, the size 2 x 1 grows to 800 x 400 and is placed at
    // (0, 100).
    size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
    const QSize whole(int(std::floor(size.width())), int(std::floor(size.height())));
    return QRect(QPoint((width() - whole.width()) / 2, (height() - whole.height()) / 2), whole);
}

QImage CameraPreviewView::lastFrame() const
{
    return m_frame->isValid() ? m_frame->toImage() : QImage();
}

void CameraPreviewView::paintEvent(QPaintEvent*)
{
    const QRect area = previewRect();
    if (area.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(area), cornerRadius, cornerRadius);
    painter.fillPath(shape, QColor(24, 24, 24));
    const QImage frame = lastFrame();
    if (frame.isNull()) {
        return;
    }
    painter.setClipPath(shape);
    // The frame fills the area; a camera whose frames differ a little from its reported ratio
    // loses a sliver at the edges rather than showing bars.
    QSizeF drawn = QSizeF(frame.size());
    // A 640 x 480 frame in an 800 x 450 area is drawn at 800 x 600, and the clip cuts 75 pixels
    // off the top and the bottom.
    drawn.scale(QSizeF(area.size()), Qt::KeepAspectRatioByExpanding);
    QRectF target(QPointF(), drawn);
    target.moveCenter(QRectF(area).center());
    painter.drawImage(target, frame);
}

void CameraPreviewView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBadge();
}

void CameraPreviewView::placeBadge()
{
    // The badge is in no layout, so it has to take the size of its new text by itself.
    m_badge->adjustSize();
    const QRect area = previewRect();
    m_badge->move(area.left() + 16, area.top() + 16);
}
