/*
 * Builds and runs the page where a diary entry is written, and offers back a draft left by an
 * earlier run. Edits in the widgets go into m_state, which holds the draft, the undo histories and
 * the busy flags; the refresh methods then paint the cards from m_state, and draftChanged restarts
 * the timer that writes a recovery copy. Slow work on storage, the recorder, the camera page or
 * the AI service comes back as futures whose continuations update m_state and refresh again.
 * Leaving goes through confirmLeaveEditor, whose leaveConfirmed flag lets the later guards pass
 * without a second question.
 */
#include "features/diary/presentation/pages/editor_page.h"

#include "app/app_exit_guard.h"
#include "app/context_tooltip.h"
#include "app/icons/material_icons.h"
#include "app/kit/kit_activity_indicator.h"
#include "app/kit/kit_control_look.h"
#include "app/kit/kit_dialog.h"
#include "app/kit/kit_flow_layout.h"
#include "app/kit/kit_pressable.h"
#include "app/localization/app_strings.h"
#include "app/modal_dialogs.h"
#include "app/router.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_style_sheet.h"
#include "app/theme/diary_theme.h"
#include "app/themed_snackbar.h"
#include "core/platform/audio_recorder.h"
#include "core/platform/clock.h"
#include "core/state/future_utils.h"
#include "core/storage/local_storage_service.h"
#include "core/storage/storage_log.h"
#include "core/storage/storage_worker.h"
#include "features/diary/application/diary_controller.h"
#include "features/diary/presentation/localization/camera_strings.h"
#include "features/diary/presentation/localization/diary_record_strings.h"
#include "features/diary/presentation/localization/editor_strings.h"
#include "features/diary/presentation/localization/entry_export_strings.h"
#include "features/diary/presentation/models/captured_media_result.h"
#include "features/diary/presentation/views/ai_analysis_section.h"
#include "features/diary/presentation/views/audio_attachment_tile.h"
#include "features/diary/presentation/views/diary_card.h"
#include "features/diary/presentation/views/diary_shell.h"
#include "features/diary/presentation/views/image_media_grid.h"
#include "features/diary/presentation/views/mood_selector.h"
#include "features/diary/presentation/views/page_scroll_area.h"
#include "features/diary/services/diary_ai_service.h"
#include "features/diary/services/diary_ai_settings.h"
#include "features/diary/services/draft_recovery.h"
#include "features/diary/services/export_service.h"
#include "features/diary/services/location_service.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QToolButton>

#include <algorithm>

namespace {

// Stores the role's name as a dynamic property instead of setting a font or colour, so that a
// style sheet can select on it. Qt evaluates such a selector when the widget is polished, so the
// role belongs on the widget before it is first shown; a later change would need a repolish to
// become visible.
void setTextRole(QWidget* widget, DiaryTextRole role)
{
    widget->setProperty(diaryStyleProperty::text, diaryTextRoleName(role));
}

// Wrapping is on by default, so a long translated text takes more lines instead of widening its
// card; callers that want a single line, such as the recording time, turn it off again. A label
// made without a parent has no owner until a layout places it in a widget.
QLabel* makeLabel(const QString& objectName, DiaryTextRole role, QWidget* parent = nullptr)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    setTextRole(label, role);
    return label;
}

// The weight is changed on a copy of the label's font and set back, because font() gives no access
// for changing it in place.
QLabel* makeBoldLabel(const QString& objectName)
{
    QLabel* label = makeLabel(objectName, DiaryTextRole::labelLarge);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Takes items from the front until takeAt gives null for an empty layout. Spacings are simply
// deleted, but widgets inside a nested layout would not be reached, so the slots cleared with this
// put their widgets directly into the layout.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // The widget lives until the event loop deletes it, so it is hidden now to keep it
            // from showing beside its replacement. Deleting it at once would be wrong when the
            // call comes from its own handler: pressing a tag pill runs refreshTags, which clears
            // that very pill.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the item to the caller. A widget item does not own its widget, so this
        // delete leaves the widget to deleteLater.
        delete item;
    }
}

/// Control (or Meta on keyboards that have it) with the key, and neither Shift nor Alt.
bool isCommand(const QKeyEvent* event, Qt::Key key)
{
    // On macOS, Qt reports the Command key as ControlModifier and the Control key as MetaModifier,
    // so either one works there. Control with Z passes; Control with Shift and Z gives false,
    // which keeps the usual redo combination from acting as undo.
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    return event->key() == key && (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) != 0 &&
           (modifiers & (Qt::ShiftModifier | Qt::AltModifier)) == 0;
}

/// The level of the microphone while a voice note records: a rounded bar filled in the primary
/// colour as far as the last reading.
class LevelMeter final : public QWidget {
public:
    explicit LevelMeter(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("editor-recording-level"));
        setFixedSize(120, 8);
    }

    // Keeps the level within 0 to 1, so that paintEvent can use it as a share of the width: a
    // reading of 1.4 is stored as 1. The dynamic property repeats the value for readers outside
    // the class. update() just schedules painting, so quick readings in a row can end in one
    // repaint.
    void setLevel(qreal level)
    {
        m_level = std::clamp<qreal>(level, 0, 1);
        setProperty("level", m_level);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const DiaryTheme& theme = appliedDiaryTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF track = QRectF(rect());
        painter.setBrush(colorAt(theme.scheme.primary, 0.16));
        painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        if (m_level > 0) {
            QRectF filled = track;
            // The filled part is at least as wide as it is high, so that its round ends keep their
            // shape. At the fixed size of 120 by 8, a level of 0.03 would be 3.6 wide and is drawn
            // 8 wide, while 0.5 gives 60. At level 0 the bar is left out and the pale track
            // remains.
            filled.setWidth(std::max(track.height(), track.width() * m_level));
            painter.setBrush(theme.scheme.primary);
            painter.drawRoundedRect(filled, track.height() / 2, track.height() / 2);
        }
    }

private:
    qreal m_level = 0;
};

/// The body of the page: tells the page when its width changes, so it can arrange its cards.
class EditorBody final : public QWidget {
public:
    // onResize must hold something callable: resizeEvent invokes it without a check, and an empty
    // std::function would throw there.
    EditorBody(std::function<void()> onResize, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_onResize(std::move(onResize))
    {
        setObjectName(QStringLiteral("editor-body"));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Called after the base handler. The callback reads the body's width, which already has
        // its new value when a resize event arrives, and may replace the body's children.
        m_onResize();
    }

private:
    std::function<void()> m_onResize;
};

/// A multi-line field that grows with its text from four to twelve lines, then scrolls.
class GrowingTextEdit final : public QPlainTextEdit {
public:
    static constexpr int minLines = 4;
    static constexpr int maxLines = 12;

    explicit GrowingTextEdit(QWidget* parent = nullptr)
        : QPlainTextEdit(parent)
    {
        // With a fixed vertical policy the layout gives the field exactly the height that sizeHint
        // computes, neither squeezing nor stretching it.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Tells the surrounding layout to ask for sizeHint again; without this the field would
        // keep its old height while lines are added or removed.
        connect(document(), &QTextDocument::contentsChanged, this, [this] { updateGeometry(); });
    }

    // Derives the height from the number of lines as shown, so a paragraph wrapped onto three rows
    // counts as three. The count is then held between minLines and maxLines: 2 rows still give the
    // height of 4, 7 rows give 7, and 30 rows give 12 with the rest reached by scrolling.
    QSize sizeHint() const override
    {
        int lines = 0;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
            // A block that has not been laid out yet reports no lines and counts as one, so the
            // height does not collapse before the first layout.
            lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
        }
        lines = std::clamp(lines, minLines, maxLines);
        // The room around the text: frame and document margin for top and bottom, plus the
        // widget's own margins. The lines alone would leave the last row short of space.
        const int frame = 2 * frameWidth() + contentsMargins().top() + contentsMargins().bottom() +
                          static_cast<int>(2 * document()->documentMargin());
        return {QPlainTextEdit::sizeHint().width(), lines * fontMetrics().lineSpacing() + frame};
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QPlainTextEdit::resizeEvent(event);
        // Wrapped lines change with the width.
        updateGeometry();
    }
};

} // namespace

/// A card of the page: the entry card's ground (rounded, translucent, with its outline) around
/// a column with the card's padding.
class EditorPage::Card final : public QWidget {
public:
    explicit Card(const QString& objectName, QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(objectName);
        m_layout = new QVBoxLayout(this);
        // The padding is kept as the layout's margin. eventFilter subtracts the same
        // DiaryCard::padding twice from a card's width to learn how much room its content has, so
        // both places must use the same value.
        m_layout->setContentsMargins(DiaryCard::padding, DiaryCard::padding, DiaryCard::padding, DiaryCard::padding);
        // No spacing of its own: the card builders put each gap in with addSpacing, which lets the
        // gaps differ.
        m_layout->setSpacing(0);
    }

    QVBoxLayout* column() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintEntryCardGround(painter, this, false);
    }

private:
    QVBoxLayout* m_layout = nullptr;
};

