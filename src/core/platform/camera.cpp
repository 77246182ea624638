/*
 * Lists the video inputs and drives one camera over Qt Multimedia: preview, JPEG pictures and
 * MPEG-4 recordings. Opening the camera, taking a picture, and starting or stopping a recording
 * return futures held by a Pending, which Qt's signals settle later, or else the time limit or the
 * controller's destructor. One capture session joins camera, image capture, recorder, microphone
 * and preview sink, and the chosen camera format also sets the size of pictures and videos.
 * Callers initialize first, then may take pictures; a recording also needs
 * prepareForVideoRecording before startVideoRecording. Failures travel as CameraException inside
 * the futures, not as thrown exceptions.
 */
#include "core/platform/camera.h"

#include "core/state/future_utils.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QCamera>
#include <QCameraDevice>
#include <QDir>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QVideoSink>

#include <cmath>
#include <limits>

// The base class is initialized before the members, so it still reads code and description whole;
// only afterwards are they moved away. Without a description the code itself serves as the
// message, and the second text shows "null" in its place.
CameraException::CameraException(QString code, std::optional<QString> description)
    : AppException(description.value_or(code),
                   u"CameraException(" + code + u", " + description.value_or(QStringLiteral("null")) + u")")
    , m_code(std::move(code))
    , m_description(std::move(description))
{
}

namespace {

/// The size a preset asks for; an empty size for the largest there is.
QSize presetSize(CameraResolutionPreset preset)
{
    switch (preset) {
    case CameraResolutionPreset::low:
        return {320, 240};
    case CameraResolutionPreset::medium:
        return {720, 480};
    case CameraResolutionPreset::high:
        return {1280, 720};
    case CameraResolutionPreset::veryHigh:
        return {1920, 1080};
    case CameraResolutionPreset::ultraHigh:
        return {3840, 2160};
    case CameraResolutionPreset::max:
        break;
    }
    // Reached for max: a default QSize counts as empty, which chooseFormat takes as a request for
    // the largest format.
    return {};
}

/// The camera's format nearest to the preset in pixel count, the faster frame rate among equals.
QCameraFormat chooseFormat(const QCameraDevice& device, CameraResolutionPreset preset)
{
    // Only the pixel count is compared, not the shape. For medium, 720x480 is 345600 pixels:
    // 640x480 (307200) is 38400 away and 800x600 (480000) is 134400 away, so 640x480 wins.
    const QSize wanted = presetSize(preset);
    QCameraFormat best;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (const QCameraFormat& format : device.videoFormats()) {
        const QSize size = format.resolution();
        const qint64 pixels = qint64(size.width()) * size.height();
        // With no wanted size the distance is the negated pixel count, so the largest format has
        // the smallest distance: 1920x1080 gives -2073600 and beats 1280x720 with -921600.
        const qint64 distance =
            wanted.isEmpty() ? -pixels : std::llabs(pixels - qint64(wanted.width()) * wanted.height());
        if (distance < bestDistance || (distance == bestDistance && format.maxFrameRate() > best.maxFrameRate())) {
            best = format;
            bestDistance = distance;
        }
    }
    // Still a null format when the device lists none; callers check isNull() before applying it.
    return best;
}

/// Linux and Windows both describe a refused camera in words only.
bool soundsLikeRefusal(const QString& message)
{
    // The case is ignored, so "Permission denied" and "access DENIED" both match; a message with
    // neither word is reported as an ordinary failure.
    return message.contains(u"permission", Qt::CaseInsensitive) || message.contains(u"denied", Qt::CaseInsensitive);
}

// A blank message becomes no description at all, so that CameraException falls back to its code
// instead of showing an empty text.
std::optional<QString> describe(const QString& message)
{
    return message.trimmed().isEmpty() ? std::nullopt : std::optional(message.trimmed());
}

QString cameraFilesFolder()
{
    const QString folder = QDir::temp().filePath(QStringLiteral("quenlow-camera"));
    QDir().mkpath(folder);
    return folder;
}

// A fresh UUID names each file, so pictures and recordings do not overwrite earlier ones. The
// extension brings its own dot, or is empty when the recorder is to add one.
QString newCameraFilePath(const QString& extension)
{
    return QDir(cameraFilesFolder()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + extension);
}

/// One operation that waits for the camera: a promise, and a time limit after which it fails.
template <typename T>
class Pending {
public:
    QFuture<T> start(QObject* owner, const QString& timeoutMessage)
    {
        // An operation still waiting here is failed as busy before its promise is replaced;
        // otherwise its future would lose the promise that has to settle it.
        fail(CameraException(QString::fromLatin1(CameraException::busy)));
        m_promise = std::make_shared<QPromise<T>>();
        m_promise->start();
        QFuture<T> future = m_promise->future();
        m_timer = new QTimer(owner);
        m_timer->setSingleShot(true);
        // The owner is the context of the connection, so the time limit cannot fire into a
        // destroyed owner. The lambda also holds this, so a Pending must stay at its address and
        // live as long as its owner, as a member does.
        QObject::connect(m_timer, &QTimer::timeout, owner, [this, timeoutMessage] {
            fail(CameraException(QString::fromLatin1(CameraException::captureFailed), timeoutMessage));
        });
        m_timer->start(QtCameraBackend::operationTimeoutMs);
        return future;
    }

