#pragma once

#include "core/state/provider_container.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

/// How a voice note is encoded: AAC-LC in an MPEG-4 audio file (".m4a"). Automatic gain, echo
/// cancellation and noise suppression stay off: the note keeps the room as it sounded.
struct AudioRecordingSettings {
    int bitRate = 128000;
    int sampleRate = 44100;
    int channelCount = 2;

    bool operator==(const AudioRecordingSettings&) const = default;
};

/// Records one voice note at a time from the microphone into a file. Called on the UI thread;
/// its signals arrive there.
class AudioRecorder : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AudioRecorder)

public:
    explicit AudioRecorder(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    /// Whether the microphone may be used: asked before every start.
    virtual QFuture<bool> hasPermission() = 0;
    /// Starts recording into path. Finishes once the recording runs and the first sound has
    /// reached it; fails (AppException) with the reason when it cannot start.
    virtual QFuture<void> start(const QString& path, const AudioRecordingSettings& settings) = 0;
    /// Ends the recording and closes its file. Finishes with the file's path, or nothing when no
    /// recording ran or the file holds no sound.
    virtual QFuture<std::optional<QString>> stop() = 0;
    virtual bool isRecording() const = 0;

Q_SIGNALS:
    /// The loudness of the last moment while recording, from 0 (silence) to 1 (full scale).
    void levelChanged(qreal level);
};

/// Makes recorders: each editor page owns one and releases it when it closes.
class AudioRecorderFactory {
public:
    virtual ~AudioRecorderFactory() = default;
    virtual std::unique_ptr<AudioRecorder> createRecorder() = 0;
};

/// Recorders over Qt Multimedia: a QMediaRecorder on a capture session with the microphone, and
/// beside it a QAudioSource on the same device that measures the level. The microphone counts
/// as granted when the system offers an audio input (Qt 6.4 has no permission API; a desktop
/// without a sound server has no inputs at all).
class QtAudioRecorderFactory final : public AudioRecorderFactory {
public:
    /// How long the recorder may take to start, or to close its file, before it fails.
    static constexpr int stateTimeoutMs = 10000;
    /// How long a start waits for the first sound before it begins the recording again.
    static constexpr int soundWaitMs = 2000;

    std::unique_ptr<AudioRecorder> createRecorder() override;
};

/// The recorders of this machine. Tests override it with a fake.
extern const Provider<AudioRecorderFactory> audioRecorderFactoryProvider;
