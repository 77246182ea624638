/*
 * Builds the app-wide texts in English or Simplified Chinese. Fixed texts hand both wordings to
 * pick(), and failure texts hand two prefixes to failure(), which joins one of them to the error.
 * Texts with a number or a list branch on isChinese() themselves, because word order and plural
 * differ between the languages. Dates go through the resolved locale with fixed patterns. The
 * methods here change no member, so they can be called in any order.
 */
#include "app/localization/app_strings.h"

#include <QDateTime>

namespace {

// Compares calendar days, not elapsed time: 00:00 and 23:59 of one date match, while 23:59 and
// 00:01 two minutes later do not. Each value gives the date in its own time zone, with no
// conversion.
bool sameDay(const QDateTime& first, const QDateTime& second)
{
    return first.date() == second.date();
}

} // namespace

// Adds the separator itself: "Save failed" with the error "Exception: disk full" gives "Save
// failed: Exception: disk full". An empty errorText leaves the separator at the end of the text.
QString AppStrings::failure(QStringView englishPrefix, QStringView chinesePrefix, const QString& errorText) const
{
    if (isChinese()) {
        // The full-width colon carries its own spacing, so no blank follows it as in English.
        return chinesePrefix % u'：' % errorText;
    }
    return englishPrefix % u": " % errorText;
}

// Case matters in the pattern: MM is the month and mm the minutes, and HH counts hours from 00 to
// 23. Five past eleven in the evening of 9 March 2025 becomes "2025-03-09 23:05".
QString AppStrings::dateTimePattern()
{
    return QStringLiteral("yyyy-MM-dd HH:mm");
}

QString AppStrings::dayPattern()
{
    return QStringLiteral("yyyy-MM-dd");
}

// Dates and times

QString AppStrings::formatDateTime(const QDateTime& time) const
{
    // locale() is the resolved English or Chinese one, not the locale of the system or the widget,
    // so a third language's digits cannot get into the text.
    return locale().toString(time, dateTimePattern());
}

QString AppStrings::formatDay(const QDateTime& time) const
{
    return locale().toString(time, dayPattern());
}

// Only the year numbers are compared, not the distance between the days. With today at 2025-01-01,
// the day before still reads "2024-12-31", while 2025-12-31 reads "12-31".
QString AppStrings::formatCalendarSelectionDate(const QDate& day, const QDate& today) const
{
    // The year is left out only where it goes without saying.
    return locale().toString(day, day.year() == today.year() ? QStringLiteral("MM-dd") : dayPattern());
}

QString AppStrings::dateRangeLabel(const QDateTime& start, const QDateTime& end) const
{
    // The times are dropped on both paths, so a range within one day shows a single date. The
    // order of start and end is not checked: they are written as given.
    if (sameDay(start, end)) {
        return formatDay(start);
    }
    return formatDay(start) % u" - " % formatDay(end);
}

// Counts

QString AppStrings::entryCountLabel(int count) const
{
    // QString::number ignores the locale, so 1234 stays "1234" in both languages. The methods
    // below that take a count rely on the same call.
    const QString number = QString::number(count);
    if (isChinese()) {
        // Chinese has no plural form, so one wording serves each count and only the English branch
        // looks at 1.
        return u"日记 " % number % u" 篇";
    }
    // The brackets are needed because % binds tighter than == and ?:. Zero takes the plural, "0
    // entries".
    return number % (count == 1 ? u" entry" : u" entries");
}

QString AppStrings::matchedEntryCountLabel(int count) const
{
    const QString number = QString::number(count);
    if (isChinese()) {
        return u"匹配 " % number % u" 篇";
    }
    // "matched" reads the same after 1 and after 5, so no plural is chosen here; "selected" below
    // works the same way.
    return number % u" matched";
}

QString AppStrings::selectedEntries(int count) const
{
    const QString number = QString::number(count);
    if (isChinese()) {
        return u"已选中 " % number % u" 篇";
    }
    return number % u" selected";
}

QString AppStrings::restoredEntries(int count) const
{
    const QString number = QString::number(count);
    if (isChinese()) {
        return u"已恢复 " % number % u" 篇日记。";
    }
    // The full stop belongs to both alternatives, since this is a whole sentence: "Restored 1
    // entry." or "Restored 3 entries."
    return u"Restored " % number % (count == 1 ? u" entry." : u" entries.");
}

QString AppStrings::trashCleared(int count) const
{
    const QString number = QString::number(count);
    if (isChinese()) {
        return u"已永久删除 " % number % u" 篇日记。";
    }
    return u"Permanently deleted " % number % (count == 1 ? u" entry." : u" entries.");
}

