#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

/// What the camera page captures.
enum class CameraCaptureMode { photo, video };

/// The mode a "/camera" location asks for: its query parameter "mode" set to "video" gives
/// video; any other value, or none, gives photo.
CameraCaptureMode cameraCaptureModeFromQuery(const QMap<QString, QString>& query);

/// Takes a photo or records a video with a camera of the computer. For now only the frame of
/// the page: its initial mode and a caption.
class CameraCapturePage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CameraCapturePage)

public:
    explicit CameraCapturePage(CameraCaptureMode initialMode, QWidget* parent = nullptr);

    CameraCaptureMode initialMode() const { return m_initialMode; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateTexts();

    CameraCaptureMode m_initialMode;
    class QLabel* m_caption = nullptr;
};
