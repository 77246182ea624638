#include "app/localization/app_strings.h"

#include "app/app_icon_preset.h"
#include "features/diary/domain/diary_entry.h"

namespace {

const QString dateTimePattern = QStringLiteral("yyyy-MM-dd HH:mm");
const QString dayPattern = QStringLiteral("yyyy-MM-dd");

bool sameDay(const QDateTime& first, const QDateTime& second)
{
    return first.date() == second.date();
}

bool isBlank(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

} // namespace

QString AppStrings::failure(QStringView englishPrefix, QStringView chinesePrefix, const QString& errorText) const
{
    if (isChinese()) {
        return chinesePrefix % u'：' % errorText;
    }
    return englishPrefix % u": " % errorText;
}

// Dates and times

QString AppStrings::formatDateTime(const QDateTime& time) const
{
    return locale().toString(time, dateTimePattern);
}

QString AppStrings::formatDay(const QDateTime& time) const
{
    return locale().toString(time, dayPattern);
}

QString AppStrings::dateRangeLabel(const QDateTime& start, const QDateTime& end) const
{
    if (sameDay(start, end)) {
        return formatDay(start);
    }
    return formatDay(start) % u" - " % formatDay(end);
}

// Counts

QString AppStrings::entryCountLabel(int count) const
{
    const QString number = QString::number(count);
    if (isChinese()) {
        return u"日记 " % number % u" 篇";
    }
    return number % (count == 1 ? u" entry" : u" entries");
}

QString AppStrings::matchedEntryCountLabel(int count) const
{
    const QString number = QString::number(count);
    if (isChinese()) {
        return u"匹配 " % number % u" 篇";
    }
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
    return u"This permanently deletes " % number % (count == 1 ? u" entry" : u" entries") %
           u" and all linked images, audio, and video files.";
}

QString AppStrings::importedImages(int count) const
{
    const QString number = QString::number(count);
    if (isChinese()) {
        return u"已导入 " % number % u" 张图片。";
    }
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

// Other composed texts

QString AppStrings::entryExported(const QString& path) const
{
    if (isChinese()) {
        return u"日记已导出到：" % path;
    }
    return u"Entry exported to: " % path;
}

QString AppStrings::deleteEntryConfirmMessage(const QString& title) const
{
    if (isChinese()) {
        return u"你仍可以从垃圾桶恢复：" % title;
    }
    return u"You can restore it later from trash: " % title;
}

QString AppStrings::entriesForDate(const QDateTime& day) const
{
    if (isChinese()) {
        return formatDay(day) % u" 的日记";
    }
    return u"Entries on " % formatDay(day);
}

QString AppStrings::entriesForRange(const QDateTime& start, const QDateTime& end) const
{
    if (sameDay(start, end)) {
        return entriesForDate(start);
    }
    const QString range = dateRangeLabel(start, end);
    if (isChinese()) {
        return range % u" 的日记";
    }
    return u"Entries from " % range;
}

QString AppStrings::noEntriesForDate(const QDateTime& day) const
{
    if (isChinese()) {
        return formatDay(day) % u" 还没有日记。";
    }
    return u"No diary entries on " % formatDay(day) % u" yet.";
}

QString AppStrings::noEntriesForRange(const QDateTime& start, const QDateTime& end) const
{
    if (sameDay(start, end)) {
        return noEntriesForDate(start);
    }
    const QString range = dateRangeLabel(start, end);
    if (isChinese()) {
        return range % u" 还没有日记。";
    }
    return u"No diary entries in " % range % u" yet.";
}

QString AppStrings::trashedAtLabel(const QDateTime& time) const
{
    if (isChinese()) {
        return u"删除时间：" % formatDateTime(time);
    }
    return u"Moved to trash: " % formatDateTime(time);
}

QString AppStrings::aiAnalyzedAtLabel(const QDateTime& time) const
{
    if (isChinese()) {
        return u"上次分析：" % formatDateTime(time);
    }
    return u"Last analyzed: " % formatDateTime(time);
}

QString AppStrings::diaryAiRequestFailed(const std::optional<QString>& detail) const
{
    if (isBlank(detail)) {
        return pick(u"Diary AI request failed.", u"AI 分析请求失败。");
    }
    if (isChinese()) {
        return u"AI 分析请求失败（" % *detail % u"）。";
    }
    return u"Diary AI request failed (" % *detail % u").";
}

QString AppStrings::locationLookupFailed(const std::optional<QString>& detail) const
{
    if (isBlank(detail)) {
        return pick(u"Could not get location", u"获取位置失败");
    }
    if (isChinese()) {
        return u"获取位置失败：" % *detail;
    }
    return u"Could not get location: " % *detail;
}

// Names of moods, media and choices

QString AppStrings::defaultMoodLabel(const QString& id) const
{
    if (id == u"happy") {
        return pick(u"Happy", u"开心");
    }
    if (id == u"calm") {
        return pick(u"Calm", u"平静");
    }
    if (id == u"neutral") {
        return pick(u"Neutral", u"一般");
    }
    if (id == u"sad") {
        return pick(u"Sad", u"难过");
    }
    if (id == u"angry") {
        return pick(u"Angry", u"生气");
    }
    return id;
}

QString AppStrings::moodLabel(const DiaryMood& mood) const
{
    const QString label = mood.label.trimmed();
    return label.isEmpty() ? defaultMoodLabel(mood.id) : label;
}

QString AppStrings::moodStatusLabel(const DiaryMood& mood) const
{
    return pick(u"Mood", u"情绪") % u": " % moodLabel(mood);
}

QString AppStrings::mediaLabel(const DiaryMedia& media, const QString& fileName) const
{
    QString kind;
    switch (media.type) {
    case MediaType::image:
        // Photos have no length; a duration label on one is ignored.
        if (isChinese()) {
            return u"图片：" % fileName;
        }
        return u"Image: " % fileName;
    case MediaType::video:
        kind = pick(u"Video", u"视频");
        break;
    case MediaType::audio:
        kind = pick(u"Audio", u"录音");
        break;
    }
    if (!isBlank(media.durationLabel)) {
        kind += u' ' % *media.durationLabel;
    }
    if (isChinese()) {
        return kind % u'：' % fileName;
    }
    return kind % u": " % fileName;
}

QString AppStrings::titleForLanguage(AppLanguage language) const
{
    switch (language) {
    case AppLanguage::english:
        return QStringLiteral("English");
    case AppLanguage::chinese:
        return QStringLiteral("中文");
    case AppLanguage::system:
        break;
    }
    return systemLanguage();
}

QString AppStrings::titleForTheme(DiaryThemePreset preset) const
{
    switch (preset) {
    case DiaryThemePreset::daylight:
        break;
    case DiaryThemePreset::girlPink:
        return pick(u"Girl Pink", u"少女粉");
    case DiaryThemePreset::barbieShockPink:
        return pick(u"Barbie Shock Pink", u"死亡芭比粉");
    case DiaryThemePreset::kidPink:
        return pick(u"Happy Kid Pink", u"快乐的小孩粉");
    case DiaryThemePreset::happyBoy:
        return pick(u"Happy Boy", u"快乐的男孩");
    case DiaryThemePreset::night:
        return pick(u"Night Theme", u"夜间主题");
    case DiaryThemePreset::cyberpunk:
        return pick(u"Cyberpunk Theme", u"赛博朋克主题");
    case DiaryThemePreset::hacker:
        return pick(u"Hacker Theme", u"黑客主题");
    case DiaryThemePreset::spaceLines:
        return pick(u"Extreme Lines (Astronaut Log)", u"极致线条（太空人日志版）");
    }
    return pick(u"Day Theme (Default)", u"白天主题（默认）");
}

QString AppStrings::titleForAppIcon(AppIconPreset preset) const
{
    switch (preset) {
    case AppIconPreset::sunrise:
        return pick(u"Sunrise Note", u"晨光记事");
    case AppIconPreset::neonPulse:
        return pick(u"Neon Pulse", u"霧虹脉冲");
    case AppIconPreset::terminalCore:
        return pick(u"Terminal Core", u"终端核心");
    case AppIconPreset::navigator:
        return pick(u"Star Navigator", u"星航指针");
    case AppIconPreset::orbital:
        break;
    }
    return pick(u"Orbital Log", u"轨道日志");
}

QString AppStrings::passwordStatus(bool enabled) const
{
    return pick(u"Password", u"密码") % u'：' % (enabled ? pick(u"On", u"开启") : pick(u"Off", u"关闭"));
}

// Failures

QString AppStrings::failedToLoadEntries(const QString& errorText) const
{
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

QString AppStrings::deleteEntryFailed(const QString& errorText) const
{
    return failure(u"Move to trash failed", u"移入垃圾桶失败", errorText);
}

QString AppStrings::restoreFailed(const QString& errorText) const
{
    return failure(u"Restore failed", u"恢复失败", errorText);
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

// Home list and calendar filter

QString AppStrings::allDatesLabel() const
{
    return pick(u"All dates", u"全部日期");
}

QString AppStrings::calendarFilterEmptyHint() const
{
    return pick(u"Try another date, or clear the filter to view all diary entries.",
                u"可以换个日期试试，或清除筛选查看全部日记。");
}

QString AppStrings::clearDateFilter() const
{
    return pick(u"Clear filter", u"清除筛选");
}

QString AppStrings::firstEntryPrompt() const
{
    return pick(u"Start with your first diary entry.", u"开始写第一篇日记吧。");
}

QString AppStrings::pickDate() const
{
    return pick(u"Choose date", u"选择日期");
}

QString AppStrings::pickDateRange() const
{
    return pick(u"Choose range", u"选择范围");
}

QString AppStrings::viewAll() const
{
    return pick(u"View all", u"查看全部");
}

// Trash and trash preview

QString AppStrings::cancelAction() const
{
    return pick(u"Cancel", u"取消");
}

QString AppStrings::clearSelection() const
{
    return pick(u"Clear selection", u"取消选择");
}

QString AppStrings::clearTrash() const
{
    return pick(u"Empty trash", u"永久清空");
}

QString AppStrings::clearTrashConfirmTitle() const
{
    return pick(u"Permanently empty trash?", u"确认永久清空垃圾桶？");
}

QString AppStrings::noEntriesYet() const
{
    return pick(u"No entries yet. Start with your first note.", u"还没有日记，先从第一篇开始吧。");
}

QString AppStrings::previewEntry() const
{
    return pick(u"Preview entry", u"预览日记");
}

QString AppStrings::restoreEntry() const
{
    return pick(u"Restore entry", u"恢复日记");
}

QString AppStrings::restoreSelected() const
{
    return pick(u"Restore selected", u"批量恢复");
}

QString AppStrings::selectAll() const
{
    return pick(u"Select all", u"全选");
}

QString AppStrings::trashedEntryHint() const
{
    return pick(u"You can preview trashed entries, but not edit them.", u"可以打开预览，但不可编辑。");
}

QString AppStrings::trashEmpty() const
{
    return pick(u"Trash is empty.", u"垃圾桶里还没有日记。");
}

// Editor page

QString AppStrings::aiAnalysisReady() const
{
    return pick(u"AI suggestions are ready.", u"AI 建议已生成。");
}

QString AppStrings::aiNoTagsSuggested() const
{
    return pick(u"AI did not find clear tags this time.", u"AI 这次没有提取到明显标签。");
}

QString AppStrings::aiOverviewSectionTitle() const
{
    return pick(u"Overview", u"综合总结");
}

QString AppStrings::aiSuggestedTagsLabel() const
{
    return pick(u"Suggested tags", u"推荐标签");
}

QString AppStrings::aiSummaryEmpty() const
{
    return pick(u"AI did not return a summary this time.", u"AI 这次没有生成总结。");
}

QString AppStrings::analyzeDiaryWithAi() const
{
    return pick(u"Start analysis", u"开始分析");
}

QString AppStrings::analyzingDiaryWithAi() const
{
    return pick(u"Analyzing...", u"AI 分析中...");
}

QString AppStrings::audioRecordingSaved() const
{
    return pick(u"Audio recording saved.", u"录音已保存。");
}

QString AppStrings::confirmDelete() const
{
    return pick(u"Move to trash", u"移入垃圾桶");
}

QString AppStrings::contentHint() const
{
    return pick(u"For example: It rained on the way home, and I felt surprisingly calm.",
                u"例如：下班路上下雨，心情反而很平静。");
}

QString AppStrings::createdAtLabel() const
{
    return pick(u"Created at", u"时间");
}

QString AppStrings::deleteEntryConfirmTitle() const
{
    return pick(u"Move this entry to trash?", u"确认将这篇日记移入垃圾桶？");
}

QString AppStrings::diaryAiApiKeyMissing() const
{
    return pick(u"No diary AI API key configured. Cannot run diary AI analysis.",
                u"还没有配置 Diary AI API Key，暂时无法进行 AI 分析。");
}

QString AppStrings::diaryAiConfigInvalid() const
{
    return pick(u"Please configure a valid base URL and model ID first.", u"请先配置可用的 Base URL 和模型 ID。");
}

QString AppStrings::diaryAiInputRequired() const
{
    return pick(u"Please enter at least a title, content, location, or tags first.",
                u"请先输入标题、正文、地点或标签中的任意一项。");
}

QString AppStrings::diaryAiInvalidResponse() const
{
    return pick(u"The AI response could not be understood. Please try again.", u"AI 返回结果无法识别，请重试。");
}

QString AppStrings::diaryAiToolsHint() const
{
    return pick(u"Generate a diary summary, detect mood, extract tags, and suggest a title in one step.",
                u"一键生成日记总结、识别情绪、提取标签，并推荐标题。");
}

QString AppStrings::diaryAiToolsTitle() const
{
    return pick(u"AI diary assistant", u"AI 日记助手");
}

QString AppStrings::editEntry() const
{
    return pick(u"Edit entry", u"编辑日记");
}

QString AppStrings::emotionalCompanionSectionTitle() const
{
    return pick(u"Emotional companion", u"情绪陪伴");
}

QString AppStrings::entryDeleted() const
{
    return pick(u"Entry moved to trash.", u"日记已移入垃圾桶。");
}

QString AppStrings::entrySaved() const
{
    return pick(u"Entry saved to local SQLite.", u"日记已保存到本地 SQLite。");
}

QString AppStrings::entryUpdated() const
{
    return pick(u"Entry updated.", u"日记已更新。");
}

QString AppStrings::exportFolderNotSelected() const
{
    return pick(u"No export folder selected.", u"未选择导出目录。");
}

QString AppStrings::importImage() const
{
    return pick(u"Import image", u"导入图片");
}

QString AppStrings::leaveWithoutSaving() const
{
    return pick(u"Leave without saving", u"不保存离开");
}

QString AppStrings::locationHint() const
{
    return pick(u"For example: Home / Office / Shanghai", u"例如：家 / 公司 / 上海");
}

QString AppStrings::locationLabel() const
{
    return pick(u"Location", u"地点");
}

QString AppStrings::locationPermissionDenied() const
{
    return pick(u"Location permission denied.", u"定位权限被拒绝。");
}

QString AppStrings::locationPermissionDeniedForever() const
{
    return pick(u"Location permission is permanently denied. Please enable it in system settings.",
                u"定位权限已被永久禁用，请到系统设置中开启。");
}

QString AppStrings::locationServiceDisabled() const
{
    return pick(u"Please turn on location services first.", u"请先打开系统定位服务。");
}

QString AppStrings::locationUpdated() const
{
    return pick(u"Current location added.", u"已自动填入当前位置。");
}

QString AppStrings::microphonePermissionDenied() const
{
    return pick(u"Microphone permission denied.", u"麦克风权限被拒绝。");
}

QString AppStrings::mood() const
{
    return pick(u"Mood", u"心情");
}

QString AppStrings::noSelectedTags() const
{
    return pick(u"This entry has no tags yet.", u"当前日记暂无标签。");
}

QString AppStrings::photoImported() const
{
    return pick(u"Photo added to the entry.", u"照片已添加到日记。");
}

QString AppStrings::problemSuggestionSectionTitle() const
{
    return pick(u"AI tips", u"AI 小建议");
}

QString AppStrings::reanalyzeDiaryWithAi() const
{
    return pick(u"Reanalyze", u"重新分析");
}

QString AppStrings::recordVideo() const
{
    return pick(u"Record video", u"录视频");
}

QString AppStrings::saveEntry() const
{
    return pick(u"Save entry", u"保存日记");
}

QString AppStrings::saving() const
{
    return pick(u"Saving...", u"保存中...");
}

QString AppStrings::selectedTagsLabel() const
{
    return pick(u"Selected tags", u"当前日记标签");
}

QString AppStrings::selectExportFolder() const
{
    return pick(u"Select export folder", u"选择导出目录");
}

QString AppStrings::startRecording() const
{
    return pick(u"Start recording", u"开始录音");
}

QString AppStrings::stayOnPage() const
{
    return pick(u"Keep editing", u"继续编辑");
}

QString AppStrings::stopRecording() const
{
    return pick(u"Stop recording", u"停止录音");
}

QString AppStrings::tagHint() const
{
    return pick(u"For example: #life / work / travel", u"例如：#生活 / 工作 / 旅行");
}

QString AppStrings::tagSidebarHint() const
{
    return pick(
        u"Tags stay with this entry for later AI analysis. Add them manually or apply them from AI suggestions.",
        u"标签会跟随这篇日记一起保存，便于后续 AI 分析。可以手动输入，也可以从 AI 建议中点选添加。");
}

QString AppStrings::tagsLabel() const
{
    return pick(u"Tags", u"标签");
}

QString AppStrings::takePhoto() const
{
    return pick(u"Take photo", u"拍照");
}

QString AppStrings::titleHint() const
{
    return pick(u"For example: Afternoon in the park", u"例如：公园的下午");
}

QString AppStrings::titleLabel() const
{
    return pick(u"Title", u"标题");
}

QString AppStrings::unsavedChangesMessage() const
{
    return pick(u"This diary has unsaved changes. Leaving now will discard them.",
                u"当前日记还没有保存，离开后这些修改会丢失。");
}

QString AppStrings::unsavedChangesTitle() const
{
    return pick(u"Unsaved changes", u"还有未保存的内容");
}

QString AppStrings::updateEntry() const
{
    return pick(u"Update entry", u"更新日记");
}

QString AppStrings::videoImported() const
{
    return pick(u"Video added to the entry.", u"视频已添加到日记。");
}

QString AppStrings::whatHappenedToday() const
{
    return pick(u"What happened today?", u"今天发生了什么？");
}

// Camera capture page

QString AppStrings::applyCrop() const
{
    return pick(u"Apply crop", u"应用裁剪");
}

QString AppStrings::cameraCapture() const
{
    return pick(u"Camera capture", u"相机拍摄");
}

QString AppStrings::cameraLoading() const
{
    return pick(u"Initializing camera...", u"正在初始化相机...");
}

QString AppStrings::cameraPermissionDenied() const
{
    return pick(u"Camera permission denied.", u"相机权限被拒绝。");
}

QString AppStrings::cameraUnavailable() const
{
    return pick(u"No camera available.", u"未检测到可用相机。");
}

QString AppStrings::cancelCrop() const
{
    return pick(u"Cancel crop", u"取消裁剪");
}

QString AppStrings::cropPhoto() const
{
    return pick(u"Crop", u"裁剪");
}

QString AppStrings::croppingPhoto() const
{
    return pick(u"Cropping...", u"裁剪中...");
}

QString AppStrings::photoCropped() const
{
    return pick(u"Photo cropped.", u"照片裁剪完成。");
}

QString AppStrings::photoMode() const
{
    return pick(u"Photo", u"照片");
}

QString AppStrings::recordingVideo() const
{
    return pick(u"Recording video", u"正在录制视频");
}

QString AppStrings::retakePhoto() const
{
    return pick(u"Retake", u"重拍");
}

QString AppStrings::retakeVideo() const
{
    return pick(u"Record again", u"重新录制");
}

QString AppStrings::startVideoRecording() const
{
    return pick(u"Start video recording", u"开始录视频");
}

QString AppStrings::stopVideoRecording() const
{
    return pick(u"Stop recording", u"停止录制");
}

QString AppStrings::usePhoto() const
{
    return pick(u"Use photo", u"使用照片");
}

QString AppStrings::useVideo() const
{
    return pick(u"Use video", u"使用视频");
}

QString AppStrings::videoMode() const
{
    return pick(u"Video", u"视频");
}

QString AppStrings::videoRecordingSaved() const
{
    return pick(u"Video recording saved.", u"视频已保存。");
}

// Media tiles, players and previews

QString AppStrings::audioPaused() const
{
    return pick(u"Paused", u"已暂停");
}

QString AppStrings::audioPlaying() const
{
    return pick(u"Playing", u"播放中");
}

QString AppStrings::audioReady() const
{
    return pick(u"Ready to play", u"可播放");
}

QString AppStrings::imagePreviewPageTitle() const
{
    return pick(u"Image preview", u"图片预览");
}

QString AppStrings::noImageSelected() const
{
    return pick(u"No image selected for preview.", u"未选中要预览的图片。");
}

QString AppStrings::noVideoSelected() const
{
    return pick(u"No video selected for preview.", u"未选中要预览的视频。");
}

QString AppStrings::previewPhoto() const
{
    return pick(u"Preview photo", u"预览照片");
}

QString AppStrings::previewVideo() const
{
    return pick(u"Preview video", u"预览视频");
}

QString AppStrings::videoPreviewPageTitle() const
{
    return pick(u"Video preview", u"视频播放");
}

// Entry export

QString AppStrings::aiSummaryLabel() const
{
    return pick(u"Summary", u"日记总结");
}

QString AppStrings::audioSectionTitle() const
{
    return pick(u"Audio", u"音频");
}

QString AppStrings::contentSectionTitle() const
{
    return pick(u"Content", u"内容");
}

QString AppStrings::emptyContentValue() const
{
    return pick(u"No content", u"暂无内容");
}

QString AppStrings::imagesSectionTitle() const
{
    return pick(u"Images", u"图片");
}

QString AppStrings::noTagsValue() const
{
    return pick(u"No tags", u"无标签");
}

QString AppStrings::notProvided() const
{
    return pick(u"Not provided", u"未填写");
}

QString AppStrings::untitledEntry() const
{
    return pick(u"Untitled entry", u"无标题日记");
}

QString AppStrings::videoSectionTitle() const
{
    return pick(u"Videos", u"视频");
}

// Migration page

QString AppStrings::confirmImportMigration() const
{
    return pick(u"Import now", u"开始导入");
}

QString AppStrings::exportingMigrationPackage() const
{
    return pick(u"Exporting package...", u"导出迁移包中...");
}

QString AppStrings::exportMigrationHint() const
{
    return pick(u"Export diary data, images, audio, videos, and trash into one package.",
                u"会把日记数据、图片、录音、视频和垃圾桶一起打包导出。");
}

QString AppStrings::exportMigrationPackage() const
{
    return pick(u"Export migration package", u"导出迁移包");
}

QString AppStrings::importingMigrationPackage() const
{
    return pick(u"Importing package...", u"导入迁移包中...");
}

QString AppStrings::importMigrationConfirmMessage() const
{
    return pick(u"The current local diary data, trash, and media files on this device will be replaced.",
                u"当前设备上的本地日记、垃圾桶和媒体文件会被新数据覆盖。");
}

QString AppStrings::importMigrationConfirmTitle() const
{
    return pick(u"Import this migration package?", u"确认导入迁移包？");
}

QString AppStrings::importMigrationHint() const
{
    return pick(u"Importing replaces the current local data on this device, which is useful for moving to a new "
                u"computer or restoring a backup.",
                u"导入后会覆盖当前设备的本地数据，适合换电脑或恢复备份。");
}

QString AppStrings::importMigrationPackage() const
{
    return pick(u"Import migration package", u"导入迁移包");
}

QString AppStrings::migrationFolderNotSelected() const
{
    return pick(u"No migration folder selected.", u"未选择迁移包目录。");
}

QString AppStrings::selectMigrationExportFolder() const
{
    return pick(u"Select export location", u"选择迁移包导出目录");
}

QString AppStrings::selectMigrationImportFolder() const
{
    return pick(u"Select migration package", u"选择迁移包目录");
}

// Passcode dialog and startup lock

QString AppStrings::confirmPasscodeLabel() const
{
    return pick(u"Confirm password", u"确认密码");
}

QString AppStrings::currentPasscodeIncorrect() const
{
    return pick(u"Current password is incorrect.", u"当前密码不正确。");
}

QString AppStrings::currentPasscodeLabel() const
{
    return pick(u"Current password", u"当前密码");
}

QString AppStrings::newPasscodeLabel() const
{
    return pick(u"New password", u"新密码");
}

QString AppStrings::passcodeCannotBeEmpty() const
{
    return pick(u"Password cannot be empty.", u"密码不能为空。");
}

QString AppStrings::passcodeHint() const
{
    return pick(u"Enter password", u"输入密码");
}

QString AppStrings::passcodeMismatch() const
{
    return pick(u"The two passwords do not match.", u"两次输入的密码不一致。");
}

QString AppStrings::unlockAction() const
{
    return pick(u"Unlock", u"解锁");
}

QString AppStrings::unlockAppHint() const
{
    return pick(u"Enter your password to continue.", u"请输入密码以继续。");
}

QString AppStrings::unlockAppTitle() const
{
    return pick(u"Unlock diary", u"解锁日记");
}

QString AppStrings::unlockFailed() const
{
    return pick(u"Incorrect password. Please try again.", u"密码错误，请重试。");
}

// Settings page

QString AppStrings::addMood() const
{
    return pick(u"Add mood", u"添加情绪");
}

QString AppStrings::appIconHint() const
{
    return pick(u"Choose a preset icon or upload a PNG / JPG / WebP / BMP image as a custom icon. The in-app and "
                u"Windows outer icon will update together.",
                u"可以选择预设图标，也可以上传 PNG / JPG / WebP / BMP 图片作为自定义图标。设置后，应用内和 Windows "
                u"外层图标会一起更新。");
}

QString AppStrings::appIconReset() const
{
    return pick(u"App icon reset to default.", u"已恢复默认图标。");
}

QString AppStrings::appIconTitle() const
{
    return pick(u"App icon", u"应用图标");
}

QString AppStrings::appIconUpdated() const
{
    return pick(u"App icon updated and synced to the Windows outer window.",
                u"应用图标已更新，应用内和 Windows 外层已同步。");
}

QString AppStrings::appIdentityHint() const
{
    return pick(u"Customize the app name, and keep the in-app and Windows outer icon in sync with one icon setting.",
                u"自定义应用名，并用同一套图标同步应用内和 Windows 外层窗口。");
}

QString AppStrings::appIdentityTitle() const
{
    return pick(u"App identity", u"应用标识");
}

QString AppStrings::appNameDesktopHint() const
{
    return pick(u"Saving here updates both the in-app name and the Windows title bar name.",
                u"保存后会同步更新应用内名称和 Windows 标题栏名称。");
}

QString AppStrings::appNameHint() const
{
    return pick(u"For example: Diary / My Diary", u"例如：日记 / 我的日记");
}

QString AppStrings::appNameLabel() const
{
    return pick(u"App name", u"应用名");
}

QString AppStrings::appNameReset() const
{
    return pick(u"App name reset to default.", u"已恢复默认应用名。");
}

QString AppStrings::appNameUpdated() const
{
    return pick(u"App name updated.", u"应用名已更新。");
}

QString AppStrings::buildWindowIconApplied() const
{
    return pick(u"The Windows build default icon has been synced. Rebuild or rerun to apply it.",
                u"Windows 构建默认图标已同步，重新 build/run 后生效。");
}

QString AppStrings::buildWindowIconHint() const
{
    return pick(u"If you also want the default `exe` icon to change, sync the current outer icon into the Windows "
                u"build resources. Rebuild with `cmake --build build/windows --config Release` afterward.",
                u"如果你希望 `exe` 默认图标也一起更新，可以把当前外层图标同步到 Windows 构建资源。需要重新 `cmake "
                u"--build build/windows --config Release` 后生效。");
}

QString AppStrings::buildWindowIconReset() const
{
    return pick(u"The Windows build default icon has been restored.", u"Windows 构建默认图标已恢复。");
}

QString AppStrings::changePasscodeAction() const
{
    return pick(u"Change password", u"修改密码");
}

QString AppStrings::currentDataLocation() const
{
    return pick(u"Current data location", u"当前数据位置");
}

QString AppStrings::customMoodBadge() const
{
    return pick(u"Custom mood", u"自定义情绪");
}

QString AppStrings::defaultMoodBadge() const
{
    return pick(u"Default mood", u"默认情绪");
}

QString AppStrings::diaryAiApiKeyEnvironmentHint() const
{
    return pick(u"If no local key is saved, the app will still use DIARY_AI_API_KEY (and the legacy DASHSCOPE_API_KEY) "
                u"when provided at launch.",
                u"当前没有本地 Key；如果启动时提供了 DIARY_AI_API_KEY（兼容旧的 DASHSCOPE_API_KEY），也会自动使用。");
}

QString AppStrings::diaryAiApiKeyHint() const
{
    return pick(u"Enter the API key for the selected provider.", u"输入对应服务商的 API Key");
}

QString AppStrings::diaryAiApiKeyLabel() const
{
    return pick(u"Diary AI API key", u"Diary AI API Key");
}

QString AppStrings::diaryAiBaseUrlHint() const
{
    return pick(u"For example: https://api.openai.com/v1/", u"例如：https://api.openai.com/v1/");
}

QString AppStrings::diaryAiBaseUrlLabel() const
{
    return pick(u"Base URL / endpoint", u"Base URL / Endpoint");
}

QString AppStrings::diaryAiCompatibilityHint() const
{
    return pick(u"This works best with OpenAI-compatible chat completion APIs, so OpenAI, Qwen, Gemini compatibility "
                u"layers, Claude compatibility layers, OpenRouter, and custom providers can all be connected here.",
                u"优先支持 OpenAI 兼容的聊天补全接口，因此 OpenAI、Qwen、Gemini 兼容层、Claude 兼容层、OpenRouter "
                u"以及自定义提供商都可以接入。");
}

QString AppStrings::diaryAiConfigReset() const
{
    return pick(u"Diary AI configuration reset.", u"日记 AI 配置已恢复默认。");
}

QString AppStrings::diaryAiConfigUpdated() const
{
    return pick(u"Diary AI configuration updated.", u"日记 AI 配置已更新。");
}

QString AppStrings::diaryAiModelHint() const
{
    return pick(u"For example: gpt-4.1-mini / qwen-plus / gemini-2.5-flash",
                u"例如：gpt-4.1-mini / qwen-plus / gemini-2.5-flash");
}

QString AppStrings::diaryAiModelLabel() const
{
    return pick(u"Model ID", u"模型 ID");
}

QString AppStrings::diaryAiProviderLabel() const
{
    return pick(u"Provider", u"服务商");
}

QString AppStrings::diaryAiSettingsHint() const
{
    return pick(u"Configure the provider, base URL, model, and API key for diary summaries, emotional support, and tag "
                u"extraction.",
                u"在这里配置日记 AI 的服务商、Base URL、模型和 API Key，可用于日记总结、情绪识别和标签提取。");
}

QString AppStrings::diaryAiSettingsTitle() const
{
    return pick(u"Diary AI", u"日记 AI");
}

QString AppStrings::diaryAiVisibilityHint() const
{
    return pick(u"Control whether the AI analysis assistant is shown on the editor page.",
                u"控制写日记页面是否展示 AI 分析助手。");
}

QString AppStrings::diaryAiVisibilityLabel() const
{
    return pick(u"AI analysis", u"AI分析");
}

QString AppStrings::diaryAiVisibilityUpdated() const
{
    return pick(u"AI analysis visibility updated.", u"AI 分析显示状态已更新。");
}

QString AppStrings::diaryListSettingsHint() const
{
    return pick(u"Control whether image and video previews are shown in diary lists on Home, Timeline, and Trash.",
                u"控制首页、时间轴和垃圾桶列表中是否显示图片与视频预览。");
}

QString AppStrings::diaryListSettingsTitle() const
{
    return pick(u"Diary list", u"日记列表");
}

QString AppStrings::diaryListShowVisualMediaHint() const
{
    return pick(u"When off, diary lists hide image and video previews without affecting text or audio.",
                u"关闭后，日记列表将隐藏图片与视频预览，但不影响正文和音频。");
}

QString AppStrings::diaryListShowVisualMediaLabel() const
{
    return pick(u"Show images and videos", u"显示图片和视频");
}

QString AppStrings::diaryListShowVisualMediaUpdated() const
{
    return pick(u"Diary list media visibility updated.", u"日记列表媒体显示设置已更新。");
}

QString AppStrings::disabledLabel() const
{
    return pick(u"Off", u"关闭");
}

QString AppStrings::disablePasscode() const
{
    return pick(u"Turn off password", u"关闭密码");
}

QString AppStrings::disablePasscodeMessage() const
{
    return pick(u"After turning it off, the app will no longer require unlocking on startup.",
                u"关闭后，下次启动将不再需要解锁。");
}

QString AppStrings::disablePasscodeTitle() const
{
    return pick(u"Turn off the startup password?", u"关闭启动密码？");
}

QString AppStrings::editMood() const
{
    return pick(u"Edit mood", u"编辑情绪");
}

QString AppStrings::emotionalCompanionHint() const
{
    return pick(u"Add emotion classification, comforting replies, adaptive style, and enhanced feedback for important "
                u"emotions to AI results.",
                u"在 AI 分析结果中增加情绪分类、安抚回复、风格自适应和重要情绪增强反馈。");
}

QString AppStrings::emotionalCompanionLabel() const
{
    return pick(u"Emotional companion", u"情绪陪伴");
}

QString AppStrings::emotionalCompanionUpdated() const
{
    return pick(u"Emotional companion visibility updated.", u"情绪陪伴显示状态已更新。");
}

QString AppStrings::enabledLabel() const
{
    return pick(u"On", u"开启");
}

QString AppStrings::language() const
{
    return pick(u"Language", u"语言");
}

QString AppStrings::languageSettingsHint() const
{
    return pick(u"Choose the app language or follow the system setting.", u"选择应用界面语言，也可以跟随系统。");
}

QString AppStrings::languageUpdated() const
{
    return pick(u"Language updated.", u"语言已更新。");
}

QString AppStrings::migrationHint() const
{
    return pick(u"Export a full local migration package, or import one back onto this device.",
                u"可以导出整个本地日记数据包，也可以从已导出的迁移包恢复到这台设备。");
}

QString AppStrings::migrationTitle() const
{
    return pick(u"Migration", u"数据迁移");
}

QString AppStrings::moodCreated() const
{
    return pick(u"Mood added.", u"已添加新情绪。");
}

QString AppStrings::moodEmojiHint() const
{
    return pick(u"For example: ✨ / 😌", u"例如：✨ / 😌");
}

QString AppStrings::moodEmojiLabel() const
{
    return pick(u"Emoji", u"Emoji");
}

QString AppStrings::moodLibraryEmpty() const
{
    return pick(u"No moods available yet.", u"暂时还没有可用情绪。");
}

QString AppStrings::moodLibraryHint() const
{
    return pick(u"Add and edit moods freely, or restore the default set with one click.",
                u"自由新增和编辑情绪，也可一键恢复默认情绪。");
}

QString AppStrings::moodLibraryTitle() const
{
    return pick(u"Mood library", u"情绪库");
}

QString AppStrings::moodNameHint() const
{
    return pick(u"For example: Hopeful", u"例如：充满希望");
}

QString AppStrings::moodNameLabel() const
{
    return pick(u"Mood name", u"情绪名称");
}

QString AppStrings::moodSaved() const
{
    return pick(u"Mood updated.", u"情绪已更新。");
}

QString AppStrings::moodsReset() const
{
    return pick(u"Default moods restored.", u"已恢复默认情绪。");
}

QString AppStrings::openMigrationPage() const
{
    return pick(u"Open migration tools", u"打开数据迁移");
}

QString AppStrings::passcodeDisabled() const
{
    return pick(u"Password turned off.", u"密码已关闭。");
}

QString AppStrings::passcodeSaved() const
{
    return pick(u"Password saved.", u"密码已保存。");
}

QString AppStrings::passcodeUpdated() const
{
    return pick(u"Password updated.", u"密码已更新。");
}

QString AppStrings::passwordSettingsHint() const
{
    return pick(u"Set a startup password to unlock the app when it opens. Letters, numbers, and symbols are supported.",
                u"设置启动密码，应用打开时需先解锁，支持文本、数字和符号。");
}

QString AppStrings::passwordSettingsTitle() const
{
    return pick(u"Password", u"密码");
}

QString AppStrings::pickWindowIcon() const
{
    return pick(u"Choose image", u"选择图片");
}

QString AppStrings::problemSuggestionHint() const
{
    return pick(u"Add distress identification and problem analysis to AI results while avoiding preachy responses.",
                u"在 AI 分析结果中增加困扰识别和问题分析，并避免说教式回答。");
}

QString AppStrings::problemSuggestionLabel() const
{
    return pick(u"AI problem suggestions", u"AI 问题建议");
}

QString AppStrings::problemSuggestionUpdated() const
{
    return pick(u"AI problem suggestion visibility updated.", u"AI 问题建议显示状态已更新。");
}

QString AppStrings::resetAppIcon() const
{
    return pick(u"Reset app icon", u"恢复默认应用图标");
}

QString AppStrings::resetAppName() const
{
    return pick(u"Reset to default", u"恢复默认");
}

QString AppStrings::resetBuildWindowIcon() const
{
    return pick(u"Reset Windows build icon", u"恢复 Windows 默认构建图标");
}

QString AppStrings::resetDiaryAiConfig() const
{
    return pick(u"Reset AI config", u"恢复默认 AI 配置");
}

QString AppStrings::restoreDefaultMoods() const
{
    return pick(u"Restore default moods", u"恢复默认情绪");
}

QString AppStrings::restoreDefaultMoodsMessage() const
{
    return pick(u"This removes all custom moods and restores the default mood set.",
                u"这会移除所有自定义情绪，并将缺失的情绪恢复成默认配置。");
}

QString AppStrings::restoreDefaultMoodsTitle() const
{
    return pick(u"Restore default moods?", u"恢复默认情绪？");
}

QString AppStrings::saveAction() const
{
    return pick(u"Save", u"保存");
}

QString AppStrings::setPasscodeAction() const
{
    return pick(u"Set password", u"设置密码");
}

QString AppStrings::syncBuildWindowIcon() const
{
    return pick(u"Sync as Windows default icon", u"同步为 Windows 默认图标");
}

QString AppStrings::theme() const
{
    return pick(u"Theme", u"主题");
}

QString AppStrings::themeSettingsHint() const
{
    return pick(u"Switch the app theme. Each theme comes with its own home hero and background style.",
                u"切换应用主题，不同主题会有不同的首页头图和背景风格。");
}

QString AppStrings::themeUpdated() const
{
    return pick(u"Theme updated.", u"主题已更新。");
}

// Language names

QString AppStrings::systemLanguage() const
{
    return pick(u"System", u"跟随系统");
}
