#pragma once

#include "core/errors/app_exception.h"
#include "core/state/provider_container.h"
#include "features/diary/domain/diary_entry.h"

#include <functional>
#include <memory>

class Clock;
class DiaryDatabase;
class LocalStorageService;

/// The files of an entry could not be moved; nothing was changed (files moved before the
/// failure went back). Its text form is the failed move's.
class MediaFilesNotMovedError final : public AppException {
public:
    explicit MediaFilesNotMovedError(const AppException& cause)
        : AppException(cause)
    {
    }

    void raise() const override { throw *this; }
    MediaFilesNotMovedError* clone() const override { return new MediaFilesNotMovedError(*this); }
};

/// What the editor hands over when it creates or changes an entry.
struct DiaryEntryInput {
    QString title;
    QString content;
    DiaryMood mood;
    QString location;
    QStringList tags;
    QList<DiaryMedia> media;
    std::optional<DiaryEntryAiAnalysis> aiAnalysis;
};

/// The diary store as the state holders see it. Synchronous; runs on the storage worker.
class DiaryRepository {
public:
    virtual ~DiaryRepository() = default;

    virtual QList<DiaryEntry> listEntries() = 0;
    virtual QList<DiaryEntry> listTrashedEntries() = 0;
    /// What the home list shows first, read without the whole diary (see DiaryDatabase).
    virtual QList<DiaryEntry> listNewestEntries(int count) = 0;
    virtual qsizetype countEntries() = 0;
    virtual QList<DiaryEntry> listEntriesCreatedWhen(const std::function<bool(const QDateTime&)>& wanted) = 0;
    /// The ids of the live (or trashed) entries that contain every word of the query, in the
    /// order of their listing (see DiaryDatabase::searchEntryIds).
    virtual QStringList searchEntryIds(const QString& query, bool trashed) = 0;
    virtual QStringList listTagLibrary() = 0;
    virtual QList<DiaryMood> listMoodLibrary() = 0;

    /// Builds a new entry (trimmed texts, "Untitled entry" for a blank title, normalized tags,
    /// a new id and the current time) and inserts it.
    virtual DiaryEntry createEntry(const DiaryEntryInput& input) = 0;
    /// Applies the input to the entry (keeping id, creation time and trash state) and saves it.
    virtual DiaryEntry updateEntry(const DiaryEntry& entry, const DiaryEntryInput& input) = 0;
    /// Writes every field and the media list of a complete entry.
    virtual void saveEntry(const DiaryEntry& entry) = 0;
    virtual void deleteEntry(const QString& id) = 0;

    // An entry's files and its row change so that at every instant its row names files that
    // exist: each file gets its new name beside the old one, the row is committed, and only
    // then the old names go. When the row cannot be written (it is gone, or no longer on the
    // side it was), the new names go instead and nothing has changed. A file that cannot be
    // placed fails with MediaFilesNotMovedError and changes nothing.
    /// Moves the files into the trash folders and stores the entry as trashed now.
    virtual DiaryEntry trashEntry(const DiaryEntry& entry) = 0;
    /// Moves the files back into the live folders and stores the entry as live.
    virtual DiaryEntry restoreEntry(const DiaryEntry& entry) = 0;
    /// Deletes trashed entries for good: their rows in one transaction, then their files (a
    /// file left behind is harmless; a row without its files is not). Deletes nothing when one
    /// of them is no longer in the trash. Gives the files that could not be deleted: the entries
    /// are gone all the same, and the data check lists those files as unreferenced.
    virtual QStringList deleteEntriesForGood(const QList<DiaryEntry>& entries) = 0;

    virtual void saveMood(const DiaryMood& mood) = 0;
    virtual void resetMoodLibraryToDefaults() = 0;
};

/// The repository over the SQLite database.
class SqlDiaryRepository final : public DiaryRepository {
public:
    SqlDiaryRepository(std::shared_ptr<DiaryDatabase> database, std::shared_ptr<LocalStorageService> storage,
                       std::shared_ptr<const Clock> clock);

    QList<DiaryEntry> listEntries() override;
    QList<DiaryEntry> listTrashedEntries() override;
    QList<DiaryEntry> listNewestEntries(int count) override;
    qsizetype countEntries() override;
    QList<DiaryEntry> listEntriesCreatedWhen(const std::function<bool(const QDateTime&)>& wanted) override;
    QStringList searchEntryIds(const QString& query, bool trashed) override;
    QStringList listTagLibrary() override;
    QList<DiaryMood> listMoodLibrary() override;
    DiaryEntry createEntry(const DiaryEntryInput& input) override;
    DiaryEntry updateEntry(const DiaryEntry& entry, const DiaryEntryInput& input) override;
    void saveEntry(const DiaryEntry& entry) override;
    void deleteEntry(const QString& id) override;
    DiaryEntry trashEntry(const DiaryEntry& entry) override;
    DiaryEntry restoreEntry(const DiaryEntry& entry) override;
    QStringList deleteEntriesForGood(const QList<DiaryEntry>& entries) override;
    void saveMood(const DiaryMood& mood) override;
    void resetMoodLibraryToDefaults() override;

private:
    DiaryEntry moveEntryFiles(const DiaryEntry& entry, bool toTrash);

    std::shared_ptr<DiaryDatabase> m_database;
    std::shared_ptr<LocalStorageService> m_storage;
    std::shared_ptr<const Clock> m_clock;
};

/// The title every created or edited entry gets when its title is blank, in both languages.
QString untitledEntryTitle();

extern const Provider<DiaryRepository> diaryRepositoryProvider;
