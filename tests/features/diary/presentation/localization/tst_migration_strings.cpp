/*
 * Checks the wording of MigrationStrings in English and Chinese. The fixed texts go through the
 * shared table helpers, as rows for the comparison and as a whole table for the language check.
 * The progress text depends on numbers, so it has its own pair of slots with literal expectations.
 */
#include "features/diary/presentation/localization/migration_strings.h"
#include "support/strings_test_support.h"

#include <QTest>

using namespace testing;

namespace {

// Every fixed text, worded exactly as the product shows it.
const FixedText<MigrationStrings> allFixedTexts[] = {
    {"cancelExport", &MigrationStrings::cancelExport, u"Cancel export", u"取消导出"},
    {"exportCancelled", &MigrationStrings::exportCancelled, u"Export cancelled. No package was left behind.",
     u"已取消导出，未留下不完整的迁移包。"},
    {"migrationWritingData", &MigrationStrings::migrationWritingData, u"Writing the diary data...",
     u"正在写入日记数据..."},
    {"confirmImportMigration", &MigrationStrings::confirmImportMigration, u"Import now", u"开始导入"},
    {"exportingMigrationPackage", &MigrationStrings::exportingMigrationPackage, u"Exporting package...",
     u"导出迁移包中..."},
    {"exportMigrationHint", &MigrationStrings::exportMigrationHint,
     u"Export diary data, images, audio, videos, and trash into one package.",
     u"会把日记数据、图片、录音、视频和垃圾桶一起打包导出。"},
    {"exportMigrationPackage", &MigrationStrings::exportMigrationPackage, u"Export migration package", u"导出迁移包"},
    {"importingMigrationPackage", &MigrationStrings::importingMigrationPackage, u"Importing package...",
     u"导入迁移包中..."},
    {"importMigrationConfirmMessage", &MigrationStrings::importMigrationConfirmMessage,
     u"The current local diary data, trash, and media files on this device will be replaced.",
     u"当前设备上的本地日记、垃圾桶和媒体文件会被新数据覆盖。"},
    {"importMigrationConfirmTitle", &MigrationStrings::importMigrationConfirmTitle, u"Import this migration package?",
     u"确认导入迁移包？"},
    {"importMigrationHint", &MigrationStrings::importMigrationHint,
     u"Importing replaces the current local data on this device, which is useful for moving to a new computer or "
     u"restoring a backup.",
     u"导入后会覆盖当前设备的本地数据，适合换电脑或恢复备份。"},
    {"importMigrationPackage", &MigrationStrings::importMigrationPackage, u"Import migration package", u"导入迁移包"},
    {"migrationFolderNotSelected", &MigrationStrings::migrationFolderNotSelected, u"No migration folder selected.",
     u"未选择迁移包目录。"},
    {"selectMigrationExportFolder", &MigrationStrings::selectMigrationExportFolder, u"Select export location",
     u"选择迁移包导出目录"},
    {"selectMigrationImportFolder", &MigrationStrings::selectMigrationImportFolder, u"Select migration package",
     u"选择迁移包目录"},
};

} // namespace

class TestMigrationStrings final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each entry needs its name, its member pointer and both wordings in that order; a text added
    // to the table is covered by the three slots below without further code.
    void fixedTexts_data() { addFixedTextRows(allFixedTexts); }
    void fixedTexts() { compareFixedText(allFixedTexts); }
    void fixedTextsAreInTheirLanguage() { verifyFixedTextsAreInTheirLanguage(allFixedTexts); }

    // Holds the expected text per language because the layout differs, not just the words: English
    // writes "3 of 12", Chinese writes "3/12".
    void progressCountsFilesAndMegabytes_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        // A megabyte is 1,000,000 bytes here: 20,000,000 bytes read as 20.0, where units of
        // 1,048,576 would give 19.1. The value 1,460,000 is 1.46 and shows as 1.5, so the decimal
        // is rounded, not cut off, and a whole number keeps its ".0".
        QTest::newRow("english") << QStringLiteral("en") << QStringLiteral("3 of 12 files · 1.5 of 20.0 MB");
        QTest::newRow("chinese") << QStringLiteral("zh") << QStringLiteral("3/12 个文件 · 1.5/20.0 MB");
    }

    void progressCountsFilesAndMegabytes()
    {
        QFETCH(QString, language);
        QFETCH(QString, expected);
        // Builds the strings from a locale name, so the row's "en" or "zh" selects the language
        // directly. The arguments are files done, files in total, bytes done and bytes in total.
        QCOMPARE(MigrationStrings(QLocale(language)).migrationProgress(3, 12, 1'460'000, 20'000'000), expected);
    }
};

QTEST_GUILESS_MAIN(TestMigrationStrings)
#include "tst_migration_strings.moc"
