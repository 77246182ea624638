/*
 * Shows one audio attachment with a round play button, a title, a status line and a progress bar,
 * all driven by a player that the tile owns. The player's signals store the latest state,
 * position, duration or error in members, and refresh() then sets the whole look from them. A
 * press goes through togglePlayback, which picks the player call that fits the stored state and
 * ignores further presses until that call has finished. An error, whether signalled or thrown,
 * replaces the status until the next accepted press.
 */
#include "features/diary/presentation/views/audio_attachment_tile.h"

#include "app/icons/material_icons.h"
#include "app/kit/kit_control_look.h"
#include "app/kit/kit_pressable.h"
#include "app/localization/app_strings.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "core/state/future_utils.h"
#include "features/diary/presentation/localization/diary_record_strings.h"
#include "features/diary/presentation/localization/media_strings.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace {

// Treats a missing label and one made only of spaces alike, so that neither leaves a loose
// separator in the status line.
bool isBlank(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

} // namespace

/// The round tinted badge with a play or pause icon, or a turning indicator while busy.
class AudioAttachmentTile::PlayButton final : public QAbstractButton {
public:
    // Also serves as the tile's estimated height, so a change here alters that as well.
    static constexpr int extent = 44;
    static constexpr int iconSize = 24;

    explicit PlayButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("audio-play-button"));
        setFixedSize(extent, extent);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // Makes Qt repaint the button when the mouse enters or leaves, which keeps the state layer
        // in paintEvent current.
        setAttribute(Qt::WA_Hover);
        // One full turn in 900 ms at an even pace, so 225 ms in the angle is 90. It repeats until
        // setLook stops it.
        m_spinner.setStartValue(0.0);
        m_spinner.setEndValue(360.0);
        m_spinner.setDuration(900);
        m_spinner.setLoopCount(-1);
        connect(&m_spinner, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

    void setLook(bool playing, bool busy)
    {
        m_playing = playing;
        m_busy = busy;
        // A disabled button takes no clicks while busy; togglePlayback keeps its own check for
        // calls that don't come from the button.
        setEnabled(!busy);
        if (busy) {
            // Starting an animation that already runs does nothing in Qt, so repeated refreshes
            // during a busy spell don't jerk the spinner back to 0.
            m_spinner.start();
        } else {
            m_spinner.stop();
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const DiaryTheme& theme = appliedDiaryTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = theme.scheme.primary;
        painter.setPen(Qt::NoPen);
        painter.setBrush(colorAt(accent, theme.pick(0.22, 0.12)));
        painter.drawEllipse(QRectF(rect()));
        const QColor layer = kitStateLayer(this, accent);
        // A fully transparent layer would change nothing, so the second circle is skipped.
        if (layer.alpha() > 0) {
            painter.setBrush(layer);
            painter.drawEllipse(QRectF(rect()));
        }
        if (m_busy) {
            // Centred in the badge: (44 - 20) / 2 puts the spinner 12 from each edge, while the
            // icon of 24 sits 10 from it.
            const qreal size = 20;
            drawKitSpinner(painter, QRectF((width() - size) / 2, (height() - size) / 2, size, size),
                           m_spinner.currentValue().toReal(), accent);
        } else {
            painter.drawPixmap((width() - iconSize) / 2, (height() - iconSize) / 2,
                               materialIcon(m_playing ? QStringLiteral("pause") : QStringLiteral("play_arrow"), accent,
                                            iconSize, this));
        }
        if (hasFocus() && m_keyboardFocus) {
            drawKitFocusRing(painter, QRectF(rect()), extent / 2.0, accent);
        }
    }

    void focusInEvent(QFocusEvent* event) override
    {
        // The ring shows where the keyboard is, not after every click.
        m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
        QAbstractButton::focusInEvent(event);
    }

private:
    bool m_keyboardFocus = false;
    bool m_playing = false;
    bool m_busy = false;
    QVariantAnimation m_spinner;
};

/// A bar 6 high with fully rounded ends, filled to the share played.
class AudioAttachmentTile::ProgressBar final : public QWidget {
public:
    explicit ProgressBar(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("audio-progress"));
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void setShare(qreal share)
    {
        // Stored as given; progressShare has already held the value between 0 and 1.
        m_share = share;
        update();
    }
    qreal share() const { return m_share; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const DiaryTheme& theme = appliedDiaryTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF track(rect());
        const qreal radius = track.height() / 2;
        // The theme's own track colour is used if it has one, otherwise a faint tint of the
        // primary colour.
        painter.setBrush(theme.components.progress.circularTrack.isValid() ? theme.components.progress.circularTrack
                                                                           : colorAt(theme.scheme.primary, 0.16));
        painter.drawRoundedRect(track, radius, radius);
        if (m_share > 0) {
            QRectF filled = track;
            // Never narrower than the bar is high, so that a small share still has round ends. On
            // a bar 200 wide and 6 high, a share of 0.01 would be 2 wide but is drawn as a dot of
            // 6.
            filled.setWidth(std::max(track.height(), track.width() * m_share));
            painter.setBrush(theme.scheme.primary);
            painter.drawRoundedRect(filled, radius, radius);
        }
    }

private:
    qreal m_share = 0;
};

int AudioAttachmentTile::estimatedHeight()
{
    // The play badge is the tallest thing in the row.
    return PlayButton::extent;
}

AudioAttachmentTile::AudioAttachmentTile(ProviderContainer& container, const DiaryMedia& media, QWidget* parent)
    : QWidget(parent)
    , m_media(media)
    , m_player(container.read(audioPlayerFactoryProvider)->createPlayer())
{
    setObjectName(QStringLiteral("audio-media-tile-") + media.id);

    // The handlers end in refresh(), which needs the widgets made further down. The constructor
    // makes no playback call, so the first one comes from a press, when they exist.
    connect(m_player.get(), &AudioPlayer::stateChanged, this, [this](AudioPlayerState state) {
        m_state = state;
        refresh();
    });
    connect(m_player.get(), &AudioPlayer::positionChanged, this, [this](qint64 position) {
        m_position = position;
        refresh();
    });
    connect(m_player.get(), &AudioPlayer::durationChanged, this, [this](qint64 duration) {
        m_duration = duration;
        refresh();
    });
    connect(m_player.get(), &AudioPlayer::completed, this, [this] {
        // The end of the track is stored as stopped at position 0, so the bar empties and the next
        // press plays from the beginning.
        m_state = AudioPlayerState::stopped;
        m_position = 0;
        refresh();
    });
    connect(m_player.get(), &AudioPlayer::errorOccurred, this, [this](const QString& message) {
        // Goes through AppException so that a signalled error is worded in the same way as one
        // caught in togglePlayback.
        m_playbackError = AppException(message).toString();
        refresh();
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_playButton = new PlayButton(this);
    connect(m_playButton, &QAbstractButton::clicked, this, &AudioAttachmentTile::togglePlayback);
    row->addWidget(m_playButton, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("audio-title"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("audio-status"));
    for (QLabel* label : {m_title, m_status}) {
        // The ignored width lets a long title be clipped instead of forcing the tile wider. Plain
        // text keeps angle brackets in a file name from being read as formatting.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setTextFormat(Qt::PlainText);
    }
    texts->addWidget(m_title);
    texts->addWidget(m_status);
    row->addLayout(texts, 1);

    m_removeButton = new KitActionButton(QString(), KitActionButtonVariant::plain, this);
    m_removeButton->setObjectName(QStringLiteral("audio-remove-button"));
    m_removeButton->setIconName(QStringLiteral("delete_outline"));
    m_removeButton->setDanger(true);
    m_removeButton->setMinHeight(0);
    m_removeButton->setInsets(QMargins(10, 10, 10, 10));
    m_removeButton->hide();
    row->addWidget(m_removeButton, 0, Qt::AlignVCenter);
    column->addLayout(row);

    m_progress = new ProgressBar(this);
    column->addWidget(m_progress);
    // Gives the labels, button and bar their first content, since they were created without any.
    refresh();
}

AudioAttachmentTile::~AudioAttachmentTile()
{
    // The player goes first, so that nothing it reports on the way out reaches a half-gone tile.
    m_player->disconnect(this);
    m_player.reset();
}

void AudioAttachmentTile::setOnRemove(std::function<void()> action)
{
    m_onRemove = std::move(action);
    if (m_onRemove) {
        m_removeButton->setOnPressed([this] {
            // Runs a copy, because the action may delete this tile or replace m_onRemove while it
            // is still running.
            const std::function<void()> remove = m_onRemove;
            remove();
        });
    } else {
        m_removeButton->setOnPressed({});
    }
    // The button starts hidden and appears only while there is an action; passing an empty
    // function hides it again.
    m_removeButton->setVisible(static_cast<bool>(m_onRemove));
}

void AudioAttachmentTile::togglePlayback()
{
    if (m_busy) {
        return;
    }
    m_busy = true;
    // An accepted press drops the old error, so the status line can show the playback state again.
    m_playbackError.reset();
    QFuture<void> step;
    switch (m_state) {
    case AudioPlayerState::paused:
        step = m_player->resume();
        break;
    case AudioPlayerState::playing:
        step = m_player->pause();
        break;
    case AudioPlayerState::stopped:
    case AudioPlayerState::completed:
        // Set here so that the bar and the time go back to the start at once, without waiting for
        // the player to report a position.
        m_position = 0;
        step = m_player->play(m_media.path);
        break;
    case AudioPlayerState::disposed:
        // There is nothing left to ask of a disposed player, but a finished future keeps the path
        // below the same, so the busy flag is still cleared.
        step = readyFuture();
        break;
    }
    refresh();
    // The new state isn't set here: it arrives through stateChanged, so the icon follows what the
    // player reports and not what was asked for. A failed call leaves its message for the status
    // line.
    continueOn(this, step, [this](QFuture<void> done) {
        try {
            takeResult(done);
        } catch (const AppException& error) {
            m_playbackError = error.toString();
        }
        m_busy = false;
        refresh();
    });
}

QString AudioAttachmentTile::statusText() const
{
    return statusText(locale(), m_state, m_position, m_duration, m_media.durationLabel, m_playbackError);
}

QString AudioAttachmentTile::statusText(const QLocale& locale, AudioPlayerState state, qint64 positionMs,
                                        qint64 durationMs, const std::optional<QString>& durationLabel,
                                        const std::optional<QString>& playbackError)
{
    // An error comes before everything else, including the state and the time.
    if (playbackError) {
        return AppStrings(locale).playbackFailed(*playbackError);
    }
    const MediaStrings strings(locale);
    // Without a known duration, the attachment's own label takes the place of the time. At 65000
    // of 185000 ms the text is "01:05 / 03:05".
    const std::optional<QString> timeLabel =
        durationMs <= 0 ? durationLabel : std::optional(format(positionMs) + u" / " + format(durationMs));
    switch (state) {
    case AudioPlayerState::playing:
        return joinStatus(strings.audioPlaying(), timeLabel);
    case AudioPlayerState::paused:
        return joinStatus(strings.audioPaused(), timeLabel);
    case AudioPlayerState::stopped:
    case AudioPlayerState::completed:
    case AudioPlayerState::disposed:
        break;
    }
    // When nothing plays, the attachment's own label is preferred, and the time stands in only if
    // that label is blank.
    return joinStatus(strings.audioReady(), isBlank(durationLabel) ? timeLabel : durationLabel);
}

QString AudioAttachmentTile::joinStatus(const QString& status, const std::optional<QString>& label)
{
    if (isBlank(label)) {
        return status;
    }
    return status + u" - " + *label;
}

QString AudioAttachmentTile::format(qint64 milliseconds)
{
    // Part seconds are cut off and a negative time counts as 0. Minutes aren't carried over into
    // hours: 3725000 ms gives "62:05".
    const qint64 seconds = std::max<qint64>(0, milliseconds) / 1000;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

qreal AudioAttachmentTile::progressShare(qint64 positionMs, qint64 durationMs)
{
    // Avoids dividing by zero; an unknown duration counts as nothing played.
    if (durationMs <= 0) {
        return 0;
    }
    // Reported positions can run past the duration, so 190000 of 185000 ms still gives 1 and the
    // bar doesn't overflow.
    return std::clamp(qreal(positionMs) / qreal(durationMs), 0.0, 1.0);
}

void AudioAttachmentTile::refresh()
{
    // Texts, fonts and colours are all set again on each call, so one method serves player
    // signals, presses, language changes and theme changes.
    const DiaryTheme& theme = appliedDiaryTheme();
    m_title->setText(DiaryRecordStrings(locale()).mediaLabel(m_media, QFileInfo(m_media.path).fileName()));
    m_title->setFont(theme.text.titleSmall.font(font()));
    m_status->setText(statusText());
    m_status->setFont(theme.text.bodySmall.font(font()));
    QPalette palette = m_status->palette();
    palette.setColor(QPalette::WindowText, m_playbackError ? theme.scheme.error : theme.scheme.onSurfaceVariant);
    m_status->setPalette(palette);
    m_playButton->setLook(m_state == AudioPlayerState::playing, m_busy);
    // Read back from the title label, so it has to come after the title is set.
    m_playButton->setAccessibleName(m_title->text());
    // The bar stays hidden until a duration is known, and the layout gives its space away
    // meanwhile.
    m_progress->setVisible(m_duration > 0);
    m_progress->setShare(progressShare(m_position, m_duration));
}

void AudioAttachmentTile::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Fonts and colours were copied into the labels and the texts depend on the locale, so either
    // kind of change has to run the refresh again.
    if (event->type() == QEvent::LocaleChange || isKitThemeChange(event->type())) {
        refresh();
    }
}
