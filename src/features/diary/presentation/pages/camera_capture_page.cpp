/*
 * Takes a photo or records a video with a camera, lets the user review, crop or retake it, and
 * closes the page with the stored file as the result. The state object holds the camera and the
 * captured media and runs each step as a future; after a change it notifies, and the page's sync
 * redraws title, body and bottom bar from it. Button presses go back to the state's methods, which
 * check their own conditions again. The steps share one busy flag, so a second one cannot start
 * while the first runs. A file reaches the app's storage only when the user accepts it, and the
 * camera is let go when the app loses focus in the live view.
 */
#include "features/diary/presentation/pages/camera_capture_page.h"

#include "app/icons/material_icons.h"
#include "app/kit/kit_activity_indicator.h"
#include "app/kit/kit_pressable.h"
#include "app/localization/app_strings.h"
#include "app/router.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "app/themed_snackbar.h"
#include "core/imaging/image_decoding.h"
#include "core/platform/clock.h"
#include "core/state/future_utils.h"
#include "core/storage/local_storage_service.h"
#include "core/storage/storage_worker.h"
#include "features/diary/presentation/localization/camera_strings.h"
#include "features/diary/presentation/localization/editor_strings.h"
#include "features/diary/presentation/localization/media_strings.h"
#include "features/diary/presentation/models/captured_media_result.h"
#include "features/diary/presentation/pages/editor_page_state.h"
#include "features/diary/presentation/views/camera_preview_view.h"
#include "features/diary/presentation/views/image_crop_view.h"
#include "features/diary/presentation/views/local_video_player.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <functional>

// A missing or unknown mode opens the page for photos.
CameraCaptureMode cameraCaptureModeFromQuery(const QMap<QString, QString>& query)
{
    return query.value(QStringLiteral("mode")) == u"video" ? CameraCaptureMode::video : CameraCaptureMode::photo;
}

namespace {

/// Every camera of the page opens with these: pictures of about 1280x720, sound with video.
CameraSettings pageCameraSettings()
{
    return CameraSettings{CameraResolutionPreset::high, true};
}

// White at 179 of 255, about 70 percent opaque, for the captions under a photo or video.
const QColor softWhite(255, 255, 255, 179);

} // namespace

// CameraCapturePageState

CameraCapturePageState::CameraCapturePageState(ProviderContainer& container, CameraCaptureMode mode,
                                               CameraCapturePage* page)
    : QObject(page)
    , m_container(container)
    , m_page(page)
    , m_backend(container.read(cameraBackendProvider))
    , m_cropController(new ImageCropController(this))
    , m_captureMode(mode)
{
}

CameraCapturePageState::~CameraCapturePageState()
{
    // An opening that ends while its controller goes must not take effect.
    ++m_openingGeneration;
    // Two cameras can be held at once, since the one shown stays until the next has opened; both
    // are let go here.
    m_openingController.reset();
    releaseController();
}

void CameraCapturePageState::releaseController()
{
    // The controller goes now, not later: the camera is free for another program (or the next
    // page) as soon as this one no longer shows it.
    m_cameraController.reset();
}

QLocale CameraCapturePageState::locale() const
{
    return m_page->locale();
}

QDateTime CameraCapturePageState::now() const
{
    return m_container.read(clockProvider)->now();
}

void CameraCapturePageState::toast(const QString& message, bool success)
{
    showAppSnackBar(m_page, message, success ? AppSnackBarTone::success : AppSnackBarTone::error);
}

// A refused camera permission has its own text. Other camera errors show only their detail, and
// the rest of the exceptions their full text, inside the sentence for a photo or for a video.
QString CameraCapturePageState::failureMessage(const AppException& error, bool video) const
{
    const AppStrings strings(locale());
    if (const auto* camera = dynamic_cast<const CameraException*>(&error)) {
        if (camera->code() == QLatin1String(CameraException::accessDenied)) {
            return CameraStrings(locale()).cameraPermissionDenied();
        }
        return video ? strings.videoRecordingFailed(camera->detail()) : strings.cameraCaptureFailed(camera->detail());
    }
    return video ? strings.videoRecordingFailed(error.toString()) : strings.cameraCaptureFailed(error.toString());
}

// The condition for changing the mode, plus a second camera to change to.
bool CameraCapturePageState::showsSwitchButton() const
{
    return m_cameras.size() >= 2 && !m_isInitializing && !m_isBusy && !hasCapturedMedia() && !m_isRecordingVideo;
}

bool CameraCapturePageState::canChangeMode() const
{
    return !m_isInitializing && !m_isBusy && !hasCapturedMedia() && !m_isRecordingVideo;
}

// Asks the controller as well as the page's own flags: it may be absent after a loss of focus or
// still busy with a picture. While a recording runs no photo can be taken.
bool CameraCapturePageState::canCapturePhoto() const
{
    return !m_isInitializing && !m_isBusy && !m_isRecordingVideo && m_cameraController &&
           m_cameraController->isInitialized() && !m_cameraController->isTakingPicture();
}

bool CameraCapturePageState::canStartVideoRecording() const
{
    return !m_isInitializing && !m_isBusy && m_cameraController && m_cameraController->isInitialized() &&
           !m_cameraController->isTakingPicture() && !m_cameraController->isRecordingVideo();
}

