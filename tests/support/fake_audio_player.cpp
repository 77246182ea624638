/*
 * Stands in for an audio player without playing sound: requests are logged in public fields, and
 * answers follow what the test set beforehand. State changes go through setState(), which signals
 * only real changes, while a held play() stays open until releasePlay() or destruction ends it.
 */
#include "support/fake_audio_player.h"

#include "core/errors/app_exception.h"
#include "core/state/future_utils.h"

namespace testing {

FakeAudioPlayer::~FakeAudioPlayer()
{
    // Passing a message makes the held future fail, and skips setState(), so no stateChanged
    // leaves a player being destroyed.
    releasePlay(QStringLiteral("The player was released"));
}

QFuture<void> FakeAudioPlayer::play(const QString& path)
{
    plays.append(path);
    if (holdPlay) {
        m_held = std::make_shared<QPromise<void>>();
        m_held->start();
        return m_held->future();
    }
    if (playError) {
        setState(AudioPlayerState::stopped);
        return failedFuture<void>(AppException(*playError));
    }
    setState(AudioPlayerState::playing);
    return readyFuture();
}

QFuture<void> FakeAudioPlayer::pause()
{
    ++pauses;
    setState(AudioPlayerState::paused);
    return readyFuture();
}

QFuture<void> FakeAudioPlayer::resume()
{
    ++resumes;
    setState(AudioPlayerState::playing);
    return readyFuture();
}

void FakeAudioPlayer::releasePlay(const std::optional<QString>& error)
{
    // Emptying m_held first makes a second call, even one from a stateChanged slot, return without
    // finishing the promise twice.
    auto held = std::exchange(m_held, nullptr);
    if (!held) {
        return;
    }
    if (error) {
        held->setException(AppException(*error));
    } else {
        setState(AudioPlayerState::playing);
    }
    held->finish();
}

void FakeAudioPlayer::reachEnd()
{
    setState(AudioPlayerState::completed);
    Q_EMIT completed();
}

void FakeAudioPlayer::setState(AudioPlayerState state)
{
    if (state != m_state) {
        m_state = state;
        Q_EMIT stateChanged(state);
    }
}

std::unique_ptr<AudioPlayer> FakeAudioPlayerFactory::createPlayer()
{
    auto player = std::make_unique<FakeAudioPlayer>();
    players.append(player.get());
    return player;
}

} // namespace testing
