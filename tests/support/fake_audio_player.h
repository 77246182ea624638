#pragma once

#include "core/platform/audio_player.h"

#include <QList>
#include <QPointer>
#include <QPromise>
#include <QStringList>

#include <memory>
#include <optional>

namespace testing {

/// A player the test drives: it records what it was asked and reports the position, length,
/// end and errors the test makes it report.
class FakeAudioPlayer final : public AudioPlayer {
public:
    QStringList plays;
    int pauses = 0;
    int resumes = 0;
    /// The failure of the next play() (AppException with this message), if any.
    std::optional<QString> playError;
    /// Keeps play() unfinished until releasePlay().
    bool holdPlay = false;

    ~FakeAudioPlayer() override;

    AudioPlayerState state() const override { return m_state; }
    QFuture<void> play(const QString& path) override;
    QFuture<void> pause() override;
    QFuture<void> resume() override;

    /// Finishes a held play(): playing, or failed with the message.
    void releasePlay(const std::optional<QString>& error = std::nullopt);
    void reportPosition(qint64 milliseconds) { Q_EMIT positionChanged(milliseconds); }
    void reportDuration(qint64 milliseconds) { Q_EMIT durationChanged(milliseconds); }
    /// The end of the file: completed, then the completion signal.
    void reachEnd();
    void reportError(const QString& message) { Q_EMIT errorOccurred(message); }

private:
    void setState(AudioPlayerState state);

    AudioPlayerState m_state = AudioPlayerState::stopped;
    std::shared_ptr<QPromise<void>> m_held;
};

/// Makes FakeAudioPlayers and keeps track of them (they belong to whoever asked for them).
class FakeAudioPlayerFactory final : public AudioPlayerFactory {
public:
    std::unique_ptr<AudioPlayer> createPlayer() override;

    QList<QPointer<FakeAudioPlayer>> players;
    /// The last player made (nullptr when none or when it is gone).
    FakeAudioPlayer* last() const { return players.isEmpty() ? nullptr : players.last().data(); }
};

} // namespace testing