// Goes by the controller's own recording state. While starting or stopping is still under way the
// busy flag keeps this false, so a double press stops only once.
bool CameraCapturePageState::canStopVideoRecording() const
{
    return m_cameraController && m_cameraController->isRecordingVideo() && !m_isBusy;
}

// Lists the cameras and opens the first. The returned future stands for the listing and the start
// of the opening; it does not wait until the camera is open.
QFuture<void> CameraCapturePageState::loadCameras()
{
    return continueOn(this, m_backend->availableCameras(), [this](QFuture<QList<CameraDescription>> listed) {
        try {
            m_cameras = takeResult(listed);
        } catch (const AppException& error) {
            m_isInitializing = false;
            m_initializationError = error;
            notify();
            return;
        }
        if (m_cameras.isEmpty()) {
            m_isInitializing = false;
            // Having no camera is not an error: with the error cleared, the live area says that
            // the camera is unavailable.
            m_initializationError.reset();
            notify();
            return;
        }
        m_cameraIndex = 0;
        initializeCamera(m_cameras.first());
    });
}

// Opens a camera and, once it is ready, puts it in the place of the one shown. Until then the
// previous controller stays, but the initializing flag blocks capture, recording, mode change and
// the switch button.
QFuture<void> CameraCapturePageState::initializeCamera(const CameraDescription& camera)
{
    // Each opening gets its own number. If opening 1 is slow and opening 2 starts meanwhile, the
    // end of 1 finds 2 in the counter and changes nothing.
    const quint64 generation = ++m_openingGeneration;
    std::shared_ptr<CameraController> controller = m_backend->createController(camera, pageCameraSettings());
    // The page holds the camera being opened, not the wait: a newer opening, or the page going,
    // releases it at once even while its initialization hangs.
    m_openingController = controller;
    m_isInitializing = true;
    m_initializationError.reset();
    notify();
    return continueOn(this, controller->initialize(), [this, generation](QFuture<void> opened) {
        if (generation != m_openingGeneration) {
            // A later opening (another camera, or focus coming back) took over.
            return;
        }
        // The member is emptied on success and on failure alike, so from here on the local pointer
        // alone decides whether the camera stays.
        std::shared_ptr<CameraController> opening = std::exchange(m_openingController, nullptr);
        try {
            takeResult(opened);
        } catch (const AppException& error) {
            // A camera that failed to open is let go before the page is told, so it is not held
            // while the error is on show.
            opening.reset();
            m_isInitializing = false;
            m_initializationError = error;
            notify();
            return;
        }
        m_cameraController = std::move(opening);
        // Cleared only on success. After a failed reopening the flag stays set, and the next time
        // the app becomes active the page tries again.
        m_releasedOnFocusLoss = false;
        m_isInitializing = false;
        // Picture taking and recording are states of the controller that the buttons depend on, so
        // its changes must lead to a sync as well.
        connect(m_cameraController.get(), &CameraController::stateChanged, this, &CameraCapturePageState::notify);
        notify();
    });
}

QFuture<void> CameraCapturePageState::switchCamera()
{
    if (m_cameras.size() < 2) {
        return readyFuture();
    }
    // Wraps around at the end of the list: with two cameras the index goes 0, 1, 0.
    m_cameraIndex = (m_cameraIndex + 1) % int(m_cameras.size());
    return initializeCamera(m_cameras.at(m_cameraIndex));
}

// Only the page's controls change. Both modes open the camera with the same settings, so the open
// one goes on and no new opening is needed.
void CameraCapturePageState::setCaptureMode(CameraCaptureMode mode)
{
    if (!canChangeMode() || mode == m_captureMode) {
        return;
    }
    m_captureMode = mode;
    notify();
}

// Takes a picture, reads its file on a pool thread and then, back in the state, keeps path and
// bytes together. A failure in either of the first two steps ends in the last one, which shows it
// and clears the busy flag.
QFuture<void> CameraCapturePageState::capturePhoto()
{
    if (!canCapturePhoto()) {
        return readyFuture();
    }
    m_isBusy = true;
    notify();
    QFuture<QString> taken = m_cameraController->takePicture();
    // The photo is read in full: it is what the review shows and what a crop starts from.
    QFuture<std::pair<QString, QByteArray>> read =
        continueOn(this, taken, [](QFuture<QString> done) {
            const QString path = takeResult(done);
            return QtConcurrent::run([path] {
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly)) {
                    throw AppException(QStringLiteral("The photo could not be read: %1").arg(file.errorString()));
                }
                return std::pair(path, file.readAll());
            });
        }).unwrap();
    return continueOn(this, read, [this](QFuture<std::pair<QString, QByteArray>> done) {
        try {
            auto [path, bytes] = takeResult(done);
            // Path and bytes are set together, and retakePhoto drops them together: showPhoto
            // reads the bytes whenever there is a path, without a check.
            m_capturedPhotoPath = path;
            m_photoBytes = bytes;
            // A crop left from an earlier photo would otherwise be stored in place of this one,
            // since usePhoto prefers the crop.
            m_croppedPhotoBytes.reset();
        } catch (const AppException& error) {
            toast(failureMessage(error, false), false);
        }
        m_isBusy = false;
        notify();
    });
}

