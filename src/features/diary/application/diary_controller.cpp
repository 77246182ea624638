/*
 * Keeps the live entries, the trashed entries and the mood library in step with the database. A
 * write goes to the storage worker as one job that changes the repository and then reads the list
 * again, so no other job can come between the two. Back on the controller, the shared
 * DiaryRevision moves on and its signal makes the other lists reload, while the writing list takes
 * the list its own job brought back. Writes go through mutate(), except moveEntryToTrash(), which
 * repeats its steps because one kind of failure must not become the list's error.
 */
#include "features/diary/application/diary_controller.h"

#include "core/state/future_utils.h"
#include "core/storage/local_storage_service.h"
#include "core/storage/storage_worker.h"
#include "features/diary/application/diary_revision.h"

#include <variant>

const Provider<DiaryController> diaryControllerProvider("diaryControllerProvider", [](ProviderContainer& container) {
    return std::make_shared<DiaryController>(container);
});

const Provider<TrashDiaryController>
    trashDiaryControllerProvider("trashDiaryControllerProvider", [](ProviderContainer& container) {
        return std::make_shared<TrashDiaryController>(container);
    });

const Provider<MoodLibraryController>
    moodLibraryControllerProvider("moodLibraryControllerProvider", [](ProviderContainer& container) {
        return std::make_shared<MoodLibraryController>(container);
    });

// --- RepositoryListController -------------------------------------------------------------

template <typename Item>
RepositoryListController<Item>::RepositoryListController(ProviderContainer& container)
    : m_container(container)
    , m_revision(container.read(diaryRevisionProvider))
{
    // Another list's write changed what this one shows: load again, keeping the last data on
    // screen until the fresh list replaces it.
    QObject::connect(m_revision.get(), &DiaryRevision::changed, this, [this] {
        if (!m_announcing) {
            this->reload();
        }
    });
}

template <typename Item>
std::shared_ptr<StorageWorker> RepositoryListController<Item>::worker() const
{
    return m_container.read(storageWorkerProvider);
}

template <typename Item>
void RepositoryListController<Item>::announceWrite()
{
    // The flag is up only while advance() runs, so a changed signal that arrives in that time does
    // not make this list reload what its own job has just read.
    m_announcing = true;
    m_revision->advance();
    m_announcing = false;
}

template <typename Item>
template <typename Result>
QFuture<Result> RepositoryListController<Item>::mutate(std::function<Outcome<Result>(DiaryRepository&)> job)
{
    this->supersedeBuild();
    this->setLoading();
    // The provider is read here, not in the job, and the job shares ownership: it keeps its
    // repository even if the provider is reset before the worker reaches it.
    std::shared_ptr<DiaryRepository> repository = m_container.read(diaryRepositoryProvider);
    // The job touches only the repository. Whatever changes this object, such as its value or the
    // revision, waits for the continuation.
    return continueOn(this, worker()->submit([repository, job = std::move(job)] { return job(*repository); }),
                      [this](QFuture<Outcome<Result>> done) {
                          try {
                              // takeResult() throws the job's failure, so the revision moves on
                              // only after a job that succeeded.
                              Outcome<Result> outcome = takeResult(done);
                              announceWrite();
                              this->setData(std::move(outcome.list));
                              return std::move(outcome.result);
                          } catch (const AppException& error) {
                              this->setError(error);
                              throw;
                          }
                      });
}

// The member definitions stand in this .cpp, so a list of another item type needs its own line
// here. These lines do not instantiate the member template mutate(), which is instantiated by the
// calls below.
template class RepositoryListController<DiaryEntry>;
template class RepositoryListController<DiaryMood>;

namespace {

using Nothing = std::monostate;

} // namespace

// --- DiaryController ----------------------------------------------------------------------

DiaryController::DiaryController(ProviderContainer& container)
    : RepositoryListController(container)
{
}

