/*
 * Words the snapshot settings and the damaged-diary screen in English and Chinese. Fixed texts
 * pass both wordings to pick, English first; texts with values mostly branch on isChinese and fill
 * numbered markers through QString::arg. The class adds no fields and its methods are const, so
 * they can be called in any order. English sentences that count diary entries take the phrase from
 * entryCount, which keeps singular and plural in one place, and replacementFailure turns a caught
 * exception into a line to show.
 */
#include "features/diary/presentation/localization/snapshot_strings.h"

#include "features/diary/application/diary_replacement.h"
#include "features/diary/data/local/diary_snapshots.h"

QString SnapshotStrings::snapshotsTitle() const
{
    return pick(u"Snapshots", u"快照");
}

QString SnapshotStrings::snapshotsHint() const
{
    return pick(u"A copy of the diary is kept beside it every day and before each import. Photos, videos and voice "
                u"notes are shared with the diary, so they take no extra space.",
                u"每天以及每次导入前，都会在日记旁保存一份副本。照片、视频和录音与日记共用，不额外占用空间。");
}

QString SnapshotStrings::dailySnapshots() const
{
    return pick(u"Daily snapshots", u"每日快照");
}

QString SnapshotStrings::dailySnapshotsHint() const
{
    return pick(u"Take a snapshot at the first start of each day.", u"每天第一次启动时保存一份快照。");
}

QString SnapshotStrings::dailySnapshotsUpdated() const
{
    return pick(u"Daily snapshot setting updated.", u"每日快照设置已更新。");
}

QString SnapshotStrings::dailySnapshotsUpdateFailed(const QString& error) const
{
    // The template is chosen before arg runs, so both wordings must keep their %1 or the error
    // text is lost.
    return (isChinese() ? QStringLiteral("更新每日快照设置失败：%1")
                        : QStringLiteral("Failed to update daily snapshots: %1"))
        .arg(error);
}

QString SnapshotStrings::snapshotsSpace(int count, qint64 bytes) const
{
    // Decimal megabytes (1e6 bytes) with one digit: 12,340,000 bytes give "12.3", and anything
    // below about 50,000 gives "0.0". QString::number ignores the locale, so the separator is a
    // point in both languages.
    const QString megabytes = QString::number(double(bytes) / 1e6, 'f', 1);
    if (isChinese()) {
        return QStringLiteral("%1 个快照 · 额外占用 %2 MB").arg(count).arg(megabytes);
    }
    // The first arg fills %1 with the number, then the two-string arg fills %2 and %3 together. A
    // count of 1 reads "1 snapshot", while 0 and 3 take the plural; the Chinese text needs no such
    // split.
    return QStringLiteral("%1 %2 · %3 MB of their own")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("snapshot") : QStringLiteral("snapshots"), megabytes);
}

QString SnapshotStrings::noSnapshots() const
{
    return pick(u"No snapshots yet.", u"还没有快照。");
}

QString SnapshotStrings::reasonLabel(SnapshotReason reason) const
{
    // Without a default branch the compiler can warn when a new reason has no label here. A value
    // outside the enumerators falls through to the null string below.
    switch (reason) {
    case SnapshotReason::daily:
        return pick(u"Daily", u"每日");
    case SnapshotReason::manual:
        return pick(u"Manual", u"手动");
    case SnapshotReason::preImport:
        return pick(u"Before import", u"导入前");
    case SnapshotReason::preUpgrade:
        return pick(u"Before upgrade", u"升级前");
    case SnapshotReason::preRestore:
        return pick(u"Before restore", u"恢复前");
    }
    return QString();
}

QString SnapshotStrings::entryCount(int count) const
{
    if (isChinese()) {
        return QStringLiteral("%1 篇日记").arg(count);
    }
    // The arg call binds to the plural literal only, so the singular is a complete text of its
    // own. Zero gives "0 entries".
    return count == 1 ? QStringLiteral("1 entry") : QStringLiteral("%1 entries").arg(count);
}

QString SnapshotStrings::databaseOnly() const
{
    return pick(u"Database only", u"仅数据库");
}

