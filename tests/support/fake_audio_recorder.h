#pragma once

#include "core/platform/audio_recorder.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace testing {

/// A recorder the test drives: permission and failures are set in advance; a stop writes a small
/// file at the started path (unless told to write none) and gives that path back.
class FakeAudioRecorder final : public AudioRecorder {
public:
    bool permission = true;
    /// The failure of the next start(), if any.
    std::optional<QString> startError;
    /// The next stop() writes nothing and gives no path, as a recorder that lost its file.
    bool writeNoFile = false;
    QList<std::pair<QString, AudioRecordingSettings>> starts;
    int stops = 0;

    QFuture<bool> hasPermission() override;
    QFuture<void> start(const QString& path, const AudioRecordingSettings& settings) override;
    QFuture<std::optional<QString>> stop() override;
    bool isRecording() const override { return m_recording; }

    void reportLevel(qreal level) { Q_EMIT levelChanged(level); }

private:
    bool m_recording = false;
    QString m_path;
};

/// Makes FakeAudioRecorders and keeps track of them (they belong to whoever asked for them).
class FakeAudioRecorderFactory final : public AudioRecorderFactory {
public:
    std::unique_ptr<AudioRecorder> createRecorder() override;

    /// Applied to every recorder made from now on.
    bool permission = true;
    QList<QPointer<FakeAudioRecorder>> recorders;
    FakeAudioRecorder* last() const { return recorders.isEmpty() ? nullptr : recorders.last().data(); }
};

} // namespace testing