QFuture<DiaryEntryList> DiaryController::build()
{
    std::shared_ptr<DiaryRepository> repository = container().read(diaryRepositoryProvider);
    return worker()->submit([repository] { return repository->listEntries(); });
}

QFuture<QStringList> DiaryController::searchEntryIds(const QString& query)
{
    std::shared_ptr<DiaryRepository> repository = container().read(diaryRepositoryProvider);
    // The false asks for live entries; the trash controller passes true. The search does not go
    // through mutate(), so no list shows loading or reloads.
    return worker()->submit([repository, query] { return repository->searchEntryIds(query, false); });
}

QFuture<DiaryEntry> DiaryController::addEntry(const DiaryEntryInput& input)
{
    // The input is captured by value because the job runs later on another thread, when the
    // caller's object may be gone.
    return mutate<DiaryEntry>([input](DiaryRepository& repository) {
        DiaryEntry created = repository.createEntry(input);
        return Outcome<DiaryEntry>{std::move(created), repository.listEntries()};
    });
}

QFuture<DiaryEntry> DiaryController::updateEntry(const DiaryEntry& entry, const DiaryEntryInput& input)
{
    return mutate<DiaryEntry>([entry, input](DiaryRepository& repository) {
        DiaryEntry changed = repository.updateEntry(entry, input);
        return Outcome<DiaryEntry>{std::move(changed), repository.listEntries()};
    });
}

QFuture<void> DiaryController::moveEntryToTrash(const DiaryEntry& entry)
{
    // Moving the files and writing the entry run as one job on the storage worker, so no other
    // write can come between them. A failed file move changes nothing and is not the list's
    // error; a failed write moves the files back and is.
    struct Result {
        std::optional<AppException> fileMoveFailure;
        std::optional<DiaryEntryList> list;
    };
    // Copied before setLoading() overwrites the value, because the continuation needs the earlier
    // state after a failed file move.
    const AsyncValue<DiaryEntryList> before = state();
    supersedeBuild();
    setLoading();
    std::shared_ptr<DiaryRepository> repository = container().read(diaryRepositoryProvider);
    QFuture<Result> moved = worker()->submit([entry, repository]() -> Result {
        try {
            repository->trashEntry(entry);
        } catch (const MediaFilesNotMovedError& error) {
            // Returned as a value, not thrown, so that the continuation can tell it from a failed
            // write. Only the AppException part is kept, so callers cannot catch it as
            // MediaFilesNotMovedError.
            return Result{AppException(error), std::nullopt};
        }
        return Result{std::nullopt, repository->listEntries()};
    });
    return continueOn(this, moved, [this, before](QFuture<Result> done) {
        Result result;
        try {
            result = takeResult(done);
        } catch (const AppException& error) {
            setError(error);
            throw;
        }
        if (result.fileMoveFailure) {
            setState(before.isLoading() ? AsyncValue<DiaryEntryList>::loading(before.value()) : before);
            throw *result.fileMoveFailure;
        }
        announceWrite();
        // The list is present here: the job fills either fileMoveFailure or list, and the first
        // case has already thrown.
        setData(std::move(*result.list));
    });
}

// --- TrashDiaryController -----------------------------------------------------------------

TrashDiaryController::TrashDiaryController(ProviderContainer& container)
    : RepositoryListController(container)
{
}

QFuture<DiaryEntryList> TrashDiaryController::build()
{
    std::shared_ptr<DiaryRepository> repository = container().read(diaryRepositoryProvider);
    return worker()->submit([repository] { return repository->listTrashedEntries(); });
}

