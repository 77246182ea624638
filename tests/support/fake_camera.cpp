/*
 * Simulates cameras on top of a backend that holds both the test's plan and the log of what
 * happened. Controllers made by createController() keep a reference to that backend and read it
 * while they work, so a plan changed midway takes effect at the next step, and the backend has to
 * outlive them. A recording needs initialize(), prepareForVideoRecording() and
 * startVideoRecording() in that order before stopVideoRecording() yields a file. Held
 * initializations and pictures stay pending until their release call or the controller's
 * destruction.
 */
#include "support/fake_camera.h"

#include "core/state/future_utils.h"
#include "support/media_files.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QUuid>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <cstring>

namespace testing {

namespace {

QString newFilePath(const QString& folder, const QString& extension)
{
    return QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + extension);
}

/// The picture as a frame of the live preview.
QVideoFrame frameOf(const QImage& picture)
{
    // ARGB32 pixels lie in memory as B, G, R, A on little-endian machines, which is the byte order
    // of the BGRA8888 frame, so rows can be copied unconverted.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    QVideoFrame frame(QVideoFrameFormat(image.size(), QVideoFrameFormat::Format_BGRA8888));
    if (!frame.map(QVideoFrame::WriteOnly)) {
        return {};
    }
    // Rows go one at a time because the frame may pad its lines: 640 pixels take 2560 bytes, while
    // bytesPerLine() can be larger.
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(frame.bits(0) + qsizetype(y) * frame.bytesPerLine(0), image.constScanLine(y),
                    size_t(image.width()) * 4);
    }
    frame.unmap();
    return frame;
}

} // namespace

FakeCameraController::FakeCameraController(FakeCameraBackend& backend, CameraDescription description,
                                           CameraSettings settings)
    : m_backend(backend)
    , m_description(std::move(description))
    , m_settings(settings)
{
}

FakeCameraController::~FakeCameraController()
{
    ++m_backend.releasedCount;
    if (m_recording) {
        ++m_backend.recordingsEndedByRelease;
    }
    // Futures still held fail with this exception, so code waiting on them gets an outcome
    // although the camera is gone.
    const CameraException released(QString::fromLatin1(CameraException::released));
    if (auto held = std::exchange(m_heldInitialize, nullptr)) {
        held->setException(released);
        held->finish();
    }
    if (auto held = std::exchange(m_heldPicture, nullptr)) {
        held->setException(released);
        held->finish();
    }
}

QFuture<void> FakeCameraController::initialize()
{
    // The hold is checked before the planned error, which releaseInitialize() looks up itself, so
    // a test can add or remove the failure while the call is pending.
    if (m_backend.holdInitialize) {
        m_heldInitialize = std::make_shared<QPromise<void>>();
        m_heldInitialize->start();
        return m_heldInitialize->future();
    }
    if (auto error = m_backend.initializeErrors.constFind(m_description.id);
        error != m_backend.initializeErrors.cend()) {
        return failedFuture<void>(*error);
    }
    m_initialized = true;
    m_backend.initializedIds.append(m_description.id);
    Q_EMIT stateChanged();
    return readyFuture();
}

void FakeCameraController::releaseInitialize()
{
    auto held = std::exchange(m_heldInitialize, nullptr);
    if (!held) {
        return;
    }
    if (auto error = m_backend.initializeErrors.constFind(m_description.id);
        error != m_backend.initializeErrors.cend()) {
        held->setException(*error);
    } else {
        m_initialized = true;
        m_backend.initializedIds.append(m_description.id);
        Q_EMIT stateChanged();
    }
    held->finish();
}

qreal FakeCameraController::aspectRatio() const
{
    return m_initialized ? qreal(m_backend.pictureSize.width()) / m_backend.pictureSize.height() : 1.0;
}

void FakeCameraController::setPreviewSink(QVideoSink* sink)
{
    m_sink = sink;
    // The preview is one still frame, sent here; a sink set before initialization is only stored.
    if (sink && m_initialized) {
        sink->setVideoFrame(frameOf(m_backend.picture()));
    }
}

QFuture<QString> FakeCameraController::takePicture()
{
    if (!m_initialized) {
        return failedFuture<QString>(CameraException(QString::fromLatin1(CameraException::notInitialized)));
    }
    if (m_backend.pictureError) {
        return failedFuture<QString>(*m_backend.pictureError);
    }
    if (m_backend.holdPicture) {
        // Only a held picture shows up in isTakingPicture(); the direct path below writes the file
        // and returns with no state change.
        m_takingPicture = true;
        m_heldPicture = std::make_shared<QPromise<QString>>();
        m_heldPicture->start();
        Q_EMIT stateChanged();
        return m_heldPicture->future();
    }
    const QString path = newFilePath(m_backend.folder(), QStringLiteral(".jpg"));
    writeJpeg(path, m_backend.picture());
    m_backend.writtenFiles.append(path);
    return readyFuture(path);
}

