/*
 * Shows the mood library and keeps it in step with the controller in m_moods, whose changed signal
 * runs rebuild() to choose between indicator, error and controls and to make the tiles anew. User
 * actions go the other way: a dialog, then a controller call, then a snackbar with the outcome.
 * Those handlers do not touch the tiles themselves. Each step is chained with continueOn() on this
 * widget, and m_restoring keeps a second reset from starting while one runs.
 */
#include "features/diary/presentation/views/mood_library_settings.h"

#include "app/icons/material_icons.h"
#include "app/kit/kit_activity_indicator.h"
#include "app/kit/kit_pressable.h"
#include "app/localization/app_strings.h"
#include "app/modal_dialogs.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_style.h"
#include "app/theme/diary_theme.h"
#include "app/themed_snackbar.h"
#include "core/state/future_utils.h"
#include "features/diary/application/diary_controller.h"
#include "features/diary/presentation/localization/diary_record_strings.h"
#include "features/diary/presentation/localization/settings_strings.h"
#include "features/diary/presentation/views/mood_dialog.h"
#include "features/diary/presentation/views/wrap_panel.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

/// One mood of the library: the emoji large, the label in at most two lines, the chip that says
/// whether it is built in, and the pencil.
class MoodTile final : public QWidget {
public:
    // Creates the widgets without label, chip text or icon and leaves those to updateTexts(), so
    // that the same code serves the first fill and later language or style changes.
    MoodTile(const DiaryMood& mood, std::function<void()> edit, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("mood-library-item-") + mood.id);
        // The label shares its row with the emoji and the pencil; the chip has the row below to
        // itself, the tile's whole width, so that at the narrowest tile its text still fits.
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(14, 12, 8, 12);
        grid->setHorizontalSpacing(10);
        grid->setVerticalSpacing(6);
        auto* emoji = new QLabel(mood.emoji, this);
        emoji->setObjectName(QStringLiteral("mood-library-emoji"));
        QFont font = kitEmojiFont(emoji->font());
        font.setPixelSize(30);
        emoji->setFont(font);
        grid->addWidget(emoji, 0, 0, Qt::AlignVCenter);

        m_label = new QLabel(this);
        m_label->setObjectName(QStringLiteral("mood-library-label"));
        m_label->setTextFormat(Qt::PlainText);
        m_label->setWordWrap(true);
        setDiaryTextRole(m_label, DiaryTextRole::titleSmall);
        grid->addWidget(m_label, 0, 1, Qt::AlignVCenter);
        m_chip = new KitPill(QString(), this);
        m_chip->setObjectName(QStringLiteral("mood-library-badge"));
        grid->addWidget(m_chip, 1, 0, 1, 3, Qt::AlignLeft | Qt::AlignTop);
        // Only the label's column stretches, so extra width goes to the name while emoji and
        // pencil keep their size.
        grid->setColumnStretch(1, 1);

        m_edit = new QToolButton(this);
        m_edit->setObjectName(QStringLiteral("mood-library-edit-") + mood.id);
        m_edit->setAutoRaise(true);
        m_edit->setCursor(Qt::PointingHandCursor);
        m_edit->setIconSize(QSize(20, 20));
        setDiaryStyleRole(m_edit, DiaryStyleRole::iconButton);
        // The tile is the connection's context, so the callback goes when the tile does. It is
        // moved from here and must not be used further down.
        QObject::connect(m_edit, &QToolButton::clicked, this, std::move(edit));
        grid->addWidget(m_edit, 0, 2, Qt::AlignTop);
        // Has to be set before updateTexts(), which reads the label and the id from it.
        m_mood = mood;
        updateTexts();
    }

    // Sets what depends on language, font or theme; it may be called any number of times.
    void updateTexts()
    {
        const SettingsStrings strings(locale());
        // Two lines at most; a longer name ends in an ellipsis.
        const QString label = DiaryRecordStrings(locale()).moodLabel(m_mood);
        m_label->setText(label);
        // Keeps the whole name within reach when the height limit below cuts it.
        m_label->setToolTip(label);
        // Computed from the current font, so it must be renewed when the style changes: a line
        // spacing of 20 gives 2 * 20 + 2 = 42 pixels.
        m_label->setMaximumHeight(2 * m_label->fontMetrics().lineSpacing() + 2);
        // The id decides, not the label, so a built-in mood that the user has renamed still counts
        // as built in.
        m_chip->setLabel(DiaryMood::byId(m_mood.id) ? strings.defaultMoodBadge() : strings.customMoodBadge());
        m_edit->setToolTip(strings.editMood());
        m_edit->setAccessibleName(strings.editMood());
        // The colour is handed to the icon as a value, so a new theme shows only after this has
        // run again.
        const QColor color = appliedDiaryTheme().scheme.onSurfaceVariant;
        m_edit->setIcon(materialQIcon(QStringLiteral("edit"), color, colorAt(color, 0.38), 20, devicePixelRatioF()));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const DiaryTheme& theme = appliedDiaryTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // A pen of width 1 is drawn centred on the path. With the inset of half a pixel, the
        // outline of a tile 160 wide runs from 0.5 to 159.5 and its stroke covers 0 to 160, so the
        // widget's edge does not cut it.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
        painter.fillPath(shape, colorAt(theme.scheme.surface, theme.pick(0.42, 0.66)));
        painter.setPen(QPen(colorAt(theme.scheme.outlineVariant, 0.5), 1));
        painter.drawPath(shape);
    }

    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        // A style change matters too, since label height and icon colour were computed from the
        // old font and theme. update() is needed because paintEvent() reads the theme on its own.
        if (event->type() == QEvent::LocaleChange || event->type() == QEvent::StyleChange) {
            updateTexts();
            update();
        }
    }

