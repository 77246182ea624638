#pragma once

#include "core/errors/app_exception.h"
#include "core/state/provider_container.h"
#include "features/diary/services/migration_service.h"
#include "features/diary/services/snapshot_service.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <optional>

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

/// What a start found wrong with the diary's database, and the snapshot that can take its place.
struct DamagedDiary {
    QString problem; ///< SQLite's own words, or that the file is missing or empty
    DiarySnapshot snapshot;
};

/// How far a look at the diary's database goes.
enum class DiaryCheck {
    /// A file missing or empty beside the diary's media, or one whose schema cannot be read: a
    /// few milliseconds, on the storage worker, soon enough to wait for before the first screen.
    opening,
    /// Also SQLite's quick check, which reads every page once (damaged pages beyond the schema):
    /// 40 to 70 ms for ten years of entries, so it runs on a thread of its own beside the
    /// storage worker, after the first screen.
    pages,
};

/// Looks at the diary's database: nothing when it is sound (or there is no diary yet), or when
/// no snapshot could take its place.
QFuture<std::optional<DamagedDiary>> findDamagedDiary(ProviderContainer& container,
                                                      DiaryCheck depth = DiaryCheck::opening);
