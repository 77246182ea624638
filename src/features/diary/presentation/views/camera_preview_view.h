#pragma once

#include <QImage>
#include <QWidget>

class QLabel;
class QVideoFrame;
class QVideoSink;

/// The live picture of a camera: the frames that arrive in its sink, drawn at the camera's
/// aspect ratio as large as the view allows, centred, with rounded corners; while recording, a
/// red badge with a dot and a label at its top left. The frames are painted by the view itself,
/// so the rounded corners, the badge and the page's grabs all see the picture.
class CameraPreviewView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CameraPreviewView)

public:
    static constexpr qreal cornerRadius = 24;

    explicit CameraPreviewView(QWidget* parent = nullptr);
    ~CameraPreviewView() override;

    /// Where a camera controller delivers its frames.
    QVideoSink* sink() const { return m_sink; }
    /// Width divided by height; 1 and below-zero values are taken as given, 0 as 1.
    void setAspectRatio(qreal ratio);
    qreal aspectRatio() const { return m_aspectRatio; }
    void setRecording(bool recording, const QString& label);
    bool isRecording() const { return m_recording; }
    QLabel* recordingBadge() const { return m_badge; }
    /// Where the picture is drawn: the largest rectangle of the aspect ratio that fits, centred.
    QRect previewRect() const;
    /// The last frame that arrived, as a picture (null before the first).
    QImage lastFrame() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeBadge();

    QVideoSink* m_sink = nullptr;
    std::unique_ptr<QVideoFrame> m_frame;
    qreal m_aspectRatio = 16.0 / 9.0;
    bool m_recording = false;
    QLabel* m_badge = nullptr;
};
