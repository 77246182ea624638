/*
 * Opens a video file paused and shows its first frame, then hands the picture over to a video
 * surface once playback starts. The constructor and setPath both run initializePlayer, which tears
 * down the previous player, builds a new one with its outputs, and waits for the future from
 * openVideo. That future is settled through a shared Opening by whichever comes first: a valid
 * frame, an error, the time limit or the player's release. The outcome goes through setLoadState,
 * which switches the indicator, error text, surface and controls together. m_poster and
 * m_hasPlayed decide whether paintEvent or the surface shows the picture.
 */
#include "features/diary/presentation/views/local_video_player.h"

#include "app/kit/kit_activity_indicator.h"
#include "app/kit/kit_pressable.h"
#include "core/errors/app_exception.h"
#include "core/state/future_utils.h"
#include "features/diary/presentation/views/audio_attachment_tile.h"
#include "features/diary/presentation/views/media_log.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QPromise>
#include <QSlider>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

/// One opening of one file: settled once, by the first frame, an error or the time limit.
struct LocalVideoPlayer::Opening {
    QPromise<void> promise;
    // Guards against finishing the promise twice. Frames keep arriving during playback and the
    // timer still fires after a successful opening; both find this set and do nothing.
    bool settled = false;

    void succeed()
    {
        if (!settled) {
            settled = true;
            promise.finish();
        }
    }
    void fail(const QString& message)
    {
        if (!settled) {
            settled = true;
            // The exception has to be stored before finish, or the future would end as a success.
            promise.setException(AppException(message));
            promise.finish();
        }
    }
};

LocalVideoPlayer::LocalVideoPlayer(const QString& path, bool showControls, VideoFit fit, QWidget* parent)
    : QWidget(parent)
    , m_path(path)
    , m_showControls(showControls)
    , m_fit(fit)
{
    setObjectName(QStringLiteral("local-video-player"));
    m_indicator = new KitActivityIndicator(this, 28);
    m_indicator->setColor(Qt::white);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("local-video-error"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    // Messages can contain a file path, which must not be interpreted as rich text markup.
    m_error->setTextFormat(Qt::PlainText);
    QPalette palette = m_error->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgbF(1, 1, 1, 0.7));
    m_error->setPalette(palette);
    m_error->hide();

    if (m_showControls) {
        m_controls = new QWidget(this);
        m_controls->setObjectName(QStringLiteral("local-video-controls"));
        auto* row = new QHBoxLayout(m_controls);
        row->setContentsMargins(12, 6, 12, 6);
        row->setSpacing(10);
        m_playPause = new KitActionButton(QString(), KitActionButtonVariant::plain, m_controls);
        m_playPause->setObjectName(QStringLiteral("local-video-play"));
        m_playPause->setMinHeight(0);
        m_playPause->setInsets(QMargins(8, 8, 8, 8));
        m_playPause->setOnPressed([this] {
            // releasePlayer leaves m_player null, so the callbacks of the longer-lived controls
            // check it first.
            if (!m_player) {
                return;
            }
            if (m_player->playbackState() == QMediaPlayer::PlayingState) {
                m_player->pause();
            } else {
                // At the end of the file, playing again means starting over from the beginning.
                if (m_player->mediaStatus() == QMediaPlayer::EndOfMedia) {
                    m_player->setPosition(0);
                }
                m_player->play();
            }
        });
        m_slider = new QSlider(Qt::Horizontal, m_controls);
        m_slider->setObjectName(QStringLiteral("local-video-position"));
        // sliderMoved comes from the user's dragging and not from setValue, so the position
        // updates in updateControls do not cause seeks.
        connect(m_slider, &QSlider::sliderMoved, this, [this](int value) {
            if (m_player) {
                m_player->setPosition(value);
            }
        });
        m_time = new QLabel(m_controls);
        m_time->setObjectName(QStringLiteral("local-video-time"));
        QPalette timePalette = m_time->palette();
        timePalette.setColor(QPalette::WindowText, Qt::white);
        m_time->setPalette(timePalette);
        row->addWidget(m_playPause);
        row->addWidget(m_slider, 1);
        row->addWidget(m_time);
        m_controls->hide();
    }
    // Has to come last: it reaches setLoadState, which uses the indicator, the error label and the
    // controls created above.
    initializePlayer();
}

LocalVideoPlayer::~LocalVideoPlayer()
{
    // Done here while the members still exist; child widgets left to the base class would be
    // destroyed after m_opening and m_poster.
    releasePlayer();
}

QWidget* LocalVideoPlayer::surface() const
{
    return m_surface;
}

