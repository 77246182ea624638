#pragma once

#include "features/diary/data/diary_repository.h"
#include "features/diary/domain/diary_entry.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

/// One undo state of a text field: its text and its selection (anchor and caret). A caret move
/// alone is a state of its own.
struct EditorTextValue {
    QString text;
    int anchor = 0;
    int cursor = 0;

    bool operator==(const EditorTextValue&) const = default;
};

/// The undo states of one text field, oldest first, and the one the field shows now. No size
/// limit and no redo: recording after an undo drops the states that were undone.
///
/// Only the current state is held whole; each step back is kept as what changed (the text
/// between the common start and end of the two texts, and the selection), so that a keystroke
/// or a caret move in a long entry costs a few bytes, not a copy of the whole text.
class EditorTextHistory {
public:
    explicit EditorTextHistory(EditorTextValue initial = {});

    /// Adds the value after the current state unless it equals that state; true when added.
    bool record(const EditorTextValue& value);
    /// Steps one state back and gives it; nothing at the first state.
    std::optional<EditorTextValue> undo();

    int index() const { return m_index; }
    int size() const { return static_cast<int>(m_steps.size()) + 1; }
    const EditorTextValue& current() const { return m_current; }

private:
    /// From the state before to the one after: at `start`, `before` was replaced by `after`.
    struct Step {
        qsizetype start = 0;
        QString before;
        QString after;
        int anchorBefore = 0;
        int cursorBefore = 0;
    };

    QList<Step> m_steps; ///< the step into state i + 1 at i
    EditorTextValue m_current;
    int m_index = 0;
};

/// The editor's four text fields, in the order undo looks for the focused one.
enum class EditorField { title, content, location, tagInput };
inline constexpr std::array<EditorField, 4> editorFields{EditorField::title, EditorField::content,
                                                         EditorField::location, EditorField::tagInput};

/// Where the editor's cards go at a body width: the side inset, the content width, one or two
/// columns, and with two columns the gap and the sidebar's width.
struct EditorLayout {
    int sideInset = 0;
    int contentWidth = 0;
    bool twoColumns = false;
    int columnGap = 0;
    int sidebarWidth = 0;

    bool operator==(const EditorLayout&) const = default;
};

namespace editorRules {

/// Content width from which the editor shows two columns.
inline constexpr int twoColumnWidth = 1100;

/// The layout of a page body width (see EditorLayout).
EditorLayout layoutFor(int bodyWidth);
/// A quarter of the content width, kept within 280..320.
int sidebarWidth(int contentWidth);

/// The text trimmed with "#" put in front unless present; nothing for blank text. Inner spaces,
/// letter case and a lone "#" stay as typed.
std::optional<QString> normalizeTag(const QString& text);
/// The analysis's suggested tags trimmed, with "#" in front, blanks dropped and only the first
/// of tags equal when lower-cased kept.
QStringList normalizedAiTags(const DiaryEntryAiAnalysis& analysis);
/// Whether an optional AI text has nothing to show once trimmed.
bool isAiSectionTextEmpty(const std::optional<QString>& text);

/// Whole minutes padded to at least two digits, ":", the remaining seconds padded to two: 0 is
/// "00:00", 75 "01:15", 6005 "100:05".
QString durationLabel(qint64 seconds);
/// Whole seconds from start to now, rounded down; 0 without a start or when now is earlier.
qint64 elapsedWholeSeconds(const std::optional<QDateTime>& start, const QDateTime& now);

/// The first mood of the list with the id, else the built-in mood with it, else "calm".
DiaryMood resolveMood(const QString& moodId, const QList<DiaryMood>& moods);

} // namespace editorRules

/// What the editor holds besides its widgets: the draft (the four field texts, mood, media,
/// tags, AI analysis), the stored entry it belongs to, the busy flags and the undo histories.
/// The page writes the fields' texts here as they change and rebuilds its views from it.
class EditorPageState {
public:
    /// Opens entry (or a new draft created now) with nothing unsaved.
    EditorPageState(const std::optional<DiaryEntry>& entry, const QDateTime& now);

    QString title;
    QString content;
    QString location;
    QString tagInput;
    QString moodId = QStringLiteral("calm");
    QList<DiaryMedia> media;
    QStringList tags;
    /// The stored entry this draft belongs to; none until a new entry is first saved.
    std::optional<DiaryEntry> entry;
    bool isSaving = false;
    bool isDeleting = false;
    bool isExporting = false;
    bool isRecording = false;
    bool isAnalyzingAi = false;
    bool isLocating = false;
    bool isAiSectionExpanded = false;
    bool leaveConfirmed = false;
    bool isApplyingUndo = false;
    std::optional<QDateTime> recordingStartedAt;
    std::optional<DiaryEntryAiAnalysis> aiAnalysis;
    QDateTime draftCreatedAt;
    QString lastSavedSignature;

    bool isEditMode() const { return entry.has_value(); }
    /// Saving, deleting or exporting: what holds back save, export, delete and the leave guard.
    bool isBlockingWork() const { return isSaving || isDeleting || isExporting; }

    QString text(EditorField field) const;
    void setText(EditorField field, const QString& text);
    EditorTextHistory& history(EditorField field);
    const EditorTextHistory& history(EditorField field) const;
    /// Starts every field's history over from its current text, the caret at its end.
    void resetHistories();

    /// Compact JSON of the trimmed texts, mood, tags, media and AI analysis: what decides
    /// whether the draft changed.
    QString currentDraftSignature() const;
    bool hasUnsavedChanges() const { return currentDraftSignature() != lastSavedSignature; }
    void markSaved() { lastSavedSignature = currentDraftSignature(); }

    /// The draft as an entry: the stored id or a new one on every call, trimmed texts, the
    /// resolved mood, no location when blank.
    DiaryEntry buildDraftEntry(const QList<DiaryMood>& moods) const;
    /// What a save hands the diary controller: the untrimmed texts (the controller trims).
    DiaryEntryInput saveInput(const QList<DiaryMood>& moods) const;
    /// The stored entry with the draft's fields, the stored title kept when the draft's is blank:
    /// unsaved edits go into the trash with the entry. Needs a stored entry.
    DiaryEntry entryForTrash(const QList<DiaryMood>& moods) const;
    /// Takes the stored entry that a save returned: edit mode from now on.
    void adoptSavedEntry(const DiaryEntry& saved);

    bool hasTag(const QString& tag) const;
    /// Adds the normalized input at the end unless blank or already there; true when added.
    bool addTag(const QString& input);
    /// Removes every tag equal to it when lower-cased, or adds it at the end when there is none.
    void toggleTag(const QString& tag);
    void removeMedia(const QString& mediaId);

private:
    std::array<EditorTextHistory, 4> m_histories;
};
