#pragma once

#include "core/platform/audio_player.h"
#include "features/diary/domain/diary_entry.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class KitActionButton;
class ProviderContainer;
class QLabel;
class QLocale;

/// A voice note as a row: a round play button (pause while playing, an activity indicator while
/// a play, pause or resume is under way), the note's label over a status line, an optional bin
/// button, and under the row a thin progress bar once the player knows the note's length.
///
/// Each tile owns its player (made when the tile is made; the player itself sets up sound only
/// at the first play), so two notes can play at once and nothing stops one when another starts.
class AudioAttachmentTile final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AudioAttachmentTile)

public:
    AudioAttachmentTile(ProviderContainer& container, const DiaryMedia& media, QWidget* parent = nullptr);
    ~AudioAttachmentTile() override;

    /// The height of a tile before its player reported a length (no progress bar yet): what a
    /// long list assumes for a voice note it has not laid out.
    static int estimatedHeight();

    /// The bin button's action; an empty function hides the button.
    void setOnRemove(std::function<void()> action);

    const DiaryMedia& media() const { return m_media; }
    AudioPlayerState playerState() const { return m_state; }
    qint64 position() const { return m_position; }
    qint64 duration() const { return m_duration; }
    bool isBusy() const { return m_busy; }
    /// The text form of the last playback failure, until the next tap.
    std::optional<QString> playbackError() const { return m_playbackError; }

    /// Plays, pauses or resumes by the player's state; a stopped or finished note plays from
    /// its start.
    void togglePlayback();

    /// The status line as it stands now.
    QString statusText() const;
    /// The status line of a note: "Playback failed: {error}" after a failure; otherwise the
    /// state's word ("Playing", "Paused", "Ready to play") joined with a time: the note's own
    /// duration label until the player reports a length, then "{position} / {duration}". Ready
    /// shows the note's own label when it has one.
    static QString statusText(const QLocale& locale, AudioPlayerState state, qint64 positionMs, qint64 durationMs,
                              const std::optional<QString>& durationLabel, const std::optional<QString>& playbackError);
    /// "{status} - {label}", or the status alone when the label is absent or blank.
    static QString joinStatus(const QString& status, const std::optional<QString>& label);
    /// Whole minutes padded to two digits, ":", the remaining whole seconds padded to two
    /// digits: 00:07, 12:30, 123:04 (minutes are never cut).
    static QString format(qint64 milliseconds);
    /// The filled share of the progress bar: position over duration, within 0..1 (0 without a
    /// length).
    static qreal progressShare(qint64 positionMs, qint64 durationMs);

protected:
    void changeEvent(QEvent* event) override;

private:
    class PlayButton;
    class ProgressBar;

    void refresh();

    DiaryMedia m_media;
    std::unique_ptr<AudioPlayer> m_player;
    AudioPlayerState m_state = AudioPlayerState::stopped;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    bool m_busy = false;
    std::optional<QString> m_playbackError;
    std::function<void()> m_onRemove;

    PlayButton* m_playButton = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_status = nullptr;
    KitActionButton* m_removeButton = nullptr;
    ProgressBar* m_progress = nullptr;
};