QString AppStrings::clearTrashConfirmMessage(int count) const
{
    const QString number = QString::number(count);
    if (isChinese()) {
        return u"这会永久删除 " % number % u" 篇日记及其图片、录音和视频文件，且无法恢复。";
    }
    // Only the noun depends on the count; the tail about linked files is shared by both forms. The
    // wording is in the present tense, as a warning, where trashCleared() states the finished
    // deletion in the past tense.
    return u"This permanently deletes " % number % (count == 1 ? u" entry" : u" entries") %
           u" and all linked images, audio, and video files.";
}

QString AppStrings::importedImages(int count) const
{
    const QString number = QString::number(count);
    if (isChinese()) {
        return u"已导入 " % number % u" 张图片。";
    }
    // "file(s)" covers one and many, so the count needs no check for 1.
    return u"Imported " % number % u" image file(s).";
}

QString AppStrings::migrationImported(int count) const
{
    const QString number = QString::number(count);
    if (isChinese()) {
        return u"已导入 " % number % u" 篇日记。";
    }
    return u"Imported " % number % u" entries.";
}

QString AppStrings::migrationExported(const QString& path, int count) const
{
    const QString number = QString::number(count);
    if (isChinese()) {
        return u"已导出 " % number % u" 篇日记到：" % path;
    }
    return u"Exported " % number % u" entries to: " % path;
}

// Failures

QString AppStrings::failedToLoadEntries(const QString& errorText) const
{
    // Neither prefix ends in a colon, because failure() adds the one that suits the language; a
    // colon here would show up twice. The same holds for the other prefixes passed to it.
    return failure(u"Failed to load entries", u"加载日记失败", errorText);
}

QString AppStrings::failedToLoadTrash(const QString& errorText) const
{
    return failure(u"Failed to load trash", u"加载垃圾桶失败", errorText);
}

QString AppStrings::failedToLoadMoods(const QString& errorText) const
{
    return failure(u"Failed to load moods", u"加载情绪失败", errorText);
}

QString AppStrings::entrySaveFailed(const QString& errorText) const
{
    return failure(u"Save failed", u"保存日记失败", errorText);
}

QString AppStrings::recoveryCopyFailed(const QString& errorText) const
{
    return failure(u"The unsaved entry could not be kept for recovery", u"未能保存这篇未保存日记的恢复副本", errorText);
}

QString AppStrings::deleteEntryFailed(const QString& errorText) const
{
    return failure(u"Move to trash failed", u"移入垃圾桶失败", errorText);
}

QString AppStrings::restoreFailed(const QString& errorText) const
{
    return failure(u"Restore failed", u"恢复失败", errorText);
}

// Does not go through failure(), since the text starts with a count and ends with paths instead of
// one error text. Two paths give "2 files could not be removed: a.jpg, b.mp4". Each path is
// listed, without a limit on the length.
QString AppStrings::filesNotRemoved(const QStringList& paths) const
{
    const QString number = QString::number(paths.size());
    // The separator follows the language too: Chinese lists items with the enumeration comma,
    // without a space.
    const QString list = paths.join(isChinese() ? QStringLiteral("、") : QStringLiteral(", "));
    if (isChinese()) {
        return u"有 " % number % u" 个文件未能删除：" % list;
    }
    return number % (paths.size() == 1 ? u" file could not be removed: " : u" files could not be removed: ") % list;
}

QString AppStrings::clearTrashFailed(const QString& errorText) const
{
    return failure(u"Empty trash failed", u"清空垃圾桶失败", errorText);
}

QString AppStrings::entryExportFailed(const QString& errorText) const
{
    return failure(u"Failed to export entry", u"导出日记失败", errorText);
}

QString AppStrings::migrationExportFailed(const QString& errorText) const
{
    return failure(u"Failed to export migration package", u"导出迁移包失败", errorText);
}

QString AppStrings::migrationImportFailed(const QString& errorText) const
{
    return failure(u"Failed to import migration package", u"导入迁移包失败", errorText);
}

QString AppStrings::cameraInitializationFailed(const QString& errorText) const
{
    return failure(u"Camera initialization failed", u"相机初始化失败", errorText);
}

QString AppStrings::cameraCaptureFailed(const QString& errorText) const
{
    return failure(u"Capture failed", u"拍照失败", errorText);
}

QString AppStrings::videoRecordingFailed(const QString& errorText) const
{
    return failure(u"Video recording failed", u"录制视频失败", errorText);
}

QString AppStrings::playbackFailed(const QString& errorText) const
{
    return failure(u"Playback failed", u"播放失败", errorText);
}

QString AppStrings::moodSaveFailed(const QString& errorText) const
{
    return failure(u"Failed to save mood", u"保存情绪失败", errorText);
}

QString AppStrings::moodResetFailed(const QString& errorText) const
{
    return failure(u"Failed to restore moods", u"恢复情绪失败", errorText);
}

QString AppStrings::themeUpdateFailed(const QString& errorText) const
{
    return failure(u"Failed to save theme", u"保存主题失败", errorText);
}