// Prepares the controller and then starts the recording, as two chained steps. Only after both
// have succeeded does the page count as recording.
QFuture<void> CameraCapturePageState::startVideoRecording()
{
    if (!canStartVideoRecording()) {
        return readyFuture();
    }
    m_isBusy = true;
    notify();
    // A loss of focus can release the controller while it prepares. A strong pointer here would
    // keep the camera open, so the next step locks the weak one and reports the release as an
    // error when it is gone.
    std::weak_ptr<CameraController> weak = m_cameraController;
    QFuture<void> started =
        continueOn(this, m_cameraController->prepareForVideoRecording(), [weak](QFuture<void> done) {
            takeResult(done);
            const auto controller = weak.lock();
            if (!controller) {
                throw CameraException(QString::fromLatin1(CameraException::released));
            }
            return controller->startVideoRecording();
        }).unwrap();
    return continueOn(this, started, [this](QFuture<void> done) {
        try {
            takeResult(done);
            m_isRecordingVideo = true;
            // The time is taken when the recording has started, so the preparation does not count
            // towards the duration.
            m_videoRecordingStartedAt = now();
        } catch (const AppException& error) {
            toast(failureMessage(error, true), false);
        }
        m_isBusy = false;
        notify();
    });
}

// Ends the recording and opens its review by setting the path. The duration is measured with the
// clock from start to stop, not read from the video file.
QFuture<void> CameraCapturePageState::stopVideoRecording()
{
    if (!canStopVideoRecording()) {
        return readyFuture();
    }
    m_isBusy = true;
    notify();
    return continueOn(this, m_cameraController->stopVideoRecording(), [this](QFuture<QString> done) {
        try {
            const QString path = takeResult(done);
            const QDateTime stoppedAt = now();
            const qint64 seconds =
                m_videoRecordingStartedAt
                    ? std::clamp<qint64>(m_videoRecordingStartedAt->msecsTo(stoppedAt) / 1000, 0, maxRecordingSeconds)
                    : 0;
            m_capturedVideoPath = path;
            m_videoDurationLabel = editorRules::durationLabel(seconds);
            m_videoCapturedAt = stoppedAt;
            toast(CameraStrings(locale()).videoRecordingSaved(), true);
        } catch (const AppException& error) {
            toast(failureMessage(error, true), false);
        }
        // Reset after a failure too, so the page returns to the live view and a new recording can
        // be started.
        m_isBusy = false;
        m_isRecordingVideo = false;
        m_videoRecordingStartedAt.reset();
        notify();
    });
}

// Back to the live view with nothing kept. Taking the picture did not release the camera, so the
// controller held so far, if there is one, is shown again without a new opening.
void CameraCapturePageState::retakePhoto()
{
    m_capturedPhotoPath.reset();
    m_croppedPhotoBytes.reset();
    m_photoBytes.reset();
    m_isCropping = false;
    notify();
}

// Hands the cropper the bytes under review, which after an earlier crop are the cropped ones.
void CameraCapturePageState::startCropping()
{
    if (!m_photoBytes || m_isBusy) {
        return;
    }
    m_cropController->setImageBytes(*m_photoBytes);
    m_isCropping = true;
    notify();
}

// Leaves the photo and an earlier crop as they were; while a crop is being computed, cancelling is
// ignored.
void CameraCapturePageState::cancelCropping()
{
    if (m_isBusy) {
        return;
    }
    m_isCropping = false;
    notify();
}

// Replaces the photo under review by the crop and goes back to the review. When cropping fails,
// the crop view stays open with the photo unchanged, so the user can try again or cancel.
QFuture<void> CameraCapturePageState::applyCrop()
{
    if (!m_isCropping || m_isBusy) {
        return readyFuture();
    }
    m_isBusy = true;
    notify();
    return continueOn(this, m_cropController->crop(), [this](QFuture<QByteArray> done) {
        try {
            const QByteArray bytes = takeResult(done);
            // The next crop starts from this one.
            m_croppedPhotoBytes = bytes;
            m_photoBytes = bytes;
            m_isCropping = false;
            toast(CameraStrings(locale()).photoCropped(), true);
        } catch (const AppException& error) {
            toast(AppStrings(locale()).cameraCaptureFailed(error.toString()), false);
        }
        m_isBusy = false;
        notify();
    });
}

// Stores the photo on the storage worker and closes the page with the stored path. A crop exists
// only in memory and is written from its bytes; an uncropped photo is copied from the camera's
// file. The jobs hold their own copies of what they need, so they do not reach into the page.
QFuture<void> CameraCapturePageState::usePhoto()
{
    if (!m_capturedPhotoPath || m_isBusy) {
        return readyFuture();
    }
    m_isBusy = true;
    notify();
    auto storage = m_container.read(localStorageServiceProvider);
    QFuture<QString> stored =
        m_croppedPhotoBytes ? m_container.read(storageWorkerProvider)->submit([storage, bytes = *m_croppedPhotoBytes] {
            return storage->saveImageBytesToAppStorage(bytes);
        })
                            : m_container.read(storageWorkerProvider)->submit([storage, path = *m_capturedPhotoPath] {
                                  return storage->copyImageToAppStorage(path);
                              });
    return continueOn(this, stored, [this](QFuture<QString> done) {
        try {
            CapturedMediaResult result;
            result.type = MediaType::image;
            result.path = takeResult(done);
            // The busy flag stays set after success, so no button can start another step while the
            // page closes. Only a failure clears it, which lets the user try again.
            Q_EMIT closeRequested(std::any(result));
        } catch (const AppException& error) {
            toast(AppStrings(locale()).cameraCaptureFailed(error.toString()), false);
            m_isBusy = false;
            notify();
        }
    });
}

