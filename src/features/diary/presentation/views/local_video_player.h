#pragma once

#include <QFuture>
#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>

class KitActivityIndicator;
class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QSlider;
class QVideoWidget;
class KitActionButton;

/// How a video fills its box: cover (cropped to fill) or contain (whole, with bars).
enum class VideoFit { cover, contain };

/// A local video file on black, opened paused on its first frame: an activity indicator while
/// it opens, the error's text if it cannot, then the picture with the chosen fit and, when
/// asked for, playback controls (play or pause, a position slider, the time). Giving it another
/// path releases the player and opens the new file the same way.
///
/// A real player per widget: the preview page and the camera's review use it; thumbnails of
/// lists take a cached first frame instead (MediaThumbnails).
class LocalVideoPlayer final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocalVideoPlayer)

public:
    enum class LoadState { loading, ready, failed };
    /// How long a file may take to show its first frame before opening fails.
    static constexpr int openTimeoutMs = 15000;

    LocalVideoPlayer(const QString& path, bool showControls, VideoFit fit, QWidget* parent = nullptr);
    ~LocalVideoPlayer() override;

    /// Another file: the old player is released and the new file opened, when it differs.
    void setPath(const QString& path);
    QString path() const { return m_path; }
    bool showsControls() const { return m_showControls; }
    VideoFit fit() const { return m_fit; }

    LoadState loadState() const { return m_loadState; }
    /// The opening in progress or done: finishes when the first frame is shown, fails with the
    /// reason the file cannot be opened.
    QFuture<void> loadFuture() const { return m_loadFuture; }
    /// The failure's text form, shown on black when the file cannot be opened.
    QString errorText() const { return m_errorText; }
    QMediaPlayer* player() const { return m_player; }
    QWidget* surface() const;

Q_SIGNALS:
    void loadStateChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Opening;

    void initializePlayer();
    QFuture<void> openVideo();
    void releasePlayer();
    void setLoadState(LoadState state);
    void layoutChildren();
    void updateControls();
    void updateSurface();
    /// Where the picture goes: the whole player above the controls.
    QRect pictureRect() const;

    QString m_path;
    bool m_showControls;
    VideoFit m_fit;
    LoadState m_loadState = LoadState::loading;
    QString m_errorText;
    QFuture<void> m_loadFuture;
    std::shared_ptr<Opening> m_opening;

    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
    QVideoWidget* m_surface = nullptr;
    /// The first frame, drawn by the player itself until playback first starts: a paused video
    /// surface that has never played may stay black on some systems.
    QImage m_poster;
    bool m_hasPlayed = false;
    KitActivityIndicator* m_indicator = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_controls = nullptr;
    KitActionButton* m_playPause = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_time = nullptr;
};
