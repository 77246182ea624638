#pragma once

#include "core/state/provider_container.h"
#include "features/diary/domain/diary_entry.h"

#include <QString>

#include <functional>
#include <memory>

class Clock;
class DocumentsFolder;
class QSqlDatabase;

/// The diary's SQLite database: entries, their media rows, the tag library and the mood
/// library, in quenlow/db/diary.db under the Documents folder.
///
/// Every method is synchronous and must run on the storage worker, the one thread that owns
/// the connection. The connection opens at the first statement; the schema is created or
/// upgraded then, once per object.
class DiaryDatabase final {
public:
    /// 6 added the search index.
    static constexpr int schemaVersion = 6;

    DiaryDatabase(std::shared_ptr<const DocumentsFolder> documents, std::shared_ptr<const Clock> clock);
    /// A database at an explicit file (the migration import builds one in a staging folder).
    DiaryDatabase(const QString& filePath, std::shared_ptr<const Clock> clock);
    ~DiaryDatabase();
    DiaryDatabase(const DiaryDatabase&) = delete;
    DiaryDatabase& operator=(const DiaryDatabase&) = delete;

    /// Live entries, newest first.
    QList<DiaryEntry> listEntries();
    /// Trashed entries, most recently trashed first, then newest first.
    QList<DiaryEntry> listTrashedEntries();
    /// The first `count` entries of listEntries(), read without the rest.
    QList<DiaryEntry> listNewestEntries(int count);
    /// How many live entries there are.
    qsizetype countEntries();
    /// The live entries whose creation time (local) passes `wanted`, newest first. Only the
    /// creation times of the others are read.
    QList<DiaryEntry> listEntriesCreatedWhen(const std::function<bool(const QDateTime& createdAt)>& wanted);
    /// The ids of the live (or trashed) entries whose title, text, tags, place or AI texts
    /// contain every word of the query, in the order of listEntries (or listTrashedEntries).
    /// Letter case does not matter, and a word is found anywhere, also inside other words and in
    /// scripts written without spaces. A query without words matches every entry.
    QStringList searchEntryIds(const QString& query, bool trashed);
    /// Builds the search index anew from the entries (it is kept in step with every write; the
    /// first start after an upgrade builds it once).
    void rebuildSearchIndex();
    QStringList listTagLibrary();
    QList<DiaryMood> listMoodLibrary();

    void insertEntry(const DiaryEntry& entry);
    /// Writes every field and the media list; fails, writing nothing, when the entry's row is
    /// gone.
    void updateEntry(const DiaryEntry& entry);
    /// Writes the entry as updateEntry does, for a move into the trash (trashedAt set) or out of
    /// it; fails, writing nothing, unless its row exists and is on the other side.
    void moveEntry(const DiaryEntry& entry);
    void deleteEntry(const QString& id);
    /// Deletes the rows of trashed entries in one transaction and returns their media records
    /// (for the caller to delete the files after the rows are gone). Fails, deleting nothing,
    /// when one of them is not in the trash (any more).
    QList<DiaryMedia> deleteTrashedEntries(const QStringList& ids);

    void upsertTagLibrary(const QStringList& tags);
    void saveMood(const DiaryMood& mood);
    /// Replaces the whole mood library (the built-in moods for an empty list) and moves every
    /// entry whose mood is gone to "neutral".
    void replaceMoodLibrary(const QList<DiaryMood>& moods);
    void resetMoodLibraryToDefaults();

    /// What SQLite's integrity and foreign key checks find wrong with the file; empty when it is
    /// sound.
    QStringList integrityProblems();

    /// Runs several operations as one transaction: all of them are written, or none.
    void runInTransaction(const std::function<void()>& work);

    /// Runs once before the schema of a file that holds an older diary is upgraded, with the file
    /// still as it was (the snapshot before an upgrade). A failure is logged; the upgrade goes on.
    void setBeforeSchemaUpgrade(std::function<void(int fromVersion)> hook);

    void close();
    bool isOpen() const;
    /// The path of the database file (asks the Documents folder; does not open anything).
    QString filePath() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

extern const Provider<DiaryDatabase> diaryDatabaseProvider;
