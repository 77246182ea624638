#pragma once

#include "core/state/async_state_holder.h"
#include "core/state/provider_container.h"
#include "features/diary/data/diary_repository.h"

#include <functional>
#include <memory>

class DiaryRevision;
class StorageWorker;

using DiaryEntryList = QList<DiaryEntry>;
using DiaryMoodList = QList<DiaryMood>;

/// A list the screens observe, loaded from the repository on the storage worker. Its own
/// operations show loading while they run and end with a list read fresh from the database.
/// Every successful write moves the diary revision on; the other lists load again when it moves.
template <typename Item>
class RepositoryListController : public AsyncStateHolder<QList<Item>> {
public:
    explicit RepositoryListController(ProviderContainer& container);

protected:
    /// What an operation's job hands back: the caller's result and the fresh list.
    template <typename Result>
    struct Outcome {
        Result result;
        QList<Item> list;
    };

    /// Runs job on the storage worker as one step with the value loading. On success the diary
    /// revision moves on, the list becomes the data and the job's result is returned; on failure
    /// the value becomes the error, which is passed on.
    template <typename Result>
    QFuture<Result> mutate(std::function<Outcome<Result>(DiaryRepository&)> job);

    ProviderContainer& container() const { return m_container; }
    std::shared_ptr<StorageWorker> worker() const;
    /// Moves the diary revision on after a write, so every other list loads again.
    void announceWrite();

private:
    ProviderContainer& m_container;
    std::shared_ptr<DiaryRevision> m_revision;
    bool m_announcing = false;
};

/// The live entries, newest first.
class DiaryController final : public RepositoryListController<DiaryEntry> {
public:
    explicit DiaryController(ProviderContainer& container);

    QFuture<DiaryEntry> addEntry(const DiaryEntryInput& input);
    QFuture<DiaryEntry> updateEntry(const DiaryEntry& entry, const DiaryEntryInput& input);
    /// Moves the entry's files into the trash folders and stores it as trashed. When the write
    /// fails the files go back; when a file cannot be moved, nothing changes.
    QFuture<void> moveEntryToTrash(const DiaryEntry& entry);
    /// The ids of the live entries that contain every word of the query, newest first. Reads
    /// only: the list's value does not change.
    QFuture<QStringList> searchEntryIds(const QString& query);

protected:
    QFuture<DiaryEntryList> build() override;
};

/// The trashed entries, most recently trashed first.
class TrashDiaryController final : public RepositoryListController<DiaryEntry> {
public:
    explicit TrashDiaryController(ProviderContainer& container);

    /// Brings the entries back one by one, files first; stops at the first failure (entries
    /// restored before it stay restored).
    QFuture<void> restoreEntries(const DiaryEntryList& entries);
    /// Deletes the entries for good: their rows in one transaction, then their files. Gives the
    /// files that could not be deleted (the entries are gone all the same). An empty list does
    /// nothing.
    QFuture<QStringList> clearTrash(const DiaryEntryList& entries);
    /// The ids of the trashed entries holding every word of the query, like the live list's
    /// search; reads only.
    QFuture<QStringList> searchEntryIds(const QString& query);

protected:
    QFuture<DiaryEntryList> build() override;
};

/// The mood library, in library order.
class MoodLibraryController final : public RepositoryListController<DiaryMood> {
public:
    explicit MoodLibraryController(ProviderContainer& container);

    QFuture<void> saveMood(const DiaryMood& mood);
    /// A new user mood ("custom_" id, placed after the last mood).
    QFuture<DiaryMood> createMood(const QString& emoji, const QString& label);
    QFuture<void> resetToDefaults();

protected:
    QFuture<DiaryMoodList> build() override;
};

extern const Provider<DiaryController> diaryControllerProvider;
extern const Provider<TrashDiaryController> trashDiaryControllerProvider;
extern const Provider<MoodLibraryController> moodLibraryControllerProvider;
