#include "features/diary/services/snapshot_service.h"

#include "core/errors/app_exception.h"
#include "core/platform/clock.h"
#include "core/platform/documents_folder.h"
#include "core/storage/data_root.h"
#include "core/storage/file_copy.h"
#include "core/storage/root_confinement.h"
#include "core/storage/storage_worker.h"
#include "features/diary/data/local/diary_database.h"
#include "features/diary/data/local/snapshot_log.h"
#include "features/diary/services/diary_data_check.h"
#include "features/diary/services/draft_recovery.h"
#include "features/diary/services/migration_service.h"
#include "features/diary/services/replaced_diary.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

const Provider<DiarySnapshotService>
    diarySnapshotServiceProvider("diarySnapshotServiceProvider", [](ProviderContainer& container) {
        return std::make_shared<DiarySnapshotService>(container.read(documentsFolderProvider),
                                                      container.read(clockProvider));
    });

const Provider<DiarySnapshotsController>
    diarySnapshotsControllerProvider("diarySnapshotsControllerProvider", [](ProviderContainer& container) {
        return std::make_shared<DiarySnapshotsController>(container);
    });

const Provider<DailySnapshotsController>
    dailySnapshotsControllerProvider("dailySnapshotsControllerProvider", [](ProviderContainer& container) {
        return std::make_shared<DailySnapshotsController>(container);
    });

namespace {

const QString databaseRelative = QStringLiteral("db/diary.db");
const QString mediaRelative = QStringLiteral("user_data");

/// Gives a file a second name at relative below target (a hard link where the volume allows
/// one, else a copy on the disk), making its folder, and notes that folder (relative to target).
void placeFile(const QString& file, const QString& target, const QString& relative, QSet<QString>& folders)
{
    const QString destination = QDir(target).filePath(relative);
    const QString parent = QFileInfo(destination).absolutePath();
    if (!QDir().mkpath(parent)) {
        throw AppException(QStringLiteral("Cannot create directory, path = '%1'").arg(parent));
    }
    folders.insert(QDir(target).relativeFilePath(parent));
    linkOrCopyFile(file, destination);
}

/// Gives every file below source a name at the same place below target (a hard link where the
/// volume allows one, else a copy on the disk), and notes the folders that gained entries
/// (relative to target).
void linkTree(const QString& source, const QString& target, const QString& relativeBase, QSet<QString>& folders)
{
    QDirIterator it(source, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString below = QDir(source).relativeFilePath(file);
        placeFile(file, target, relativeBase.isEmpty() ? below : relativeBase + u'/' + below, folders);
    }
}

/// The first thing below folder that is neither a regular file nor a folder (a link, a pipe, a
/// device), links not followed.
std::optional<QString> foreignMediaEntry(const QString& folder)
{
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        if (info.isSymLink() || info.isJunction() || (!info.isFile() && !info.isDir())) {
            return path;
        }
    }
    return std::nullopt;
}

} // namespace

DiarySnapshotService::DiarySnapshotService(std::shared_ptr<const DocumentsFolder> documents,
                                           std::shared_ptr<const Clock> clock)
    : DiarySnapshotService(dataRoot::rootPath(*documents), std::move(clock))
{
}

DiarySnapshotService::DiarySnapshotService(QString dataRootPath, std::shared_ptr<const Clock> clock)
    : m_root(QDir::cleanPath(std::move(dataRootPath)))
    , m_clock(std::move(clock))
{
}

DiarySnapshotStore DiarySnapshotService::store() const
{
    return DiarySnapshotStore(m_root, m_clock);
}

DiarySnapshot DiarySnapshotService::takeSnapshot(SnapshotReason reason) const
{
    const DiarySnapshotStore snapshots = store();
    DiarySnapshot taken = snapshots.take(reason);
    snapshots.thin();
    return taken;
}

std::optional<DiarySnapshot> DiarySnapshotService::newestRestorable() const
{
    for (const DiarySnapshot& snapshot : store().list()) {
        if (snapshot.isRestorable()) {
            return snapshot;
        }
    }
    return std::nullopt;
}