void LocalVideoPlayer::setPath(const QString& path)
{
    // Setting the current path again does nothing, even when its opening failed.
    if (path == m_path) {
        return;
    }
    m_path = path;
    initializePlayer();
}

// Returns to the state without a player. It also runs before the first opening, when the pointers
// are null and each step is skipped or has no effect.
void LocalVideoPlayer::releasePlayer()
{
    if (m_opening) {
        // Whoever holds loadFuture gets an ending instead of waiting forever; an opening already
        // settled is unaffected.
        m_opening->fail(QStringLiteral("The player was released"));
        m_opening.reset();
    }
    if (m_player) {
        // Stopping can emit state changes, so this widget is disconnected first and does not
        // update itself halfway through the teardown.
        m_player->disconnect(this);
        m_player->stop();
        delete m_player;
        m_player = nullptr;
    }
    // The outputs go after the player that feeds them. Without controls m_audio is null, and
    // deleting null does nothing.
    delete m_audio;
    m_audio = nullptr;
    delete m_surface;
    m_surface = nullptr;
}

void LocalVideoPlayer::initializePlayer()
{
    releasePlayer();
    // The poster is only filled while null, so keeping the old one would show the previous file's
    // first frame for the new file.
    m_poster = QImage();
    m_hasPlayed = false;
    m_player = new QMediaPlayer(this);
    m_surface = new QVideoWidget(this);
    m_surface->setObjectName(QStringLiteral("local-video-surface"));
    m_surface->setAspectRatioMode(m_fit == VideoFit::cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    m_surface->hide();
    if (!m_showControls) {
        // A thumbnail-like player: it never takes the pointer from what it lies on.
        m_surface->setAttribute(Qt::WA_TransparentForMouseEvents);
    } else {
        // Sound only where the user can play; a preview without controls stays silent.
        m_audio = new QAudioOutput(this);
        m_player->setAudioOutput(m_audio);
    }
    m_player->setVideoOutput(m_surface);
    // Connected before the frame handler in openVideo, and handlers run in connection order, so
    // the poster is already taken when that frame settles the opening.
    connect(m_surface->videoSink(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        if (m_poster.isNull() && frame.isValid()) {
            m_poster = frame.toImage();
            update();
        }
    });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        if (state == QMediaPlayer::PlayingState && !m_hasPlayed) {
            // Stays true until another file is opened, so a later pause keeps the surface with its
            // current frame and does not go back to the poster.
            m_hasPlayed = true;
            updateSurface();
        }
    });
    if (m_controls) {
        connect(m_player, &QMediaPlayer::playbackStateChanged, this, &LocalVideoPlayer::updateControls);
        connect(m_player, &QMediaPlayer::positionChanged, this, &LocalVideoPlayer::updateControls);
        connect(m_player, &QMediaPlayer::durationChanged, this, &LocalVideoPlayer::updateControls);
    }
    setLoadState(LoadState::loading);
    m_loadFuture = openVideo();
    continueOn(this, m_loadFuture, [this, player = m_player](QFuture<void> done) {
        if (player != m_player) {
            return; // an older opening, replaced by a new path
        }
        try {
            takeResult(done);
            m_errorText.clear();
            setLoadState(LoadState::ready);
        } catch (const AppException& error) {
            qCDebug(lcMedia) << "cannot open video" << m_path << error.message();
            m_errorText = error.toString();
            setLoadState(LoadState::failed);
        }
    });
}

// Needs m_player and m_surface in place. The handlers are connected before the source is set, so
// an early error is not missed.
QFuture<void> LocalVideoPlayer::openVideo()
{
    auto opening = std::make_shared<Opening>();
    // The handlers share ownership of the Opening, so it stays valid for them after releasePlayer
    // resets this member.
    m_opening = opening;
    opening->promise.start();
    QFuture<void> future = opening->promise.future();
    if (!QFileInfo(m_path).isFile()) {
        // The future is already failed when returned, and the player never receives a source.
        opening->fail(QStringLiteral("The video file does not exist: %1").arg(m_path));
        return future;
    }
    // As a child of the player, the timer disappears with it.
    auto* timeout = new QTimer(m_player);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, m_player,
            [opening] { opening->fail(QStringLiteral("The video did not open in time")); });
    timeout->start(openTimeoutMs);
    // The sink sends the signal, but the player is the context object, so deleting the player also
    // removes this connection.
    connect(m_surface->videoSink(), &QVideoSink::videoFrameChanged, m_player, [opening](const QVideoFrame& frame) {
        if (frame.isValid()) {
            opening->succeed();
        }
    });
    connect(m_player, &QMediaPlayer::errorOccurred, m_player,
            [opening](QMediaPlayer::Error, const QString& message) { opening->fail(message); });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, m_player, [this, opening](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia) {
            // The back end may give no reason, hence the general text. If errorOccurred has
            // already reported one, that message stands.
            opening->fail(m_player->errorString().isEmpty() ? QStringLiteral("The file is not a playable video")
                                                            : m_player->errorString());
        }
    });
    // Paused at the start: the back end opens the file and shows its first frame without playing.
    m_player->setSource(QUrl::fromLocalFile(m_path));
    m_player->pause();
    return future;
}