    bool isRunning() const { return m_promise != nullptr; }

    /// Finishes with the value (none for a void operation).
    template <typename... Value>
    void succeed(Value&&... value)
    {
        // When nothing waits, take() gives null and the call does nothing. A signal that arrives
        // after the time limit, or a second one for the same operation, is therefore harmless.
        if (auto promise = take()) {
            if constexpr (!std::is_void_v<T>) {
                promise->addResult(std::forward<Value>(value)...);
            }
            promise->finish();
        }
    }

    void fail(const CameraException& error)
    {
        if (auto promise = take()) {
            promise->setException(error);
            promise->finish();
        }
    }

private:
    // Ends the wait and hands the promise over. The member is cleared before the promise is
    // settled, so isRunning() is already false for code that reacts to the future, and that code
    // may start the next operation.
    std::shared_ptr<QPromise<T>> take()
    {
        if (m_timer) {
            m_timer->stop();
            // deleteLater rather than delete, because this also runs from the timer's own timeout
            // signal, while the timer is still in use.
            m_timer->deleteLater();
            m_timer = nullptr;
        }
        return std::exchange(m_promise, nullptr);
    }

    // Set exactly while an operation waits; isRunning() rests on this.
    std::shared_ptr<QPromise<T>> m_promise;
    QPointer<QTimer> m_timer;
};

class QtCameraController final : public CameraController {
public:
    QtCameraController(CameraDescription description, CameraSettings settings)
        : m_description(std::move(description))
        , m_settings(settings)
    {
    }

    ~QtCameraController() override
    {
        // The futures are failed first, so that callers hear of the release, and signals caused by
        // the stops below find no operation left to settle.
        const CameraException released(QString::fromLatin1(CameraException::released));
        m_opening.fail(released);
        m_picture.fail(released);
        m_starting.fail(released);
        m_stopping.fail(released);
        if (m_recorder && m_recorder->recorderState() != QMediaRecorder::StoppedState) {
            m_recorder->stop();
        }
        if (m_camera) {
            m_camera->stop();
        }
        // The session lets go of its parts before they go, so none of them reaches back into it.
        m_session.setVideoSink(nullptr);
        m_session.setRecorder(nullptr);
        m_session.setImageCapture(nullptr);
        m_session.setAudioInput(nullptr);
        m_session.setCamera(nullptr);
        // The parts are children of this object, but QObject would delete them only after the
        // member session is gone. Deleting them by hand keeps the session alive until they are; a
        // deleted child leaves its parent's list, so none is deleted twice.
        delete m_recorder;
        delete m_capture;
        delete m_audio;
        delete m_camera;
    }

    CameraDescription description() const override { return m_description; }
    CameraSettings settings() const override { return m_settings; }
    bool isInitialized() const override { return m_initialized; }
    bool isTakingPicture() const override { return m_picture.isRunning(); }
    bool isRecordingVideo() const override
    {
        return m_recorder && m_recorder->recorderState() == QMediaRecorder::RecordingState;
    }

    qreal aspectRatio() const override
    {
        // Gives 1.0 until initialize has chosen a format, or when the camera lists none; 1280x720
        // gives about 1.78.
        const QSize size = m_format.resolution();
        return size.isEmpty() ? 1.0 : qreal(size.width()) / size.height();
    }

