/*
 * Checks the English and Chinese wording that AppStrings returns, with tables of expected texts.
 * Fixed texts and failure texts sit in arrays of member function pointers, so one test body can
 * call each listed method on an English and on a Chinese instance. Counted texts, dates, date
 * picker items and ranges use Qt Test rows instead: a slot ending in _data fills the table that
 * the slot of the same name reads. The failure array also feeds composedSamples(), so a row added
 * there is covered by the exact wording test and by the language test.
 */
#include "app/localization/app_strings.h"
#include "support/strings_test_support.h"

#include <QTest>

using namespace testing;

namespace {

// Every fixed text, worded exactly as the product shows it.
const FixedText<AppStrings> allFixedTexts[] = {
    {"homeNav", &AppStrings::homeNav, u"Home", u"首页"},
    {"newEntry", &AppStrings::newEntry, u"New Entry", u"新建日记"},
    {"settingsTitle", &AppStrings::settingsTitle, u"Settings", u"设置"},
    {"trashNav", &AppStrings::trashNav, u"Trash", u"垃圾桶"},
    {"writeNav", &AppStrings::writeNav, u"Write", u"写日记"},
    {"cancelAction", &AppStrings::cancelAction, u"Cancel", u"取消"},
    {"saveAction", &AppStrings::saveAction, u"Save", u"保存"},
    {"rangeStartLabel", &AppStrings::rangeStartLabel, u"Start", u"开始日期"},
    {"rangeEndLabel", &AppStrings::rangeEndLabel, u"End", u"结束日期"},
    {"datePickerYear", &AppStrings::datePickerYear, u"Year", u"年"},
    {"datePickerMonth", &AppStrings::datePickerMonth, u"Month", u"月"},
    {"datePickerDay", &AppStrings::datePickerDay, u"Day", u"日"},
    {"previewEntry", &AppStrings::previewEntry, u"Preview entry", u"预览日记"},
    {"editEntry", &AppStrings::editEntry, u"Edit entry", u"编辑日记"},
    {"imagePreviewPageTitle", &AppStrings::imagePreviewPageTitle, u"Image preview", u"图片预览"},
    {"videoPreviewPageTitle", &AppStrings::videoPreviewPageTitle, u"Video preview", u"视频播放"},
    {"migrationTitle", &AppStrings::migrationTitle, u"Migration", u"数据迁移"},
};

// One text that reports an error: the method that builds it and what must stand before the error
// in each language. A row can only name a const method taking a single const QString&, as a method
// of another shape does not convert to the pointer type below.
struct FailureText {
    // Used as the row name through a printf style %s and as a sample name through
    // QString::fromLatin1, so it has to stay plain ASCII.
    const char* key;
    // Bound to no object. A call needs an instance and its own parentheses, as in
    // (s.*text)(error), because the call operator binds tighter than .* does.
    QString (AppStrings::*text)(const QString&) const;
    // Views into string literals, which live as long as the program, so the table owns no text. A
    // view of a temporary QString would dangle here.
    QStringView englishPrefix;
    QStringView chinesePrefix;
};

// The prefixes are joined to the error without anything in between, so the separator belongs to
// them: a colon and a space in English, a full-width colon with no space in Chinese.
const FailureText failureTexts[] = {
    {"failedToLoadEntries", &AppStrings::failedToLoadEntries, u"Failed to load entries: ", u"加载日记失败："},
    {"failedToLoadTrash", &AppStrings::failedToLoadTrash, u"Failed to load trash: ", u"加载垃圾桶失败："},
    {"failedToLoadMoods", &AppStrings::failedToLoadMoods, u"Failed to load moods: ", u"加载情绪失败："},
    {"entrySaveFailed", &AppStrings::entrySaveFailed, u"Save failed: ", u"保存日记失败："},
    {"deleteEntryFailed", &AppStrings::deleteEntryFailed, u"Move to trash failed: ", u"移入垃圾桶失败："},
    {"restoreFailed", &AppStrings::restoreFailed, u"Restore failed: ", u"恢复失败："},
    {"clearTrashFailed", &AppStrings::clearTrashFailed, u"Empty trash failed: ", u"清空垃圾桶失败："},
    {"recoveryCopyFailed", &AppStrings::recoveryCopyFailed, u"The unsaved entry could not be kept for recovery: ",
     u"未能保存这篇未保存日记的恢复副本："},
    {"entryExportFailed", &AppStrings::entryExportFailed, u"Failed to export entry: ", u"导出日记失败："},
    {"migrationExportFailed", &AppStrings::migrationExportFailed, u"Failed to export migration package: ",
     u"导出迁移包失败："},
    {"migrationImportFailed", &AppStrings::migrationImportFailed, u"Failed to import migration package: ",
     u"导入迁移包失败："},
    {"cameraInitializationFailed", &AppStrings::cameraInitializationFailed, u"Camera initialization failed: ",
     u"相机初始化失败："},
    {"cameraCaptureFailed", &AppStrings::cameraCaptureFailed, u"Capture failed: ", u"拍照失败："},
    {"videoRecordingFailed", &AppStrings::videoRecordingFailed, u"Video recording failed: ", u"录制视频失败："},
    {"playbackFailed", &AppStrings::playbackFailed, u"Playback failed: ", u"播放失败："},
    {"moodSaveFailed", &AppStrings::moodSaveFailed, u"Failed to save mood: ", u"保存情绪失败："},
    {"moodResetFailed", &AppStrings::moodResetFailed, u"Failed to restore moods: ", u"恢复情绪失败："},
    {"themeUpdateFailed", &AppStrings::themeUpdateFailed, u"Failed to save theme: ", u"保存主题失败："},
    {"languageUpdateFailed", &AppStrings::languageUpdateFailed, u"Failed to save language: ", u"保存语言失败："},
    {"appNameUpdateFailed", &AppStrings::appNameUpdateFailed, u"Failed to save app name: ", u"保存应用名失败："},
    {"appIconUpdateFailed", &AppStrings::appIconUpdateFailed, u"Failed to save app icon: ", u"保存应用图标失败："},
    {"buildWindowIconFailed", &AppStrings::buildWindowIconFailed, u"Failed to sync the Windows build icon: ",
     u"同步 Windows 构建图标失败："},
    {"diaryListShowVisualMediaUpdateFailed", &AppStrings::diaryListShowVisualMediaUpdateFailed,
     u"Failed to update diary list media visibility: ", u"更新日记列表媒体显示设置失败："},
    {"diaryAiConfigUpdateFailed", &AppStrings::diaryAiConfigUpdateFailed, u"Failed to save diary AI configuration: ",
     u"保存日记 AI 配置失败："},
    {"diaryAiVisibilityUpdateFailed", &AppStrings::diaryAiVisibilityUpdateFailed,
     u"Failed to update AI analysis visibility: ", u"更新 AI 分析显示状态失败："},
    {"emotionalCompanionUpdateFailed", &AppStrings::emotionalCompanionUpdateFailed,
     u"Failed to update emotional companion visibility: ", u"更新情绪陪伴显示状态失败："},
    {"problemSuggestionUpdateFailed", &AppStrings::problemSuggestionUpdateFailed,
     u"Failed to update AI problem suggestion visibility: ", u"更新 AI 问题建议显示状态失败："},
    {"passcodeSaveFailed", &AppStrings::passcodeSaveFailed, u"Failed to save the password: ", u"保存密码失败："},
    {"passwordInitializationFailed", &AppStrings::passwordInitializationFailed,
     u"Failed to initialize the password state: ", u"初始化密码状态失败："},
};

/// Every composed text with sample values that carry no language of their own.
ComposedSamples<AppStrings> composedSamples()
{
    // The count 3 is used throughout because digits belong to neither language, and it takes the
    // English plural. The exact wording, with its singular cases, is left to counts().
    ComposedSamples<AppStrings> samples{
        {QStringLiteral("entryCountLabel"),
         [](const AppStrings& s) {
             return s.entryCountLabel(3);
         }},
        {QStringLiteral("matchedEntryCountLabel"),
         [](const AppStrings& s) {
             return s.matchedEntryCountLabel(3);
         }},
        {QStringLiteral("selectedEntries"),
         [](const AppStrings& s) {
             return s.selectedEntries(3);
         }},
        {QStringLiteral("restoredEntries"),
         [](const AppStrings& s) {
             return s.restoredEntries(3);
         }},
        {QStringLiteral("trashCleared"),
         [](const AppStrings& s) {
             return s.trashCleared(3);
         }},
        {QStringLiteral("clearTrashConfirmMessage"),
         [](const AppStrings& s) {
             return s.clearTrashConfirmMessage(3);
         }},
        {QStringLiteral("importedImages"),
         [](const AppStrings& s) {
             return s.importedImages(3);
         }},
        {QStringLiteral("migrationImported"),
         [](const AppStrings& s) {
             return s.migrationImported(3);
         }},
        {QStringLiteral("migrationExported"),
         [](const AppStrings& s) {
             // The path is passed first and the count second, although both wordings show the
             // count before the path.
             return s.migrationExported(QStringLiteral("/x"), 3);
         }},
    };
    // The failure texts come from their own table, so a new row there needs no second entry in the
    // list above.
    for (const FailureText& failure : failureTexts) {
        // The member pointer is copied into the lambda, so the stored function does not depend on
        // the loop variable when it is called later.
        samples.append({QString::fromLatin1(failure.key), [text = failure.text](const AppStrings& s) {
                            return (s.*text)(QStringLiteral("Exception: x"));
                        }});
    }
    return samples;
}

} // namespace