// Clears the path along with the label and time that belong to it; the page then drops the player
// and shows the live view.
void CameraCapturePageState::retakeVideo()
{
    m_capturedVideoPath.reset();
    m_videoDurationLabel.reset();
    m_videoCapturedAt.reset();
    m_isRecordingVideo = false;
    m_videoRecordingStartedAt.reset();
    notify();
}

// Like usePhoto, with the busy flag left set after success. The duration and the time of capture
// go along in the result, as they were fixed when the recording stopped.
QFuture<void> CameraCapturePageState::useVideo()
{
    if (!m_capturedVideoPath || m_isBusy) {
        return readyFuture();
    }
    m_isBusy = true;
    notify();
    auto storage = m_container.read(localStorageServiceProvider);
    QFuture<QString> stored = m_container.read(storageWorkerProvider)->submit([storage, path = *m_capturedVideoPath] {
        return storage->copyVideoToAppStorage(path);
    });
    return continueOn(this, stored, [this](QFuture<QString> done) {
        try {
            CapturedMediaResult result;
            result.type = MediaType::video;
            result.path = takeResult(done);
            result.durationLabel = m_videoDurationLabel;
            result.capturedAt = m_videoCapturedAt;
            Q_EMIT closeRequested(std::any(result));
        } catch (const AppException& error) {
            toast(AppStrings(locale()).videoRecordingFailed(error.toString()), false);
            m_isBusy = false;
            notify();
        }
    });
}

// Lets the camera go when the app is no longer active and opens the same one again on return.
// Without cameras there is nothing to do, and during a review the camera is left as it is.
void CameraCapturePageState::didChangeAppLifecycleState(Qt::ApplicationState state)
{
    if (m_cameras.isEmpty() || hasCapturedMedia()) {
        return;
    }
    if (state == Qt::ApplicationInactive || state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) {
        // With no camera shown there is nothing to release. An opening under way is not stopped
        // here and may still finish while the app is inactive.
        if (!m_cameraController) {
            return;
        }
        releaseController();
        // Set only when a camera was in fact released; it is what allows the reopening below.
        m_releasedOnFocusLoss = true;
        // A recording ends with its controller; the live view is ready for a new one when the
        // camera opens again.
        m_isRecordingVideo = false;
        m_videoRecordingStartedAt.reset();
        notify();
    } else if (state == Qt::ApplicationActive && m_releasedOnFocusLoss && m_page->isVisible()) {
        // Only a camera released here opens again: one still open is left alone, so focus
        // moving between this app's own windows does not blank the picture.
        initializeCamera(m_cameras.at(m_cameraIndex));
    }
}

// An empty value tells whoever opened the page that nothing was captured.
void CameraCapturePageState::closeWithoutResult()
{
    Q_EMIT closeRequested(std::any());
}

QString CameraCapturePageState::pageTitle() const
{
    const CameraStrings strings(locale());
    // Cropping comes first because the photo's path stays set while it is being cropped.
    if (m_isCropping) {
        return strings.cropPhoto();
    }
    if (m_capturedPhotoPath) {
        return MediaStrings(locale()).previewPhoto();
    }
    if (!m_capturedVideoPath) {
        return m_captureMode == CameraCaptureMode::video ? strings.recordVideo() : strings.cameraCapture();
    }
    return MediaStrings(locale()).previewVideo();
}

// The page's pieces

namespace {

/// A white icon in a translucent rounded square: the controls of the top bar, which lies on
/// black whatever the theme.
class CameraBarButton final : public QAbstractButton {
public:
    // The slot for the switch button in the top bar takes this size too.
    static constexpr int side = 40;

    CameraBarButton(const QString& icon, QWidget* parent)
        : QAbstractButton(parent)
        , m_icon(icon)
    {
        setFixedSize(side, side);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        // The white grows denser from 36 at rest to 50 under the mouse and 70 while pressed.
        painter.fillPath(shape, QColor(255, 255, 255, isDown() ? 70 : (underMouse() ? 50 : 36)));
        if (hasFocus()) {
            painter.setPen(QPen(QColor(255, 255, 255, 160), 1.5));
            painter.drawPath(shape);
        }
        const QPixmap icon = materialIcon(m_icon, Qt::white, 22, this);
        // The pixmap's size is in device pixels and painting is in logical ones. At a ratio of 2,
        // a pixmap 44 pixels wide measures 22 and is drawn at (40 - 22) / 2 = 9.
        const QSizeF size = QSizeF(icon.size()) / icon.devicePixelRatio();
        painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), icon);
    }

    bool event(QEvent* event) override
    {
        // The background depends on whether the mouse is over the button, so entering and leaving
        // need a repaint.
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            update();
        }
        return QAbstractButton::event(event);
    }

private:
    QString m_icon;
};

} // namespace

/// The photo under review, whole, in a dark box with rounded corners.
class CameraPhotoBox final : public QWidget {
public:
    static constexpr qreal radius = 24;
    static constexpr int maxWidth = 960;

