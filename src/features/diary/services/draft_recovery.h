#pragma once

#include "core/json/json_fwd.h"
#include "core/state/provider_container.h"
#include "features/diary/domain/diary_entry.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

class DocumentsFolder;

/// An editor draft that was not saved: its field texts as typed, mood, tags, media, AI
/// analysis and creation time, and the stored entry it edits (none for a new entry). The media
/// stay where the editor put them under the data root; the draft only names them.
struct RecoveredEditorDraft {
    std::optional<DiaryEntry> storedEntry;
    QString title;
    QString content;
    QString location;
    QString moodId;
    QStringList tags;
    QList<DiaryMedia> media;
    std::optional<DiaryEntryAiAnalysis> aiAnalysis;
    QDateTime createdAt;

    Json toJson() const;
    /// Nothing when the object is not a draft this version wrote.
    static std::optional<RecoveredEditorDraft> fromJson(const Json& object);

    bool operator==(const RecoveredEditorDraft&) const = default;
};

/// The recovery file of the editor, "unsaved_entry_draft.json" in the settings folder: written
/// (atomically, replacing the whole file) while the editor has unsaved changes, removed by a
/// clean save or a discard, and offered back at the next start when it is still there because
/// the app ended without either. Synchronous; runs on the storage worker.
class DraftRecoveryStorage final {
public:
    explicit DraftRecoveryStorage(std::shared_ptr<const DocumentsFolder> documents);

    QString filePath() const;
    /// The saved draft; nothing when there is none or the file cannot be understood.
    std::optional<RecoveredEditorDraft> read() const;
    void write(const RecoveredEditorDraft& draft) const;
    void remove() const;

    /// The media files that the draft kept under a data root names, those that with their links
    /// followed lie below it (nothing without a draft, or when its file cannot be understood). Before the entry is
    /// saved only the draft knows of them: whoever replaces or tidies the media folders keeps them.
    static QStringList mediaPathsUnder(const QString& dataRootPath);

private:
    std::shared_ptr<const DocumentsFolder> m_documents;
};

extern const Provider<DraftRecoveryStorage> draftRecoveryStorageProvider;
