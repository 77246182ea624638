#pragma once

#include "core/state/provider_container.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Clock;

/// Why a snapshot was taken; stored by name in its manifest ("daily", "pre_import", ...).
enum class SnapshotReason {
    daily,      ///< the first start of a day
    manual,     ///< asked for (the command line)
    preImport,  ///< before a migration import replaced the diary
    preUpgrade, ///< before the database's schema was upgraded
    preRestore, ///< the diary that a restore replaced, so that the restore can be undone
};

QString snapshotReasonName(SnapshotReason reason);
std::optional<SnapshotReason> snapshotReasonFromName(const QString& name);

/// How a snapshot holds the media files its database names.
enum class SnapshotMedia {
    hardLinks,    ///< second names of the live files: no extra space
    copies,       ///< the file system has no hard links; the files were copied
    databaseOnly, ///< neither: the copies would not have fitted, so only the database is kept
};

QString snapshotMediaName(SnapshotMedia media);

/// One finished snapshot, as its manifest describes it.
struct DiarySnapshot {
    QString name; ///< the folder's name, e.g. "2026-12-15T09-30-00"
    QString path;
    QDateTime createdAt;
    SnapshotReason reason = SnapshotReason::manual;
    int entryCount = 0;   ///< live entries
    int trashedCount = 0; ///< entries in the trash
    int mediaCount = 0;   ///< media files the snapshot holds
    int mediaMissing = 0; ///< media rows whose file was already gone (or lay outside the data root)
    SnapshotMedia media = SnapshotMedia::hardLinks;
    qint64 databaseBytes = 0;
    qint64 mediaBytes = 0; ///< the size of the media files, whether linked or copied
    /// The space the snapshot took when it was made: the database and copied media.
    qint64 addedBytes = 0;
    /// The database passed SQLite's integrity check. Only a snapshot of a diary that was already
    /// damaged (taken before a restore replaced it) can fail it; it keeps the damaged file's bytes.
    bool databaseSound = true;

    QString databaseFile() const;
    /// Whether it can be restored: its database passed the check.
    bool isRestorable() const { return databaseSound; }
};

/// The file system services a snapshot uses, replaceable where a test needs a volume that this
/// machine does not have (one without hard links, or nearly full).
struct SnapshotVolume {
    /// Gives a file a second name; false when the file system cannot.
    std::function<bool(const QString& source, const QString& target)> hardLink;
    /// The bytes free for new files on the volume of a folder (negative: unknown).
    std::function<qint64(const QString& folder)> freeBytes;
    /// The bytes copies must leave free on that volume.
    std::function<qint64(const QString& folder)> reserveBytes;

    static SnapshotVolume system();
};

/// Snapshots of the diary in a folder beside the data root ("quenlow_snapshots" next to
/// "quenlow", so on the same volume and outside what an import replaces). Each snapshot is a
/// folder named by its local time with the database (copied with VACUUM INTO and checked with
/// PRAGMA integrity_check), the media files that database names at their place below the data
/// root (as hard links, so they cost no space and outlive the live files being trashed, moved
/// or deleted), and manifest.json. A snapshot is built under a hidden name and renamed once its
/// manifest is written, so a half-made one is never listed.
///
/// Thinning keeps one snapshot for each of the 7 latest days, of the 4 latest weeks and of the
/// 12 latest months that have one (the newest daily or asked-for one, else the newest other),
/// and the first and the last of each of those days; every snapshot of the last 24 hours; every
/// snapshot asked for or taken before an import, a restore or a schema upgrade for 30 days; and
/// always the newest one that can be restored. A snapshot that cannot be restored is kept for
/// those 30 days only. Each snapshot is built under a lock beside its hidden folder, so that
/// thinning in another process never removes a snapshot that is still being made.
///
/// Synchronous and touching the disk: run it on the storage worker.
class DiarySnapshotStore final {
public:
    static constexpr int keptDays = 7;
    static constexpr int keptWeeks = 4;
    static constexpr int keptMonths = 12;
    static constexpr int keptSafetyDays = 30;
    static constexpr int keptRecentHours = 24;

    DiarySnapshotStore(QString dataRootPath, std::shared_ptr<const Clock> clock,
                       SnapshotVolume volume = SnapshotVolume::system());

    /// The snapshots folder of a data root: "{root}_snapshots" beside it.
    static QString folderFor(const QString& dataRootPath);
    QString folder() const;
    QString dataRootPath() const { return m_root; }

    /// Takes a snapshot of the diary now. Throws when there is no database yet, or when the
    /// database cannot be read or its copy fails the check, except before a restore or an import:
    /// a damaged diary is then kept as its bytes, marked as not restorable. Before a restore or an
    /// import it also throws, keeping nothing, when the media could be neither linked nor copied
    /// (the snapshot would hold the database alone while the replacement deletes the files).
    /// alsoKeep names files and folders below the data root that the snapshot holds besides the
    /// diary's media, at the same place (the settings, what a repair set aside, a draft's media).
    DiarySnapshot take(SnapshotReason reason, const QStringList& alsoKeep = {}) const;

    /// Takes a daily snapshot unless daily snapshots are off, the diary has no database yet, or
    /// a snapshot of today exists; thins afterwards. Nothing when none was due.
    std::optional<DiarySnapshot> takeDailyIfDue() const;

    /// The finished snapshots, newest first.
    QList<DiarySnapshot> list() const;
    std::optional<DiarySnapshot> find(const QString& name) const;

    /// Removes what thinning lets go and what an interrupted snapshot left; returns the names
    /// of the snapshots removed.
    QStringList thin() const;
    /// The names of the snapshots that thinning lets go at the time now.
    static QStringList namesToThin(const QList<DiarySnapshot>& snapshots, const QDateTime& now);

    /// The space held by the snapshots alone: what deleting all of them would free (a media file
    /// that the live diary still names costs nothing).
    qint64 spaceUsed() const;

    /// Whether the first start of a day takes a snapshot (the settings file
    /// "snapshot_settings.json"; on unless turned off).
    bool dailyEnabled() const;
    void setDailyEnabled(bool enabled) const;

    /// The media files a database names (its path column), read with a connection of its own.
    static QStringList mediaPathsOf(const QString& databaseFile);
    /// Why the database file cannot be used (it cannot be opened or read, or fails the quick
    /// check); nothing when it is sound or does not exist.
    static std::optional<QString> databaseProblem(const QString& databaseFile);
    /// The quick form for a start: only whether the file opens as a database and its schema can
    /// be read (a file that is no database, a damaged header or schema).
    static std::optional<QString> schemaProblem(const QString& databaseFile);
    /// Why the diary of a data root is not whole: its database file is missing or empty while
    /// media files are there (which a first start never has), or the database is damaged (see
    /// databaseProblem). Nothing for a sound diary, and for a data root without any diary yet.
    static std::optional<QString> diaryProblem(const QString& dataRootPath);
    /// Only the first half of diaryProblem: the database file missing or empty beside media.
    static std::optional<QString> missingDatabaseProblem(const QString& dataRootPath);
    /// What can be found without reading the whole file: missingDatabaseProblem, or
    /// schemaProblem of the database.
    static std::optional<QString> openingProblem(const QString& dataRootPath);

private:
    QString m_root;
    std::shared_ptr<const Clock> m_clock;
    SnapshotVolume m_volume;
};

/// The snapshot store of this run's data root.
extern const Provider<DiarySnapshotStore> diarySnapshotStoreProvider;
