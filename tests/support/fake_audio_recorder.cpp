/*
 * Imitates a recorder without capturing sound: start() remembers the path, and stop() writes a few
 * bytes there and hands the path back.
 */
#include "support/fake_audio_recorder.h"

#include "core/state/future_utils.h"

#include <QFile>

namespace testing {

QFuture<bool> FakeAudioRecorder::hasPermission()
{
    return readyFuture(permission);
}

QFuture<void> FakeAudioRecorder::start(const QString& path, const AudioRecordingSettings& settings)
{
    starts.append({path, settings});
    if (startError) {
        // The exchange clears startError, so one planned failure hits one start() and a retry
        // succeeds.
        return failedFuture<void>(AppException(*std::exchange(startError, std::nullopt)));
    }
    m_recording = true;
    m_path = path;
    return readyFuture();
}

QFuture<std::optional<QString>> FakeAudioRecorder::stop()
{
    ++stops;
    if (!m_recording) {
        return readyFuture(std::optional<QString>());
    }
    // Recording ends before the write is tried, so isRecording() is false even when no path comes
    // back.
    m_recording = false;
    if (writeNoFile) {
        return readyFuture(std::optional<QString>());
    }
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write("fake recording") < 0) {
        return readyFuture(std::optional<QString>());
    }
    return readyFuture(std::optional<QString>(m_path));
}

std::unique_ptr<AudioRecorder> FakeAudioRecorderFactory::createRecorder()
{
    auto recorder = std::make_unique<FakeAudioRecorder>();
    // Copied once, so changing the factory's permission later leaves existing recorders alone.
    recorder->permission = permission;
    recorders.append(recorder.get());
    return recorder;
}

} // namespace testing