QString SnapshotStrings::damagedSnapshot() const
{
    return pick(u"Damaged, cannot be restored", u"已损坏，无法恢复");
}

QString SnapshotStrings::takeSnapshot() const
{
    return pick(u"Take a snapshot now", u"立即保存快照");
}

QString SnapshotStrings::snapshotTaken() const
{
    return pick(u"Snapshot saved.", u"快照已保存。");
}

QString SnapshotStrings::snapshotFailed(const QString& error) const
{
    return (isChinese() ? QStringLiteral("保存快照失败：%1") : QStringLiteral("Snapshot failed: %1")).arg(error);
}

QString SnapshotStrings::restoreSnapshot() const
{
    return pick(u"Restore", u"恢复");
}

QString SnapshotStrings::restoreSnapshotTitle() const
{
    return pick(u"Restore this snapshot?", u"恢复这个快照？");
}

QString SnapshotStrings::restoreSnapshotMessage(const QString& time) const
{
    // The promise that this can be undone holds only while the restore keeps a snapshot of the
    // current diary before replacing it; change the wording if that order changes. The time is
    // inserted as given, so the caller formats it.
    if (isChinese()) {
        return QStringLiteral("当前的日记、垃圾桶和媒体文件会被 %1 的快照替换。替换前会先为当前日记保存一份快照，"
                              "因此可以撤销。")
            .arg(time);
    }
    return QStringLiteral("The diary, its trash and its media files will be replaced by the snapshot of %1. The "
                          "current diary is kept as a snapshot first, so this can be undone.")
        .arg(time);
}

QString SnapshotStrings::confirmRestoreSnapshot() const
{
    return pick(u"Restore now", u"立即恢复");
}

QString SnapshotStrings::snapshotRestored(int count) const
{
    if (isChinese()) {
        return QStringLiteral("快照已恢复，共 %1 篇日记。").arg(count);
    }
    // The noun comes with the number from entryCount: 1 gives "Snapshot restored: 1 entry."
    return QStringLiteral("Snapshot restored: %1.").arg(entryCount(count));
}

QString SnapshotStrings::restoreFailed(const QString& error) const
{
    return (isChinese() ? QStringLiteral("恢复失败：%1") : QStringLiteral("Restore failed: %1")).arg(error);
}

QString SnapshotStrings::damagedDiaryTitle() const
{
    return pick(u"The diary cannot be opened", u"无法打开日记");
}

QString SnapshotStrings::damagedDiaryMessage(const QString& problem, const QString& time, int entryCount) const
{
    if (isChinese()) {
        return QStringLiteral("日记的数据库文件已损坏（%1）。最新的完好快照保存于 %2，包含 %3 篇日记。恢复前会先为"
                              "损坏的文件保存一份副本。")
            .arg(problem, time)
            .arg(entryCount);
    }
    // The parameter hides the method of the same name, hence this->. All three strings go in
    // through one arg call, so a percent marker inside the problem text is not taken for a place
    // to fill.
    return QStringLiteral("The diary's database file is damaged (%1). The newest good snapshot is from %2 and holds "
                          "%3. The damaged file is kept before the snapshot takes its place.")
        .arg(problem, time, this->entryCount(entryCount));
}

QString SnapshotStrings::restoreNewestSnapshot() const
{
    return pick(u"Restore this snapshot", u"恢复这个快照");
}

QString SnapshotStrings::openAnyway() const
{
    return pick(u"Open anyway", u"仍然打开");
}

QString SnapshotStrings::anotherQuenlowIsWriting() const
{
    return pick(
        u"Another quenlow is writing the diary (a command that is still running). Wait for it to end, then try again.",
        u"另一个 quenlow 正在写入日记（一个仍在运行的命令）。请等它结束后再试。");
}

QString SnapshotStrings::replacementFailure(const AppException& error) const
{
    // Casting the pointer yields null for other exceptions instead of throwing, and it also
    // matches classes derived from DiaryWriterBusyError. The check needs the error's dynamic type,
    // so callers must pass the caught object by reference, not a sliced copy.
    return dynamic_cast<const DiaryWriterBusyError*>(&error) ? anotherQuenlowIsWriting() : error.toString();
}