// Without an entry the page starts a new draft. The current time comes from the clock provider, so
// a replaced clock decides the draft's time as well. The guards are connected last, once the
// widgets they may lead to exist. An empty pageKey means that the router gets no pop guard for
// this page.
EditorPage::EditorPage(ProviderContainer& container, std::optional<DiaryEntry> entry, const QString& pageKey,
                       QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_state(entry, container.read(clockProvider)->now())
    , m_pageKey(pageKey)
{
    build();
    connectGuards(pageKey);
}

// Continues a recovered draft. m_state must be filled before build, because the card builders copy
// the title, content and location from it into the fields.
EditorPage::EditorPage(ProviderContainer& container, const RecoveredEditorDraft& draft, const QString& pageKey,
                       QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_state(draft.storedEntry, draft.createdAt)
    , m_pageKey(pageKey)
{
    // What was saved stays the stored entry's (or an empty new draft's); the recovered texts
    // are the unsaved changes on top of it.
    m_state.title = draft.title;
    m_state.content = draft.content;
    m_state.location = draft.location;
    m_state.moodId = draft.moodId;
    m_state.tags = draft.tags;
    m_state.media = draft.media;
    m_state.aiAnalysis = draft.aiAnalysis;
    m_state.draftCreatedAt = draft.createdAt;
    m_state.isAiSectionExpanded = draft.aiAnalysis.has_value();
    // Has to follow the assignments above, so that the undo histories begin at the recovered texts
    // and not at those of the stored entry.
    m_state.resetHistories();
    // The draft came from a recovery copy that still exists. Without this flag removeRecovery
    // would return early, and the copy would be offered again after the draft had been saved.
    m_recoveryWritten = true;
    build();
    connectGuards(pageKey);
    // Starts the countdown even if nothing more is typed. Should the recovered values equal what
    // is stored, writeRecovery removes the copy instead of renewing it.
    scheduleRecovery();
}

// Takes back the callbacks first: the exit guard and the router both hold functions that capture
// this page and must not call it once it is gone.
EditorPage::~EditorPage()
{
    m_container.read(appExitGuardProvider)->remove(this);
    if (!m_pageKey.isEmpty()) {
        m_container.read(appRouterProvider)->setPopGuard(m_pageKey, {});
    }
    // The page goes without a crash: its draft was saved, or the user chose to leave it.
    if (m_recoveryWritten && (m_state.leaveConfirmed || !m_state.hasUnsavedChanges())) {
        // When changes are unsaved and leaving was not confirmed, this is skipped and the copy
        // stays for offerUnsavedDraft to find. The removal posted here captures the storage and
        // not the page, so it can run after the page is destroyed.
        removeRecovery();
    }
    // Released before the widgets: a recording still running is dropped, not added.
    m_recorder.reset();
}

// Registers the two places that ask before the page goes: the application's exit and a pop by the
// router. Both callbacks capture this, and the destructor withdraws them.
void EditorPage::connectGuards(const QString& pageKey)
{
    m_container.read(appExitGuardProvider)->add(this, [this] { return didRequestAppExit(); });
    if (!pageKey.isEmpty()) {
        m_container.read(appRouterProvider)->setPopGuard(pageKey, [this](const std::any& result) {
            // The pop goes ahead at once when leaving was already confirmed, when nothing is
            // unsaved, or while blocking work runs.
            if (m_state.leaveConfirmed || !m_state.hasUnsavedChanges() || m_state.isBlockingWork()) {
                return true;
            }
            // The guard must answer immediately, but the dialog answers later. So this pop is
            // refused, a copy of its result is kept in the continuation, and popConfirmed repeats
            // the pop with that result if the user agrees.
            continueOn(this, confirmLeaveEditor(), [this, result](QFuture<bool> answer) {
                if (takeResult(answer)) {
                    popConfirmed(result);
                }
            });
            return false;
        });
    }
}

void EditorPage::popConfirmed(const std::any& result)
{
    // Set before the pop, so that the guard lets this second attempt through. The draft still has
    // its unsaved changes, and without the flag the same question would come up again.
    m_state.leaveConfirmed = true;
    removeRecovery();
    m_container.read(appRouterProvider)->pop(result);
}

// Creates the state holders and the recorder, then the shell, the cards and the body, then the
// connections, and finally fills in the texts and arranges the cards. The order matters: the card
// builders read m_state, the connections need the widgets, and applyLayout needs every card.
void EditorPage::build()
{
    setObjectName(QStringLiteral("editor-page"));
    setFocusPolicy(Qt::StrongFocus);
    m_moods = m_container.read(moodLibraryControllerProvider);
    m_aiVisibility = m_container.read(diaryAiVisibilityControllerProvider);
    m_emotionalCompanion = m_container.read(emotionalCompanionVisibilityControllerProvider);
    m_problemSuggestion = m_container.read(problemSuggestionVisibilityControllerProvider);
    m_recorder = m_container.read(audioRecorderFactoryProvider)->createRecorder();

    m_shell = new DiaryShell(m_container, this);
    m_shell->setShowTitle(false);
    m_shell->setCompactInsets(QMargins(12, 8, 12, 8));
    m_shell->setWideInsets(QMargins(14, 14, 14, 14));
    // The shell asks this function before it navigates. An answer of false keeps it from going
    // there itself.
    m_shell->setNavigationRequest([this](const QString& location) { return handleNavigationRequest(location); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);

    m_saveButton = new KitActionButton(QString(), KitActionButtonVariant::filled);
    m_saveButton->setObjectName(QStringLiteral("editor-save"));
    m_saveButton->setStadium(true);
    m_saveButton->setIconName(QStringLiteral("check"));
    m_shell->setFloatingActionButton(m_saveButton);
    // A soft shadow in the primary colour lifts the save button off the page.
    auto* shadow = new QGraphicsDropShadowEffect(m_saveButton);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 8);
    m_saveButton->setGraphicsEffect(shadow);

    buildHeaderCard();
    buildMediaCard();
    buildTitleCard();
    buildLocationCard();
    buildTagCard();
    buildAiCard();

    // m_body is assigned after the cards are built. While it is null, updateTexts and applyLayout
    // return early, which covers events that reach the page during construction.
    auto* body = new EditorBody([this] { applyLayout(); });
    m_body = body;
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_shell->setChild(m_body);

    // A single shot that scheduleRecovery starts anew at each change. Starting a running QTimer
    // restarts its countdown, so a burst of typing leads to one write, recoveryDelayMs after the
    // last change.
    m_recoveryTimer.setSingleShot(true);
    m_recoveryTimer.setInterval(recoveryDelayMs);
    connect(&m_recoveryTimer, &QTimer::timeout, this, &EditorPage::writeRecovery);
    // Four ticks a second keep the shown whole seconds close to the real ones. refreshHeader works
    // the time out from the clock at each tick, so a late or missed tick adds no drift.
    m_recordingTicker.setInterval(250);
    connect(&m_recordingTicker, &QTimer::timeout, this, [this] { refreshHeader(); });
    // The cast relies on buildMediaCard having put a LevelMeter into m_levelMeter.
    connect(m_recorder.get(), &AudioRecorder::levelChanged, this,
            [this](qreal level) { static_cast<LevelMeter*>(m_levelMeter)->setLevel(level); });

    // The header's mood chip resolves its mood from the same list as the selector, so both are
    // repainted when the list loads, changes or fails.
    connect(m_moods.get(), &AsyncStateHolderBase::changed, this, [this] {
        refreshMoods();
        refreshHeader();
    });
    connect(m_aiVisibility.get(), &AsyncStateHolderBase::changed, this, [this] {
        // The columns are rebuilt just when the resolved switch differs from what is on screen,
        // not at each report of its holder. The layout is forced, because the width has not
        // changed and applyLayout would otherwise see the same shape and stop.
        if (resolveDiaryAiSwitch(m_aiVisibility->state()) != m_aiCardShown) {
            applyLayout(true);
        }
    });
    connect(m_emotionalCompanion.get(), &AsyncStateHolderBase::changed, this, &EditorPage::refreshAi);
    connect(m_problemSuggestion.get(), &AsyncStateHolderBase::changed, this, &EditorPage::refreshAi);

    // updateTexts ends with a full refresh, so the cards have their content before applyLayout
    // measures and shows them.
    updateTexts();
    applyLayout(true);
}

void EditorPage::buildHeaderCard()
{
    m_headerCard = new Card(QStringLiteral("editor-header-card"), this);
    // A plain QBoxLayout, because eventFilter turns its direction according to the card's width.
    auto* row = new QBoxLayout(QBoxLayout::LeftToRight);
    row->setSpacing(12);
    m_headerRow = row;
    auto* info = new QVBoxLayout;
    info->setSpacing(10);
    m_modeChip = new KitPill(QString());
    m_modeChip->setObjectName(QStringLiteral("editor-mode-chip"));
    info->addWidget(m_modeChip, 0, Qt::AlignLeft);
    m_heading = makeLabel(QStringLiteral("editor-heading"), DiaryTextRole::headlineMedium);
    QFont headingFont = m_heading->font();
    headingFont.setPixelSize(26);
    m_heading->setFont(headingFont);
    info->addWidget(m_heading);
    m_createdAt = makeLabel(QStringLiteral("editor-created-at-label"), DiaryTextRole::bodyMedium);
    info->addWidget(m_createdAt);
    m_infoChips = new QWidget;
    m_infoChips->setObjectName(QStringLiteral("editor-info-chips"));
    auto* chips = new KitFlowLayout(m_infoChips, 8, 8);
    chips->setContentsMargins(0, 0, 0, 0);
    // The chips start without text. refreshHeader labels them and hides the unsaved, media and tag
    // chips when there is nothing to report; the mood chip stays visible.
    const auto makeChip = [chips](const QString& name, const QString& icon) {
        auto* chip = new KitPill(QString());
        chip->setObjectName(name);
        chip->setIconName(icon);
        chip->setSelected(true);
        chips->addWidget(chip);
        return chip;
    };
    m_moodChip = makeChip(QStringLiteral("editor-mood-chip"), QStringLiteral("favorite"));
    m_unsavedChip = makeChip(QStringLiteral("editor-unsaved-chip"), QStringLiteral("bolt"));
    m_mediaChip = makeChip(QStringLiteral("editor-media-chip"), QStringLiteral("perm_media"));
    m_tagChip = makeChip(QStringLiteral("editor-tag-chip"), QStringLiteral("sell"));
    info->addWidget(m_infoChips);
    row->addLayout(info, 1);

    m_headerActions = new QWidget;
    m_headerActions->setObjectName(QStringLiteral("editor-header-actions"));
    auto* actions = new QHBoxLayout(m_headerActions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(10);
    m_exportButton = new KitActionButton(QString(), KitActionButtonVariant::tinted);
    m_exportButton->setObjectName(QStringLiteral("editor-export"));
    m_exportButton->setIconName(QStringLiteral("download"));
    m_exportButton->setMinHeight(46);
    actions->addWidget(m_exportButton);
    m_deleteButton = new KitActionButton(QString(), KitActionButtonVariant::outline);
    m_deleteButton->setObjectName(QStringLiteral("editor-delete"));
    m_deleteButton->setIconName(QStringLiteral("delete_outline"));
    m_deleteButton->setDanger(true);
    m_deleteButton->setMinHeight(46);
    actions->addWidget(m_deleteButton);
    row->addWidget(m_headerActions, 0, Qt::AlignTop | Qt::AlignRight);
    m_headerCard->column()->addLayout(row);
    // Brings the card's Resize events to eventFilter, which chooses between actions beside the
    // texts and actions below them.
    m_headerCard->installEventFilter(this);
}

// From top to bottom: the buttons, the row of a running recording, the slot for pictures and
// videos, and the slot for voice notes. The last three start hidden, and the refresh methods show
// them when they have something to display.
void EditorPage::buildMediaCard()
{
    m_mediaCard = new Card(QStringLiteral("editor-media-card"), this);
    auto* buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("editor-media-actions"));
    auto* flow = new KitFlowLayout(buttons, 12, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    const auto makeButton = [flow](const QString& name, const QString& icon, std::function<void()> action) {
        auto* button = new KitActionButton(QString(), KitActionButtonVariant::tinted);
        button->setObjectName(name);
        button->setIconName(icon);
        button->setMinHeight(46);
        button->setOnPressed(std::move(action));
        flow->addWidget(button);
        return button;
    };
    m_importButton =
        makeButton(QStringLiteral("editor-import-image"), QStringLiteral("image"), [this] { pickImages(); });
    m_photoButton =
        makeButton(QStringLiteral("editor-take-photo"), QStringLiteral("photo_camera"), [this] { takePhoto(); });
    m_videoButton =
        makeButton(QStringLiteral("editor-record-video"), QStringLiteral("videocam"), [this] { recordVideo(); });
    // One button serves both directions. The flag is read at the moment of the press, and
    // refreshHeader changes the label and icon along with it.
    m_recordButton = makeButton(QStringLiteral("editor-record-audio"), QStringLiteral("mic"), [this] {
        if (m_state.isRecording) {
            stopRecording();
        } else {
            startRecording();
        }
    });
    m_mediaCard->column()->addWidget(buttons);

    m_recordingRow = new QWidget;
    m_recordingRow->setObjectName(QStringLiteral("editor-recording"));
    auto* recording = new QHBoxLayout(m_recordingRow);
    recording->setContentsMargins(0, 14, 0, 0);
    recording->setSpacing(12);
    m_recordingTime = makeLabel(QStringLiteral("editor-recording-time"), DiaryTextRole::labelLarge);
    // The time stays on one line next to the meter and asks for the width of its whole text.
    m_recordingTime->setWordWrap(false);
    recording->addWidget(m_recordingTime);
    m_levelMeter = new LevelMeter;
    recording->addWidget(m_levelMeter);
    recording->addStretch(1);
    m_recordingRow->hide();
    m_mediaCard->column()->addWidget(m_recordingRow);

    m_visualMediaSlot = new QWidget;
    m_visualMediaLayout = new QVBoxLayout(m_visualMediaSlot);
    // The gap of 14 above the media is a margin of the slot and not a spacing of the card, so it
    // disappears together with the slot when that is hidden.
    m_visualMediaLayout->setContentsMargins(0, 14, 0, 0);
    m_visualMediaSlot->hide();
    m_mediaCard->column()->addWidget(m_visualMediaSlot);
    m_audioSlot = new QWidget;
    m_audioLayout = new QVBoxLayout(m_audioSlot);
    m_audioLayout->setContentsMargins(0, 14, 0, 0);
    m_audioLayout->setSpacing(10);
    m_audioSlot->hide();
    m_mediaCard->column()->addWidget(m_audioSlot);
}

void EditorPage::buildTitleCard()
{
    m_titleCard = new Card(QStringLiteral("editor-title-card"), this);
    m_titleLabel = makeBoldLabel(QStringLiteral("editor-title-label"));
    m_titleCard->column()->addWidget(m_titleLabel);
    m_titleCard->column()->addSpacing(12);
    m_titleField = new QLineEdit;
    m_titleField->setObjectName(QStringLiteral("editor-title"));
    m_titleField->setText(m_state.title);
    m_titleCard->column()->addWidget(m_titleField);
    m_titleCard->column()->addSpacing(14);
    m_contentField = new GrowingTextEdit;
    m_contentField->setObjectName(QStringLiteral("editor-content"));
    m_contentField->setPlainText(m_state.content);
    // As in the single-line fields, the caret starts at the end (where the history starts it).
    m_contentField->moveCursor(QTextCursor::End);
    // Tab moves on to the next field instead of typing a tab character into the text.
    m_contentField->setTabChangesFocus(true);
    m_titleCard->column()->addWidget(m_contentField);
    // The fields are bound after they have received their texts, so that filling them is not
    // reported as an edit.
    bindField(EditorField::title, m_titleField);
    bindField(EditorField::content, m_contentField);
}

void EditorPage::buildLocationCard()
{
    m_locationCard = new Card(QStringLiteral("editor-location-card"), this);
    m_locationLabel = makeBoldLabel(QStringLiteral("editor-location-label"));
    m_locationCard->column()->addWidget(m_locationLabel);
    m_locationCard->column()->addSpacing(12);
    m_locationField = new QLineEdit;
    m_locationField->setObjectName(QStringLiteral("editor-location"));
    m_locationField->setText(m_state.location);
    // The locate button sits inside the field, at its end.
    m_locationField->setTextMargins(0, 0, 34, 0);
    auto* locate = new QToolButton(m_locationField);
    locate->setObjectName(QStringLiteral("editor-locate"));
    locate->setAutoRaise(true);
    locate->setCursor(Qt::PointingHandCursor);
    // The button can be reached with Tab, but clicking it leaves the focus where it was, so typing
    // in the field can go on.
    locate->setFocusPolicy(Qt::TabFocus);
    connect(locate, &QToolButton::clicked, this, [this] { fillCurrentLocation(); });
    m_locateButton = locate;
    // Occupies the button's place inside the field. refreshHeader shows one or the other,
    // depending on whether a lookup is running.
    auto* busy = new KitActivityIndicator(m_locationField, 18);
    busy->setObjectName(QStringLiteral("editor-locating"));
    busy->hide();
    m_locateBusy = busy;
    m_locationField->installEventFilter(this);
    m_locationCard->column()->addWidget(m_locationField);
    bindField(EditorField::location, m_locationField);

    m_locationCard->column()->addSpacing(18);
    m_moodLabel = makeBoldLabel(QStringLiteral("editor-mood-label"));
    m_locationCard->column()->addWidget(m_moodLabel);
    m_locationCard->column()->addSpacing(12);
    // Stays empty here; refreshMoods fills it with the selector, a spinner or an error text,
    // according to how far the moods have loaded.
    m_moodSlot = new QWidget;
    m_moodSlot->setObjectName(QStringLiteral("editor-moods"));
    m_moodLayout = new QVBoxLayout(m_moodSlot);
    m_moodLayout->setContentsMargins(0, 0, 0, 0);
    m_locationCard->column()->addWidget(m_moodSlot);
}

void EditorPage::buildTagCard()
{
    m_tagCard = new Card(QStringLiteral("editor-tag-card"), this);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    m_tagsTitle = makeBoldLabel(QStringLiteral("editor-tags-title"));
    m_tagsTitle->setWordWrap(false);
    titleRow->addWidget(m_tagsTitle);
    auto* help = new ContextTooltip(QString());
    help->setObjectName(QStringLiteral("editor-tags-help"));
    m_tagHelp = help;
    titleRow->addWidget(help);
    titleRow->addStretch(1);
    m_tagCard->column()->addLayout(titleRow);
    m_tagCard->column()->addSpacing(12);
    m_tagInput = new QLineEdit;
    m_tagInput->setObjectName(QStringLiteral("editor-tag-input"));
    // Return turns the typed text into a tag. Until then the text belongs to the input alone and
    // not to the draft.
    connect(m_tagInput, &QLineEdit::returnPressed, this, &EditorPage::createTagFromInput);
    m_tagCard->column()->addWidget(m_tagInput);
    bindField(EditorField::tagInput, m_tagInput);
    m_tagCard->column()->addSpacing(18);
    m_selectedTagsLabel = makeBoldLabel(QStringLiteral("editor-selected-tags-label"));
    m_tagCard->column()->addWidget(m_selectedTagsLabel);
    m_tagCard->column()->addSpacing(12);
    m_tagSlot = new QWidget;
    m_tagSlot->setObjectName(QStringLiteral("editor-tags"));
    m_tagLayout = new QVBoxLayout(m_tagSlot);
    m_tagLayout->setContentsMargins(0, 0, 0, 0);
    m_tagCard->column()->addWidget(m_tagSlot);
}

void EditorPage::buildAiCard()
{
    m_aiCard = new Card(QStringLiteral("editor-ai-card"), this);
    auto* row = new QBoxLayout(QBoxLayout::LeftToRight);
    row->setSpacing(8);
    m_aiHeaderRow = row;
    auto* heading = new QVBoxLayout;
    heading->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    m_aiTitle = makeLabel(QStringLiteral("editor-ai-title"), DiaryTextRole::titleSmall);
    m_aiTitle->setWordWrap(false);
    QFont titleFont = m_aiTitle->font();
    titleFont.setPixelSize(19);
    titleFont.setWeight(QFont::Bold);
    m_aiTitle->setFont(titleFont);
    m_aiTitle->setCursor(Qt::PointingHandCursor);
    // QLabel has no click signal, so eventFilter catches the mouse release on the title and folds
    // or unfolds the section, as the toggle beside it does.
    m_aiTitle->installEventFilter(this);
    titleRow->addWidget(m_aiTitle);
    auto* help = new ContextTooltip(QString());
    help->setObjectName(QStringLiteral("editor-ai-help"));
    m_aiHelp = help;
    titleRow->addWidget(help);
    m_aiToggle = new KitActionButton(QString(), KitActionButtonVariant::plain);
    m_aiToggle->setObjectName(QStringLiteral("editor-ai-toggle"));
    m_aiToggle->setMinHeight(32);
    m_aiToggle->setInsets(QMargins(6, 4, 6, 4));
    m_aiToggle->setOnPressed([this] { setAiSectionExpanded(!m_state.isAiSectionExpanded); });
    titleRow->addWidget(m_aiToggle);
    titleRow->addStretch(1);
    heading->addLayout(titleRow);
    m_aiAnalyzedAt = makeLabel(QStringLiteral("editor-ai-analyzed-at"), DiaryTextRole::bodySmall);
    heading->addWidget(m_aiAnalyzedAt);
    row->addLayout(heading, 1);
    m_analyzeButton = new KitActionButton(QString(), KitActionButtonVariant::tinted);
    m_analyzeButton->setObjectName(QStringLiteral("editor-ai-analyze"));
    m_analyzeButton->setIconName(QStringLiteral("auto_fix_high"));
    m_analyzeButton->setMinHeight(46);
    row->addWidget(m_analyzeButton, 0, Qt::AlignTop | Qt::AlignRight);
    m_aiCard->column()->addLayout(row);
    m_aiBody = new QWidget;
    m_aiBody->setObjectName(QStringLiteral("editor-ai-body"));
    m_aiBodyLayout = new QVBoxLayout(m_aiBody);
    m_aiBodyLayout->setContentsMargins(0, 16, 0, 0);
    m_aiBodyLayout->setSpacing(0);
    m_aiCard->column()->addWidget(m_aiBody);
    m_aiCard->installEventFilter(this);
}

// Watches the text, the caret and the selection, because an undo step restores all three. One
// keystroke can therefore call fieldEdited several times, which is why that method compares texts
// before it reports a change. The event filter installed here is what brings the undo and save
// keys to the page.
void EditorPage::bindField(EditorField field, QWidget* widget)
{
    widget->installEventFilter(this);
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        connect(line, &QLineEdit::textChanged, this, [this, field] { fieldEdited(field); });
        connect(line, &QLineEdit::cursorPositionChanged, this, [this, field] { fieldEdited(field); });
        connect(line, &QLineEdit::selectionChanged, this, [this, field] { fieldEdited(field); });
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
        connect(text, &QPlainTextEdit::textChanged, this, [this, field] { fieldEdited(field); });
        connect(text, &QPlainTextEdit::cursorPositionChanged, this, [this, field] { fieldEdited(field); });
        connect(text, &QPlainTextEdit::selectionChanged, this, [this, field] { fieldEdited(field); });
    }
}

// The one place that maps a field to its widget. It is a free function without access to the page,
// so the widgets are passed in. The callers use the result without a null check; a new EditorField
// therefore needs its own case here.
static QWidget* fieldWidget(EditorField field, QLineEdit* title, QPlainTextEdit* content, QLineEdit* location,
                            QLineEdit* tags)
{
    switch (field) {
    case EditorField::title:
        return title;
    case EditorField::content:
        return content;
    case EditorField::location:
        return location;
    case EditorField::tagInput:
        return tags;
    }
    return nullptr;
}

// Reads a field in the form the undo history keeps: the text, the anchor where a selection began,
// and the cursor where it ends. With nothing selected the two positions are equal.
EditorTextValue EditorPage::fieldValue(EditorField field) const
{
    if (field == EditorField::content) {
        const QTextCursor cursor = m_contentField->textCursor();
        return EditorTextValue{m_contentField->toPlainText(), cursor.anchor(), cursor.position()};
    }
    // The content field was dealt with above and the other three are line edits, which is what
    // makes the cast valid.
    const auto* line =
        static_cast<QLineEdit*>(fieldWidget(field, m_titleField, m_contentField, m_locationField, m_tagInput));
    const int cursor = line->cursorPosition();
    // QLineEdit tells where a selection starts and how long it is, but not which end stays fixed.
    // That end is the one opposite the caret. With characters 1 to 4 of "hello" selected, start is
    // 1 and end is 4: a caret at 1 gives anchor 4, and a caret at 4 gives anchor 1.
    int anchor = cursor;
    if (line->hasSelectedText()) {
        const int start = line->selectionStart();
        const int end = start + static_cast<int>(line->selectedText().size());
        anchor = cursor == start ? end : start;
    }
    return EditorTextValue{line->text(), anchor, cursor};
}

// The reverse of fieldValue, used to put an undo step back. Setting the text fires the field's
// signals, so the caller must have raised isApplyingUndo first.
void EditorPage::setFieldValue(EditorField field, const EditorTextValue& value)
{
    if (field == EditorField::content) {
        m_contentField->setPlainText(value.text);
        QTextCursor cursor = m_contentField->textCursor();
        const int length = static_cast<int>(value.text.size());
        // Positions are held within the text, so a cursor of 12 in a text of 5 characters lands at
        // 5. The first call moves both ends of the selection; the second keeps the anchor and
        // moves the caret alone, which restores the direction of the selection too.
        cursor.setPosition(std::clamp(value.anchor, 0, length));
        cursor.setPosition(std::clamp(value.cursor, 0, length), QTextCursor::KeepAnchor);
        m_contentField->setTextCursor(cursor);
        return;
    }
    auto* line = static_cast<QLineEdit*>(fieldWidget(field, m_titleField, m_contentField, m_locationField, m_tagInput));
    line->setText(value.text);
    if (value.anchor == value.cursor) {
        line->setCursorPosition(value.cursor);
    } else {
        // A negative length selects to the left and leaves the caret at the left end: anchor 4 and
        // cursor 1 become setSelection(4, -3).
        line->setSelection(value.anchor, value.cursor - value.anchor);
    }
}

// The path from a field into the state: the text is copied to m_state, the value goes to the
// field's undo history, and a real change of the draft refreshes the header and restarts the
// recovery countdown.
void EditorPage::fieldEdited(EditorField field)
{
    if (!m_titleField || !m_contentField || !m_locationField || !m_tagInput) {
        return; // still building
    }
    const EditorTextValue value = fieldValue(field);
    // Must be compared before setText overwrites the old text. Moves of the caret and the
    // selection arrive here too and do not make the draft changed.
    const bool textChanged = m_state.text(field) != value.text;
    m_state.setText(field, value.text);
    // While undo puts a value back, the field's signals must not be recorded as new steps, or the
    // next undo would return to the text just undone.
    if (!m_state.isApplyingUndo) {
        m_state.history(field).record(value);
    }
    // Text waiting in the tag input is not part of the draft; createTagFromInput reports the
    // change once a tag has been made of it.
    if (textChanged && field != EditorField::tagInput) {
        draftChanged();
    }
}

// Gives nothing when the focus is on a button, on the page itself or outside it, so that undo then
// has no field to act on.
std::optional<EditorField> EditorPage::focusedField() const
{
    for (EditorField field : editorFields) {
        if (fieldWidget(field, m_titleField, m_contentField, m_locationField, m_tagInput)->hasFocus()) {
            return field;
        }
    }
    return std::nullopt;
}

// Each field has its own history, and the shortcut steps back in the focused one. Without a
// focused field or an earlier value nothing happens.
void EditorPage::handleUndoShortcut()
{
    const std::optional<EditorField> field = focusedField();
    if (!field) {
        return;
    }
    const std::optional<EditorTextValue> previous = m_state.history(*field).undo();
    if (!previous) {
        return;
    }
    // The change signals fire during setFieldValue, so the flag needs to cover just that call.
    // fieldEdited still copies the restored text into m_state and reports the draft as changed; it
    // merely skips the recording.
    m_state.isApplyingUndo = true;
    setFieldValue(*field, *previous);
    m_state.isApplyingUndo = false;
}

void EditorPage::handleSaveShortcut()
{
    if (!m_state.isBlockingWork()) {
        save();
    }
}

// Serves the watched widgets in three ways: it takes the undo and save keys, places or turns parts
// when their container is resized, and treats a click on the AI title as the toggle. Returning
// true ends an event here, while the other events go on to their widget.
bool EditorPage::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends ShortcutOverride ahead of the key press to ask whether the widget wants the key for
    // itself. Accepting it makes the key arrive as an ordinary KeyPress instead of triggering a
    // shortcut, and the action runs on that KeyPress alone, so once for each press.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isCommand(key, Qt::Key_Z) || isCommand(key, Qt::Key_S)) {
            // The fields' own undo and shortcuts never see these: the page's undo history is
            // the one that counts.
            if (event->type() == QEvent::KeyPress) {
                if (key->key() == Qt::Key_Z) {
                    handleUndoShortcut();
                } else {
                    handleSaveShortcut();
                }
            }
            event->accept();
            return true;
        }
    }
    // Resize events are used but not consumed, so the resized widget still handles them itself.
    if (event->type() == QEvent::Resize) {
        if (watched == m_locationField) {
            const int size = 26;
            // The button is 26 square and sits 6 from the right edge, centred in height: in a
            // field of 300 by 40 it starts at x 268 and y 7. Its left edge lies 32 from the end,
            // inside the 34 that buildLocationCard keeps free of text.
            const QRect box(m_locationField->width() - size - 6, (m_locationField->height() - size) / 2, size, size);
            m_locateButton->setGeometry(box);
            // Taking 4 off each side leaves 18 by 18 in the middle of the button's place, the size
            // the spinner was made with.
            m_locateBusy->setGeometry(box.adjusted(4, 4, -4, -4));
        } else if (watched == m_headerCard) {
            // What counts is the room inside the padding. At 760 the actions stand beside the
            // texts, and at 759 they move below them. The AI card's heading row does the same with
            // a limit of 460.
            const int inner = m_headerCard->width() - 2 * DiaryCard::padding;
            m_headerRow->setDirection(inner >= 760 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        } else if (watched == m_aiCard) {
            const int inner = m_aiCard->width() - 2 * DiaryCard::padding;
            m_aiHeaderRow->setDirection(inner >= 460 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        }
    }
    if (watched == m_aiTitle && event->type() == QEvent::MouseButtonRelease) {
        setAiSectionExpanded(!m_state.isAiSectionExpanded);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void EditorPage::keyPressEvent(QKeyEvent* event)
{
    // What a chip, a button or the page itself (focused before any field was clicked) does not
    // take comes up here; in a field the event filter above answers first.
    if (isCommand(event, Qt::Key_Z)) {
        handleUndoShortcut();
        event->accept();
        return;
    }
    if (isCommand(event, Qt::Key_S)) {
        handleSaveShortcut();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Focus already inside the page is left where it is, so showing the page again does not move the
// caret. isAncestorOf gives false for null, so the page also takes the focus when no widget in the
// application has it.
void EditorPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Ready to type: a new entry at its title, an opened one at the end of its text. The
    // shortcuts work from there, and from anywhere else in the page.
    if (!isAncestorOf(QApplication::focusWidget())) {
        if (m_state.isEditMode() && m_contentField) {
            m_contentField->setFocus(Qt::OtherFocusReason);
            m_contentField->moveCursor(QTextCursor::End);
        } else if (m_titleField) {
            m_titleField->setFocus(Qt::OtherFocusReason);
        } else {
            setFocus(Qt::OtherFocusReason);
        }
    }
}

void EditorPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        // Texts that depend on the state follow as well, since updateTexts ends with a refresh.
        updateTexts();
    }
}

// Layout

void EditorPage::applyLayout(bool force)
{
    // The body is created after the cards, so an earlier call has nothing to arrange yet.
    if (!m_body) {
        return;
    }
    const EditorLayout layout = editorRules::layoutFor(m_body->width());
    const bool showAi = resolveDiaryAiSwitch(m_aiVisibility->state());
    // Resizing the window calls this over and over. The columns are rebuilt when one of these four
    // values differs or when none were built yet; otherwise the widgets and their scroll positions
    // stay untouched. force is for changes the width does not reveal, such as the AI switch.
    const bool sameShape = m_layoutApplied && layout.twoColumns == m_layout.twoColumns &&
                           layout.sideInset == m_layout.sideInset && layout.columnGap == m_layout.columnGap &&
                           layout.sidebarWidth == m_layout.sidebarWidth;
    m_layout = layout;
    if (sameShape && !force) {
        return;
    }
    m_layoutApplied = true;
    // Kept for the handler in build, which compares it with the new value of the switch.
    m_aiCardShown = showAi;
    // The cards move into fresh columns; the old columns go without them. The field being typed
    // in keeps the focus.
    const QPointer<QWidget> focused = isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : nullptr;
    const QList<Card*> cards{m_headerCard, m_mediaCard, m_titleCard, m_locationCard, m_tagCard, m_aiCard};
    for (Card* card : cards) {
        // Making the page the parent takes the card out of its old column. A card left there would
        // be destroyed with the columns below. Qt hides a widget when its parent changes, which is
        // why the cards are shown again further down.
        card->setParent(this);
        card->hide();
    }
    if (m_columns) {
        // Deleted at once and not later, so that the body's layout does not hold the old columns
        // next to the new ones.
        delete m_columns.data();
    }
    auto* columns = new QWidget;
    columns->setObjectName(QStringLiteral("editor-columns"));
    auto* row = new QHBoxLayout(columns);
    row->setContentsMargins(layout.sideInset, 0, layout.sideInset, 0);
    row->setSpacing(layout.columnGap);
    // The floating save button covers the bottom of the columns: they end with room for it.
    const int clearance = m_shell->floatingButtonClearance();
    // Makes a scroll area with a column in it, and returns both: the caller fills the column and
    // places the area in the row. setWidget passes the content to the area, which owns it from
    // then on.
    const auto scrollColumn = [clearance](const QString& name) {
        QScrollArea* scroll = makePageScrollArea(name);
        auto* content = new QWidget;
        content->setObjectName(name + QStringLiteral("-content"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, clearance);
        column->setSpacing(0);
        scroll->setWidget(content);
        return std::pair{scroll, column};
    };
    // With two columns the main one takes the width that is left beside the sidebar, whose width
    // is fixed by the layout. In a single column the media card comes before the header, and the
    // AI and tag cards follow at the end.
    if (layout.twoColumns) {
        auto [main, mainColumn] = scrollColumn(QStringLiteral("editor-main-column"));
        mainColumn->addWidget(m_headerCard);
        mainColumn->addSpacing(14);
        mainColumn->addWidget(m_mediaCard);
        mainColumn->addSpacing(14);
        mainColumn->addWidget(m_titleCard);
        mainColumn->addSpacing(14);
        mainColumn->addWidget(m_locationCard);
        // The stretch takes up spare height, so that the cards stay at the top at their own height
        // instead of being spread out.
        mainColumn->addStretch(1);
        row->addWidget(main, 1);
        auto [sidebar, sideColumn] = scrollColumn(QStringLiteral("editor-sidebar"));
        sidebar->setFixedWidth(layout.sidebarWidth);
        if (showAi) {
            sideColumn->addWidget(m_aiCard);
            sideColumn->addSpacing(16);
        }
        sideColumn->addWidget(m_tagCard);
        sideColumn->addStretch(1);
        row->addWidget(sidebar);
    } else {
        auto [scroll, column] = scrollColumn(QStringLiteral("editor-single-column"));
        column->addWidget(m_mediaCard);
        column->addSpacing(10);
        column->addWidget(m_headerCard);
        column->addSpacing(14);
        column->addWidget(m_titleCard);
        column->addSpacing(14);
        column->addWidget(m_locationCard);
        if (showAi) {
            column->addSpacing(20);
            column->addWidget(m_aiCard);
        }
        column->addSpacing(20);
        column->addWidget(m_tagCard);
        column->addStretch(1);
        row->addWidget(scroll, 1);
    }
    for (Card* card : cards) {
        // With the switch off the AI card is in no column but still a child of the page. It must
        // stay hidden, or it would be drawn loose over the page.
        card->setVisible(card != m_aiCard || showAi);
    }
    m_columns = columns;
    m_body->layout()->addWidget(columns);
    // At once, not when the layout gets to it: what the page shows follows its state right away.
    columns->show();
    // Hiding the cards above took the focus away, so it is given back here. The QPointer is null
    // if the focused widget belonged to the old columns and went with them.
    if (focused) {
        focused->setFocus(Qt::OtherFocusReason);
    }
}

// State to views

void EditorPage::draftChanged()
{
    // The header comes first, because it shows the unsaved mark and the counts. The recovery copy
    // follows after the delay, with whatever the draft holds by then.
    refreshHeader();
    scheduleRecovery();
}

void EditorPage::refresh()
{
    refreshHeader();
    refreshMedia();
    refreshMoods();
    refreshTags();
    refreshAi();
}

// Paints what depends on the busy flags and the draft's counts: the header, and also the save,
// record, locate and analyze buttons that sit elsewhere. It reads m_state and changes nothing in
// it, so it can be called before and after each piece of slow work, and by the recording ticker.
void EditorPage::refreshHeader()
{
    const AppStrings strings(locale());
    const EditorStrings editor(locale());
    const bool editMode = m_state.isEditMode();
    const bool blocked = m_state.isBlockingWork();
    m_shell->setTitle(editMode ? strings.editEntry() : strings.newEntry());
    m_modeChip->setLabel(editMode ? strings.editEntry() : strings.newEntry());
    m_modeChip->setIconName(editMode ? QStringLiteral("edit_note") : QStringLiteral("add_box"));
    m_createdAt->setText(editor.createdAtLabel() + QStringLiteral(" · ") +
                         strings.formatDateTime(m_state.draftCreatedAt));
    m_moodChip->setLabel(
        DiaryRecordStrings(locale()).moodStatusLabel(editorRules::resolveMood(m_state.moodId, moodsForResolution())));
    m_unsavedChip->setLabel(editor.unsavedChangesTitle());
    m_unsavedChip->setVisible(m_state.hasUnsavedChanges());
    m_mediaChip->setLabel(QString::number(m_state.media.size()));
    m_mediaChip->setVisible(!m_state.media.isEmpty());
    m_tagChip->setLabel(u'#' + QString::number(m_state.tags.size()));
    m_tagChip->setVisible(!m_state.tags.isEmpty());
    // Showing or hiding chips can change the number of rows the flow layout needs, so the parent
    // layout has to ask for the height again.
    m_infoChips->updateGeometry();

    m_exportButton->setLoading(m_state.isExporting);
    // An empty function leaves the button without an action while blocking work runs. The action
    // methods still check for themselves, because a shortcut, or the answer to a dialog opened
    // earlier, does not pass through the button.
    m_exportButton->setOnPressed(blocked ? std::function<void()>() : [this] { exportEntry(); });
    m_deleteButton->setVisible(editMode);
    m_deleteButton->setLoading(m_state.isDeleting);
    m_deleteButton->setOnPressed(blocked ? std::function<void()>() : [this] { confirmDelete(); });

    m_saveButton->setLabel(m_state.isSaving ? editor.saving() : editMode ? editor.updateEntry() : editor.saveEntry());
    m_saveButton->setAccessibleName(m_saveButton->label());
    m_saveButton->setLoading(m_state.isSaving);
    m_saveButton->setOnPressed(blocked ? std::function<void()>() : [this] { save(); });

    m_recordButton->setLabel(m_state.isRecording ? editor.stopRecording() : editor.startRecording());
    m_recordButton->setAccessibleName(m_recordButton->label());
    m_recordButton->setIconName(m_state.isRecording ? QStringLiteral("stop") : QStringLiteral("mic"));
    m_recordingRow->setVisible(m_state.isRecording);
    m_recordingTime->setText(editorRules::durationLabel(
        editorRules::elapsedWholeSeconds(m_state.recordingStartedAt, m_container.read(clockProvider)->now())));

    // Unlike the buttons above, this one does not look at blocked: of the busy states, just saving
    // and deleting disable it.
    m_locateButton->setEnabled(!m_state.isSaving && !m_state.isDeleting);
    m_locateButton->setVisible(!m_state.isLocating);
    m_locateBusy->setVisible(m_state.isLocating);

    m_analyzeButton->setLoading(m_state.isAnalyzingAi);
    m_analyzeButton->setOnPressed(m_state.isAnalyzingAi || blocked ? std::function<void()>()
                                                                   : [this] { analyzeWithAi(); });
    // An analysis object without content counts as none, so the button offers a first analysis, in
    // step with refreshAi, which then shows its hint.
    const bool hasAnalysis = m_state.aiAnalysis && !m_state.aiAnalysis->isEmpty();
    m_analyzeButton->setLabel(m_state.isAnalyzingAi ? editor.analyzingDiaryWithAi()
                              : hasAnalysis         ? editor.reanalyzeDiaryWithAi()
                                                    : editor.analyzeDiaryWithAi());
    m_analyzeButton->setAccessibleName(m_analyzeButton->label());
}

// Stops when the draft's media equal those shown last, so a call after an unrelated change does
// not disturb a player. Otherwise the media are split: pictures and videos go to one grid, voice
// notes to tiles of their own.
void EditorPage::refreshMedia()
{
    if (m_shownMedia == m_state.media) {
        return;
    }
    m_shownMedia = m_state.media;
    QList<DiaryMedia> visual;
    QList<DiaryMedia> audio;
    for (const DiaryMedia& item : std::as_const(m_state.media)) {
        (item.type == MediaType::audio ? audio : visual).append(item);
    }
    // The grid is made when the first picture or video arrives. If the draft loses them again, the
    // grid gets an empty list and is hidden with its slot, ready for later use.
    auto* grid = m_visualMediaSlot->findChild<ImageMediaGrid*>(QString(), Qt::FindDirectChildrenOnly);
    if (!grid && !visual.isEmpty()) {
        grid = new ImageMediaGrid(m_container, {}, 4, 170, 1.0);
        grid->setObjectName(QStringLiteral("editor-visual-media"));
        grid->setOnOpen([this](const DiaryMedia& media) { openVisualMediaPreview(media); });
        grid->setOnDelete([this](const DiaryMedia& media) { removeMedia(media.id); });
        m_visualMediaLayout->addWidget(grid);
    }
    if (grid) {
        grid->setMedia(visual);
    }
    m_visualMediaSlot->setVisible(!visual.isEmpty());

    // Voice notes keep their tiles (and players) while they stay in the draft.
    QList<AudioAttachmentTile*> tiles =
        m_audioSlot->findChildren<AudioAttachmentTile*>(QString(), Qt::FindDirectChildrenOnly);
    // Every tile leaves the layout first, and the loop below adds the kept ones back in the order
    // of the draft. A tile whose note is gone is deleted later and not now, because its own remove
    // action may be what led here.
    for (AudioAttachmentTile* tile : std::as_const(tiles)) {
        m_audioLayout->removeWidget(tile);
        const bool kept =
            std::any_of(audio.cbegin(), audio.cend(), [tile](const DiaryMedia& item) { return item == tile->media(); });
        if (!kept) {
            tile->hide();
            tile->deleteLater();
        }
    }
    for (const DiaryMedia& item : std::as_const(audio)) {
        AudioAttachmentTile* tile = nullptr;
        // A tile marked for deletion above equals no voice note of the draft, so this search
        // cannot bring it back.
        for (AudioAttachmentTile* existing : std::as_const(tiles)) {
            if (existing->media() == item) {
                tile = existing;
            }
        }
        if (!tile) {
            tile = new AudioAttachmentTile(m_container, item, m_audioSlot);
            tile->setObjectName(QStringLiteral("editor-audio-") + item.id);
            // The handler needs its own copy of the id, since item refers into a list that ends
            // with this call.
            const QString id = item.id;
            tile->setOnRemove([this, id] { removeMedia(id); });
        }
        m_audioLayout->addWidget(tile);
        tile->show();
    }
    m_audioSlot->setVisible(!audio.isEmpty());
}

// The moods to resolve an id against when saving, exporting, analysing or labelling. While the
// list is loading or has failed, the built-in defaults stand in, so none of these has to wait for
// it. A list that loaded empty is handed on as it is.
QList<DiaryMood> EditorPage::moodsForResolution() const
{
    const AsyncValue<DiaryMoodList>& state = m_moods->state();
    if (state.value() && !state.isLoading() && !state.hasError()) {
        return *state.value();
    }
    return DiaryMood::defaults();
}

void EditorPage::refreshMoods()
{
    const AsyncValue<DiaryMoodList>& state = m_moods->state();
    auto* selector = m_moodSlot->findChild<MoodSelector*>(QString(), Qt::FindDirectChildrenOnly);
    // A failure, a running load and a missing value all remove the selector. The error is tested
    // first, so it stays readable even if the holder is loading at the same time.
    if (state.hasError() || state.isLoading() || !state.value()) {
        clearLayout(m_moodLayout);
        if (state.hasError()) {
            QLabel* failure = makeLabel(QStringLiteral("editor-moods-failed"), DiaryTextRole::bodyMedium);
            failure->setText(AppStrings(locale()).failedToLoadMoods(state.error()->toString()));
            m_moodLayout->addWidget(failure);
        } else {
            auto* loading = new KitActivityIndicator;
            loading->setObjectName(QStringLiteral("editor-moods-loading"));
            m_moodLayout->addWidget(loading, 0, Qt::AlignLeft);
        }
        return;
    }
    const QList<DiaryMood> moods = state.value()->isEmpty() ? DiaryMood::defaults() : *state.value();
    const QString selected = editorRules::resolveMood(m_state.moodId, moodsForResolution()).id;
    if (!selector) {
        // Removes the spinner or error text left by an earlier pass before the selector takes the
        // slot.
        clearLayout(m_moodLayout);
        selector = new MoodSelector(moods, selected, [this](const DiaryMood& mood) { selectMood(mood.id); });
        selector->setObjectName(QStringLiteral("editor-mood-selector"));
        m_moodLayout->addWidget(selector);
        return;
    }
    // An existing selector is updated rather than replaced. An equal list is not set again, while
    // the selected mood is passed on in either case.
    if (selector->moods() != moods) {
        selector->setMoods(moods);
    }
    selector->setSelectedMoodId(selected);
}

// Rebuilds the whole slot from the draft's tags: one pill with a notice when there are none,
// otherwise one pill for each tag, which takes that tag off when pressed.
void EditorPage::refreshTags()
{
    clearLayout(m_tagLayout);
    if (m_state.tags.isEmpty()) {
        auto* empty = new KitPill(EditorStrings(locale()).noSelectedTags());
        empty->setObjectName(QStringLiteral("editor-tags-empty"));
        empty->setIconName(QStringLiteral("label"));
        m_tagLayout->addWidget(empty, 0, Qt::AlignLeft);
    } else {
        auto* wrap = new QWidget;
        auto* flow = new KitFlowLayout(wrap, 6, 6);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QString& tag : std::as_const(m_state.tags)) {
            auto* pill = new KitPill(tag);
            pill->setObjectName(QStringLiteral("editor-tag-") + tag);
            pill->setIconName(QStringLiteral("close"));
            pill->setSelected(true);
            pill->setAccessibleName(tag);
            pill->setOnPressed([this, tag] {
                m_state.tags.removeAll(tag);
                refreshTags();
                // The suggestions in the AI card show which tags the draft already has, so
                // removing a tag here must repaint them too.
                refreshAi();
                draftChanged();
            });
            flow->addWidget(pill);
        }
        m_tagLayout->addWidget(wrap);
    }
}

// Paints the toggle and the time of the analysis, which stay visible while the section is folded,
// and rebuilds the part below. That part holds the overview, the support text, the suggestions and
// the suggested tags, or a hint when there is no analysis. The support and suggestion texts need
// both their switch turned on and a text that is not empty.
void EditorPage::refreshAi()
{
    const EditorStrings editor(locale());
    const AppStrings strings(locale());
    const bool expanded = m_state.isAiSectionExpanded;
    const std::optional<DiaryEntryAiAnalysis> shown =
        m_state.aiAnalysis && !m_state.aiAnalysis->isEmpty() ? m_state.aiAnalysis : std::nullopt;
    m_aiToggle->setIconName(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"));
    m_aiToggle->setAccessibleName(editor.diaryAiToolsTitle());
    if (shown && shown->analyzedAt) {
        m_aiAnalyzedAt->setText(editor.aiAnalyzedAtLabel(*shown->analyzedAt));
        // Four lines at most while the card is open, two while it is folded.
        m_aiAnalyzedAt->setMaximumHeight(m_aiAnalyzedAt->fontMetrics().lineSpacing() * (expanded ? 4 : 2));
        m_aiAnalyzedAt->show();
    } else {
        m_aiAnalyzedAt->hide();
    }
    // Emptied even when the section is folded, so the body holds no outdated blocks and unfolding
    // starts afresh.
    clearLayout(m_aiBodyLayout);
    m_aiBody->setVisible(expanded);
    if (!expanded) {
        return;
    }
    if (!shown) {
        QLabel* hint = makeLabel(QStringLiteral("editor-ai-hint"), DiaryTextRole::bodySmall);
        hint->setText(editor.diaryAiToolsHint());
        m_aiBodyLayout->addWidget(hint);
        return;
    }
    // Puts a text into a titled block at the end of the body. The label inside is named after the
    // block with "-text" added, and its text can be selected with the mouse for copying.
    const auto textBlock = [this](const QString& name, const QString& title, const QString& text) {
        QLabel* body = makeLabel(name + QStringLiteral("-text"), DiaryTextRole::bodyMedium);
        body->setText(text);
        body->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto* block = new AiReadonlyBlock(title, body);
        block->setObjectName(name);
        m_aiBodyLayout->addWidget(block);
    };
    // The overview block appears even for a blank text, with a placeholder in it; the two blocks
    // after it are left out in that case.
    const QString overview = shown->overviewText.trimmed();
    textBlock(QStringLiteral("editor-ai-overview"), editor.aiOverviewSectionTitle(),
              overview.isEmpty() ? editor.aiSummaryEmpty() : overview);
    if (resolveDiaryAiSwitch(m_emotionalCompanion->state()) &&
        !editorRules::isAiSectionTextEmpty(shown->emotionalSupportText)) {
        m_aiBodyLayout->addSpacing(12);
        textBlock(QStringLiteral("editor-ai-support"), editor.emotionalCompanionSectionTitle(),
                  shown->emotionalSupportText->trimmed());
    }
    if (resolveDiaryAiSwitch(m_problemSuggestion->state()) &&
        !editorRules::isAiSectionTextEmpty(shown->questionSuggestionText)) {
        m_aiBodyLayout->addSpacing(12);
        textBlock(QStringLiteral("editor-ai-tips"), editor.problemSuggestionSectionTitle(),
                  shown->questionSuggestionText->trimmed());
    }
    m_aiBodyLayout->addSpacing(12);
    QLabel* tagsLabel = makeBoldLabel(QStringLiteral("editor-ai-tags-label"));
    tagsLabel->setText(editor.aiSuggestedTagsLabel());
    m_aiBodyLayout->addWidget(tagsLabel);
    m_aiBodyLayout->addSpacing(8);
    const QStringList suggested = editorRules::normalizedAiTags(*shown);
    if (suggested.isEmpty()) {
        QLabel* none = makeLabel(QStringLiteral("editor-ai-no-tags"), DiaryTextRole::bodySmall);
        none->setText(editor.aiNoTagsSuggested());
        m_aiBodyLayout->addWidget(none);
        return;
    }
    auto* wrap = new QWidget;
    wrap->setObjectName(QStringLiteral("editor-ai-tags"));
    auto* flow = new KitFlowLayout(wrap, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString& tag : suggested) {
        auto* chip = new KitPill(tag);
        chip->setObjectName(QStringLiteral("editor-ai-tag-") + tag);
        chip->setAccessibleName(tag);
        // The look follows from the draft's tags. A press goes through toggleTag, which changes
        // the draft and then rebuilds these chips, so a chip does not switch its own look.
        chip->setSelected(m_state.hasTag(tag));
        chip->setOnPressed([this, tag] { toggleTag(tag); });
        flow->addWidget(chip);
    }
    m_aiBodyLayout->addWidget(wrap);
}

void EditorPage::updateTexts()
{
    if (!m_body) {
        return; // a locale change that reached the page while it was being built
    }
    const EditorStrings editor(locale());
    const CameraStrings camera(locale());
    m_heading->setText(editor.whatHappenedToday());
    m_exportButton->setAccessibleName(editor.selectExportFolder());
    m_deleteButton->setAccessibleName(editor.confirmDelete());
    m_importButton->setLabel(editor.importImage());
    m_importButton->setAccessibleName(editor.importImage());
    m_photoButton->setLabel(camera.takePhoto());
    m_photoButton->setAccessibleName(camera.takePhoto());
    m_videoButton->setLabel(camera.recordVideo());
    m_videoButton->setAccessibleName(camera.recordVideo());
    m_titleLabel->setText(editor.titleLabel());
    m_titleField->setPlaceholderText(editor.titleHint());
    m_contentField->setPlaceholderText(editor.contentHint());
    m_locationLabel->setText(editor.locationLabel());
    m_locationField->setPlaceholderText(editor.locationHint());
    auto* locate = static_cast<QToolButton*>(m_locateButton);
    const DiaryTheme& theme = appliedDiaryTheme();
    // The icon is drawn in the theme's colour of this moment, so it is made again here together
    // with the texts. The shadow of the save button takes its colour in the same way.
    locate->setIcon(QIcon(materialIcon(QStringLiteral("my_location"), theme.scheme.primary, 18, locate)));
    locate->setAccessibleName(editor.locationLabel());
    if (auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(m_saveButton->graphicsEffect())) {
        shadow->setColor(colorAt(theme.scheme.primary, 0.3));
    }
    m_moodLabel->setText(editor.mood());
    m_tagsTitle->setText(editor.tagsLabel());
    static_cast<ContextTooltip*>(m_tagHelp)->setHelpText(editor.tagSidebarHint());
    m_tagInput->setPlaceholderText(editor.tagHint());
    m_selectedTagsLabel->setText(editor.selectedTagsLabel());
    m_aiTitle->setText(editor.diaryAiToolsTitle());
    static_cast<ContextTooltip*>(m_aiHelp)->setHelpText(editor.diaryAiToolsHint());
    // refreshMedia stops at an unchanged list, so the remembered list is dropped to send it
    // through the media again. Audio tiles that still match the draft are kept.
    m_shownMedia.clear();
    refresh();
}

// Actions

void EditorPage::selectMood(const QString& moodId)
{
    // The selector is marked again from the state, and the mood chip follows with the header that
    // draftChanged repaints.
    m_state.moodId = moodId;
    refreshMoods();
    draftChanged();
}

void EditorPage::createTagFromInput()
{
    const bool added = m_state.addTag(m_tagInput->text());
    // The input is emptied whether or not a tag was added. Clearing a filled input fires its
    // change signal, so fieldEdited records the empty text as a step in this field's own undo
    // history.
    m_tagInput->clear();
    if (added) {
        refreshTags();
        refreshAi();
        draftChanged();
    }
}

void EditorPage::toggleTag(const QString& tag)
{
    m_state.toggleTag(tag);
    // The tag pills and the suggestion chips show the same tags, so both are rebuilt before the
    // header is.
    refreshTags();
    refreshAi();
    draftChanged();
}

// Folding concerns the view and not the draft, so draftChanged is not called and no recovery copy
// is scheduled.
void EditorPage::setAiSectionExpanded(bool expanded)
{
    m_state.isAiSectionExpanded = expanded;
    refreshAi();
}

void EditorPage::removeMedia(const QString& mediaId)
{
    // An unknown id is not checked for here. The tile or grid cell goes with refreshMedia, and the
    // count in the header with draftChanged.
    m_state.removeMedia(mediaId);
    refreshMedia();
    draftChanged();
}

void EditorPage::appendMedia(const DiaryMedia& media)
{
    m_state.media.append(media);
    refreshMedia();
    draftChanged();
}

void EditorPage::openVisualMediaPreview(const DiaryMedia& media)
{
    m_container.read(appRouterProvider)
        ->push(media.type == MediaType::video ? QStringLiteral("/video-preview") : QStringLiteral("/image-preview"),
               media);
}

// Stores the draft and stays on the page. The busy flag goes up and the header is painted before
// the work begins, so the button shows its progress at once; both outcomes take the flag down
// again.
void EditorPage::save()
{
    if (m_state.isBlockingWork()) {
        return;
    }
    // Noted before the save: adopting the saved entry turns a new draft into an edited one, and
    // the message afterwards must still tell a first save from an update.
    const bool update = m_state.isEditMode();
    m_state.isSaving = true;
    refreshHeader();
    const std::shared_ptr<DiaryController> diary = m_container.read(diaryControllerProvider);
    // A snapshot of the draft at this moment, which is what the controller gets to store.
    const DiaryEntryInput input = m_state.saveInput(moodsForResolution());
    const QFuture<DiaryEntry> saved = update ? diary->updateEntry(*m_state.entry, input) : diary->addEntry(input);
    continueOn(this, saved, [this, update](QFuture<DiaryEntry> done) {
        m_state.isSaving = false;
        try {
            // takeResult rethrows a failure of the save, so the steps after it run just when the
            // entry was stored. On failure the draft keeps its unsaved state and its recovery
            // copy.
            m_state.adoptSavedEntry(takeResult(done));
            m_state.markSaved();
            removeRecovery();
            const EditorStrings editor(locale());
            showAppSnackBar(this, update ? editor.entryUpdated() : editor.entrySaved(), AppSnackBarTone::success);
        } catch (const AppException& error) {
            showAppSnackBar(this, AppStrings(locale()).entrySaveFailed(error.toString()), AppSnackBarTone::error);
        }
        refreshHeader();
    });
}

// Applies to a stored entry alone; a new draft has nothing to move to the trash. After the
// confirmation the entry moves to the trash, and the page is left for the trash list.
void EditorPage::confirmDelete()
{
    if (!m_state.entry || m_state.isBlockingWork()) {
        return;
    }
    const EditorStrings editor(locale());
    const QFuture<bool> confirmed = showKitConfirmationDialog(
        m_container, this, editor.deleteEntryConfirmTitle(), editor.deleteEntryConfirmMessage(m_state.entry->title),
        editor.confirmDelete(), AppStrings(locale()).cancelAction());
    continueOn(this, confirmed, [this](QFuture<bool> answer) {
        // The dialog may have been open for a while, so the entry and the busy state are checked
        // again before anything is moved.
        if (!takeResult(answer) || !m_state.entry || m_state.isBlockingWork()) {
            return;
        }
        const DiaryEntry trashed = m_state.entryForTrash(moodsForResolution());
        m_state.isDeleting = true;
        refreshHeader();
        continueOn(this, m_container.read(diaryControllerProvider)->moveEntryToTrash(trashed),
                   [this](QFuture<void> done) {
                       m_state.isDeleting = false;
                       try {
                           takeResult(done);
                       } catch (const AppException& error) {
                           showAppSnackBar(this, AppStrings(locale()).deleteEntryFailed(error.toString()),
                                           AppSnackBarTone::error);
                           refreshHeader();
                           return;
                       }
                       showAppSnackBar(this, EditorStrings(locale()).entryDeleted(), AppSnackBarTone::success);
                       // Set before navigating, so that the guards do not ask about unsaved
                       // changes of an entry that has just been deleted. The recovery copy goes
                       // for the same reason: it would otherwise be offered at the next start.
                       m_state.leaveConfirmed = true;
                       removeRecovery();
                       m_container.read(appRouterProvider)->go(QStringLiteral("/trash"));
                   });
    });
}

// Waits twice: for the file dialog, then for the copying on the storage worker. The draft changes
// only after both have succeeded; a cancelled dialog or a failure ends it without a message.
void EditorPage::pickImages()
{
    const FileTypeFilter images{EditorStrings(locale()).importImage(),
                                {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                 QStringLiteral("webp"), QStringLiteral("bmp"), QStringLiteral("gif")}};
    const QFuture<QStringList> picked =
        m_container.read(modalDialogsProvider)->pickFiles(EditorStrings(locale()).importImage(), images);
    continueOn(this, picked, [this](QFuture<QStringList> answer) {
        QStringList paths;
        try {
            paths = takeResult(answer);
        } catch (const AppException&) {
            return;
        }
        if (paths.isEmpty()) {
            return;
        }
        // The copying job below takes the shared pointer and the paths by value and does not touch
        // the page, which may be gone before the job ends.
        const std::shared_ptr<LocalStorageService> storage = m_container.read(localStorageServiceProvider);
        // One job copies them all in the picked order; one file that fails ends the import.
        const QFuture<QList<DiaryMedia>> copied = m_container.read(storageWorkerProvider)->submit([storage, paths] {
            QList<DiaryMedia> media;
            for (const QString& path : paths) {
                // The draft receives the path that the copy returns, and not the path the user
                // picked.
                media.append(DiaryMedia{LocalStorageService::newUuid(), MediaType::image,
                                        storage->copyImageToAppStorage(path), std::nullopt, std::nullopt});
            }
            return media;
        });
        continueOn(this, copied, [this](QFuture<QList<DiaryMedia>> done) {
            QList<DiaryMedia> media;
            try {
                media = takeResult(done);
            } catch (const AppException&) {
                return;
            }
            if (media.isEmpty()) {
                return;
            }
            // The whole list is added in one step, so an import of twenty images causes one
            // refresh and one restart of the recovery countdown, where appendMedia would cause
            // twenty.
            m_state.media.append(media);
            refreshMedia();
            draftChanged();
            showAppSnackBar(this, AppStrings(locale()).importedImages(static_cast<int>(media.size())),
                            AppSnackBarTone::success);
        });
    });
}

// A chain of three waits: the permission, a file path made on the storage worker, and the start of
// the recorder. isRecording is raised after the last of them, so a failure on the way has no state
// to take back.
void EditorPage::startRecording()
{
    if (m_state.isRecording) {
        return;
    }
    continueOn(this, m_recorder->hasPermission(), [this](QFuture<bool> answer) {
        bool granted = false;
        try {
            granted = takeResult(answer);
        } catch (const AppException&) {
            // A permission query that fails is treated like a refusal.
            granted = false;
        }
        if (!granted) {
            showAppSnackBar(this, EditorStrings(locale()).microphonePermissionDenied(), AppSnackBarTone::warning);
            return;
        }
        const std::shared_ptr<LocalStorageService> storage = m_container.read(localStorageServiceProvider);
        const QFuture<QString> path =
            m_container.read(storageWorkerProvider)->submit([storage] { return storage->createAudioRecordingPath(); });
        continueOn(this, path, [this](QFuture<QString> made) {
            QString target;
            try {
                target = takeResult(made);
            } catch (const AppException& error) {
                showAppSnackBar(this, error.toString(), AppSnackBarTone::error);
                return;
            }
            continueOn(this, m_recorder->start(target, AudioRecordingSettings{}), [this](QFuture<void> started) {
                try {
                    takeResult(started);
                } catch (const AppException& error) {
                    showAppSnackBar(this, error.toString(), AppSnackBarTone::error);
                    return;
                }
                m_state.isRecording = true;
                // Taken once the recorder has started, so the time spent on the permission and the
                // file path does not count towards the length.
                m_state.recordingStartedAt = m_container.read(clockProvider)->now();
                m_recordingTicker.start();
                refreshHeader();
            });
        });
    });
}

void EditorPage::stopRecording()
{
    continueOn(this, m_recorder->stop(), [this](QFuture<std::optional<QString>> done) {
        std::optional<QString> path;
        try {
            path = takeResult(done);
        } catch (const AppException&) {
            // A stop that fails is handled like one that gives no file: the recording state is
            // reset and the button offers a new start, but nothing is added to the draft.
            path.reset();
        }
        // Must be worked out before recordingStartedAt is cleared below. A start 65.8 seconds ago
        // counts as 65, and durationLabel turns that into the text shown with the voice note.
        const qint64 seconds =
            editorRules::elapsedWholeSeconds(m_state.recordingStartedAt, m_container.read(clockProvider)->now());
        m_state.isRecording = false;
        m_state.recordingStartedAt.reset();
        m_recordingTicker.stop();
        refreshHeader();
        if (!path) {
            return;
        }
        appendMedia(DiaryMedia{LocalStorageService::newUuid(), MediaType::audio, *path,
                               editorRules::durationLabel(seconds), std::nullopt});
        showAppSnackBar(this, EditorStrings(locale()).audioRecordingSaved(), AppSnackBarTone::success);
    });
}

void EditorPage::takePhoto()
{
    captureWithCamera(false);
}

void EditorPage::recordVideo()
{
    captureWithCamera(true);
}

// Opens the camera page and waits for it to close; the future of push then carries whatever that
// page handed back. The location's mode parameter decides between photo and video.
void EditorPage::captureWithCamera(bool video)
{
    const QFuture<std::any> closed =
        m_container.read(appRouterProvider)
            ->push(video ? QStringLiteral("/camera?mode=video") : QStringLiteral("/camera"));
    continueOn(this, closed, [this](QFuture<std::any> done) {
        std::any result;
        try {
            result = takeResult(done);
        } catch (const AppException&) {
            return;
        }
        // Given a pointer, any_cast answers null for an empty std::any or one of another type
        // instead of throwing. Leaving the camera without a capture gives an empty one and ends
        // here.
        const auto* captured = std::any_cast<CapturedMediaResult>(&result);
        if (!captured) {
            return;
        }
        appendMedia(DiaryMedia{LocalStorageService::newUuid(), captured->type, captured->path, captured->durationLabel,
                               captured->capturedAt});
        const EditorStrings editor(locale());
        // The type comes from the result and not from what was asked for, because the mode can be
        // changed on the camera page.
        showAppSnackBar(this, captured->type == MediaType::video ? editor.videoImported() : editor.photoImported(),
                        AppSnackBarTone::success);
    });
}

void EditorPage::exportEntry()
{
    if (m_state.isBlockingWork()) {
        return;
    }
    const QFuture<std::optional<QString>> picked =
        m_container.read(modalDialogsProvider)->pickFolder(EditorStrings(locale()).selectExportFolder());
    continueOn(this, picked, [this](QFuture<std::optional<QString>> answer) {
        std::optional<QString> folder;
        try {
            folder = takeResult(answer);
        } catch (const AppException&) {
            // A dialog that fails is treated like one closed without a choice: both lead to the
            // warning below.
            folder.reset();
        }
        if (!folder) {
            showAppSnackBar(this, EditorStrings(locale()).exportFolderNotSelected(), AppSnackBarTone::warning);
            return;
        }
        // Other work may have started while the folder dialog was open, so the check is repeated.
        if (m_state.isBlockingWork()) {
            return;
        }
        m_state.isExporting = true;
        refreshHeader();
        // What is exported is the draft as it stands on the page, unsaved changes included. It is
        // built here, together with the labels, and copied into the job, so the worker reads
        // nothing from the page.
        const DiaryEntry draft = m_state.buildDraftEntry(moodsForResolution());
        const DiaryExportLabels labels = EntryExportStrings(locale()).exportLabels();
        const std::shared_ptr<DiaryExportService> service = m_container.read(diaryExportServiceProvider);
        const QString target = *folder;
        const QFuture<DiaryExportResult> exported =
            m_container.read(storageWorkerProvider)->submit([service, target, draft, labels] {
                return service->exportEntry(target, draft, labels);
            });
        continueOn(this, exported, [this](QFuture<DiaryExportResult> done) {
            m_state.isExporting = false;
            try {
                const DiaryExportResult result = takeResult(done);
                showAppSnackBar(this, EditorStrings(locale()).entryExported(result.directoryPath),
                                AppSnackBarTone::success);
            } catch (const AppException& error) {
                showAppSnackBar(this, AppStrings(locale()).entryExportFailed(error.toString()), AppSnackBarTone::error);
            }
            refreshHeader();
        });
    });
}

void EditorPage::fillCurrentLocation()
{
    if (m_state.isLocating) {
        return;
    }
    m_state.isLocating = true;
    refreshHeader();
    const QFuture<LocationLookupResult> lookup =
        m_container.read(locationServiceProvider)->lookupCurrentLocation(locale());
    continueOn(this, lookup, [this](QFuture<LocationLookupResult> done) {
        // Lowered before the result is looked at, so that each outcome below gives the locate
        // button back.
        m_state.isLocating = false;
        refreshHeader();
        const EditorStrings editor(locale());
        LocationLookupResult result;
        try {
            result = takeResult(done);
        } catch (const AppException&) {
            showAppSnackBar(this, editor.locationLookupFailed(), AppSnackBarTone::error);
            return;
        }
        if (result.isSuccess && result.locationText) {
            // Nothing else is needed for the draft: the field's change signal reaches fieldEdited,
            // which copies the text to m_state, records an undo step and reports the change. The
            // earlier location can therefore be undone.
            m_locationField->setText(*result.locationText);
            m_locationField->setCursorPosition(static_cast<int>(result.locationText->size()));
            showAppSnackBar(this, editor.locationUpdated(), AppSnackBarTone::success);
            return;
        }
        QString message;
        // A lookup that gives no reason is reported as positionUnavailable. That includes a
        // success without a text, which was not accepted above. In this case the error's own text
        // goes into the message if there is one.
        switch (result.failure.value_or(LocationLookupFailure::positionUnavailable)) {
        case LocationLookupFailure::serviceDisabled:
            message = editor.locationServiceDisabled();
            break;
        case LocationLookupFailure::permissionDenied:
            message = editor.locationPermissionDenied();
            break;
        case LocationLookupFailure::permissionDeniedForever:
            message = editor.locationPermissionDeniedForever();
            break;
        case LocationLookupFailure::positionUnavailable:
            message = editor.locationLookupFailed(result.error ? std::optional<QString>(result.error->toString())
                                                               : std::nullopt);
            break;
        }
        showAppSnackBar(this, message, AppSnackBarTone::error);
    });
}

void EditorPage::analyzeWithAi()
{
    if (m_state.isAnalyzingAi || m_state.isBlockingWork()) {
        return;
    }
    // The two switches are read when the request is made and decide what is asked for. refreshAi
    // reads them again for display, so turning one off later hides its text without a new request.
    const bool emotionalCompanion = resolveDiaryAiSwitch(m_emotionalCompanion->state());
    const bool problemSuggestion = resolveDiaryAiSwitch(m_problemSuggestion->state());
    m_state.isAnalyzingAi = true;
    refreshHeader();
    const QFuture<DiaryAiResult> analysis =
        m_container.read(diaryAiServiceProvider)
            ->analyzeEntry(m_state.buildDraftEntry(moodsForResolution()), emotionalCompanion, problemSuggestion,
                           EditorStrings(locale()).isChinese());
    continueOn(this, analysis, [this](QFuture<DiaryAiResult> done) {
        m_state.isAnalyzingAi = false;
        const EditorStrings editor(locale());
        DiaryAiResult result;
        try {
            result = takeResult(done);
        } catch (const AppException&) {
            refreshHeader();
            showAppSnackBar(this, editor.diaryAiRequestFailed(), AppSnackBarTone::error);
            return;
        }
        if (result.isSuccess && result.analysis) {
            // The analysis is stamped with the time the answer arrived, taken from the page's
            // clock. It counts as a change of the draft like any edit and is stored with the next
            // save. The section is unfolded so that the result can be seen.
            m_state.aiAnalysis = result.analysis->copyWith(m_container.read(clockProvider)->now());
            m_state.isAiSectionExpanded = true;
            refreshAi();
            refreshHeader();
            draftChanged();
            showAppSnackBar(this, editor.aiAnalysisReady(), AppSnackBarTone::success);
            return;
        }
        refreshHeader();
        QString message;
        // An answer that gives no reason, including a success without an analysis, is reported as
        // an invalid response.
        switch (result.failure.value_or(DiaryAiFailure::invalidResponse)) {
        case DiaryAiFailure::apiKeyMissing:
            message = editor.diaryAiApiKeyMissing();
            break;
        case DiaryAiFailure::configurationInvalid:
            message = editor.diaryAiConfigInvalid();
            break;
        case DiaryAiFailure::insufficientInput:
            message = editor.diaryAiInputRequired();
            break;
        case DiaryAiFailure::requestFailed:
            // The status code is passed on when there is one; a request that got no such code is
            // reported without it.
            message = editor.diaryAiRequestFailed(
                result.statusCode ? std::optional<QString>(QString::number(*result.statusCode)) : std::nullopt);
            break;
        case DiaryAiFailure::invalidResponse:
            message = editor.diaryAiInvalidResponse();
            break;
        }
        showAppSnackBar(this, message, AppSnackBarTone::error);
    });
}

// Leaving

QFuture<bool> EditorPage::confirmLeaveEditor()
{
    // Gives true at once when there is nothing to lose. While blocking work runs the answer is
    // also true, and no dialog opens.
    if (!m_state.hasUnsavedChanges() || m_state.isBlockingWork()) {
        return readyFuture(true);
    }
    const EditorStrings editor(locale());
    const QFuture<bool> answer =
        showKitConfirmationDialog(m_container, this, editor.unsavedChangesTitle(), editor.unsavedChangesMessage(),
                                  editor.leaveWithoutSaving(), editor.stayOnPage());
    // The user chose to drop the draft: it is no longer worth recovering.
    return continueOn(this, answer, [this](QFuture<bool> done) {
        // continueOn returns a future of this function's value. Whoever asked gets the answer
        // after the flag is set and the recovery copy is dropped, and can navigate straight away
        // without meeting another question.
        const bool leave = takeResult(done);
        if (leave) {
            m_state.leaveConfirmed = true;
            removeRecovery();
        }
        return leave;
    });
}

QFuture<bool> EditorPage::handleNavigationRequest(const QString& path)
{
    // "Write" on an editor of a stored entry (opened from a list, or a new one saved) starts a
    // fresh entry, after asking about changes not saved yet; on a new entry it keeps writing it.
    if (path == u"/editor" && m_state.isEditMode()) {
        return continueOn(this, confirmLeaveEditor(), [this](QFuture<bool> answer) {
            if (takeResult(answer)) {
                // confirmLeaveEditor raises the flag only when it had to ask, so it is raised here
                // for an entry without unsaved changes as well. Calling removeRecovery a second
                // time does nothing.
                m_state.leaveConfirmed = true;
                removeRecovery();
                m_container.read(appRouterProvider)->go(QStringLiteral("/editor"), NewEntryRequest{});
            }
            // Handled here, or refused: the shell goes nowhere itself.
            return false;
        });
    }
    // Tests the beginning of the path, so longer locations starting with "/editor" pass without a
    // question as well.
    if (path.startsWith(u"/editor")) {
        return readyFuture(true);
    }
    return confirmLeaveEditor();
}

QFuture<bool> EditorPage::didRequestAppExit()
{
    // After a confirmed leave the draft can still count as unsaved, and confirmLeaveEditor would
    // ask once more.
    if (m_state.leaveConfirmed) {
        return readyFuture(true);
    }
    return confirmLeaveEditor();
}

// Recovery

void EditorPage::scheduleRecovery()
{
    m_recoveryTimer.start();
}

void EditorPage::writeRecovery()
{
    // The changes may have been saved or undone since the timer started. A copy written earlier is
    // then outdated and is removed instead of renewed.
    if (!m_state.hasUnsavedChanges() || m_state.leaveConfirmed) {
        if (m_recoveryWritten) {
            removeRecovery();
        }
        return;
    }
    // A copy of the draft's values made on this thread. The job on the storage worker writes that
    // copy, so typing can go on meanwhile.
    RecoveredEditorDraft draft;
    draft.storedEntry = m_state.entry;
    draft.title = m_state.title;
    draft.content = m_state.content;
    draft.location = m_state.location;
    draft.moodId = m_state.moodId;
    draft.tags = m_state.tags;
    draft.media = m_state.media;
    draft.aiAnalysis = m_state.aiAnalysis;
    draft.createdAt = m_state.draftCreatedAt;
    const std::shared_ptr<DraftRecoveryStorage> storage = m_container.read(draftRecoveryStorageProvider);
    // Set when the write is handed over and not when it has finished, so that a removeRecovery in
    // between posts its removal instead of returning early.
    m_recoveryWritten = true;
    // A draft that cannot be written is tried again with the next change; the user hears of it
    // once (a full disk), not at every keystroke, and again only after a write that worked.
    continueOn(this, m_container.read(storageWorkerProvider)->submit([storage, draft] { storage->write(draft); }),
               [this](QFuture<void> done) {
                   try {
                       takeResult(done);
                       m_recoveryFailing = false;
                   } catch (const AppException& error) {
                       if (!m_recoveryFailing) {
                           m_recoveryFailing = true;
                           showAppSnackBar(this, AppStrings(locale()).recoveryCopyFailed(error.toString()),
                                           AppSnackBarTone::warning);
                       }
                   }
               });
}

void EditorPage::removeRecovery()
{
    // A write still waiting in the timer would bring the copy back after its removal, so the
    // countdown ends first, even when nothing has been written yet.
    m_recoveryTimer.stop();
    if (!m_recoveryWritten) {
        return;
    }
    // Lowered at once, so repeated calls post a single removal. Leaving can call this several
    // times: after the dialog, before the pop and in the destructor.
    m_recoveryWritten = false;
    const std::shared_ptr<DraftRecoveryStorage> storage = m_container.read(draftRecoveryStorageProvider);
    m_container.read(storageWorkerProvider)->post([storage] { storage->remove(); });
}

namespace {

/// A dialog's answer; one whose future failed or was cancelled counts as dismissed.
KitConfirmationAnswer answerOrDismissed(QFuture<KitConfirmationAnswer>& answer)
{
    try {
        return takeResult(answer);
    } catch (const AppException&) {
        return KitConfirmationAnswer::dismissed;
    }
}

} // namespace

// Looks for a recovery copy and, if there is one, asks what to do with it. The future gives true
// when the editor was opened with the draft, and false when there was none or it was kept or
// discarded. The container is captured by reference in the continuations, so it must outlive the
// questions.
QFuture<bool> offerUnsavedDraft(ProviderContainer& container, QWidget* context)
{
    const std::shared_ptr<DraftRecoveryStorage> storage = container.read(draftRecoveryStorageProvider);
    const QFuture<std::optional<RecoveredEditorDraft>> read =
        container.read(storageWorkerProvider)->submit([storage] { return storage->read(); });
    // A QPromise can be moved but not copied, and answerWith is copied into several continuations,
    // so they share one. Each path through the questions answers once. If the continuations are
    // dropped unanswered, destroying the promise cancels the future, so a caller does not wait for
    // ever.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    const auto answerWith = [promise](bool restored) {
        promise->addResult(restored);
        promise->finish();
    };
    continueOn(
        context, read, [&container, context, storage, answerWith](QFuture<std::optional<RecoveredEditorDraft>> done) {
            std::optional<RecoveredEditorDraft> draft;
            try {
                draft = takeResult(done);
            } catch (const AppException&) {
                // A copy that cannot be read is treated like none at all: no question is asked,
                // and the copy is not removed here.
                draft.reset();
            }
            if (!draft) {
                answerWith(false);
                return;
            }
            const EditorStrings editor(context->locale());
            // Restoring is the safe answer and the default one; only "Discard" throws the draft
            // away, and only once it is confirmed. A dialog closed any other way keeps the draft
            // for the next start.
            const auto dialogs = container.read(modalDialogsProvider);
            KitConfirmationRequest question{editor.restoreDraftTitle(), editor.restoreDraftMessage(),
                                            editor.restoreDraft(), editor.discardDraft()};
            question.destructive = false;
            const QFuture<KitConfirmationAnswer> answer = dialogs->ask(context, question);
            continueOn(context, answer,
                       [&container, context, dialogs, storage, answerWith,
                        recovered = *draft](QFuture<KitConfirmationAnswer> asked) {
                           const KitConfirmationAnswer choice = answerOrDismissed(asked);
                           if (choice == KitConfirmationAnswer::confirmed) {
                               // The recovery copy is not removed here. The page constructor that
                               // takes a recovered draft marks the copy as written, and the page
                               // removes it once the draft is saved or given up.
                               container.read(appRouterProvider)->go(QStringLiteral("/editor"), recovered);
                               answerWith(true);
                               return;
                           }
                           if (choice == KitConfirmationAnswer::dismissed) {
                               qCDebug(lcStorage) << "Unsaved editor draft kept for the next start";
                               answerWith(false);
                               return;
                           }
                           // What remains is the second button, "Discard". Because that would lose
                           // the draft, it is asked about once more, and anything but a
                           // confirmation of that second question keeps the copy.
                           const EditorStrings strings(context->locale());
                           const QFuture<KitConfirmationAnswer> discard =
                               dialogs->ask(context, {strings.discardDraftTitle(), strings.discardDraftMessage(),
                                                      strings.discardDraft(), strings.keepDraft()});
                           continueOn(
                               context, discard,
                               [&container, storage, answerWith](QFuture<KitConfirmationAnswer> confirmed) {
                                   if (answerOrDismissed(confirmed) == KitConfirmationAnswer::confirmed) {
                                       container.read(storageWorkerProvider)->post([storage] { storage->remove(); });
                                   } else {
                                       qCDebug(lcStorage) << "Unsaved editor draft kept for the next start";
                                   }
                                   // False whether the draft was removed or kept, since the editor
                                   // was not opened in either case.
                                   answerWith(false);
                               });
                       });
        });
    // Returned while the copy is still being read; the questions follow from the event loop, and
    // the answer arrives through the future.
    return promise->future();
}
