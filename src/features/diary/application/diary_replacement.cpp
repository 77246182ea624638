#include "features/diary/application/diary_replacement.h"

#include "core/platform/documents_folder.h"
#include "core/state/future_utils.h"
#include "core/storage/data_root.h"
#include "core/storage/data_root_lock.h"
#include "core/storage/local_storage_service.h"
#include "core/storage/storage_worker.h"
#include "features/diary/application/diary_controller.h"
#include "features/diary/data/diary_repository.h"
#include "features/diary/data/local/diary_database.h"

#include <QtConcurrent/QtConcurrentRun>

const Provider<DiaryReplacementController>
    diaryReplacementControllerProvider("diaryReplacementControllerProvider", [](ProviderContainer& container) {
        return std::make_shared<DiaryReplacementController>(container);
    });

DiaryWriterBusyError::DiaryWriterBusyError()
    : AppException(QStringLiteral("Another quenlow is writing the diary (a command that is still running). Wait for "
                                  "it to end, then try again."))
{
}

DiaryReplacementController::DiaryReplacementController(ProviderContainer& container)
    : m_container(container)
{
}

template <typename T, typename Job>
QFuture<T> DiaryReplacementController::replace(Job job)
{
    if (m_busy) {
        return failedFuture<T>(AppException(QStringLiteral("The diary is already being replaced.")));
    }
    // The data root is replaced only by whoever holds the instance lock: the window holds it for
    // its whole run and handed it over; a command that writes holds it while it runs.
    auto lock = m_container.read(dataRootLockProvider);
    if (lock->tryLock() == DataRootLock::Result::heldElsewhere) {
        return failedFuture<T>(DiaryWriterBusyError());
    }
    setBusy(true);
    // The lock goes with the job, so it is held until the data root is in place.
    QFuture<T> done = m_container.read(storageWorkerProvider)->submit([job = std::move(job), lock] { return job(); });
    return continueOn(this, done, [this](QFuture<T> finished) {
        openReplacedDiary();
        setBusy(false);
        return takeResult(finished);
    });
}

QFuture<MigrationImportResult> DiaryReplacementController::importPackage(const QString& folder,
                                                                         MigrationProgressCallback progress)
{
    auto database = m_container.read(diaryDatabaseProvider);
    auto storage = m_container.read(localStorageServiceProvider);
    auto migration = m_container.read(diaryMigrationServiceProvider);
    return replace<MigrationImportResult>([database, storage, migration, folder, progress = std::move(progress)] {
        return migration->importPackage(*database, folder, *storage, progress);
    });
}

QFuture<SnapshotRestoreResult> DiaryReplacementController::restoreSnapshot(const QString& name)
{
    auto service = m_container.read(diarySnapshotServiceProvider);
    auto database = m_container.read(diaryDatabaseProvider);
    return replace<SnapshotRestoreResult>([service, database, name] { return service->restore(*database, name); });
}

void DiaryReplacementController::setBusy(bool busy)
{
    if (m_busy != busy) {
        m_busy = busy;
        Q_EMIT busyChanged(busy);
    }
}

void DiaryReplacementController::openReplacedDiary()
{
    // The repository watches the database, so it is made anew with it. The lists stay the same
    // objects and load again, so every screen observing them shows the new data.
    m_container.reset(diaryDatabaseProvider);
    m_container.reset(diaryRepositoryProvider);
    m_container.reset(diaryControllerProvider);
    m_container.reset(trashDiaryControllerProvider);
    m_container.reset(moodLibraryControllerProvider);
    m_container.reset(diarySnapshotsControllerProvider);
}

QFuture<std::optional<DamagedDiary>> findDamagedDiary(ProviderContainer& container, DiaryCheck depth)
{
    auto service = container.read(diarySnapshotServiceProvider);
    const QString root = dataRoot::rootPath(*container.read(documentsFolderProvider));
    const auto find = [service, root, depth]() -> std::optional<DamagedDiary> {
        const std::optional<QString> problem = depth == DiaryCheck::opening ? DiarySnapshotStore::openingProblem(root)
                                                                            : DiarySnapshotStore::diaryProblem(root);
        if (!problem) {
            return std::nullopt;
        }
        const std::optional<DiarySnapshot> snapshot = service->newestRestorable();
        if (!snapshot) {
            return std::nullopt;
        }
        return DamagedDiary{*problem, *snapshot};
    };
    if (depth == DiaryCheck::opening) {
        return container.read(storageWorkerProvider)->submit(find);
    }
    // Its own read-only connection, on a pool thread: the storage worker stays free for the
    // lists.
    return QtConcurrent::run(find);
}
