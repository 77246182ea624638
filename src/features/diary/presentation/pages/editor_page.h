#pragma once

#include "features/diary/domain/diary_entry.h"
#include "features/diary/presentation/pages/editor_page_state.h"

#include <QFuture>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <any>
#include <memory>
#include <optional>

class AudioRecorder;
class DiaryAiVisibilityController;
class DiaryShell;
class EmotionalCompanionVisibilityController;
class KitActionButton;
class KitPill;
class MoodLibraryController;
class ProblemSuggestionVisibilityController;
class ProviderContainer;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;
struct RecoveredEditorDraft;

/// The extra object of a navigation to "/editor" that asks for a fresh entry even where an
/// editor already shows that location (after "Write" on a saved or opened entry).
struct NewEntryRequest {};

/// Writes a new entry or changes a stored one. The page holds the draft (EditorPageState) and
/// rebuilds its cards from it on every change: the header with the entry's state and its
/// export and delete buttons, the media card (import, camera, voice notes), the title and
/// text, the place and mood, the tags and, when switched on, the AI assistant. One column
/// below a content width of 1100, else the main cards on the left and a sidebar.
///
/// Unsaved work is guarded: leaving by the shell, popping the page or closing the window asks
/// first; a few seconds after each change the draft is written to the recovery file, which a
/// clean save or a discard removes, so a crash loses nothing.
class EditorPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditorPage)