    explicit CameraPhotoBox(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("camera-photo-review"));
        setMaximumWidth(maxWidth);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    void setImage(QImage image)
    {
        m_image = std::move(image);
        update();
    }
    const QImage& image() const { return m_image; }
    /// As wide as it may be: centred in the page, it takes the width up to its maximum.
    QSize sizeHint() const override { return {maxWidth, maxWidth * 3 / 4}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), radius, radius);
        painter.fillPath(shape, QColor(28, 28, 28));
        if (m_image.isNull()) {
            return;
        }
        // The clip cuts the photo's corners to the shape of the box when the photo reaches them.
        painter.setClipPath(shape);
        QSizeF size(m_image.size());
        // Fits the whole photo: 4000x3000 in a box of 960x600 is drawn at 800x600, with 80 pixels
        // of the dark box on either side.
        size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(QRectF(rect()).center());
        painter.drawImage(target, m_image);
    }

private:
    QImage m_image;
};

namespace {

/// The recorded video's player in a dark box with rounded corners (the player draws through a
/// video surface a painter cannot clip, so the corners are cut with a mask).
class VideoBox final : public QWidget {
public:
    static constexpr qreal radius = 24;
    static constexpr int maxWidth = 1080;

    explicit VideoBox(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("camera-video-review"));
        setMaximumWidth(maxWidth);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, QColor(28, 28, 28));
        setPalette(palette);
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
    }

    // The layout makes the box the player's parent; syncBody relies on this to find the box again
    // and to remove both together.
    void setPlayer(QWidget* player) { m_layout->addWidget(player); }
    /// As wide as it may be: centred in the page, it takes the width up to its maximum.
    QSize sizeHint() const override { return {maxWidth, maxWidth * 9 / 16}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), radius, radius);
        // The mask has fixed coordinates and does not follow the widget, so it is built again for
        // each new size.
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }

private:
    QVBoxLayout* m_layout = nullptr;
};

QLabel* makeLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Error messages can contain characters that Qt would take for rich text; plain text shows
    // them as they are.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

/// The page lies on black in every theme, so its texts are white whatever the theme's text
/// colour (which the application's style sheet would otherwise give them).
void setTextColor(QWidget* widget, const QColor& color)
{
    widget->setStyleSheet(QStringLiteral("QLabel { color: rgba(%1, %2, %3, %4); }")
                              .arg(color.red())
                              .arg(color.green())
                              .arg(color.blue())
                              .arg(color.alpha()));
}

} // namespace

// CameraCapturePage

CameraCapturePage::CameraCapturePage(ProviderContainer& container, CameraCaptureMode initialMode, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_initialMode(initialMode)
{
    setObjectName(QStringLiteral("camera-capture-page"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);

    // The state must exist before the top bar and the crop view are built, as both are connected
    // to it.
    m_state = new CameraCapturePageState(container, initialMode, this);
    connect(m_state, &CameraCapturePageState::changed, this, &CameraCapturePage::sync);
    connect(m_state, &CameraCapturePageState::closeRequested, this, &CameraCapturePage::close);

    // Becomes the page's layout at once, which buildTopBar needs to add the bar as the first row.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildTopBar();

    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("camera-body"));
    column->addWidget(m_body, 1);

    // Live: the mode pills over the picture or its notice.
    m_live = new QWidget(m_body);
    auto* live = new QVBoxLayout(m_live);
    live->setContentsMargins(20, 8, 20, 12);
    live->setSpacing(16);
    auto* pills = new QHBoxLayout;
    pills->setSpacing(12);
    pills->addStretch();
    m_photoPill = new KitPill(QString(), m_live);
    m_photoPill->setObjectName(QStringLiteral("camera-mode-photo"));
    m_photoPill->setIconName(QStringLiteral("photo_camera"));
    m_videoPill = new KitPill(QString(), m_live);
    m_videoPill->setObjectName(QStringLiteral("camera-mode-video"));
    m_videoPill->setIconName(QStringLiteral("videocam"));
    pills->addWidget(m_photoPill);
    pills->addWidget(m_videoPill);
    pills->addStretch();
    live->addLayout(pills);
    m_preview = new CameraPreviewView(m_live);
    // The preview and the notice area both stretch, but syncBody shows just one of them at a time.
    // A hidden widget takes no space in a layout, so the visible one fills the area.
    live->addWidget(m_preview, 1);
    auto* notice = new QWidget(m_live);
    notice->setObjectName(QStringLiteral("camera-live-notice-area"));
    auto* noticeColumn = new QVBoxLayout(notice);
    noticeColumn->addStretch();
    auto* spinner = new KitActivityIndicator(notice);
    spinner->setColor(Qt::white);
    m_liveSpinner = spinner;
    noticeColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    m_liveNotice = makeLabel(QStringLiteral("camera-live-notice"), notice);
    m_liveNotice->setAlignment(Qt::AlignCenter);
    setTextColor(m_liveNotice, Qt::white);
    noticeColumn->addWidget(m_liveNotice);
    noticeColumn->addStretch();
    live->addWidget(notice, 1);
    m_body->addWidget(m_live);

    // Photo review.
    m_photoReview = new QWidget(m_body);
    auto* photo = new QVBoxLayout(m_photoReview);
    photo->setContentsMargins(20, 8, 20, 12);
    photo->setSpacing(12);
    m_photo = new CameraPhotoBox(m_photoReview);
    photo->addWidget(m_photo, 1, Qt::AlignHCenter);
    m_reviewCaption = makeLabel(QStringLiteral("camera-photo-caption"), m_photoReview);
    setTextColor(m_reviewCaption, softWhite);
    photo->addWidget(m_reviewCaption);
    m_body->addWidget(m_photoReview);

    // Video review: the player comes with the recording.
    m_videoReview = new QWidget(m_body);
    m_videoBox = new QVBoxLayout(m_videoReview);
    m_videoBox->setContentsMargins(20, 8, 20, 12);
    m_videoBox->setSpacing(12);
    m_videoCaption = makeLabel(QStringLiteral("camera-video-caption"), m_videoReview);
    setTextColor(m_videoCaption, softWhite);
    // The caption is in place from the start; the player's box is later inserted above it.
    m_videoBox->addWidget(m_videoCaption);
    m_body->addWidget(m_videoReview);

    // Cropping.
    m_cropView = new ImageCropView(m_state->cropController(), m_body);
    m_body->addWidget(m_cropView);

    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(QStringLiteral("camera-bottom-bar"));
    m_bottomRow = new QHBoxLayout(m_bottomBar);
    m_bottomRow->setContentsMargins(20, 8, 20, 20);
    m_bottomRow->setSpacing(12);
    column->addWidget(m_bottomBar);

    // On the desktop the window losing focus is what "inactive" means.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, m_state,
            &CameraCapturePageState::didChangeAppLifecycleState);

    // The first sync gives the finished widgets their texts and visibility before the cameras are
    // listed, so the changes that follow meet a complete page.
    sync();
    m_loading = m_state->loadCameras();
}

