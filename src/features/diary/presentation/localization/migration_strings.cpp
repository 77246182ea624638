/*
 * Produces the wording for exporting and importing a whole-diary package, including the questions
 * and warnings around an import. Fixed texts go through pick(); the progress line is the one text
 * built from numbers, and it formats file counts and byte counts differently.
 */
#include "features/diary/presentation/localization/migration_strings.h"

QString MigrationStrings::cancelExport() const
{
    return pick(u"Cancel export", u"取消导出");
}

// The wording promises that no package remains, so it fits only once a cancelled export has
// removed its partial output.
QString MigrationStrings::exportCancelled() const
{
    return pick(u"Export cancelled. No package was left behind.", u"已取消导出，未留下不完整的迁移包。");
}

QString MigrationStrings::migrationProgress(qint64 filesDone, qint64 filesTotal, qint64 bytesDone,
                                            qint64 bytesTotal) const
{
    // Uses decimal megabytes, 1,000,000 bytes each, rounded to one decimal: 48,300,000 bytes give
    // "48.3" and 40,000 give "0.0". QString::number() writes a point as the decimal sign in both
    // languages.
    const auto megabytes = [](qint64 bytes) {
        return QString::number(double(bytes) / 1e6, 'f', 1);
    };
    if (isChinese()) {
        return QStringLiteral("%1/%2 个文件 · %3/%4 MB")
            .arg(filesDone)
            .arg(filesTotal)
            .arg(megabytes(bytesDone), megabytes(bytesTotal));
    }
    // Each arg() call fills the lowest-numbered marker still left, so the calls must keep this
    // order. With 3 of 12 files and 1,500,000 of 48,300,000 bytes the line reads "3 of 12 files ·
    // 1.5 of 48.3 MB".
    return QStringLiteral("%1 of %2 files · %3 of %4 MB")
        .arg(filesDone)
        .arg(filesTotal)
        .arg(megabytes(bytesDone), megabytes(bytesTotal));
}

QString MigrationStrings::migrationWritingData() const
{
    return pick(u"Writing the diary data...", u"正在写入日记数据...");
}

QString MigrationStrings::confirmImportMigration() const
{
    return pick(u"Import now", u"开始导入");
}

QString MigrationStrings::exportingMigrationPackage() const
{
    return pick(u"Exporting package...", u"导出迁移包中...");
}

QString MigrationStrings::exportMigrationHint() const
{
    return pick(u"Export diary data, images, audio, videos, and trash into one package.",
                u"会把日记数据、图片、录音、视频和垃圾桶一起打包导出。");
}

QString MigrationStrings::exportMigrationPackage() const
{
    return pick(u"Export migration package", u"导出迁移包");
}

QString MigrationStrings::importingMigrationPackage() const
{
    return pick(u"Importing package...", u"导入迁移包中...");
}

// Tells the user that local data is replaced, not merged. importMigrationHint() says the same
// before the import is started, so a change in what an import overwrites has to reach both texts.
QString MigrationStrings::importMigrationConfirmMessage() const
{
    return pick(u"The current local diary data, trash, and media files on this device will be replaced.",
                u"当前设备上的本地日记、垃圾桶和媒体文件会被新数据覆盖。");
}

QString MigrationStrings::importMigrationConfirmTitle() const
{
    return pick(u"Import this migration package?", u"确认导入迁移包？");
}

QString MigrationStrings::importMigrationHint() const
{
    return pick(u"Importing replaces the current local data on this device, which is useful for moving to a new "
                u"computer or restoring a backup.",
                u"导入后会覆盖当前设备的本地数据，适合换电脑或恢复备份。");
}

QString MigrationStrings::importMigrationPackage() const
{
    return pick(u"Import migration package", u"导入迁移包");
}

QString MigrationStrings::migrationFolderNotSelected() const
{
    return pick(u"No migration folder selected.", u"未选择迁移包目录。");
}

QString MigrationStrings::selectMigrationExportFolder() const
{
    return pick(u"Select export location", u"选择迁移包导出目录");
}

QString MigrationStrings::selectMigrationImportFolder() const
{
    return pick(u"Select migration package", u"选择迁移包目录");
}