QString AppStrings::languageUpdateFailed(const QString& errorText) const
{
    return failure(u"Failed to save language", u"保存语言失败", errorText);
}

QString AppStrings::appNameUpdateFailed(const QString& errorText) const
{
    return failure(u"Failed to save app name", u"保存应用名失败", errorText);
}

QString AppStrings::appIconUpdateFailed(const QString& errorText) const
{
    return failure(u"Failed to save app icon", u"保存应用图标失败", errorText);
}

QString AppStrings::buildWindowIconFailed(const QString& errorText) const
{
    return failure(u"Failed to sync the Windows build icon", u"同步 Windows 构建图标失败", errorText);
}

QString AppStrings::diaryListShowVisualMediaUpdateFailed(const QString& errorText) const
{
    return failure(u"Failed to update diary list media visibility", u"更新日记列表媒体显示设置失败", errorText);
}

QString AppStrings::diaryAiConfigUpdateFailed(const QString& errorText) const
{
    return failure(u"Failed to save diary AI configuration", u"保存日记 AI 配置失败", errorText);
}

QString AppStrings::diaryAiVisibilityUpdateFailed(const QString& errorText) const
{
    return failure(u"Failed to update AI analysis visibility", u"更新 AI 分析显示状态失败", errorText);
}

QString AppStrings::emotionalCompanionUpdateFailed(const QString& errorText) const
{
    return failure(u"Failed to update emotional companion visibility", u"更新情绪陪伴显示状态失败", errorText);
}

QString AppStrings::problemSuggestionUpdateFailed(const QString& errorText) const
{
    return failure(u"Failed to update AI problem suggestion visibility", u"更新 AI 问题建议显示状态失败", errorText);
}

QString AppStrings::passcodeSaveFailed(const QString& errorText) const
{
    return failure(u"Failed to save the password", u"保存密码失败", errorText);
}

QString AppStrings::passwordInitializationFailed(const QString& errorText) const
{
    return failure(u"Failed to initialize the password state", u"初始化密码状态失败", errorText);
}

// Navigation shell

QString AppStrings::homeNav() const
{
    // pick() copies the chosen literal into a QString, so the result does not depend on this
    // object staying alive.
    return pick(u"Home", u"首页");
}

QString AppStrings::newEntry() const
{
    return pick(u"New Entry", u"新建日记");
}

QString AppStrings::settingsTitle() const
{
    return pick(u"Settings", u"设置");
}

QString AppStrings::trashNav() const
{
    return pick(u"Trash", u"垃圾桶");
}

QString AppStrings::writeNav() const
{
    return pick(u"Write", u"写日记");
}

// Page titles

QString AppStrings::editEntry() const
{
    return pick(u"Edit entry", u"编辑日记");
}

QString AppStrings::previewEntry() const
{
    return pick(u"Preview entry", u"预览日记");
}

QString AppStrings::imagePreviewPageTitle() const
{
    return pick(u"Image preview", u"图片预览");
}

QString AppStrings::videoPreviewPageTitle() const
{
    // The two wordings are not word for word: the Chinese speaks of playing the video, the English
    // of a preview.
    return pick(u"Video preview", u"视频播放");
}

QString AppStrings::migrationTitle() const
{
    return pick(u"Migration", u"数据迁移");
}

// Common actions

QString AppStrings::cancelAction() const
{
    return pick(u"Cancel", u"取消");
}

QString AppStrings::saveAction() const
{
    return pick(u"Save", u"保存");
}

// Date pickers

QString AppStrings::rangeStartLabel() const
{
    // The Chinese text says "start date" in full, where English has just "Start"; the end label
    // differs in the same way.
    return pick(u"Start", u"开始日期");
}

QString AppStrings::rangeEndLabel() const
{
    return pick(u"End", u"结束日期");
}

QString AppStrings::datePickerYear() const
{
    // The name of the wheel as a whole. In Chinese the same character also follows each number, as
    // datePickerYearItem() shows.
    return pick(u"Year", u"年");
}

QString AppStrings::datePickerMonth() const
{
    return pick(u"Month", u"月");
}

QString AppStrings::datePickerDay() const
{
    return pick(u"Day", u"日");
}

QString AppStrings::datePickerYearItem(int year) const
{
    const QString number = QString::number(year);
    return isChinese() ? number % u'年' : number;
}

// English takes the name from the locale, which knows months 1 to 12 and gives an empty text for
// others. Chinese is built from the number alone, so it does not depend on the locale's month
// names.
QString AppStrings::datePickerMonthItem(int month) const
{
    if (isChinese()) {
        return QString::number(month) % u'月';
    }
    return locale().monthName(month, QLocale::ShortFormat);
}

QString AppStrings::datePickerDayItem(int day) const
{
    // No leading zero: the third reads "3" on the wheel, while formatDay() writes it as "03".
    const QString number = QString::number(day);
    return isChinese() ? number % u'日' : number;
}
