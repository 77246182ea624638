#pragma once

#include "core/errors/app_exception.h"
#include "core/platform/camera.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QImage>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <any>
#include <memory>
#include <optional>

class CameraCapturePage;
class CameraPreviewView;
class ImageCropController;
class ImageCropView;
class KitActionButton;
class QAbstractButton;
class KitPill;
class LocalVideoPlayer;
class ProviderContainer;
class QBoxLayout;
class QLabel;
class QStackedWidget;

/// What the camera page captures.
enum class CameraCaptureMode { photo, video };

/// The mode a "/camera" location asks for: its query parameter "mode" set to "video" gives
/// video; any other value, or none, gives photo.
CameraCaptureMode cameraCaptureModeFromQuery(const QMap<QString, QString>& query);

/// What the camera page knows and does: the cameras, the open camera, the capture under review
/// and the busy flags, and every action of the page. Each action that waits checks afterwards
/// that the page still exists (this object goes with it) before it touches anything. Actions
/// that wait return a future that finishes when they are done (tests wait on it).
class CameraCapturePageState final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CameraCapturePageState)

public:
    CameraCapturePageState(ProviderContainer& container, CameraCaptureMode mode, CameraCapturePage* page);
    /// Releases the open camera.
    ~CameraCapturePageState() override;

    /// The largest recording length a label shows (a day).
    static constexpr qint64 maxRecordingSeconds = 86400;

    // Fields
    ImageCropController* cropController() const { return m_cropController; }
    const QList<CameraDescription>& cameras() const { return m_cameras; }
    CameraController* cameraController() const { return m_cameraController.get(); }
    int cameraIndex() const { return m_cameraIndex; }
    CameraCaptureMode captureMode() const { return m_captureMode; }
    bool isInitializing() const { return m_isInitializing; }
    bool isBusy() const { return m_isBusy; }
    bool isCropping() const { return m_isCropping; }
    bool isRecordingVideo() const { return m_isRecordingVideo; }
    const std::optional<AppException>& initializationError() const { return m_initializationError; }
    const std::optional<QString>& capturedPhotoPath() const { return m_capturedPhotoPath; }
    const std::optional<QString>& capturedVideoPath() const { return m_capturedVideoPath; }
    const std::optional<QString>& videoDurationLabel() const { return m_videoDurationLabel; }
    const std::optional<QDateTime>& videoCapturedAt() const { return m_videoCapturedAt; }
    const std::optional<QByteArray>& croppedPhotoBytes() const { return m_croppedPhotoBytes; }
    const std::optional<QByteArray>& photoBytes() const { return m_photoBytes; }
    const std::optional<QDateTime>& videoRecordingStartedAt() const { return m_videoRecordingStartedAt; }
    bool hasCapturedMedia() const { return m_capturedPhotoPath || m_capturedVideoPath; }

    // What may be done now
    bool showsSwitchButton() const;
    bool canChangeMode() const;
    bool canCapturePhoto() const;
    bool canStartVideoRecording() const;
    bool canStopVideoRecording() const;

    // Actions
    /// Lists the cameras and opens the first.
    QFuture<void> loadCameras();
    /// Opens the camera; the previous one is released once the new one is open, and stays
    /// when opening fails.
    QFuture<void> initializeCamera(const CameraDescription& camera);
    /// Opens the next camera of the list, after the last the first.
    QFuture<void> switchCamera();
    void setCaptureMode(CameraCaptureMode mode);
    QFuture<void> capturePhoto();
    QFuture<void> startVideoRecording();
    QFuture<void> stopVideoRecording();
    void retakePhoto();
    void startCropping();
    void cancelCropping();
    QFuture<void> applyCrop();
    /// Stores the photo (the cropped bytes, or a copy of the camera's file) in the images
    /// folder and closes the page with it.
    QFuture<void> usePhoto();
    void retakeVideo();
    /// Copies the recording into the video folder and closes the page with it.
    QFuture<void> useVideo();
    /// The window lost focus (inactive): the camera is released; it got focus back (active):
    /// the camera opens again. Only while cameras were found and nothing is captured.
    void didChangeAppLifecycleState(Qt::ApplicationState state);
    /// Leaves the page without a result.
    void closeWithoutResult();

    QString pageTitle() const;

Q_SIGNALS:
    void changed();
    /// The page is to leave, handing this to whoever opened it (empty: nothing).
    void closeRequested(const std::any& result);