void FakeCameraController::releasePicture()
{
    auto held = std::exchange(m_heldPicture, nullptr);
    if (!held) {
        return;
    }
    // Cleared before finish(), so a continuation of the future already sees the camera idle; the
    // stateChanged signal comes after it.
    m_takingPicture = false;
    const QString path = newFilePath(m_backend.folder(), QStringLiteral(".jpg"));
    writeJpeg(path, m_backend.picture());
    m_backend.writtenFiles.append(path);
    held->addResult(path);
    held->finish();
    Q_EMIT stateChanged();
}

QFuture<void> FakeCameraController::prepareForVideoRecording()
{
    if (!m_initialized) {
        return failedFuture<void>(CameraException(QString::fromLatin1(CameraException::notInitialized)));
    }
    m_prepared = true;
    return readyFuture();
}

QFuture<void> FakeCameraController::startVideoRecording()
{
    // m_prepared is set only after initialization and is never reset, so this check covers both,
    // and one preparation serves several recordings.
    if (!m_prepared) {
        return failedFuture<void>(CameraException(QString::fromLatin1(CameraException::recordingFailed),
                                                  QStringLiteral("The recording was not prepared")));
    }
    if (m_backend.startRecordingError) {
        return failedFuture<void>(*m_backend.startRecordingError);
    }
    m_recording = true;
    Q_EMIT stateChanged();
    return readyFuture();
}

QFuture<QString> FakeCameraController::stopVideoRecording()
{
    if (!m_recording) {
        return failedFuture<QString>(CameraException(QString::fromLatin1(CameraException::recordingFailed),
                                                     QStringLiteral("No recording is running")));
    }
    // The recording ends before the planned error is considered, so a failed stop leaves the
    // camera idle and the destructor does not count it as ended by release.
    m_recording = false;
    Q_EMIT stateChanged();
    if (m_backend.stopRecordingError) {
        return failedFuture<QString>(*m_backend.stopRecordingError);
    }
    const QString path = newFilePath(m_backend.folder(), QStringLiteral(".avi"));
    QList<QImage> frames;
    for (int i = 0; i < m_backend.videoFrames; ++i) {
        // Hues step by 60 degrees, so neighbouring frames differ: five frames get 0, 60, 120, 180
        // and 240, and a seventh wraps from 360 back to 0.
        frames.append(filledImage(QSize(160, 120), QColor::fromHsv((i * 60) % 360, 200, 220)));
    }
    writeMjpegAvi(path, frames, 10);
    m_backend.writtenFiles.append(path);
    return readyFuture(path);
}

FakeCameraBackend::FakeCameraBackend() = default;

QList<CameraDescription> FakeCameraBackend::numberedCameras(int count)
{
    QList<CameraDescription> cameras;
    for (int i = 1; i <= count; ++i) {
        cameras.append({u"camera-"_qs + QString::number(i), u"Camera "_qs + QString::number(i)});
    }
    return cameras;
}

QFuture<QList<CameraDescription>> FakeCameraBackend::availableCameras()
{
    if (listError) {
        return failedFuture<QList<CameraDescription>>(*listError);
    }
    return readyFuture(cameras);
}

std::unique_ptr<CameraController> FakeCameraBackend::createController(const CameraDescription& camera,
                                                                      const CameraSettings& settings)
{
    // This list and controllers grow by one per call, so the settings at an index belong to the
    // controller at the same index.
    settingsUsed.append(settings);
    auto controller = std::make_unique<FakeCameraController>(*this, camera, settings);
    controllers.append(controller.get());
    return controller;
}

QList<FakeCameraController*> FakeCameraBackend::liveControllers() const
{
    QList<FakeCameraController*> live;
    for (const QPointer<FakeCameraController>& controller : controllers) {
        if (controller) {
            live.append(controller.data());
        }
    }
    return live;
}

FakeCameraController* FakeCameraBackend::lastController() const
{
    // Null also when the newest controller is gone, even if older ones still live.
    return controllers.isEmpty() ? nullptr : controllers.last().data();
}

QImage FakeCameraBackend::picture() const
{
    QImage image(pictureSize, QImage::Format_RGB32);
    const int halfWidth = pictureSize.width() / 2;
    const int halfHeight = pictureSize.height() / 2;
    QPainter painter(&image);
    painter.fillRect(0, 0, halfWidth, halfHeight, Qt::red);
    // The right and lower quarters take the remainder, so odd sizes leave no unpainted pixel in
    // the uninitialized image: a width of 5 splits into 2 and 3.
    painter.fillRect(halfWidth, 0, pictureSize.width() - halfWidth, halfHeight, Qt::green);
    painter.fillRect(0, halfHeight, halfWidth, pictureSize.height() - halfHeight, Qt::blue);
    painter.fillRect(halfWidth, halfHeight, pictureSize.width() - halfWidth, pictureSize.height() - halfHeight,
                     Qt::yellow);
    return image;
}

} // namespace testing
