#pragma once

#include "core/errors/app_exception.h"
#include "core/state/provider_container.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QVideoSink;

/// One camera of the computer as the system names it.
struct CameraDescription {
    /// Stable while the camera stays plugged in; what a controller is opened with.
    QString id;
    /// The name the system gives it, for people.
    QString name;

    friend bool operator==(const CameraDescription&, const CameraDescription&) = default;
};

/// How large the pictures of a controller are: low 320x240, medium 720x480, high 1280x720,
/// veryHigh 1920x1080, ultraHigh 3840x2160, max the largest the camera offers. A camera that has
/// no such format takes the nearest one it has.
enum class CameraResolutionPreset { low, medium, high, veryHigh, ultraHigh, max };

/// What every controller of a camera is opened with. Still pictures are always JPEG.
struct CameraSettings {
    CameraResolutionPreset resolution = CameraResolutionPreset::high;
    /// Whether a video recording takes sound from the default microphone.
    bool enableAudio = true;
};

/// A failure of the camera: a code that callers can tell apart ("CameraAccessDenied" when the
/// system or the user refused access) and, when there is one, the system's description. Its text
/// form is "CameraException({code}, {description})".
class CameraException final : public AppException {
public:
    static constexpr auto accessDenied = "CameraAccessDenied";
    static constexpr auto notFound = "CameraNotFound";
    static constexpr auto notInitialized = "CameraNotInitialized";
    static constexpr auto initializationFailed = "CameraInitializationFailed";
    static constexpr auto captureFailed = "CaptureFailed";
    static constexpr auto recordingFailed = "RecordingFailed";
    static constexpr auto busy = "CameraBusy";
    static constexpr auto released = "CameraReleased";

    CameraException(QString code, std::optional<QString> description = std::nullopt);

    void raise() const override { throw *this; }
    CameraException* clone() const override { return new CameraException(*this); }

    const QString& code() const { return m_code; }
    const std::optional<QString>& description() const { return m_description; }
    /// The description when there is one, else the code: what a message about it shows.
    QString detail() const { return m_description.value_or(m_code); }

private:
    QString m_code;
    std::optional<QString> m_description;
};

/// One open camera: its live picture, still pictures and video recordings. It is released when
/// it is destroyed: the camera stops, a recording still running ends (its file is kept) and every
/// unfinished operation fails with the code "CameraReleased". Called on the UI thread; every
/// future finishes there.
class CameraController : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CameraController)

public:
    explicit CameraController(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    virtual CameraDescription description() const = 0;
    virtual CameraSettings settings() const = 0;

    /// Opens the camera and starts its picture. Fails with a CameraException.
    virtual QFuture<void> initialize() = 0;
    virtual bool isInitialized() const = 0;
    virtual bool isTakingPicture() const = 0;
    virtual bool isRecordingVideo() const = 0;
    /// Width divided by height of the camera's pictures (1 before initialization).
    virtual qreal aspectRatio() const = 0;

    /// Shows the live picture in the sink (nullptr stops). The sink belongs to the caller and
    /// must outlive its use here or be detached first.
    virtual void setPreviewSink(QVideoSink* sink) = 0;

    /// Takes a still picture into a new JPEG file and gives its path.
    virtual QFuture<QString> takePicture() = 0;
    /// Gets what a recording needs ready (encoder, microphone), so that it starts at once.
    virtual QFuture<void> prepareForVideoRecording() = 0;
    virtual QFuture<void> startVideoRecording() = 0;
    /// Ends the recording and gives the path of its file once that is complete.
    virtual QFuture<QString> stopVideoRecording() = 0;

Q_SIGNALS:
    /// Initialized, taking a picture or recording changed.
    void stateChanged();
};

/// The cameras of the computer and controllers for them.
class CameraBackend {
public:
    virtual ~CameraBackend() = default;

    /// The cameras present now (none is not a failure). Fails with a CameraException.
    virtual QFuture<QList<CameraDescription>> availableCameras() = 0;
    /// A controller for the camera, not yet initialized.
    virtual std::unique_ptr<CameraController> createController(const CameraDescription& camera,
                                                               const CameraSettings& settings) = 0;
};

/// The cameras through Qt Multimedia (QMediaDevices, QCamera, QImageCapture, QMediaRecorder).
/// Pictures and recordings are written to a "quenlow-camera" folder in the temporary folder:
/// whoever takes them copies what it keeps.
class QtCameraBackend final : public CameraBackend {
public:
    /// How long opening a camera, taking a picture or finishing a recording may take.
    static constexpr int operationTimeoutMs = 15000;

    QFuture<QList<CameraDescription>> availableCameras() override;
    std::unique_ptr<CameraController> createController(const CameraDescription& camera,
                                                       const CameraSettings& settings) override;
};

/// The cameras of this machine. Tests override it with a fake.
extern const Provider<CameraBackend> cameraBackendProvider;
