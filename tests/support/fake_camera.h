#pragma once

#include "core/platform/camera.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QPromise>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace testing {

class FakeCameraBackend;

/// A camera the test drives. Its pictures are real JPEG files (four coloured quarters: red top
/// left, green top right, blue bottom left, yellow bottom right) and its recordings real
/// Motion-JPEG AVI files, written to the backend's folder.
class FakeCameraController final : public CameraController {
public:
    FakeCameraController(FakeCameraBackend& backend, CameraDescription description, CameraSettings settings);
    ~FakeCameraController() override;

    CameraDescription description() const override { return m_description; }
    CameraSettings settings() const override { return m_settings; }
    QFuture<void> initialize() override;
    bool isInitialized() const override { return m_initialized; }
    bool isTakingPicture() const override { return m_takingPicture; }
    bool isRecordingVideo() const override { return m_recording; }
    qreal aspectRatio() const override;
    void setPreviewSink(QVideoSink* sink) override;
    QFuture<QString> takePicture() override;
    QFuture<void> prepareForVideoRecording() override;
    QFuture<void> startVideoRecording() override;
    QFuture<QString> stopVideoRecording() override;

    /// Finishes an initialization held by the backend's holdInitialize.
    void releaseInitialize();
    /// Finishes a picture held by the backend's holdPicture.
    void releasePicture();
    bool hasPreviewSink() const { return !m_sink.isNull(); }

private:
    FakeCameraBackend& m_backend;
    CameraDescription m_description;
    CameraSettings m_settings;
    bool m_initialized = false;
    bool m_takingPicture = false;
    bool m_prepared = false;
    bool m_recording = false;
    QPointer<QVideoSink> m_sink;
    std::shared_ptr<QPromise<void>> m_heldInitialize;
    std::shared_ptr<QPromise<QString>> m_heldPicture;
};

/// Cameras for tests: the list the test sets, failures it plans, and a record of what the code
/// under test did with them.
class FakeCameraBackend final : public CameraBackend {
public:
    FakeCameraBackend();

    /// Cameras named "Camera 1" ... "Camera n" with the ids "camera-1" ... "camera-n".
    static QList<CameraDescription> numberedCameras(int count);

    QFuture<QList<CameraDescription>> availableCameras() override;
    std::unique_ptr<CameraController> createController(const CameraDescription& camera,
                                                       const CameraSettings& settings) override;

    // What the test sets.
    QList<CameraDescription> cameras;
    std::optional<CameraException> listError;
    /// Failures of initialize() by camera id.
    QHash<QString, CameraException> initializeErrors;
    std::optional<CameraException> pictureError;
    std::optional<CameraException> startRecordingError;
    std::optional<CameraException> stopRecordingError;
    /// Keeps initialize() or takePicture() unfinished until the controller's release call.
    bool holdInitialize = false;
    bool holdPicture = false;
    QSize pictureSize{640, 480};
    /// Frames of a recorded video (each a tenth of a second).
    int videoFrames = 5;

    // What the code under test did.
    QList<QPointer<FakeCameraController>> controllers;
    /// Ids of the cameras in the order their initialization succeeded.
    QStringList initializedIds;
    QList<CameraSettings> settingsUsed;
    int releasedCount = 0;
    /// Recordings that ended because their controller was released.
    int recordingsEndedByRelease = 0;
    QStringList writtenFiles;

    /// The controllers that still exist.
    QList<FakeCameraController*> liveControllers() const;
    FakeCameraController* lastController() const;
    QString folder() const { return m_folder.path(); }
    /// What the pictures show.
    QImage picture() const;

private:
    QTemporaryDir m_folder;
};

} // namespace testing
