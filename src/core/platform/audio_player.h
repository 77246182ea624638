#pragma once

#include "core/state/provider_container.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <memory>

/// Where a player is: stopped (also before the first play), playing, paused, completed (it
/// reached the end of the file) or disposed (released; it plays no more).
enum class AudioPlayerState { stopped, playing, paused, completed, disposed };

/// Plays one sound file at a time from a path on this computer. Called on the UI thread; its
/// signals arrive there.
class AudioPlayer : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AudioPlayer)

public:
    explicit AudioPlayer(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    virtual AudioPlayerState state() const = 0;
    /// Plays the file from its start. Finishes once it plays; fails (AppException) with the
    /// reason when it cannot be played.
    virtual QFuture<void> play(const QString& path) = 0;
    virtual QFuture<void> pause() = 0;
    /// Goes on from where it was paused.
    virtual QFuture<void> resume() = 0;

Q_SIGNALS:
    void stateChanged(AudioPlayerState state);
    void positionChanged(qint64 milliseconds);
    void durationChanged(qint64 milliseconds);
    /// The end of the file was reached.
    void completed();
    /// Playing failed after it had started (a broken file discovered half-way, a lost device).
    void errorOccurred(const QString& message);
};

/// Makes players: every voice note owns one, so two notes can play at once.
class AudioPlayerFactory {
public:
    virtual ~AudioPlayerFactory() = default;
    virtual std::unique_ptr<AudioPlayer> createPlayer() = 0;
};

/// Players over Qt Multimedia (QMediaPlayer with a QAudioOutput on the default device). A player
/// sets up nothing of the multimedia back end until its first play, so a list full of voice
/// notes costs nothing until one is played.
class QtAudioPlayerFactory final : public AudioPlayerFactory {
public:
    /// How long a file may take to start playing before play() fails.
    static constexpr int startTimeoutMs = 10000;

    std::unique_ptr<AudioPlayer> createPlayer() override;
};

/// The players of this machine. Tests override it with a fake.
extern const Provider<AudioPlayerFactory> audioPlayerFactoryProvider;