public:
    /// How long after the last change the draft goes to the recovery file.
    static constexpr int recoveryDelayMs = 2000;

    /// A new entry (no entry) or the stored entry to edit; pageKey is the router page it is
    /// shown on (its pops are guarded).
    EditorPage(ProviderContainer& container, std::optional<DiaryEntry> entry, const QString& pageKey = {},
               QWidget* parent = nullptr);
    /// A draft found in the recovery file: the page opens with it, unsaved.
    EditorPage(ProviderContainer& container, const RecoveredEditorDraft& draft, const QString& pageKey = {},
               QWidget* parent = nullptr);
    ~EditorPage() override;

    const EditorPageState& state() const { return m_state; }
    bool hasUnsavedChanges() const { return m_state.hasUnsavedChanges(); }
    DiaryShell* shell() const { return m_shell; }
    QLineEdit* titleField() const { return m_titleField; }
    QPlainTextEdit* contentField() const { return m_contentField; }
    QLineEdit* locationField() const { return m_locationField; }
    QLineEdit* tagInput() const { return m_tagInput; }
    const EditorLayout& currentLayout() const { return m_layout; }

    // Actions of the page (also what its buttons and shortcuts run).
    void save();
    void confirmDelete();
    void exportEntry();
    void fillCurrentLocation();
    void startRecording();
    void stopRecording();
    void takePhoto();
    void recordVideo();
    void pickImages();
    void removeMedia(const QString& mediaId);
    void openVisualMediaPreview(const DiaryMedia& media);
    void analyzeWithAi();
    void selectMood(const QString& moodId);
    void createTagFromInput();
    void toggleTag(const QString& tag);
    void setAiSectionExpanded(bool expanded);
    void handleSaveShortcut();
    void handleUndoShortcut();

    /// Whether leaving is allowed: at once without unsaved changes or while saving, deleting or
    /// exporting, else the user's answer to the unsaved-changes dialog.
    QFuture<bool> confirmLeaveEditor();
    /// The shell's question before it changes section: yes at once for "/editor..." paths, except
    /// "Write" on a stored entry, which the page answers itself with a fresh entry (asking
    /// first about unsaved changes); elsewhere the unsaved-changes question.
    QFuture<bool> handleNavigationRequest(const QString& path);
    /// The window's question before it closes.
    QFuture<bool> didRequestAppExit();

    /// The mood list that mood resolution uses: the library, or the built-in moods while it
    /// loads or failed.
    QList<DiaryMood> moodsForResolution() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Card;

    void build();
    void buildHeaderCard();
    void buildMediaCard();
    void buildTitleCard();
    void buildLocationCard();
    void buildTagCard();
    void buildAiCard();
    void bindField(EditorField field, QWidget* widget);
    void connectGuards(const QString& pageKey);

    /// Arranges the cards for the body's width, in one or two columns.
    void applyLayout(bool force = false);
    void fieldEdited(EditorField field);
    void setFieldValue(EditorField field, const EditorTextValue& value);
    EditorTextValue fieldValue(EditorField field) const;
    std::optional<EditorField> focusedField() const;
    /// Everything that follows from the state: labels, chips, enabled buttons, media, tags, AI.
    void refresh();
    void refreshHeader();
    void refreshMedia();
    void refreshMoods();
    void refreshTags();
    void refreshAi();
    void updateTexts();
    void draftChanged();
    void scheduleRecovery();
    void writeRecovery();
    void removeRecovery();
    void appendMedia(const DiaryMedia& media);
    void captureWithCamera(bool video);
    void popConfirmed(const std::any& result);

    ProviderContainer& m_container;
    EditorPageState m_state;
    QString m_pageKey;
    std::shared_ptr<MoodLibraryController> m_moods;
    std::shared_ptr<DiaryAiVisibilityController> m_aiVisibility;
    std::shared_ptr<EmotionalCompanionVisibilityController> m_emotionalCompanion;
    std::shared_ptr<ProblemSuggestionVisibilityController> m_problemSuggestion;
    std::unique_ptr<AudioRecorder> m_recorder;
    QTimer m_recoveryTimer;
    /// A recovery file may exist for this page's draft (written, or restored from).
    bool m_recoveryWritten = false;
    /// The last recovery write failed and the user was told.
    bool m_recoveryFailing = false;
    EditorLayout m_layout;
    bool m_layoutApplied = false;
    bool m_aiCardShown = true;

    DiaryShell* m_shell = nullptr;
    QWidget* m_body = nullptr;
    KitActionButton* m_saveButton = nullptr;

    Card* m_headerCard = nullptr;
    KitPill* m_modeChip = nullptr;
    QLabel* m_heading = nullptr;
    QLabel* m_createdAt = nullptr;
    QWidget* m_infoChips = nullptr;
    KitPill* m_moodChip = nullptr;
    KitPill* m_unsavedChip = nullptr;
    KitPill* m_mediaChip = nullptr;
    KitPill* m_tagChip = nullptr;
    QWidget* m_headerActions = nullptr;
    QBoxLayout* m_headerRow = nullptr;
    KitActionButton* m_exportButton = nullptr;
    KitActionButton* m_deleteButton = nullptr;

    Card* m_mediaCard = nullptr;
    KitActionButton* m_importButton = nullptr;
    KitActionButton* m_photoButton = nullptr;
    KitActionButton* m_videoButton = nullptr;
    KitActionButton* m_recordButton = nullptr;
    QWidget* m_recordingRow = nullptr;
    QLabel* m_recordingTime = nullptr;
    QWidget* m_levelMeter = nullptr;
    QTimer m_recordingTicker;
    QWidget* m_visualMediaSlot = nullptr;
    QVBoxLayout* m_visualMediaLayout = nullptr;
    QWidget* m_audioSlot = nullptr;
    QVBoxLayout* m_audioLayout = nullptr;
    QList<DiaryMedia> m_shownMedia;

    Card* m_titleCard = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLineEdit* m_titleField = nullptr;
    QPlainTextEdit* m_contentField = nullptr;

    Card* m_locationCard = nullptr;
    QLabel* m_locationLabel = nullptr;
    QLineEdit* m_locationField = nullptr;
    QWidget* m_locateButton = nullptr;
    QWidget* m_locateBusy = nullptr;
    QLabel* m_moodLabel = nullptr;
    QWidget* m_moodSlot = nullptr;
    QVBoxLayout* m_moodLayout = nullptr;

    Card* m_tagCard = nullptr;
    QLabel* m_tagsTitle = nullptr;
    QWidget* m_tagHelp = nullptr;
    QLineEdit* m_tagInput = nullptr;
    QLabel* m_selectedTagsLabel = nullptr;
    QWidget* m_tagSlot = nullptr;
    QVBoxLayout* m_tagLayout = nullptr;

    Card* m_aiCard = nullptr;
    QLabel* m_aiTitle = nullptr;
    QWidget* m_aiHelp = nullptr;
    QLabel* m_aiAnalyzedAt = nullptr;
    KitActionButton* m_aiToggle = nullptr;
    KitActionButton* m_analyzeButton = nullptr;
    QBoxLayout* m_aiHeaderRow = nullptr;
    QWidget* m_aiBody = nullptr;
    QVBoxLayout* m_aiBodyLayout = nullptr;

    QPointer<QWidget> m_columns;
};

/// Offers the draft left in the recovery file by a run that ended without saving it: "Restore
/// unsaved entry?". Restoring opens the editor with it; discarding removes the file. Finishes
/// with whether a draft was restored (false at once when there is none).
QFuture<bool> offerUnsavedDraft(ProviderContainer& container, QWidget* context);
