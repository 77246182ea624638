/*
 * Plays local files through Qt Multimedia and turns its signals into one state and a future for
 * each play(). While m_starting holds a promise, a start is pending; flowing sound, a failure, the
 * timeout, another play() or destruction settles it. Errors that come when no start is pending go
 * out through errorOccurred instead. The back end is created by the first play() whose file
 * exists.
 */
#include "core/platform/audio_player.h"

#include "core/errors/app_exception.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QPromise>
#include <QTimer>
#include <QUrl>

namespace {

// Gives pause() and resume() a future that is already done: they pass the request on and do not
// wait for the state to change.
QFuture<void> finished()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

class QtAudioPlayer final : public AudioPlayer {
public:
    QtAudioPlayer()
    {
        m_startTimeout.setSingleShot(true);
        m_startTimeout.setInterval(QtAudioPlayerFactory::startTimeoutMs);
        connect(&m_startTimeout, &QTimer::timeout, this,
                [this] { failStart(QStringLiteral("Playback did not start")); });
    }

    ~QtAudioPlayer() override
    {
        // Whoever still waits for a start gets a reason. The state is then set directly, so no
        // stateChanged goes out during destruction.
        failStart(QStringLiteral("The player was released"));
        m_state = AudioPlayerState::disposed;
    }

    AudioPlayerState state() const override { return m_state; }

    QFuture<void> play(const QString& path) override
    {
        if (m_state == AudioPlayerState::disposed) {
            return finished();
        }
        // Settles the previous start before m_starting is replaced below; its caller sees a
        // failure even though the new file may play.
        failStart(QStringLiteral("Another file was played"));
        if (!QFileInfo(path).isFile()) {
            // The back end would only say that it could not pause its pipeline.
            setState(AudioPlayerState::stopped);
            QPromise<void> promise;
            promise.start();
            promise.setException(AppException(QStringLiteral("The file does not exist: %1").arg(path)));
            promise.finish();
            return promise.future();
        }
        ensurePlayer();
        // Stopping also goes back to the beginning, so the same path played again starts from
        // zero.
        m_player->stop();
        m_player->setSource(QUrl::fromLocalFile(path));
        m_starting = std::make_shared<QPromise<void>>();
        m_starting->start();
        // Taken before play(), because a signal sent during that call may already settle the start
        // and clear m_starting.
        QFuture<void> future = m_starting->future();
        m_startTimeout.start();
        m_player->play();
        return future;
    }

    QFuture<void> pause() override
    {
        // Before the first play() there is no player, and the request has nothing to act on.
        if (m_player) {
            m_player->pause();
        }
        return finished();
    }

    QFuture<void> resume() override
    {
        if (m_player) {
            m_player->play();
        }
        return finished();
    }

private:
    void ensurePlayer()
    {
        if (m_player) {
            return;
        }
        // Both objects are children of this one and are deleted with it. The early return above
        // keeps the signals from being connected twice.
        m_player = new QMediaPlayer(this);
        m_output = new QAudioOutput(this);
        m_player->setAudioOutput(m_output);
        connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState playback) {
            switch (playback) {
            case QMediaPlayer::PlayingState:
                setState(AudioPlayerState::playing);
                finishStartWhenFlowing();
                break;
            case QMediaPlayer::PausedState:
                setState(AudioPlayerState::paused);
                break;
            case QMediaPlayer::StoppedState:
                // Qt reports the same stopped state for a stop and for the end of the file; the
                // media status tells them apart.
                setState(m_player->mediaStatus() == QMediaPlayer::EndOfMedia ? AudioPlayerState::completed
                                                                             : AudioPlayerState::stopped);
                break;
            }
        });
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            // Buffering and the playing state can arrive in either order, so both handlers ask
            // finishStartWhenFlowing(), which requires the two together.
            if (status == QMediaPlayer::BufferedMedia || status == QMediaPlayer::BufferingMedia) {
                finishStartWhenFlowing();
            } else if (status == QMediaPlayer::EndOfMedia) {
                // The stopped handler may have set this state already; setState() drops the
                // repeat, and completed() is emitted only here.
                setState(AudioPlayerState::completed);
                Q_EMIT completed();
            } else if (status == QMediaPlayer::InvalidMedia) {
                fail(m_player->errorString().isEmpty() ? QStringLiteral("The file cannot be played")
                                                       : m_player->errorString());
            }
        });
        connect(m_player, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error, const QString& message) { fail(message); });
        connect(m_player, &QMediaPlayer::positionChanged, this, &AudioPlayer::positionChanged);
        connect(m_player, &QMediaPlayer::durationChanged, this, &AudioPlayer::durationChanged);
    }

    /// The player says "playing" as soon as it is asked to play; the start has succeeded only
    /// once the file is open and its sound flows.
    void finishStartWhenFlowing()
    {
        const QMediaPlayer::MediaStatus status = m_player->mediaStatus();
        if (m_starting && m_player->playbackState() == QMediaPlayer::PlayingState &&
            (status == QMediaPlayer::BufferedMedia || status == QMediaPlayer::BufferingMedia)) {
            m_startTimeout.stop();
            // The member is cleared before the promise finishes, so a later error counts as a
            // playback error and not as a failed start.
            std::exchange(m_starting, nullptr)->finish();
        }
    }

    void setState(AudioPlayerState state)
    {
        if (state != m_state) {
            m_state = state;
            Q_EMIT stateChanged(state);
        }
    }

    void fail(const QString& message)
    {
        // A failed start is reported through its future alone, so the caller does not hear of it
        // twice.
        if (m_starting) {
            failStart(message);
        } else {
            Q_EMIT errorOccurred(message);
        }
        setState(AudioPlayerState::stopped);
    }

    // With no start pending this only stops the timer, which is why play() and the destructor can
    // call it unconditionally.
    void failStart(const QString& message)
    {
        m_startTimeout.stop();
        if (auto promise = std::exchange(m_starting, nullptr)) {
            promise->setException(AppException(message));
            promise->finish();
        }
    }

    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_output = nullptr;
    AudioPlayerState m_state = AudioPlayerState::stopped;
    // Set only between play() and the settling of that start; null at other times.
    std::shared_ptr<QPromise<void>> m_starting;
    QTimer m_startTimeout;
};

} // namespace

std::unique_ptr<AudioPlayer> QtAudioPlayerFactory::createPlayer()
{
    return std::make_unique<QtAudioPlayer>();
}

const Provider<AudioPlayerFactory> audioPlayerFactoryProvider("audioPlayerFactoryProvider", [](ProviderContainer&) {
    return std::make_shared<QtAudioPlayerFactory>();
});