CameraCapturePage::~CameraCapturePage()
{
    // The camera goes before the preview whose sink it fills.
    delete m_state;
    m_state = nullptr;
}

void CameraCapturePage::buildTopBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("camera-top-bar"));
    auto* grid = new QGridLayout(bar);
    grid->setContentsMargins(16, 12, 16, 8);
    grid->setColumnStretch(1, 1);
    m_back = new CameraBarButton(QStringLiteral("chevron_left"), bar);
    m_back->setObjectName(QStringLiteral("camera-back"));
    connect(m_back, &QAbstractButton::clicked, m_state, &CameraCapturePageState::closeWithoutResult);
    grid->addWidget(m_back, 0, 0);
    m_title = makeLabel(QStringLiteral("camera-title"), bar);
    m_title->setWordWrap(false);
    setTextColor(m_title, Qt::white);
    m_title->setAlignment(Qt::AlignCenter);
    grid->addWidget(m_title, 0, 1);
    // The slot keeps its width when the switch button is hidden. With the back button equally wide
    // on the left, the title stays centred in the page and does not jump.
    auto* slot = new QWidget(bar);
    slot->setFixedSize(CameraBarButton::side, CameraBarButton::side);
    m_switch = new CameraBarButton(QStringLiteral("cameraswitch"), slot);
    m_switch->setObjectName(QStringLiteral("camera-switch"));
    connect(m_switch, &QAbstractButton::clicked, m_state, [this] {
        // Asked again at the press, because switchCamera itself checks only the number of cameras
        // and not whether a recording or another step is under way.
        if (m_state->showsSwitchButton()) {
            m_state->switchCamera();
        }
    });
    grid->addWidget(slot, 0, 2);
    // The cast relies on the constructor having installed a QVBoxLayout before this call.
    static_cast<QVBoxLayout*>(layout())->addWidget(bar);
}

QImage CameraCapturePage::shownPhoto() const
{
    return m_photo->image();
}

// Ends the page once. Later requests are ignored, so a press on the back button while a result is
// closing the page cannot pop a second page.
void CameraCapturePage::close(const std::any& result)
{
    if (m_closing) {
        return;
    }
    m_closing = true;
    const std::shared_ptr<AppRouter> router = m_container.read(appRouterProvider);
    if (router->canPop()) {
        router->pop(result);
    } else {
        // With no page underneath to return to, the home route opens and the result goes nowhere.
        router->go(QStringLiteral("/"));
    }
}

void CameraCapturePage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::StyleChange) {
        // A new style changes no name, label or flag, so without this the bottom bar would take
        // its buttons for current and keep them.
        m_bottomSignature.clear();
        sync();
    }
}

// Brings all widgets in line with the state. It runs after each change, so the parts it calls are
// written to be repeated: they set plain values anew and skip costly work whose input is the same.
void CameraCapturePage::sync()
{
    // The destructor sets the state to null, after which there is nothing left to show.
    if (!m_state) {
        return;
    }
    const DiaryTheme& theme = appliedDiaryTheme();
    QFont titleFont = theme.text.titleMedium.font(font());
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setText(m_state->pageTitle());
    m_back->setAccessibleName(m_title->text());
    m_switch->setAccessibleName(CameraStrings(locale()).cameraCapture());
    m_switch->setVisible(m_state->showsSwitchButton());
    syncBody();
    syncBottomBar();
}

void CameraCapturePage::attachPreview()
{
    CameraController* controller = m_state->cameraController();
    // Syncs are frequent, so the sink is handed over only when the controller differs from the one
    // attached last. The aspect ratio is set each time.
    if (controller && controller != m_attachedController) {
        m_attachedController = controller;
        controller->setPreviewSink(m_preview->sink());
    }
    if (controller) {
        m_preview->setAspectRatio(controller->aspectRatio());
    }
}

