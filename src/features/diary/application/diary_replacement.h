#pragma once

#include "core/errors/app_exception.h"
#include "core/state/provider_container.h"
#include "features/diary/services/migration_service.h"
#include "features/diary/services/snapshot_service.h"

#include <QFuture>
#include <QObject>
#include <QString>

/// The failure of a replacement that another quenlow keeps from starting (a command that writes
/// the diary and still runs); screens say so in their own words.
class DiaryWriterBusyError final : public AppException {
public:
    DiaryWriterBusyError();
    void raise() const override { throw *this; }
    DiaryWriterBusyError* clone() const override { return new DiaryWriterBusyError(*this); }
};

/// The one way the running app replaces the whole diary: a migration import, and a snapshot
/// restore (from the settings page or the damaged-diary screen). It takes the data-root lock
/// (the window's, handed over at start; refused with DiaryWriterBusyError while a command that
/// writes holds it), runs the job on the storage worker, relays its progress, and afterwards,
/// also after a failure (the database was closed on the way), opens the diary now in place:
/// the database and repository are made anew, every list and the mood library load again, and
/// so does the snapshot list. One replacement at a time.
class DiaryReplacementController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiaryReplacementController)

public:
    explicit DiaryReplacementController(ProviderContainer& container);

    /// Whether a replacement is under way.
    bool isBusy() const { return m_busy; }

    /// Replaces the diary with the migration package in folder. progress is called on the
    /// storage worker's thread.
    QFuture<MigrationImportResult> importPackage(const QString& folder, MigrationProgressCallback progress = {});
    /// Replaces the diary with the named snapshot; the current diary becomes a snapshot first.
    QFuture<SnapshotRestoreResult> restoreSnapshot(const QString& name);

Q_SIGNALS:
    void busyChanged(bool busy);

private:
    template <typename T, typename Job>
    QFuture<T> replace(Job job);
    void setBusy(bool busy);
    /// Every holder that shows the diary loads it again from the data root now in place.
    void openReplacedDiary();

    ProviderContainer& m_container;
    bool m_busy = false;
};

extern const Provider<DiaryReplacementController> diaryReplacementControllerProvider;