// The order matters: updateSurface reads m_loadState, and layoutChildren reserves room for the
// controls only once they are marked visible. The signal comes last so that listeners find the
// widget fully switched.
void LocalVideoPlayer::setLoadState(LoadState state)
{
    m_loadState = state;
    m_indicator->setVisible(state == LoadState::loading);
    m_error->setVisible(state == LoadState::failed);
    m_error->setText(m_errorText);
    updateSurface();
    if (m_controls) {
        m_controls->setVisible(state == LoadState::ready);
        m_controls->raise();
    }
    layoutChildren();
    updateControls();
    update();
    Q_EMIT loadStateChanged();
}

void LocalVideoPlayer::updateSurface()
{
    if (m_surface) {
        // The exact counterpart of paintEvent: when ready, either the surface or the poster shows.
        // Without a poster, as when the frame could not be converted, the surface is shown before
        // playback.
        m_surface->setVisible(m_loadState == LoadState::ready && (m_hasPlayed || m_poster.isNull()));
    }
    update();
}

QRect LocalVideoPlayer::pictureRect() const
{
    // isVisibleTo gives the right answer even before the player itself is on screen, when
    // isVisible would still be false.
    const int controlsHeight = m_controls && m_controls->isVisibleTo(this) ? m_controls->height() : 0;
    return QRect(0, 0, width(), std::max(0, height() - controlsHeight));
}

void LocalVideoPlayer::updateControls()
{
    if (!m_controls || !m_player) {
        return;
    }
    const bool playing = m_player->playbackState() == QMediaPlayer::PlayingState;
    m_playPause->setIconName(playing ? QStringLiteral("pause") : QStringLiteral("play_arrow"));
    const qint64 duration = std::max<qint64>(0, m_player->duration());
    // The slider counts milliseconds in an int, so durations and positions beyond about 24.8 days
    // are capped instead of overflowing.
    m_slider->setRange(0, int(std::min<qint64>(duration, std::numeric_limits<int>::max())));
    // While the user holds the handle, playback must not pull it away.
    if (!m_slider->isSliderDown()) {
        m_slider->setValue(int(std::min<qint64>(m_player->position(), std::numeric_limits<int>::max())));
    }
    m_time->setText(AudioAttachmentTile::format(m_player->position()) + u" / " + AudioAttachmentTile::format(duration));
}

// Places the children by hand, as the player has no layout of its own. The surface ends where the
// visible controls begin, and gets the full height while they are hidden.
void LocalVideoPlayer::layoutChildren()
{
    const QRect box = rect();
    int controlsHeight = 0;
    if (m_controls && m_controls->isVisibleTo(this)) {
        controlsHeight = m_controls->sizeHint().height();
        m_controls->setGeometry(0, box.height() - controlsHeight, box.width(), controlsHeight);
    }
    if (m_surface) {
        m_surface->setGeometry(0, 0, box.width(), box.height() - controlsHeight);
    }
    const QSize indicator = m_indicator->size();
    m_indicator->move((box.width() - indicator.width()) / 2, (box.height() - indicator.height()) / 2);
    m_error->setGeometry(box.adjusted(24, 24, -24, -24));
}

void LocalVideoPlayer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void LocalVideoPlayer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_loadState != LoadState::ready || m_hasPlayed || m_poster.isNull()) {
        return;
    }
    const QRect area = pictureRect();
    // A 1920x1080 poster in a 400x400 area becomes 711x400 with cover, cut at both sides, and
    // 400x225 with contain, leaving black bars.
    const QSize size = m_poster.size().scaled(area.size(), m_fit == VideoFit::cover ? Qt::KeepAspectRatioByExpanding
                                                                                    : Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(area.center());
    // With cover the target can be taller than the area; the clip keeps it out of the strip behind
    // the controls.
    painter.setClipRect(area);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_poster);
}