    void setPreviewSink(QVideoSink* sink) override
    {
        // Remembered as well as applied, so that a sink set before initialize is attached again
        // there. The QPointer turns null if the sink is destroyed in the meantime.
        m_sink = sink;
        m_session.setVideoSink(sink);
    }

    QFuture<void> initialize() override
    {
        if (m_initialized) {
            return readyFuture();
        }
        QCameraDevice device;
        for (const QCameraDevice& candidate : QMediaDevices::videoInputs()) {
            // Compares ids in the same UTF-8 form that availableCameras puts into a
            // CameraDescription.
            if (QString::fromUtf8(candidate.id()) == m_description.id) {
                device = candidate;
            }
        }
        if (device.isNull()) {
            return failedFuture<void>(
                CameraException(QString::fromLatin1(CameraException::notFound),
                                QStringLiteral("No camera with the id %1").arg(m_description.id)));
        }
        // The wait begins before the camera is touched, so a signal sent from within start() below
        // already finds a promise to settle.
        QFuture<void> opened = m_opening.start(this, QStringLiteral("The camera did not start"));
        m_camera = new QCamera(device, this);
        m_format = chooseFormat(device, m_settings.resolution);
        if (!m_format.isNull()) {
            m_camera->setCameraFormat(m_format);
        }
        m_session.setCamera(m_camera);
        m_capture = new QImageCapture(this);
        m_capture->setFileFormat(QImageCapture::JPEG);
        m_capture->setQuality(QImageCapture::HighQuality);
        if (!m_format.isNull()) {
            m_capture->setResolution(m_format.resolution());
        }
        m_session.setImageCapture(m_capture);
        connect(m_camera, &QCamera::activeChanged, this, [this](bool active) {
            // Only the first activation completes the opening; later changes of the active state
            // leave m_initialized as it is.
            if (active && !m_initialized) {
                m_initialized = true;
                m_opening.succeed();
                Q_EMIT stateChanged();
            }
        });
        connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString& message) {
            const QString code = soundsLikeRefusal(message)
                                     ? QString::fromLatin1(CameraException::accessDenied)
                                     : QString::fromLatin1(CameraException::initializationFailed);
            // Settles only an opening that still waits; an error once the camera runs changes
            // nothing here.
            m_opening.fail(CameraException(code, describe(message)));
        });
        connect(m_capture, &QImageCapture::imageSaved, this, [this](int, const QString& path) {
            m_picture.succeed(path);
            Q_EMIT stateChanged();
        });
        connect(m_capture, &QImageCapture::errorOccurred, this,
                [this](int, QImageCapture::Error error, const QString& message) {
                    // A capture that was not ready is reported as a failed capture whatever its
                    // message says; only other errors are searched for words of refusal.
                    const QString code = error == QImageCapture::NotReadyError || !soundsLikeRefusal(message)
                                             ? QString::fromLatin1(CameraException::captureFailed)
                                             : QString::fromLatin1(CameraException::accessDenied);
                    m_picture.fail(CameraException(code, describe(message)));
                    Q_EMIT stateChanged();
                });
        if (m_sink) {
            m_session.setVideoSink(m_sink);
        }
        m_camera->start();
        return opened;
    }

    QFuture<QString> takePicture() override
    {
        if (!m_initialized) {
            return failedFuture<QString>(CameraException(QString::fromLatin1(CameraException::notInitialized)));
        }
        // Refused here because Pending::start would otherwise fail the picture already under way
        // in favour of the new one.
        if (m_picture.isRunning()) {
            return failedFuture<QString>(CameraException(QString::fromLatin1(CameraException::busy)));
        }
        QFuture<QString> taken = m_picture.start(this, QStringLiteral("The picture was not saved"));
        m_capture->captureToFile(newCameraFilePath(QStringLiteral(".jpg")));
        // Sent after the wait has begun, so listeners read isTakingPicture() as true; the saved
        // and error handlers signal again once it has ended.
        Q_EMIT stateChanged();
        return taken;
    }

    QFuture<void> prepareForVideoRecording() override
    {
        if (!m_initialized) {
            return failedFuture<void>(CameraException(QString::fromLatin1(CameraException::notInitialized)));
        }
        // The recorder is created and connected once and serves later recordings too, so preparing
        // again is cheap and adds no second set of connections.
        if (!m_recorder) {
            m_recorder = new QMediaRecorder(this);
            QMediaFormat format(QMediaFormat::MPEG4);
            format.setVideoCodec(QMediaFormat::VideoCodec::H264);
            format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
            m_recorder->setMediaFormat(format);
            m_recorder->setQuality(QMediaRecorder::HighQuality);
            if (!m_format.isNull()) {
                m_recorder->setVideoResolution(m_format.resolution());
            }
            m_session.setRecorder(m_recorder);
            connect(m_recorder, &QMediaRecorder::recorderStateChanged, this,
                    [this](QMediaRecorder::RecorderState state) {
                        if (state == QMediaRecorder::RecordingState) {
                            m_starting.succeed();
                        } else if (state == QMediaRecorder::StoppedState) {
                            // The path comes from the recorder, not from the one requested, since
                            // that one was given without an extension.
                            m_stopping.succeed(m_recorder->actualLocation().toLocalFile());
                        }
                        Q_EMIT stateChanged();
                    });
            connect(m_recorder, &QMediaRecorder::errorOccurred, this,
                    [this](QMediaRecorder::Error, const QString& message) {
                        const CameraException error(QString::fromLatin1(CameraException::recordingFailed),
                                                    describe(message));
                        m_starting.fail(error);
                        m_stopping.fail(error);
                        Q_EMIT stateChanged();
                    });
        }
        // Checked on every call, so a microphone plugged in after an earlier preparation is still
        // picked up by the next one.
        if (m_settings.enableAudio && !m_audio) {
            // Without a microphone the recording goes on without sound rather than failing.
            const QAudioDevice microphone = QMediaDevices::defaultAudioInput();
            if (!microphone.isNull()) {
                m_audio = new QAudioInput(microphone, this);
                m_session.setAudioInput(m_audio);
            }
        }
        return readyFuture();
    }

    QFuture<void> startVideoRecording() override
    {
        if (!m_recorder) {
            return failedFuture<void>(CameraException(QString::fromLatin1(CameraException::recordingFailed),
                                                      QStringLiteral("The recording was not prepared")));
        }
        if (isRecordingVideo()) {
            return failedFuture<void>(CameraException(QString::fromLatin1(CameraException::busy)));
        }
        // Settled by the recorder's state handler once it reports RecordingState, by its error
        // handler, or by the time limit.
        QFuture<void> started = m_starting.start(this, QStringLiteral("The recording did not start"));
        // The container gives the file its extension.
        const QString path = newCameraFilePath(QString());
        m_recorder->setOutputLocation(QUrl::fromLocalFile(path));
        m_recorder->record();
        return started;
    }

    QFuture<QString> stopVideoRecording() override
    {
        if (!isRecordingVideo()) {
            return failedFuture<QString>(CameraException(QString::fromLatin1(CameraException::recordingFailed),
                                                         QStringLiteral("No recording is running")));
        }
        // Begun before stop(), because the recorder may report StoppedState during that call and
        // the path would then reach no one.
        QFuture<QString> stopped = m_stopping.start(this, QStringLiteral("The recording did not finish"));
        m_recorder->stop();
        return stopped;
    }

