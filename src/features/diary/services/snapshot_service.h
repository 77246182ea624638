#pragma once

#include "core/state/async_state_holder.h"
#include "core/state/provider_container.h"
#include "core/storage/settings_controller.h"
#include "features/diary/data/local/diary_snapshots.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class Clock;
class DiaryDatabase;
class DocumentsFolder;

struct SnapshotRestoreResult {
    DiarySnapshot restored;
    /// The diary that the restore replaced, kept as a snapshot (nothing when there was none).
    std::optional<DiarySnapshot> previous;
};

/// Takes snapshots and brings one back. A restore replaces the data root by the same crash-safe
/// swap as the migration import (DiaryMigrationService::replaceDataRoot), so an interrupted
/// restore is finished or undone at the next start like an interrupted import. The current
/// diary is snapshotted first (with its settings, lost_and_found and an unsaved draft's media),
/// so a restore can itself be undone; the settings files and whatever else the data root holds
/// besides the diary stay as they are, an unsaved draft keeps its media, and what the snapshot's
/// lost_and_found held comes back beside what it holds now.
///
/// Synchronous and touching the disk: run it on the storage worker.
class DiarySnapshotService final {
public:
    DiarySnapshotService(std::shared_ptr<const DocumentsFolder> documents, std::shared_ptr<const Clock> clock);
    /// Over an explicit data root (tests, and the start before any container exists).
    DiarySnapshotService(QString dataRootPath, std::shared_ptr<const Clock> clock);

    DiarySnapshotStore store() const;

    /// Takes a snapshot and thins the rest.
    DiarySnapshot takeSnapshot(SnapshotReason reason) const;

    /// Replaces the diary with the named snapshot. The open database is closed on the way; the
    /// caller resets its database, repository and lists afterwards, whether this succeeded or not.
    SnapshotRestoreResult restore(DiaryDatabase& openDatabase, const QString& name) const;

    /// The newest snapshot that can be restored.
    std::optional<DiarySnapshot> newestRestorable() const;

private:
    QString m_root;
    std::shared_ptr<const Clock> m_clock;
};

/// What the settings page shows of the snapshots.
struct SnapshotOverview {
    QList<DiarySnapshot> snapshots; ///< newest first
    qint64 spaceUsed = 0;
};

/// The snapshots and the space they hold; reloads after its own operations. A restore goes
/// through DiaryReplacementController, which reloads this list afterwards.
class DiarySnapshotsController final : public AsyncStateHolder<SnapshotOverview> {
public:
    explicit DiarySnapshotsController(ProviderContainer& container);

    QFuture<DiarySnapshot> takeSnapshot();

protected:
    QFuture<SnapshotOverview> build() override;

private:
    ProviderContainer& m_container;
};

/// Whether the first start of each day takes a snapshot (on unless turned off).
class DailySnapshotsController final : public SettingsController<bool> {
public:
    explicit DailySnapshotsController(ProviderContainer& container);

    QFuture<void> setEnabled(bool enabled);

protected:
    QFuture<bool> build() override;

private:
    ProviderContainer& m_container;
};

/// Takes the day's snapshot on the storage worker when it is due (see
/// DiarySnapshotStore::takeDailyIfDue); its failure is only logged, as nothing waits for it.
void takeDailySnapshotInBackground(ProviderContainer& container);

extern const Provider<DiarySnapshotService> diarySnapshotServiceProvider;
extern const Provider<DiarySnapshotsController> diarySnapshotsControllerProvider;
extern const Provider<DailySnapshotsController> dailySnapshotsControllerProvider;