// Chooses the page of the stack, then updates the live area even when it is hidden, so it is
// current when it comes back.
void CameraCapturePage::syncBody()
{
    const CameraCapturePageState& state = *m_state;
    const CameraStrings strings(locale());
    const MediaStrings media(locale());
    const QFont body = appliedDiaryTheme().text.bodyLarge.font(font());

    // The order matters: while cropping, the captured photo is still set and would otherwise win.
    if (state.isCropping()) {
        m_body->setCurrentWidget(m_cropView);
    } else if (state.capturedPhotoPath()) {
        showPhoto();
        m_reviewCaption->setFont(body);
        m_reviewCaption->setText(media.previewPhoto());
        m_body->setCurrentWidget(m_photoReview);
    } else if (state.capturedVideoPath()) {
        // One player serves the whole review; syncs in between, such as for the busy flag, must
        // not replace it.
        if (!m_player) {
            auto* box = new VideoBox(m_videoReview);
            m_player = new LocalVideoPlayer(*state.capturedVideoPath(), true, VideoFit::contain);
            box->setPlayer(m_player);
            m_videoBox->insertWidget(0, box, 1, Qt::AlignHCenter);
        } else {
            m_player->setPath(*state.capturedVideoPath());
        }
        QString caption = media.previewVideo();
        if (state.videoDurationLabel()) {
            caption += u" · " + *state.videoDurationLabel();
        }
        m_videoCaption->setFont(body);
        m_videoCaption->setText(caption);
        m_body->setCurrentWidget(m_videoReview);
    } else {
        if (m_player) {
            // The review is over: its player goes and the next recording gets a fresh one.
            QWidget* box = m_player->parentWidget();
            m_player = nullptr;
            // Deletion waits for the event loop; hiding takes the box off the screen now.
            box->hide();
            box->deleteLater();
        }
        m_body->setCurrentWidget(m_live);
    }

    // The live area.
    const bool video = state.captureMode() == CameraCaptureMode::video;
    m_photoPill->setLabel(strings.photoMode());
    m_videoPill->setLabel(strings.videoMode());
    m_photoPill->setSelected(!video);
    m_videoPill->setSelected(video);
    const bool modesOpen = state.canChangeMode();
    // While the mode is locked the pills get an empty function, so a press has nothing to call.
    m_photoPill->setOnPressed(modesOpen
                                  ? std::function<void()>([this] { m_state->setCaptureMode(CameraCaptureMode::photo); })
                                  : std::function<void()>());
    m_videoPill->setOnPressed(modesOpen
                                  ? std::function<void()>([this] { m_state->setCaptureMode(CameraCaptureMode::video); })
                                  : std::function<void()>());

    // A picture needs an opened camera and no opening or error pending. In the other cases the
    // notice area takes its place: with the spinner while opening, with the error, or with the
    // text for an unavailable camera.
    const bool livePicture = !state.isInitializing() && !state.initializationError() && state.cameraController() &&
                             state.cameraController()->isInitialized();
    m_preview->setVisible(livePicture);
    m_liveNotice->parentWidget()->setVisible(!livePicture);
    m_liveSpinner->setVisible(state.isInitializing());
    m_liveNotice->setFont(body);
    if (state.isInitializing()) {
        m_liveNotice->setText(strings.cameraLoading());
    } else if (state.initializationError()) {
        m_liveNotice->setText(AppStrings(locale()).cameraInitializationFailed(state.initializationError()->toString()));
    } else if (!livePicture) {
        m_liveNotice->setText(strings.cameraUnavailable());
    }
    if (livePicture) {
        // Only an initialized controller gets this far, so the sink and the aspect ratio are not
        // asked of one still opening.
        attachPreview();
    }
    m_preview->setRecording(state.isRecordingVideo(), strings.recordingVideo());
}