private:
    // A copy, so the tile does not depend on the list it was made from, which a reload may
    // replace.
    DiaryMood m_mood;
    QLabel* m_label = nullptr;
    KitPill* m_chip = nullptr;
    QToolButton* m_edit = nullptr;
};

} // namespace

// The container is kept by reference for the confirmation dialog and has to outlive this widget;
// the controller is held by a shared pointer.
MoodLibrarySettings::MoodLibrarySettings(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_moods(container.read(moodLibraryControllerProvider))
{
    setObjectName(QStringLiteral("mood-library-settings"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    m_loading = new KitActivityIndicator(this, 20);
    m_loading->setObjectName(QStringLiteral("mood-library-loading"));
    column->addWidget(m_loading);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("mood-library-error"));
    m_error->setWordWrap(true);
    // The message includes the text of an error, which is shown literally even if it contains
    // something that looks like markup.
    m_error->setTextFormat(Qt::PlainText);
    setDiaryTextRole(m_error, DiaryTextRole::bodyMedium);
    column->addWidget(m_error);

    // One parent for buttons, empty note and tiles, so that rebuild() can show or hide them
    // together.
    m_controls = new QWidget(this);
    auto* controls = new QVBoxLayout(m_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(14);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_add = new KitActionButton(QString(), KitActionButtonVariant::tinted, m_controls);
    m_add->setObjectName(QStringLiteral("mood-library-add"));
    m_add->setIconName(QStringLiteral("add"));
    m_add->setOnPressed([this] { openMoodDialog(std::nullopt); });
    buttons->addWidget(m_add);
    // Gets no press handler here: setRestoring(false) below attaches it, and without that call the
    // button would do nothing.
    m_restore = new KitActionButton(QString(), KitActionButtonVariant::outline, m_controls);
    m_restore->setObjectName(QStringLiteral("mood-library-restore"));
    m_restore->setIconName(QStringLiteral("restart_alt"));
    buttons->addWidget(m_restore);
    buttons->addStretch(1);
    controls->addLayout(buttons);
    m_empty = new QLabel(m_controls);
    m_empty->setObjectName(QStringLiteral("mood-library-empty"));
    setDiaryTextRole(m_empty, DiaryTextRole::bodyMedium);
    controls->addWidget(m_empty);
    m_tiles = new WrapPanel(m_controls, 12);
    m_tiles->setObjectName(QStringLiteral("mood-library-wrap"));
    m_tiles->setItemWidthRange(minTileWidth, maxTileWidth);
    controls->addWidget(m_tiles);
    column->addWidget(m_controls);

    // The signal reports later changes only, so the state the controller already has is picked up
    // by the direct call to rebuild() below.
    connect(m_moods.get(), &AsyncStateHolderBase::changed, this, &MoodLibrarySettings::rebuild);
    setRestoring(false);
    updateTexts();
    rebuild();
}

// Derives the whole view from the controller's state and keeps nothing from the previous run, so
// it can be called at any time after construction.
void MoodLibrarySettings::rebuild()
{
    const AsyncValue<DiaryMoodList>& state = m_moods->state();
    // An operation's reload keeps the list shown; only a first load (or a failure) replaces it.
    const std::optional<DiaryMoodList> moods = state.value();
    m_loading->setVisible(state.isLoading() && !moods);
    m_error->setVisible(state.hasError());
    if (state.hasError()) {
        m_error->setText(AppStrings(locale()).failedToLoadMoods(state.error()->toString()));
    }
    // A failure hides the controls even when the state still holds an earlier list.
    m_controls->setVisible(!state.hasError() && moods.has_value());
    // Without a list the tiles stay as they were, hidden along with m_controls.
    if (!moods) {
        return;
    }
    m_empty->setVisible(moods->isEmpty());
    // Tiles are replaced, not updated; without this, each change of state would append the whole
    // list again.
    m_tiles->clear();
    for (const DiaryMood& mood : *moods) {
        m_tiles->addItem(makeTile(mood));
    }
}

QWidget* MoodLibrarySettings::makeTile(const DiaryMood& mood)
{
    // The mood is captured by value because the callback runs long after the loop in rebuild() has
    // ended. The dialog therefore opens with the mood as it was when the tile was made.
    return new MoodTile(
        mood, [this, mood] { openMoodDialog(mood); }, m_tiles);
}

void MoodLibrarySettings::openMoodDialog(const std::optional<DiaryMood>& mood)
{
    // Remembered as a flag, since the continuations run after this method has returned and the
    // reference may no longer be valid.
    const bool isNew = !mood;
    continueOn(this, showMoodDialog(this, mood), [this, isNew](QFuture<std::optional<DiaryMood>> answer) {
        std::optional<DiaryMood> saved;
        try {
            saved = takeResult(answer);
        } catch (const AppException&) {
            // Dismissed without an answer.
        }
        // Covers both a cancelled dialog and one that ended without an answer: nothing is stored
        // and no message appears.
        if (!saved) {
            return;
        }
        // createMood() answers with the new mood and saveMood() with nothing, so the empty
        // continuation drops the value to give both branches one type. An exception from
        // createMood() passes through it and is caught below. A new mood hands over only emoji and
        // label, as its id is empty.
        QFuture<void> done = isNew
                                 ? QFuture<void>(m_moods->createMood(saved->emoji, saved->label).then([](DiaryMood) {}))
                                 : m_moods->saveMood(*saved);
        continueOn(this, done, [this, isNew](QFuture<void> finished) {
            try {
                // Called for its exception alone: a failed operation throws here, and the return
                // in the handler keeps the success message from following the error.
                takeResult(finished);
            } catch (const AppException& error) {
                showAppSnackBar(this, AppStrings(locale()).moodSaveFailed(error.toString()), AppSnackBarTone::error);
                return;
            }
            const SettingsStrings strings(locale());
            showAppSnackBar(this, isNew ? strings.moodCreated() : strings.moodSaved(), AppSnackBarTone::success);
        });
    });
}

void MoodLibrarySettings::confirmResetMoods()
{
    // The method is public and can be called without the button, so the flag is checked here as
    // well.
    if (m_restoring) {
        return;
    }
    const SettingsStrings strings(locale());
    QFuture<bool> confirmed = showKitConfirmationDialog(
        m_container, this, strings.restoreDefaultMoodsTitle(), strings.restoreDefaultMoodsMessage(),
        strings.restoreDefaultMoods(), AppStrings(locale()).cancelAction());
    continueOn(this, confirmed, [this](QFuture<bool> answer) {
        bool yes = false;
        try {
            yes = takeResult(answer);
        } catch (const AppException&) {
            // Dismissed: the same as cancelled.
        }
        // Checked again because a reset may have begun while this confirmation was open.
        if (!yes || m_restoring) {
            return;
        }
        // Set before the operation starts, so that the button is already without a handler while
        // it runs.
        setRestoring(true);
        continueOn(this, m_moods->resetToDefaults(), [this](QFuture<void> done) {
            // Comes before takeResult(), which may throw, so the button is usable again after a
            // failure as well as after a success.
            setRestoring(false);
            try {
                takeResult(done);
            } catch (const AppException& error) {
                showAppSnackBar(this, AppStrings(locale()).moodResetFailed(error.toString()), AppSnackBarTone::error);
                return;
            }
            showAppSnackBar(this, SettingsStrings(locale()).moodsReset(), AppSnackBarTone::success);
        });
    });
}

// Changes the flag, the button's loading look and its handler together. While restoring, an empty
// function takes the handler's place, so a press starts nothing.
void MoodLibrarySettings::setRestoring(bool restoring)
{
    m_restoring = restoring;
    m_restore->setLoading(restoring);
    m_restore->setOnPressed(restoring ? std::function<void()>() : [this] { confirmResetMoods(); });
}

// Covers only the fixed texts. Tiles and the error message get theirs in rebuild(), which is why a
// language change needs both.
void MoodLibrarySettings::updateTexts()
{
    const SettingsStrings strings(locale());
    m_add->setLabel(strings.addMood());
    m_restore->setLabel(strings.restoreDefaultMoods());
    m_empty->setText(strings.moodLibraryEmpty());
}

void MoodLibrarySettings::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Style changes are left to the tiles, which handle them on their own.
    if (event->type() == QEvent::LocaleChange) {
        updateTexts();
        rebuild();
    }
}