QFuture<void> TrashDiaryController::restoreEntries(const DiaryEntryList& entries)
{
    // Shared because the job and the continuation both outlive this call, and atomic because the
    // worker thread sets it while the continuation reads it.
    auto restoredAny = std::make_shared<std::atomic<bool>>(false);
    QFuture<Nothing> done = mutate<Nothing>([entries, restoredAny](DiaryRepository& repository) {
        // With three entries and a failure at the second, the first stays restored, the flag is
        // true and the third is not tried. A failure at the first leaves the flag false.
        for (const DiaryEntry& entry : entries) {
            repository.restoreEntry(entry);
            *restoredAny = true;
        }
        return Outcome<Nothing>{Nothing{}, repository.listTrashedEntries()};
    });
    return continueOn(this, done, [this, restoredAny](QFuture<Nothing> finished) {
        try {
            takeResult(finished);
        } catch (const AppException&) {
            // Entries restored before the failure are live now; the live list should show them.
            if (*restoredAny) {
                // mutate() moves the revision on only after success, so a partly finished restore
                // has to do it here.
                announceWrite();
            }
            throw;
        }
    });
}

QFuture<QStringList> TrashDiaryController::searchEntryIds(const QString& query)
{
    std::shared_ptr<DiaryRepository> repository = container().read(diaryRepositoryProvider);
    return worker()->submit([repository, query] { return repository->searchEntryIds(query, true); });
}

QFuture<QStringList> TrashDiaryController::clearTrash(const DiaryEntryList& entries)
{
    // Returning before mutate() keeps an empty request from showing loading and from making the
    // other lists reload.
    if (entries.isEmpty()) {
        return readyFuture(QStringList());
    }
    return mutate<QStringList>([entries](DiaryRepository& repository) {
        // Files that could not be deleted are a result, not an exception, so mutate() still
        // announces the write and shows the fresh list.
        QStringList left = repository.deleteEntriesForGood(entries);
        return Outcome<QStringList>{std::move(left), repository.listTrashedEntries()};
    });
}

// --- MoodLibraryController ----------------------------------------------------------------

MoodLibraryController::MoodLibraryController(ProviderContainer& container)
    : RepositoryListController(container)
{
}

QFuture<DiaryMoodList> MoodLibraryController::build()
{
    std::shared_ptr<DiaryRepository> repository = container().read(diaryRepositoryProvider);
    return worker()->submit([repository] { return repository->listMoodLibrary(); });
}

QFuture<void> MoodLibraryController::saveMood(const DiaryMood& mood)
{
    // Outcome holds its result as a member, which cannot be void; Nothing fills that place and the
    // .then() step drops it to give a QFuture<void>.
    return mutate<Nothing>([mood](DiaryRepository& repository) {
               repository.saveMood(mood);
               return Outcome<Nothing>{Nothing{}, repository.listMoodLibrary()};
           })
        .then([](Nothing) {});
}

QFuture<DiaryMood> MoodLibraryController::createMood(const QString& emoji, const QString& label)
{
    // Taken before mutate() sets the value to loading. The job reads the library itself only when
    // no list is loaded.
    const std::optional<DiaryMoodList> loaded = state().value();
    DiaryMood mood;
    mood.id = QStringLiteral("custom_") + LocalStorageService::newUuid();
    mood.emoji = emoji.trimmed();
    mood.label = label.trimmed();
    mood.isDefault = false;
    return mutate<DiaryMood>([loaded, mood](DiaryRepository& repository) mutable {
        const DiaryMoodList current = loaded ? *loaded : repository.listMoodLibrary();
        int next = 0;
        for (const DiaryMood& existing : current) {
            // One past the highest order in use, not the number of moods: orders 0, 1 and 4 give
            // 5, and an empty library gives 0.
            next = std::max(next, existing.sortOrder + 1);
        }
        mood.sortOrder = next;
        repository.saveMood(mood);
        return Outcome<DiaryMood>{mood, repository.listMoodLibrary()};
    });
}

QFuture<void> MoodLibraryController::resetToDefaults()
{
    // If the job fails, the .then() step is skipped and the exception passes on to the returned
    // future.
    return mutate<Nothing>([](DiaryRepository& repository) {
               repository.resetMoodLibraryToDefaults();
               return Outcome<Nothing>{Nothing{}, repository.listMoodLibrary()};
           })
        .then([](Nothing) {});
}