// Qt Test runs each private slot as a test. Where a slot with the same name plus _data exists, it
// is called first and the test then runs once for each row it added.
class TestAppStrings final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Script and region must not matter: zh_TW, zh_Hans_CN and zh_HK all end at zh, and en_GB ends
    // at en. Languages other than these two, such as fr and ja, fall back to en.
    void resolveLocaleUsesOnlyTheLanguageCode_data()
    {
        // The column types must match the QFETCH types in the test exactly, or Qt Test aborts the
        // run with a type mismatch.
        QTest::addColumn<std::optional<QLocale>>("locale");
        QTest::addColumn<QString>("expectedCode");
        QTest::newRow("zh_TW") << std::optional(QLocale(QStringLiteral("zh_TW"))) << QStringLiteral("zh");
        QTest::newRow("zh_Hans_CN") << std::optional(QLocale(QStringLiteral("zh_Hans_CN"))) << QStringLiteral("zh");
        QTest::newRow("zh_HK") << std::optional(QLocale(QStringLiteral("zh_HK"))) << QStringLiteral("zh");
        QTest::newRow("zh") << std::optional(QLocale(QStringLiteral("zh"))) << QStringLiteral("zh");
        QTest::newRow("en_US") << std::optional(QLocale(QStringLiteral("en_US"))) << QStringLiteral("en");
        QTest::newRow("en_GB") << std::optional(QLocale(QStringLiteral("en_GB"))) << QStringLiteral("en");
        QTest::newRow("fr") << std::optional(QLocale(QStringLiteral("fr"))) << QStringLiteral("en");
        QTest::newRow("ja") << std::optional(QLocale(QStringLiteral("ja"))) << QStringLiteral("en");
        // The C locale is a real value with a language of its own, so it takes the fallback by
        // language and not by absence.
        QTest::newRow("C") << std::optional(QLocale::c()) << QStringLiteral("en");
        // An empty optional stands for no locale at all. It must give en as well.
        QTest::newRow("none") << std::optional<QLocale>() << QStringLiteral("en");
    }

    void resolveLocaleUsesOnlyTheLanguageCode()
    {
        QFETCH(std::optional<QLocale>, locale);
        QFETCH(QString, expectedCode);
        const QLocale resolved = AppStrings::resolveLocale(locale);
        // Only the language code is compared, so the rows say nothing about which territory or
        // script the resolved locale carries.
        QCOMPARE(QLocale::languageToCode(resolved.language()), expectedCode);
        // The row named "none" has no locale to build an instance from, so it ends after the check
        // of the code.
        if (locale) {
            const AppStrings strings(*locale);
            QCOMPARE(strings.isChinese(), expectedCode == u"zh");
            // The instance was given the unresolved locale. Equality here shows that the
            // constructor arrives at the same result as resolveLocale(), for instance when both
            // start from zh_TW.
            QCOMPARE(strings.locale(), resolved);
            // One real text, so that the language flag and the wording cannot drift apart: fr must
            // give "Home" and zh_HK must give "首页".
            QCOMPARE(strings.homeNav(), expectedCode == u"zh" ? QStringLiteral("首页") : QStringLiteral("Home"));
        }
    }

    // The rows and the comparison must be given the same array, so change both calls together.
    void fixedTexts_data() { addFixedTextRows(allFixedTexts); }
    void fixedTexts() { compareFixedText(allFixedTexts); }
    // There is no data slot for this test, so it runs once and hands the helper the whole table.
    void fixedTextsAreInTheirLanguage() { verifyFixedTextsAreInTheirLanguage(allFixedTexts); }

    void composedTextsAreInTheirLanguage() { verifyComposedTextsAreInTheirLanguage(composedSamples()); }

    // A row carries only an index into failureTexts, which spares the columns from having to hold
    // a member function pointer. The key becomes the row name, so a failure names the method
    // concerned.
    void failureTextsPutTheErrorAfterTheLanguagesColon_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(failureTexts)); ++i) {
            QTest::addRow("%s", failureTexts[i].key) << i;
        }
    }

    void failureTextsPutTheErrorAfterTheLanguagesColon()
    {
        QFETCH(int, index);
        const FailureText& failure = failureTexts[index];
        // The error contains a colon and a prefix of its own. It must come through whole, so
        // entrySaveFailed gives "Save failed: Exception: disk full" in English.
        const QString error = QStringLiteral("Exception: disk full");
        // The flag given to stringsIn() picks the language: false is English and true is Chinese.
        QCOMPARE((stringsIn<AppStrings>(false).*failure.text)(error), failure.englishPrefix.toString() + error);
        QCOMPARE((stringsIn<AppStrings>(true).*failure.text)(error), failure.chinesePrefix.toString() + error);
    }

    void counts_data()
    {
        // The columns have to exist before the first row is added, so this call stays at the top.
        addComposedColumns();
        // English has a singular for exactly 1, so the rows for 0 and 2 below both expect
        // "entries". The Chinese wording keeps one form for every count tested here.
        addComposedRow<AppStrings>(
            "entryCountLabel 1", [](const AppStrings& s) { return s.entryCountLabel(1); }, "1 entry", "日记 1 篇");
        addComposedRow<AppStrings>(
            "entryCountLabel 0", [](const AppStrings& s) { return s.entryCountLabel(0); }, "0 entries", "日记 0 篇");
        addComposedRow<AppStrings>(
            "entryCountLabel 2", [](const AppStrings& s) { return s.entryCountLabel(2); }, "2 entries", "日记 2 篇");
        // A conversion that follows the English locale would group the digits as 12,345. This row
        // requires them plain in both languages.
        addComposedRow<AppStrings>(
            "entryCountLabel no grouping", [](const AppStrings& s) { return s.entryCountLabel(12345); },
            "12345 entries", "日记 12345 篇");
        // No noun follows the number in English here or in selectedEntries, so 1 needs no separate
        // form.
        addComposedRow<AppStrings>(
            "matchedEntryCountLabel 1", [](const AppStrings& s) { return s.matchedEntryCountLabel(1); }, "1 matched",
            "匹配 1 篇");
        addComposedRow<AppStrings>(
            "selectedEntries 1", [](const AppStrings& s) { return s.selectedEntries(1); }, "1 selected", "已选中 1 篇");
        addComposedRow<AppStrings>(
            "restoredEntries 1", [](const AppStrings& s) { return s.restoredEntries(1); }, "Restored 1 entry.",
            "已恢复 1 篇日记。");
        addComposedRow<AppStrings>(
            "restoredEntries 4", [](const AppStrings& s) { return s.restoredEntries(4); }, "Restored 4 entries.",
            "已恢复 4 篇日记。");
        addComposedRow<AppStrings>(
            "trashCleared 1", [](const AppStrings& s) { return s.trashCleared(1); }, "Permanently deleted 1 entry.",
            "已永久删除 1 篇日记。");
        // Zero takes the plural in a full sentence too, just as it does in entryCountLabel.
        addComposedRow<AppStrings>(
            "trashCleared 0", [](const AppStrings& s) { return s.trashCleared(0); }, "Permanently deleted 0 entries.",
            "已永久删除 0 篇日记。");
        // The method gets only the paths. The number shown is the length of the list, and that
        // length also chooses between "file" and "files".
        addComposedRow<AppStrings>(
            "filesNotRemoved 1", [](const AppStrings& s) { return s.filesNotRemoved({QStringLiteral("/a/b.jpg")}); },
            "1 file could not be removed: /a/b.jpg", "有 1 个文件未能删除：/a/b.jpg");
        addComposedRow<AppStrings>(
            "filesNotRemoved 2",
            [](const AppStrings& s) {
                // Two paths bring in the separator, which is part of the wording: a comma and a
                // space in English, the enumeration comma 、 in Chinese.
                return s.filesNotRemoved({QStringLiteral("/a.jpg"), QStringLiteral("/b.m4a")});
            },
            "2 files could not be removed: /a.jpg, /b.m4a", "有 2 个文件未能删除：/a.jpg、/b.m4a");
        // Only the number and the noun change between 1 and 2 entries. The list of linked files
        // after them stays the same.
        addComposedRow<AppStrings>(
            "clearTrashConfirmMessage 1", [](const AppStrings& s) { return s.clearTrashConfirmMessage(1); },
            "This permanently deletes 1 entry and all linked images, audio, and video files.",
            "这会永久删除 1 篇日记及其图片、录音和视频文件，且无法恢复。");
        addComposedRow<AppStrings>(
            "clearTrashConfirmMessage 2", [](const AppStrings& s) { return s.clearTrashConfirmMessage(2); },
            "This permanently deletes 2 entries and all linked images, audio, and video files.",
            "这会永久删除 2 篇日记及其图片、录音和视频文件，且无法恢复。");
        // The English text carries "file(s)" as a fixed form, so the count does not change the
        // noun.
        addComposedRow<AppStrings>(
            "importedImages 1", [](const AppStrings& s) { return s.importedImages(1); }, "Imported 1 image file(s).",
            "已导入 1 张图片。");
        addComposedRow<AppStrings>(
            "migrationImported 1", [](const AppStrings& s) { return s.migrationImported(1); }, "Imported 1 entries.",
            "已导入 1 篇日记。");
        // The path is shown as it was given, with its forward slash kept.
        addComposedRow<AppStrings>(
            "migrationExported", [](const AppStrings& s) { return s.migrationExported(QStringLiteral("D:/x"), 1); },
            "Exported 1 entries to: D:/x", "已导出 1 篇日记到：D:/x");
    }

    void counts() { compareComposedRow(); }

    void datesHaveTheSameDigitsInBothLanguages_data() { addTimeRows(); }

    // Each row has one expected text for both languages, so a pattern containing a month or
    // weekday name would fail in at least one of them. The format methods and the bare patterns
    // must also agree with each other.
    void datesHaveTheSameDigitsInBothLanguages()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, dateTime);
        QFETCH(QString, day);
        for (bool chinese : {false, true}) {
            const AppStrings strings = stringsIn<AppStrings>(chinese);
            QCOMPARE(strings.formatDateTime(time), dateTime);
            QCOMPARE(strings.formatDay(time), day);
            // The patterns given out for dates written elsewhere read the same.
            QCOMPARE(strings.locale().toString(time, AppStrings::dateTimePattern()), dateTime);
            QCOMPARE(strings.locale().toString(time, AppStrings::dayPattern()), day);
        }
    }

    // Today is a column and is passed to the method, so the rows give the same result whatever the
    // clock says.
    void calendarSelectionDatesShowTheYearOnlyOutsideThisOne_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("expected");
        QTest::newRow("this year") << QDate(2025, 5, 3) << QDate(2025, 11, 20) << QStringLiteral("05-03");
        // The calendar year decides, not the distance in days. These two dates lie 364 days apart
        // and the year is still left out.
        QTest::newRow("first day of this year") << QDate(2025, 1, 1) << QDate(2025, 12, 31) << QStringLiteral("01-01");
        QTest::newRow("last year") << QDate(2024, 5, 3) << QDate(2025, 5, 3) << QStringLiteral("2024-05-03");
        // The opposite edge: the dates are one day apart, yet the year changes between them and so
        // must be shown.
        QTest::newRow("last day of last year")
            << QDate(2024, 12, 31) << QDate(2025, 1, 1) << QStringLiteral("2024-12-31");
        // Later years count as outside this one as well, so a future date also shows its year.
        QTest::newRow("next year") << QDate(2026, 2, 9) << QDate(2025, 5, 3) << QStringLiteral("2026-02-09");
    }

    void calendarSelectionDatesShowTheYearOnlyOutsideThisOne()
    {
        QFETCH(QDate, day);
        QFETCH(QDate, today);
        QFETCH(QString, expected);
        for (bool chinese : {false, true}) {
            QCOMPARE(stringsIn<AppStrings>(chinese).formatCalendarSelectionDate(day, today), expected);
        }
    }

    void datePickerItemsReadInTheirLanguage_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("day");
        // Numbers appear without padding or grouping: the day is "3" and not "03", and the year is
        // "2025" and not "2,025".
        QTest::newRow("en") << false << QStringLiteral("2025") << QStringLiteral("May") << QStringLiteral("3");
        QTest::newRow("zh") << true << QStringLiteral("2025年") << QStringLiteral("5月") << QStringLiteral("3日");
    }

    void datePickerItemsReadInTheirLanguage()
    {
        QFETCH(bool, chinese);
        QFETCH(QString, year);
        QFETCH(QString, month);
        QFETCH(QString, day);
        const AppStrings strings = stringsIn<AppStrings>(chinese);
        QCOMPARE(strings.datePickerYearItem(2025), year);
        QCOMPARE(strings.datePickerMonthItem(5), month);
        QCOMPARE(strings.datePickerDayItem(3), day);
        // December lies outside the row data. It shows that months count from 1 to 12 and that
        // English uses the short name.
        QCOMPARE(strings.datePickerMonthItem(12), chinese ? QStringLiteral("12月") : QStringLiteral("Dec"));
    }

    void rangesOfOneDayReadAsThatDay_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::newRow("en") << false;
        QTest::newRow("zh") << true;
    }

    void rangesOfOneDayReadAsThatDay()
    {
        QFETCH(bool, chinese);
        const AppStrings strings = stringsIn<AppStrings>(chinese);
        // The times are twelve and a half hours apart but share a calendar day, so the label
        // collapses to one date without a time.
        QCOMPARE(strings.dateRangeLabel(at(2024, 3, 5, 9, 0), at(2024, 3, 5, 21, 30)), QStringLiteral("2024-03-05"));
    }

    // Borrows the two language rows by calling the other data slot directly. A column added there
    // therefore turns up in this test too.
    void rangesOfSeveralDaysShowBothEnds_data() { rangesOfOneDayReadAsThatDay_data(); }

    void rangesOfSeveralDaysShowBothEnds()
    {
        QFETCH(bool, chinese);
        const AppStrings strings = stringsIn<AppStrings>(chinese);
        // One minute apart, yet on two calendar days.
        QCOMPARE(strings.dateRangeLabel(at(2024, 3, 5, 23, 59), at(2024, 3, 6, 0, 0)),
                 QStringLiteral("2024-03-05 - 2024-03-06"));
        // The same day in different years is not the same day.
        QCOMPARE(strings.dateRangeLabel(at(2023, 3, 5, 9, 0), at(2024, 3, 5, 9, 0)),
                 QStringLiteral("2023-03-05 - 2024-03-05"));
    }
};

// Starts a QCoreApplication without any GUI, so tests added here must not create widgets or
// pixmaps.
QTEST_GUILESS_MAIN(TestAppStrings)
#include "tst_app_strings.moc"