SnapshotRestoreResult DiarySnapshotService::restore(DiaryDatabase& openDatabase, const QString& name) const
{
    const DiarySnapshotStore snapshots = store();
    const std::optional<DiarySnapshot> found = snapshots.find(name);
    if (!found) {
        throw AppException(QStringLiteral("There is no snapshot named '%1'.").arg(name));
    }
    if (!found->isRestorable()) {
        throw AppException(
            QStringLiteral("The snapshot '%1' holds a damaged database and cannot be restored.").arg(name));
    }
    // The snapshot may have suffered since it was taken: it must be sound before anything moves.
    if (const std::optional<QString> problem = DiarySnapshotStore::databaseProblem(found->databaseFile())) {
        throw AppException(
            QStringLiteral("The snapshot '%1' cannot be restored: its database is damaged (%2).").arg(name, *problem));
    }

    // A snapshot folder can be copied in by hand: what it brings into the diary must be the
    // diary's own files, not links to files elsewhere (which the live diary would then move
    // and delete) nor pipes or devices.
    if (const std::optional<QString> foreign = foreignMediaEntry(QDir(found->path).filePath(mediaRelative))) {
        throw AppException(QStringLiteral("The snapshot '%1' cannot be restored: '%2' is not a regular file (a link, "
                                          "a pipe or a device); a snapshot holds only the diary's own files.")
                               .arg(name, *foreign));
    }

    SnapshotRestoreResult result;
    result.restored = *found;
    openDatabase.close();
    if (QFileInfo(QDir(m_root).filePath(databaseRelative)).isFile()) {
        result.previous = snapshots.take(SnapshotReason::preRestore, keptBeforeReplacement(m_root));
        qCDebug(lcSnapshots).noquote() << "Restore: the current diary is kept as a snapshot";
    }

    const QString snapshotPath = found->path;
    const QString root = m_root;
    const SnapshotMedia media = found->media;
    DiaryMigrationService::replaceDataRoot(
        openDatabase, root, m_clock->nowMillis(), snapshotPath,
        [&](const QString& staging) {
            QSet<QString> folders;
            const QString database = QDir(staging).filePath(databaseRelative);
            if (!QDir().mkpath(QFileInfo(database).absolutePath())) {
                throw AppException(QStringLiteral("Cannot create directory, path = '%1'").arg(database));
            }
            // A copy, never a link: the restored diary is written to, the snapshot stays as it was.
            copyFileContents(found->databaseFile(), database, {}, CopyFlush::toDisk);
            folders.insert(QStringLiteral("db"));
            linkTree(QDir(snapshotPath).filePath(mediaRelative), staging, mediaRelative, folders);
            if (media == SnapshotMedia::databaseOnly) {
                // The snapshot kept no files: the ones its database names come from the current
                // diary, where they still are.
                const RootConfinement confinement(root);
                for (const QString& path : DiarySnapshotStore::mediaPathsOf(database)) {
                    const QString relative = QDir(root).relativeFilePath(path);
                    const QString destination = QDir(staging).filePath(relative);
                    const QFileInfo info(path);
                    if (relative.startsWith(QStringLiteral("..")) || info.isSymLink() || !info.isFile() ||
                        !confinement.holds(path) || QFileInfo::exists(destination)) {
                        continue;
                    }
                    QDir().mkpath(QFileInfo(destination).absolutePath());
                    folders.insert(QDir(staging).relativeFilePath(QFileInfo(destination).absolutePath()));
                    linkOrCopyFile(path, destination);
                }
            }
            // An unsaved draft's media live in the media folders before the entry is saved, named
            // by the draft alone: they stay for the draft, whatever the snapshot's database says.
            for (const QString& path : DraftRecoveryStorage::mediaPathsUnder(root)) {
                const QString relative = QDir(root).relativeFilePath(path);
                const QString destination = QDir(staging).filePath(relative);
                const QFileInfo info(path);
                if (relative.startsWith(QStringLiteral("..")) || info.isSymLink() || !info.isFile() ||
                    QFileInfo::exists(destination)) {
                    continue;
                }
                placeFile(path, staging, relative, folders);
            }
            // What a repair had set aside before the snapshot was taken comes back beside what
            // was set aside since.
            const QString snapshotLost = QDir(snapshotPath).filePath(DiaryDataCheck::lostAndFoundName());
            if (QFileInfo(snapshotLost).isDir()) {
                QDirIterator lost(snapshotLost, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                                  QDirIterator::Subdirectories);
                while (lost.hasNext()) {
                    const QString file = lost.next();
                    const QString relative =
                        DiaryDataCheck::lostAndFoundName() + u'/' + QDir(snapshotLost).relativeFilePath(file);
                    if (!QFileInfo::exists(QDir(root).filePath(relative))) {
                        placeFile(file, staging, relative, folders);
                    }
                }
            }
            // Everything else the data root holds (the settings, lost and found) stays: a restore
            // brings back the diary, not last month's theme or passcode. The snapshot taken before
            // an import still holds the settings the import replaced, for whoever wants them.
            const QStringList others =
                QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QString& other : others) {
                if (other == u"db" || other == mediaRelative || other.startsWith(u'.')) {
                    continue;
                }
                const QString path = QDir(root).filePath(other);
                if (QFileInfo(path).isDir()) {
                    linkTree(path, staging, other, folders);
                } else if (QFileInfo(path).isFile()) {
                    linkOrCopyFile(path, QDir(staging).filePath(other));
                }
            }
            qCDebug(lcSnapshots).noquote() << "Restore: the restored data root is built";
            return folders;
        },
        [](MigrationProgress::Stage stage) {
            if (stage == MigrationProgress::Stage::rootSetAside) {
                qCDebug(lcSnapshots).noquote() << "Restore: the previous data root is set aside";
            } else if (stage == MigrationProgress::Stage::rootReplaced) {
                qCDebug(lcSnapshots).noquote() << "Restore: the restored data root is in place";
            }
        });
    snapshots.thin();
    qCDebug(lcSnapshots).noquote() << "Restore: finished";
    return result;
}

