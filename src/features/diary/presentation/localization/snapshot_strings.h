#pragma once

#include "app/localization/localized_strings.h"

enum class SnapshotReason;

/// The texts of the diary's snapshots: the settings page's data section and the start screen
/// of a diary whose database cannot be opened.
class AppException;

class SnapshotStrings final : public LocalizedStrings {
public:
    using LocalizedStrings::LocalizedStrings;

    QString snapshotsTitle() const;
    QString snapshotsHint() const;
    QString dailySnapshots() const;
    QString dailySnapshotsHint() const;
    QString dailySnapshotsUpdated() const;
    /// "Failed to update daily snapshots: {error}".
    QString dailySnapshotsUpdateFailed(const QString& error) const;
    /// "{count} snapshots · {MB} MB of their own" (megabytes with one decimal).
    QString snapshotsSpace(int count, qint64 bytes) const;
    QString noSnapshots() const;
    QString reasonLabel(SnapshotReason reason) const;
    /// "{count} entries".
    QString entryCount(int count) const;
    QString databaseOnly() const;
    QString damagedSnapshot() const;
    QString takeSnapshot() const;
    QString snapshotTaken() const;
    /// "Snapshot failed: {error}".
    QString snapshotFailed(const QString& error) const;
    QString restoreSnapshot() const;
    QString restoreSnapshotTitle() const;
    /// The confirmation, naming the snapshot's time.
    QString restoreSnapshotMessage(const QString& time) const;
    QString confirmRestoreSnapshot() const;
    /// "Snapshot restored: {count} entries."
    QString snapshotRestored(int count) const;
    /// "Restore failed: {error}".
    QString restoreFailed(const QString& error) const;

    QString damagedDiaryTitle() const;
    /// Why the diary cannot be opened, and the snapshot offered in its place.
    QString damagedDiaryMessage(const QString& problem, const QString& time, int entryCount) const;
    QString restoreNewestSnapshot() const;
    QString openAnyway() const;

    /// Why the diary cannot be replaced now: another quenlow (a command) is writing it.
    QString anotherQuenlowIsWriting() const;
    /// The text of a replacement's failure (an import, a restore): the error's own text, or
    /// anotherQuenlowIsWriting when the data root was held elsewhere.
    QString replacementFailure(const AppException& error) const;
};