// Decodes the photo under review into the box. There must be photo bytes; the caller makes sure by
// asking for the path, which is set and cleared together with them.
void CameraCapturePage::showPhoto()
{
    const QByteArray& bytes = *m_state->photoBytes();
    // Decoding at every sync would be slow, so the same bytes are decoded once. If that gave no
    // image, the next sync tries again.
    if (bytes == m_shownPhotoBytes && !m_photo->image().isNull()) {
        return;
    }
    m_shownPhotoBytes = bytes;
    // The buffer reads from the member and not from the state's bytes, and both stay in place
    // until the image has been read.
    QBuffer buffer(&m_shownPhotoBytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Cameras often store a photo unturned with its orientation beside it; this applies the
    // orientation, so the photo stands upright.
    reader.setAutoTransform(true);
    m_photo->setImage(imageDecoding::readLimited(reader, imageDecoding::shownPixels));
}

/// One button of the bottom bar as the state wants it.
struct CameraCapturePage::BottomButton {
    // Becomes the object name and is the first part of the signature.
    QString name;
    QString label;
    QString icon;
    KitActionButtonVariant variant = KitActionButtonVariant::filled;
    // Empty for the record button while it is busy.
    std::function<void()> action;
    bool enabled = true;
    bool loading = false;
    bool danger = false;
};

// Lists the buttons the state calls for and rebuilds the bar only when that list differs from the
// one shown. The branches follow the same order as those in syncBody, so the buttons belong to the
// visible page of the stack.
void CameraCapturePage::syncBottomBar()
{
    const CameraCapturePageState& state = *m_state;
    const CameraStrings strings(locale());
    const QString saving = EditorStrings(locale()).saving();
    const bool busy = state.isBusy();
    CameraCapturePageState* s = m_state;
    QList<BottomButton> buttons;
    bool single = false;
    if (state.isCropping()) {
        buttons.append({QStringLiteral("camera-cancel-crop"), strings.cancelCrop(), QString(),
                        KitActionButtonVariant::outline, [s] { s->cancelCropping(); }, !busy});
        buttons.append({QStringLiteral("camera-apply-crop"), busy ? strings.croppingPhoto() : strings.applyCrop(),
                        QStringLiteral("crop"), KitActionButtonVariant::filled, [s] { s->applyCrop(); }, !busy, busy});
    } else if (state.capturedPhotoPath()) {
        buttons.append({QStringLiteral("camera-retake-photo"), strings.retakePhoto(), QStringLiteral("replay"),
                        KitActionButtonVariant::outline, [s] { s->retakePhoto(); }, !busy});
        buttons.append({QStringLiteral("camera-crop-photo"), strings.cropPhoto(), QStringLiteral("crop"),
                        KitActionButtonVariant::tinted, [s] { s->startCropping(); }, !busy});
        buttons.append({QStringLiteral("camera-use-photo"), busy ? saving : strings.usePhoto(), QStringLiteral("check"),
                        KitActionButtonVariant::filled, [s] { s->usePhoto(); }, !busy, busy});
    } else if (state.capturedVideoPath()) {
        buttons.append({QStringLiteral("camera-retake-video"), strings.retakeVideo(), QStringLiteral("replay"),
                        KitActionButtonVariant::outline, [s] { s->retakeVideo(); }, !busy});
        buttons.append({QStringLiteral("camera-use-video"), busy ? saving : strings.useVideo(), QStringLiteral("check"),
                        KitActionButtonVariant::filled, [s] { s->useVideo(); }, !busy, busy});
    } else if (state.captureMode() == CameraCaptureMode::video) {
        // The live view has one button, which is made taller below than the buttons that share a
        // row.
        single = true;
        // Busy is asked first: while a recording starts or stops, the recording flag still has its
        // old value and would offer the wrong action.
        if (busy) {
            buttons.append({QStringLiteral("camera-record"),
                            saving,
                            QStringLiteral("videocam"),
                            KitActionButtonVariant::filled,
                            {},
                            false,
                            true});
        } else if (state.isRecordingVideo()) {
            buttons.append({QStringLiteral("camera-record"), strings.stopVideoRecording(), QStringLiteral("stop"),
                            KitActionButtonVariant::filled, [s] { s->stopVideoRecording(); }, true, false, true});
        } else {
            buttons.append({QStringLiteral("camera-record"), strings.startVideoRecording(), QStringLiteral("videocam"),
                            KitActionButtonVariant::filled, [s] { s->startVideoRecording(); },
                            state.canStartVideoRecording()});
        }
    } else {
        single = true;
        buttons.append({QStringLiteral("camera-take-photo"), busy ? saving : strings.takePhoto(),
                        QStringLiteral("photo_camera"), KitActionButtonVariant::filled, [s] { s->capturePhoto(); },
                        state.canCapturePhoto(), busy});
    }

    // A button that is ready, not loading and without danger ends in "100". The variant and the
    // action are not part of the signature: a button whose action changes must also change its
    // label, icon or a flag, as start and stop do, or the old action stays in the bar.
    QStringList signature;
    for (const BottomButton& button : std::as_const(buttons)) {
        signature.append(button.name + u'|' + button.label + u'|' + button.icon + u'|' +
                         QString::number(int(button.enabled)) + QString::number(int(button.loading)) +
                         QString::number(int(button.danger)));
    }
    // Keeping equal buttons saves rebuilding them at each sync, which could also come in the
    // middle of a press.
    if (signature == m_bottomSignature) {
        return;
    }
    m_bottomSignature = signature;
    // A button may be the one whose press led here: the old ones go once that press is over.
    for (KitActionButton* old : std::as_const(m_bottomButtons)) {
        // Hidden and taken out of the row at once, so old and new buttons do not share the space
        // until the deletion happens.
        old->hide();
        m_bottomRow->removeWidget(old);
        old->deleteLater();
    }
    m_bottomButtons.clear();
    for (const BottomButton& wanted : std::as_const(buttons)) {
        auto* button = new KitActionButton(wanted.label, wanted.variant, m_bottomBar);
        button->setObjectName(wanted.name);
        button->setIconName(wanted.icon);
        button->setExpand(true);
        button->setMinHeight(single ? 54 : KitActionButton::defaultMinHeight);
        button->setDanger(wanted.danger);
        // A disabled button gets no action at all, so its presses reach nothing.
        if (wanted.enabled && wanted.action) {
            button->setOnPressed(wanted.action);
        }
        button->setLoading(wanted.loading);
        m_bottomRow->addWidget(button, 1);
        // Shown now rather than by the layout's queued call, so the bar is never empty.
        button->show();
        m_bottomButtons.append(button);
    }
}