// DiarySnapshotsController

DiarySnapshotsController::DiarySnapshotsController(ProviderContainer& container)
    : m_container(container)
{
}

QFuture<SnapshotOverview> DiarySnapshotsController::build()
{
    auto service = m_container.read(diarySnapshotServiceProvider);
    return m_container.read(storageWorkerProvider)->submit([service] {
        const DiarySnapshotStore store = service->store();
        return SnapshotOverview{store.list(), store.spaceUsed()};
    });
}

QFuture<DiarySnapshot> DiarySnapshotsController::takeSnapshot()
{
    auto service = m_container.read(diarySnapshotServiceProvider);
    QFuture<DiarySnapshot> taken = m_container.read(storageWorkerProvider)->submit([service] {
        return service->takeSnapshot(SnapshotReason::manual);
    });
    return continueOn(this, taken, [this](QFuture<DiarySnapshot> done) {
        reload();
        return takeResult(done);
    });
}

// DailySnapshotsController

DailySnapshotsController::DailySnapshotsController(ProviderContainer& container)
    : SettingsController(container.read(storageWorkerProvider))
    , m_container(container)
{
}

QFuture<bool> DailySnapshotsController::build()
{
    auto service = m_container.read(diarySnapshotServiceProvider);
    return load([service] { return service->store().dailyEnabled(); });
}

QFuture<void> DailySnapshotsController::setEnabled(bool enabled)
{
    auto service = m_container.read(diarySnapshotServiceProvider);
    return update(enabled, true, [service, enabled] { service->store().setDailyEnabled(enabled); });
}

void takeDailySnapshotInBackground(ProviderContainer& container)
{
    auto service = container.read(diarySnapshotServiceProvider);
    QFuture<bool> taken = container.read(storageWorkerProvider)->submit([service] {
        try {
            return service->store().takeDailyIfDue().has_value();
        } catch (const AppException& error) {
            qCWarning(lcSnapshots).noquote() << "The daily snapshot failed:" << error.message();
        }
        return false;
    });
    // Only a list already on screen learns of it; nobody else waits for the daily snapshot.
    continueOn(&container, taken, [&container](QFuture<bool> done) {
        if (done.resultCount() > 0 && done.result() && container.exists(diarySnapshotsControllerProvider)) {
            container.read(diarySnapshotsControllerProvider)->reload();
        }
    });
}