private:
    CameraDescription m_description;
    CameraSettings m_settings;
    QMediaCaptureSession m_session;
    QCamera* m_camera = nullptr;
    QImageCapture* m_capture = nullptr;
    QMediaRecorder* m_recorder = nullptr;
    QAudioInput* m_audio = nullptr;
    QPointer<QVideoSink> m_sink;
    QCameraFormat m_format;
    bool m_initialized = false;
    Pending<void> m_opening;
    Pending<QString> m_picture;
    Pending<void> m_starting;
    Pending<QString> m_stopping;
};

} // namespace

QFuture<QList<CameraDescription>> QtCameraBackend::availableCameras()
{
    QList<CameraDescription> cameras;
    for (const QCameraDevice& device : QMediaDevices::videoInputs()) {
        cameras.append(CameraDescription{QString::fromUtf8(device.id()), device.description()});
    }
    return readyFuture(cameras);
}

std::unique_ptr<CameraController> QtCameraBackend::createController(const CameraDescription& camera,
                                                                    const CameraSettings& settings)
{
    // The camera stays closed until initialize is called on the controller, which the caller owns.
    return std::make_unique<QtCameraController>(camera, settings);
}

const Provider<CameraBackend> cameraBackendProvider("cameraBackendProvider", [](ProviderContainer&) {
    return std::make_shared<QtCameraBackend>();
});