private:
    struct Opening;

    void notify() { Q_EMIT changed(); }
    void toast(const QString& message, bool success);
    QDateTime now() const;
    /// The message of a failed capture, recording start or stop (cameraCaptureFailed or
    /// videoRecordingFailed), or the permission message for a refused camera.
    QString failureMessage(const AppException& error, bool video) const;
    QLocale locale() const;
    void releaseController();

    ProviderContainer& m_container;
    CameraCapturePage* m_page;
    std::shared_ptr<CameraBackend> m_backend;

    ImageCropController* m_cropController = nullptr;
    QList<CameraDescription> m_cameras;
    std::shared_ptr<CameraController> m_cameraController;
    /// The controller being initialized, if any.
    std::shared_ptr<CameraController> m_openingController;
    int m_cameraIndex = 0;
    CameraCaptureMode m_captureMode;
    bool m_isInitializing = true;
    bool m_isBusy = false;
    bool m_isCropping = false;
    bool m_isRecordingVideo = false;
    std::optional<AppException> m_initializationError;
    std::optional<QString> m_capturedPhotoPath;
    std::optional<QString> m_capturedVideoPath;
    std::optional<QString> m_videoDurationLabel;
    std::optional<QDateTime> m_videoCapturedAt;
    std::optional<QByteArray> m_croppedPhotoBytes;
    std::optional<QByteArray> m_photoBytes;
    std::optional<QDateTime> m_videoRecordingStartedAt;

    /// Moves on with every initializeCamera, so only the latest opening takes effect.
    quint64 m_openingGeneration = 0;
    /// The camera was released because the window lost focus.
    bool m_releasedOnFocusLoss = false;
};

/// "/camera": takes one photo or records one video, lets the user review it (and crop a
/// photo), copies what is accepted into the app's storage and leaves with a CapturedMediaResult
/// in a std::any; leaving otherwise gives an empty std::any. A black page: a top bar (back, the
/// title, the camera switch), the body (live picture with the mode pills, photo or video
/// review, or the crop view) and a bottom bar with the actions of the state.
class CameraCapturePage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CameraCapturePage)

public:
    CameraCapturePage(ProviderContainer& container, CameraCaptureMode initialMode, QWidget* parent = nullptr);
    ~CameraCapturePage() override;

    CameraCaptureMode initialMode() const { return m_initialMode; }
    CameraCapturePageState* state() const { return m_state; }
    /// The listing of the cameras that the page started when it was made.
    QFuture<void> loading() const { return m_loading; }

    QLabel* titleLabel() const { return m_title; }
    QAbstractButton* backButton() const { return m_back; }
    /// The camera switch; hidden when it may not be used.
    QAbstractButton* switchButton() const { return m_switch; }
    KitPill* photoModePill() const { return m_photoPill; }
    KitPill* videoModePill() const { return m_videoPill; }
    /// The notice of the live area (loading, failure, no camera); hidden while the preview shows.
    QLabel* liveNotice() const { return m_liveNotice; }
    CameraPreviewView* preview() const { return m_preview; }
    ImageCropView* cropView() const { return m_cropView; }
    /// The photo under review, as shown.
    QImage shownPhoto() const;
    QLabel* reviewCaption() const { return m_reviewCaption; }
    /// The player of the recorded video while it is under review.
    LocalVideoPlayer* videoPlayer() const { return m_player; }
    /// The bottom bar's buttons, left to right.
    QList<KitActionButton*> bottomButtons() const { return m_bottomButtons; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void sync();
    void buildTopBar();
    void syncBody();
    void syncBottomBar();
    void showPhoto();
    void attachPreview();
    struct BottomButton;
    void close(const std::any& result);

    ProviderContainer& m_container;
    CameraCaptureMode m_initialMode;
    CameraCapturePageState* m_state = nullptr;
    QFuture<void> m_loading;
    bool m_closing = false;

    QLabel* m_title = nullptr;
    QAbstractButton* m_back = nullptr;
    QAbstractButton* m_switch = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_live = nullptr;
    KitPill* m_photoPill = nullptr;
    KitPill* m_videoPill = nullptr;
    QLabel* m_liveNotice = nullptr;
    QWidget* m_liveSpinner = nullptr;
    CameraPreviewView* m_preview = nullptr;
    QWidget* m_photoReview = nullptr;
    class CameraPhotoBox* m_photo = nullptr;
    QByteArray m_shownPhotoBytes;
    QLabel* m_reviewCaption = nullptr;
    QWidget* m_videoReview = nullptr;
    QBoxLayout* m_videoBox = nullptr;
    LocalVideoPlayer* m_player = nullptr;
    QLabel* m_videoCaption = nullptr;
    ImageCropView* m_cropView = nullptr;
    QWidget* m_bottomBar = nullptr;
    QBoxLayout* m_bottomRow = nullptr;
    QList<KitActionButton*> m_bottomButtons;
    QPointer<CameraController> m_attachedController;
    /// What the bottom bar shows, to rebuild it only when that changes.
    QStringList m_bottomSignature;
};
