#include "app/localization/app_strings.h"
#include "features/diary/domain/diary_entry.h"

#include <QTest>

#include <functional>

namespace {

AppStrings stringsIn(bool chinese)
{
    return AppStrings(QLocale(chinese ? QLocale::Chinese : QLocale::English));
}

/// Han characters, CJK punctuation and full-width forms: what marks a text as Chinese.
bool hasChineseCharacters(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3000 && u <= 0x9fff) || (u >= 0xff00 && u <= 0xffef)) {
            return true;
        }
    }
    return false;
}

QDateTime at(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

struct FixedText {
    const char* key;
    QString (AppStrings::*text)() const;
    QStringView english;
    QStringView chinese;
};

// Every fixed text, worded exactly as the product shows it.
const FixedText allFixedTexts[] = {
    {"homeNav", &AppStrings::homeNav, u"Home", u"首页"},
    {"newEntry", &AppStrings::newEntry, u"New Entry", u"新建日记"},
    {"settingsTitle", &AppStrings::settingsTitle, u"Settings", u"设置"},
    {"trashNav", &AppStrings::trashNav, u"Trash", u"垃圾桶"},
    {"writeNav", &AppStrings::writeNav, u"Write", u"写日记"},
    {"allDatesLabel", &AppStrings::allDatesLabel, u"All dates", u"全部日期"},
    {"calendarFilterEmptyHint", &AppStrings::calendarFilterEmptyHint,
     u"Try another date, or clear the filter to view all diary entries.",
     u"可以换个日期试试，或清除筛选查看全部日记。"},
    {"clearDateFilter", &AppStrings::clearDateFilter, u"Clear filter", u"清除筛选"},
    {"firstEntryPrompt", &AppStrings::firstEntryPrompt, u"Start with your first diary entry.", u"开始写第一篇日记吧。"},
    {"pickDate", &AppStrings::pickDate, u"Choose date", u"选择日期"},
    {"pickDateRange", &AppStrings::pickDateRange, u"Choose range", u"选择范围"},
    {"viewAll", &AppStrings::viewAll, u"View all", u"查看全部"},
    {"cancelAction", &AppStrings::cancelAction, u"Cancel", u"取消"},
    {"clearSelection", &AppStrings::clearSelection, u"Clear selection", u"取消选择"},
    {"clearTrash", &AppStrings::clearTrash, u"Empty trash", u"永久清空"},
    {"clearTrashConfirmTitle", &AppStrings::clearTrashConfirmTitle, u"Permanently empty trash?",
     u"确认永久清空垃圾桶？"},
    {"noEntriesYet", &AppStrings::noEntriesYet, u"No entries yet. Start with your first note.",
     u"还没有日记，先从第一篇开始吧。"},
    {"previewEntry", &AppStrings::previewEntry, u"Preview entry", u"预览日记"},
    {"restoreEntry", &AppStrings::restoreEntry, u"Restore entry", u"恢复日记"},
    {"restoreSelected", &AppStrings::restoreSelected, u"Restore selected", u"批量恢复"},
    {"selectAll", &AppStrings::selectAll, u"Select all", u"全选"},
    {"trashedEntryHint", &AppStrings::trashedEntryHint, u"You can preview trashed entries, but not edit them.",
     u"可以打开预览，但不可编辑。"},
    {"trashEmpty", &AppStrings::trashEmpty, u"Trash is empty.", u"垃圾桶里还没有日记。"},
    {"aiAnalysisReady", &AppStrings::aiAnalysisReady, u"AI suggestions are ready.", u"AI 建议已生成。"},
    {"aiNoTagsSuggested", &AppStrings::aiNoTagsSuggested, u"AI did not find clear tags this time.",
     u"AI 这次没有提取到明显标签。"},
    {"aiOverviewSectionTitle", &AppStrings::aiOverviewSectionTitle, u"Overview", u"综合总结"},
    {"aiSuggestedTagsLabel", &AppStrings::aiSuggestedTagsLabel, u"Suggested tags", u"推荐标签"},
    {"aiSummaryEmpty", &AppStrings::aiSummaryEmpty, u"AI did not return a summary this time.",
     u"AI 这次没有生成总结。"},
    {"analyzeDiaryWithAi", &AppStrings::analyzeDiaryWithAi, u"Start analysis", u"开始分析"},
    {"analyzingDiaryWithAi", &AppStrings::analyzingDiaryWithAi, u"Analyzing...", u"AI 分析中..."},
    {"audioRecordingSaved", &AppStrings::audioRecordingSaved, u"Audio recording saved.", u"录音已保存。"},
    {"confirmDelete", &AppStrings::confirmDelete, u"Move to trash", u"移入垃圾桶"},
    {"contentHint", &AppStrings::contentHint, u"For example: It rained on the way home, and I felt surprisingly calm.",
     u"例如：下班路上下雨，心情反而很平静。"},
    {"createdAtLabel", &AppStrings::createdAtLabel, u"Created at", u"时间"},
    {"deleteEntryConfirmTitle", &AppStrings::deleteEntryConfirmTitle, u"Move this entry to trash?",
     u"确认将这篇日记移入垃圾桶？"},
    {"diaryAiApiKeyMissing", &AppStrings::diaryAiApiKeyMissing,
     u"No diary AI API key configured. Cannot run diary AI analysis.",
     u"还没有配置 Diary AI API Key，暂时无法进行 AI 分析。"},
    {"diaryAiConfigInvalid", &AppStrings::diaryAiConfigInvalid,
     u"Please configure a valid base URL and model ID first.", u"请先配置可用的 Base URL 和模型 ID。"},
    {"diaryAiInputRequired", &AppStrings::diaryAiInputRequired,
     u"Please enter at least a title, content, location, or tags first.",
     u"请先输入标题、正文、地点或标签中的任意一项。"},
    {"diaryAiInvalidResponse", &AppStrings::diaryAiInvalidResponse,
     u"The AI response could not be understood. Please try again.", u"AI 返回结果无法识别，请重试。"},
    {"diaryAiToolsHint", &AppStrings::diaryAiToolsHint,
     u"Generate a diary summary, detect mood, extract tags, and suggest a title in one step.",
     u"一键生成日记总结、识别情绪、提取标签，并推荐标题。"},
    {"diaryAiToolsTitle", &AppStrings::diaryAiToolsTitle, u"AI diary assistant", u"AI 日记助手"},
    {"editEntry", &AppStrings::editEntry, u"Edit entry", u"编辑日记"},
    {"emotionalCompanionSectionTitle", &AppStrings::emotionalCompanionSectionTitle, u"Emotional companion",
     u"情绪陪伴"},
    {"entryDeleted", &AppStrings::entryDeleted, u"Entry moved to trash.", u"日记已移入垃圾桶。"},
    {"entrySaved", &AppStrings::entrySaved, u"Entry saved to local SQLite.", u"日记已保存到本地 SQLite。"},
    {"entryUpdated", &AppStrings::entryUpdated, u"Entry updated.", u"日记已更新。"},
    {"exportFolderNotSelected", &AppStrings::exportFolderNotSelected, u"No export folder selected.",
     u"未选择导出目录。"},
    {"importImage", &AppStrings::importImage, u"Import image", u"导入图片"},
    {"leaveWithoutSaving", &AppStrings::leaveWithoutSaving, u"Leave without saving", u"不保存离开"},
    {"locationHint", &AppStrings::locationHint, u"For example: Home / Office / Shanghai", u"例如：家 / 公司 / 上海"},
    {"locationLabel", &AppStrings::locationLabel, u"Location", u"地点"},
    {"locationPermissionDenied", &AppStrings::locationPermissionDenied, u"Location permission denied.",
     u"定位权限被拒绝。"},
    {"locationPermissionDeniedForever", &AppStrings::locationPermissionDeniedForever,
     u"Location permission is permanently denied. Please enable it in system settings.",
     u"定位权限已被永久禁用，请到系统设置中开启。"},
    {"locationServiceDisabled", &AppStrings::locationServiceDisabled, u"Please turn on location services first.",
     u"请先打开系统定位服务。"},
    {"locationUpdated", &AppStrings::locationUpdated, u"Current location added.", u"已自动填入当前位置。"},
    {"microphonePermissionDenied", &AppStrings::microphonePermissionDenied, u"Microphone permission denied.",
     u"麦克风权限被拒绝。"},
    {"mood", &AppStrings::mood, u"Mood", u"心情"},
    {"noSelectedTags", &AppStrings::noSelectedTags, u"This entry has no tags yet.", u"当前日记暂无标签。"},
    {"photoImported", &AppStrings::photoImported, u"Photo added to the entry.", u"照片已添加到日记。"},
    {"problemSuggestionSectionTitle", &AppStrings::problemSuggestionSectionTitle, u"AI tips", u"AI 小建议"},
    {"reanalyzeDiaryWithAi", &AppStrings::reanalyzeDiaryWithAi, u"Reanalyze", u"重新分析"},
    {"recordVideo", &AppStrings::recordVideo, u"Record video", u"录视频"},
    {"saveEntry", &AppStrings::saveEntry, u"Save entry", u"保存日记"},
    {"saving", &AppStrings::saving, u"Saving...", u"保存中..."},
    {"selectedTagsLabel", &AppStrings::selectedTagsLabel, u"Selected tags", u"当前日记标签"},
    {"selectExportFolder", &AppStrings::selectExportFolder, u"Select export folder", u"选择导出目录"},
    {"startRecording", &AppStrings::startRecording, u"Start recording", u"开始录音"},
    {"stayOnPage", &AppStrings::stayOnPage, u"Keep editing", u"继续编辑"},
    {"stopRecording", &AppStrings::stopRecording, u"Stop recording", u"停止录音"},
    {"tagHint", &AppStrings::tagHint, u"For example: #life / work / travel", u"例如：#生活 / 工作 / 旅行"},
    {"tagSidebarHint", &AppStrings::tagSidebarHint,
     u"Tags stay with this entry for later AI analysis. Add them manually or apply them from AI suggestions.",
     u"标签会跟随这篇日记一起保存，便于后续 AI 分析。可以手动输入，也可以从 AI 建议中点选添加。"},
    {"tagsLabel", &AppStrings::tagsLabel, u"Tags", u"标签"},
    {"takePhoto", &AppStrings::takePhoto, u"Take photo", u"拍照"},
    {"titleHint", &AppStrings::titleHint, u"For example: Afternoon in the park", u"例如：公园的下午"},
    {"titleLabel", &AppStrings::titleLabel, u"Title", u"标题"},
    {"unsavedChangesMessage", &AppStrings::unsavedChangesMessage,
     u"This diary has unsaved changes. Leaving now will discard them.", u"当前日记还没有保存，离开后这些修改会丢失。"},
    {"unsavedChangesTitle", &AppStrings::unsavedChangesTitle, u"Unsaved changes", u"还有未保存的内容"},
    {"updateEntry", &AppStrings::updateEntry, u"Update entry", u"更新日记"},
    {"videoImported", &AppStrings::videoImported, u"Video added to the entry.", u"视频已添加到日记。"},
    {"whatHappenedToday", &AppStrings::whatHappenedToday, u"What happened today?", u"今天发生了什么？"},
    {"applyCrop", &AppStrings::applyCrop, u"Apply crop", u"应用裁剪"},
    {"cameraCapture", &AppStrings::cameraCapture, u"Camera capture", u"相机拍摄"},
    {"cameraLoading", &AppStrings::cameraLoading, u"Initializing camera...", u"正在初始化相机..."},
    {"cameraPermissionDenied", &AppStrings::cameraPermissionDenied, u"Camera permission denied.", u"相机权限被拒绝。"},
    {"cameraUnavailable", &AppStrings::cameraUnavailable, u"No camera available.", u"未检测到可用相机。"},
    {"cancelCrop", &AppStrings::cancelCrop, u"Cancel crop", u"取消裁剪"},
    {"cropPhoto", &AppStrings::cropPhoto, u"Crop", u"裁剪"},
    {"croppingPhoto", &AppStrings::croppingPhoto, u"Cropping...", u"裁剪中..."},
    {"photoCropped", &AppStrings::photoCropped, u"Photo cropped.", u"照片裁剪完成。"},
    {"photoMode", &AppStrings::photoMode, u"Photo", u"照片"},
    {"recordingVideo", &AppStrings::recordingVideo, u"Recording video", u"正在录制视频"},
    {"retakePhoto", &AppStrings::retakePhoto, u"Retake", u"重拍"},
    {"retakeVideo", &AppStrings::retakeVideo, u"Record again", u"重新录制"},
    {"startVideoRecording", &AppStrings::startVideoRecording, u"Start video recording", u"开始录视频"},
    {"stopVideoRecording", &AppStrings::stopVideoRecording, u"Stop recording", u"停止录制"},
    {"usePhoto", &AppStrings::usePhoto, u"Use photo", u"使用照片"},
    {"useVideo", &AppStrings::useVideo, u"Use video", u"使用视频"},
    {"videoMode", &AppStrings::videoMode, u"Video", u"视频"},
    {"videoRecordingSaved", &AppStrings::videoRecordingSaved, u"Video recording saved.", u"视频已保存。"},
    {"audioPaused", &AppStrings::audioPaused, u"Paused", u"已暂停"},
    {"audioPlaying", &AppStrings::audioPlaying, u"Playing", u"播放中"},
    {"audioReady", &AppStrings::audioReady, u"Ready to play", u"可播放"},
    {"imagePreviewPageTitle", &AppStrings::imagePreviewPageTitle, u"Image preview", u"图片预览"},
    {"noImageSelected", &AppStrings::noImageSelected, u"No image selected for preview.", u"未选中要预览的图片。"},
    {"noVideoSelected", &AppStrings::noVideoSelected, u"No video selected for preview.", u"未选中要预览的视频。"},
    {"previewPhoto", &AppStrings::previewPhoto, u"Preview photo", u"预览照片"},
    {"previewVideo", &AppStrings::previewVideo, u"Preview video", u"预览视频"},
    {"videoPreviewPageTitle", &AppStrings::videoPreviewPageTitle, u"Video preview", u"视频播放"},
    {"aiSummaryLabel", &AppStrings::aiSummaryLabel, u"Summary", u"日记总结"},
    {"audioSectionTitle", &AppStrings::audioSectionTitle, u"Audio", u"音频"},
    {"contentSectionTitle", &AppStrings::contentSectionTitle, u"Content", u"内容"},
    {"emptyContentValue", &AppStrings::emptyContentValue, u"No content", u"暂无内容"},
    {"imagesSectionTitle", &AppStrings::imagesSectionTitle, u"Images", u"图片"},
    {"noTagsValue", &AppStrings::noTagsValue, u"No tags", u"无标签"},
    {"notProvided", &AppStrings::notProvided, u"Not provided", u"未填写"},
    {"untitledEntry", &AppStrings::untitledEntry, u"Untitled entry", u"无标题日记"},
    {"videoSectionTitle", &AppStrings::videoSectionTitle, u"Videos", u"视频"},
    {"confirmImportMigration", &AppStrings::confirmImportMigration, u"Import now", u"开始导入"},
    {"exportingMigrationPackage", &AppStrings::exportingMigrationPackage, u"Exporting package...", u"导出迁移包中..."},
    {"exportMigrationHint", &AppStrings::exportMigrationHint,
     u"Export diary data, images, audio, videos, and trash into one package.",
     u"会把日记数据、图片、录音、视频和垃圾桶一起打包导出。"},
    {"exportMigrationPackage", &AppStrings::exportMigrationPackage, u"Export migration package", u"导出迁移包"},
    {"importingMigrationPackage", &AppStrings::importingMigrationPackage, u"Importing package...", u"导入迁移包中..."},
    {"importMigrationConfirmMessage", &AppStrings::importMigrationConfirmMessage,
     u"The current local diary data, trash, and media files on this device will be replaced.",
     u"当前设备上的本地日记、垃圾桶和媒体文件会被新数据覆盖。"},
    {"importMigrationConfirmTitle", &AppStrings::importMigrationConfirmTitle, u"Import this migration package?",
     u"确认导入迁移包？"},
    {"importMigrationHint", &AppStrings::importMigrationHint,
     u"Importing replaces the current local data on this device, which is useful for moving to a new computer or "
     u"restoring a backup.",
     u"导入后会覆盖当前设备的本地数据，适合换电脑或恢复备份。"},
    {"importMigrationPackage", &AppStrings::importMigrationPackage, u"Import migration package", u"导入迁移包"},
    {"migrationFolderNotSelected", &AppStrings::migrationFolderNotSelected, u"No migration folder selected.",
     u"未选择迁移包目录。"},
    {"selectMigrationExportFolder", &AppStrings::selectMigrationExportFolder, u"Select export location",
     u"选择迁移包导出目录"},
    {"selectMigrationImportFolder", &AppStrings::selectMigrationImportFolder, u"Select migration package",
     u"选择迁移包目录"},
    {"confirmPasscodeLabel", &AppStrings::confirmPasscodeLabel, u"Confirm password", u"确认密码"},
    {"currentPasscodeIncorrect", &AppStrings::currentPasscodeIncorrect, u"Current password is incorrect.",
     u"当前密码不正确。"},
    {"currentPasscodeLabel", &AppStrings::currentPasscodeLabel, u"Current password", u"当前密码"},
    {"newPasscodeLabel", &AppStrings::newPasscodeLabel, u"New password", u"新密码"},
    {"passcodeCannotBeEmpty", &AppStrings::passcodeCannotBeEmpty, u"Password cannot be empty.", u"密码不能为空。"},
    {"passcodeHint", &AppStrings::passcodeHint, u"Enter password", u"输入密码"},
    {"passcodeMismatch", &AppStrings::passcodeMismatch, u"The two passwords do not match.", u"两次输入的密码不一致。"},
    {"unlockAction", &AppStrings::unlockAction, u"Unlock", u"解锁"},
    {"unlockAppHint", &AppStrings::unlockAppHint, u"Enter your password to continue.", u"请输入密码以继续。"},
    {"unlockAppTitle", &AppStrings::unlockAppTitle, u"Unlock diary", u"解锁日记"},
    {"unlockFailed", &AppStrings::unlockFailed, u"Incorrect password. Please try again.", u"密码错误，请重试。"},
    {"addMood", &AppStrings::addMood, u"Add mood", u"添加情绪"},
    {"appIconHint", &AppStrings::appIconHint,
     u"Choose a preset icon or upload a PNG / JPG / WebP / BMP image as a custom icon. The in-app and Windows outer "
     u"icon will update together.",
     u"可以选择预设图标，也可以上传 PNG / JPG / WebP / BMP 图片作为自定义图标。设置后，应用内和 Windows "
     u"外层图标会一起更新。"},
    {"appIconReset", &AppStrings::appIconReset, u"App icon reset to default.", u"已恢复默认图标。"},
    {"appIconTitle", &AppStrings::appIconTitle, u"App icon", u"应用图标"},
    {"appIconUpdated", &AppStrings::appIconUpdated, u"App icon updated and synced to the Windows outer window.",
     u"应用图标已更新，应用内和 Windows 外层已同步。"},
    {"appIdentityHint", &AppStrings::appIdentityHint,
     u"Customize the app name, and keep the in-app and Windows outer icon in sync with one icon setting.",
     u"自定义应用名，并用同一套图标同步应用内和 Windows 外层窗口。"},
    {"appIdentityTitle", &AppStrings::appIdentityTitle, u"App identity", u"应用标识"},
    {"appNameDesktopHint", &AppStrings::appNameDesktopHint,
     u"Saving here updates both the in-app name and the Windows title bar name.",
     u"保存后会同步更新应用内名称和 Windows 标题栏名称。"},
    {"appNameHint", &AppStrings::appNameHint, u"For example: Diary / My Diary", u"例如：日记 / 我的日记"},
    {"appNameLabel", &AppStrings::appNameLabel, u"App name", u"应用名"},
    {"appNameReset", &AppStrings::appNameReset, u"App name reset to default.", u"已恢复默认应用名。"},
    {"appNameUpdated", &AppStrings::appNameUpdated, u"App name updated.", u"应用名已更新。"},
    {"buildWindowIconApplied", &AppStrings::buildWindowIconApplied,
     u"The Windows build default icon has been synced. Rebuild or rerun to apply it.",
     u"Windows 构建默认图标已同步，重新 build/run 后生效。"},
    {"buildWindowIconHint", &AppStrings::buildWindowIconHint,
     u"If you also want the default `exe` icon to change, sync the current outer icon into the Windows build "
     u"resources. Rebuild with `cmake --build build/windows --config Release` afterward.",
     u"如果你希望 `exe` 默认图标也一起更新，可以把当前外层图标同步到 Windows 构建资源。需要重新 `cmake --build "
     u"build/windows --config Release` 后生效。"},
    {"buildWindowIconReset", &AppStrings::buildWindowIconReset, u"The Windows build default icon has been restored.",
     u"Windows 构建默认图标已恢复。"},
    {"changePasscodeAction", &AppStrings::changePasscodeAction, u"Change password", u"修改密码"},
    {"currentDataLocation", &AppStrings::currentDataLocation, u"Current data location", u"当前数据位置"},
    {"customMoodBadge", &AppStrings::customMoodBadge, u"Custom mood", u"自定义情绪"},
    {"defaultMoodBadge", &AppStrings::defaultMoodBadge, u"Default mood", u"默认情绪"},
    {"diaryAiApiKeyEnvironmentHint", &AppStrings::diaryAiApiKeyEnvironmentHint,
     u"If no local key is saved, the app will still use DIARY_AI_API_KEY (and the legacy DASHSCOPE_API_KEY) when "
     u"provided at launch.",
     u"当前没有本地 Key；如果启动时提供了 DIARY_AI_API_KEY（兼容旧的 DASHSCOPE_API_KEY），也会自动使用。"},
    {"diaryAiApiKeyHint", &AppStrings::diaryAiApiKeyHint, u"Enter the API key for the selected provider.",
     u"输入对应服务商的 API Key"},
    {"diaryAiApiKeyLabel", &AppStrings::diaryAiApiKeyLabel, u"Diary AI API key", u"Diary AI API Key"},
    {"diaryAiBaseUrlHint", &AppStrings::diaryAiBaseUrlHint, u"For example: https://api.openai.com/v1/",
     u"例如：https://api.openai.com/v1/"},
    {"diaryAiBaseUrlLabel", &AppStrings::diaryAiBaseUrlLabel, u"Base URL / endpoint", u"Base URL / Endpoint"},
    {"diaryAiCompatibilityHint", &AppStrings::diaryAiCompatibilityHint,
     u"This works best with OpenAI-compatible chat completion APIs, so OpenAI, Qwen, Gemini compatibility layers, "
     u"Claude compatibility layers, OpenRouter, and custom providers can all be connected here.",
     u"优先支持 OpenAI 兼容的聊天补全接口，因此 OpenAI、Qwen、Gemini 兼容层、Claude 兼容层、OpenRouter "
     u"以及自定义提供商都可以接入。"},
    {"diaryAiConfigReset", &AppStrings::diaryAiConfigReset, u"Diary AI configuration reset.",
     u"日记 AI 配置已恢复默认。"},
    {"diaryAiConfigUpdated", &AppStrings::diaryAiConfigUpdated, u"Diary AI configuration updated.",
     u"日记 AI 配置已更新。"},
    {"diaryAiModelHint", &AppStrings::diaryAiModelHint, u"For example: gpt-4.1-mini / qwen-plus / gemini-2.5-flash",
     u"例如：gpt-4.1-mini / qwen-plus / gemini-2.5-flash"},
    {"diaryAiModelLabel", &AppStrings::diaryAiModelLabel, u"Model ID", u"模型 ID"},
    {"diaryAiProviderLabel", &AppStrings::diaryAiProviderLabel, u"Provider", u"服务商"},
    {"diaryAiSettingsHint", &AppStrings::diaryAiSettingsHint,
     u"Configure the provider, base URL, model, and API key for diary summaries, emotional support, and tag "
     u"extraction.",
     u"在这里配置日记 AI 的服务商、Base URL、模型和 API Key，可用于日记总结、情绪识别和标签提取。"},
    {"diaryAiSettingsTitle", &AppStrings::diaryAiSettingsTitle, u"Diary AI", u"日记 AI"},
    {"diaryAiVisibilityHint", &AppStrings::diaryAiVisibilityHint,
     u"Control whether the AI analysis assistant is shown on the editor page.",
     u"控制写日记页面是否展示 AI 分析助手。"},
    {"diaryAiVisibilityLabel", &AppStrings::diaryAiVisibilityLabel, u"AI analysis", u"AI分析"},
    {"diaryAiVisibilityUpdated", &AppStrings::diaryAiVisibilityUpdated, u"AI analysis visibility updated.",
     u"AI 分析显示状态已更新。"},
    {"diaryListSettingsHint", &AppStrings::diaryListSettingsHint,
     u"Control whether image and video previews are shown in diary lists on Home, Timeline, and Trash.",
     u"控制首页、时间轴和垃圾桶列表中是否显示图片与视频预览。"},
    {"diaryListSettingsTitle", &AppStrings::diaryListSettingsTitle, u"Diary list", u"日记列表"},
    {"diaryListShowVisualMediaHint", &AppStrings::diaryListShowVisualMediaHint,
     u"When off, diary lists hide image and video previews without affecting text or audio.",
     u"关闭后，日记列表将隐藏图片与视频预览，但不影响正文和音频。"},
    {"diaryListShowVisualMediaLabel", &AppStrings::diaryListShowVisualMediaLabel, u"Show images and videos",
     u"显示图片和视频"},
    {"diaryListShowVisualMediaUpdated", &AppStrings::diaryListShowVisualMediaUpdated,
     u"Diary list media visibility updated.", u"日记列表媒体显示设置已更新。"},
    {"disabledLabel", &AppStrings::disabledLabel, u"Off", u"关闭"},
    {"disablePasscode", &AppStrings::disablePasscode, u"Turn off password", u"关闭密码"},
    {"disablePasscodeMessage", &AppStrings::disablePasscodeMessage,
     u"After turning it off, the app will no longer require unlocking on startup.",
     u"关闭后，下次启动将不再需要解锁。"},
    {"disablePasscodeTitle", &AppStrings::disablePasscodeTitle, u"Turn off the startup password?", u"关闭启动密码？"},
    {"editMood", &AppStrings::editMood, u"Edit mood", u"编辑情绪"},
    {"emotionalCompanionHint", &AppStrings::emotionalCompanionHint,
     u"Add emotion classification, comforting replies, adaptive style, and enhanced feedback for important emotions to "
     u"AI results.",
     u"在 AI 分析结果中增加情绪分类、安抚回复、风格自适应和重要情绪增强反馈。"},
    {"emotionalCompanionLabel", &AppStrings::emotionalCompanionLabel, u"Emotional companion", u"情绪陪伴"},
    {"emotionalCompanionUpdated", &AppStrings::emotionalCompanionUpdated, u"Emotional companion visibility updated.",
     u"情绪陪伴显示状态已更新。"},
    {"enabledLabel", &AppStrings::enabledLabel, u"On", u"开启"},
    {"language", &AppStrings::language, u"Language", u"语言"},
    {"languageSettingsHint", &AppStrings::languageSettingsHint,
     u"Choose the app language or follow the system setting.", u"选择应用界面语言，也可以跟随系统。"},
    {"languageUpdated", &AppStrings::languageUpdated, u"Language updated.", u"语言已更新。"},
    {"migrationHint", &AppStrings::migrationHint,
     u"Export a full local migration package, or import one back onto this device.",
     u"可以导出整个本地日记数据包，也可以从已导出的迁移包恢复到这台设备。"},
    {"migrationTitle", &AppStrings::migrationTitle, u"Migration", u"数据迁移"},
    {"moodCreated", &AppStrings::moodCreated, u"Mood added.", u"已添加新情绪。"},
    {"moodEmojiHint", &AppStrings::moodEmojiHint, u"For example: ✨ / 😌", u"例如：✨ / 😌"},
    {"moodEmojiLabel", &AppStrings::moodEmojiLabel, u"Emoji", u"Emoji"},
    {"moodLibraryEmpty", &AppStrings::moodLibraryEmpty, u"No moods available yet.", u"暂时还没有可用情绪。"},
    {"moodLibraryHint", &AppStrings::moodLibraryHint,
     u"Add and edit moods freely, or restore the default set with one click.",
     u"自由新增和编辑情绪，也可一键恢复默认情绪。"},
    {"moodLibraryTitle", &AppStrings::moodLibraryTitle, u"Mood library", u"情绪库"},
    {"moodNameHint", &AppStrings::moodNameHint, u"For example: Hopeful", u"例如：充满希望"},
    {"moodNameLabel", &AppStrings::moodNameLabel, u"Mood name", u"情绪名称"},
    {"moodSaved", &AppStrings::moodSaved, u"Mood updated.", u"情绪已更新。"},
    {"moodsReset", &AppStrings::moodsReset, u"Default moods restored.", u"已恢复默认情绪。"},
    {"openMigrationPage", &AppStrings::openMigrationPage, u"Open migration tools", u"打开数据迁移"},
    {"passcodeDisabled", &AppStrings::passcodeDisabled, u"Password turned off.", u"密码已关闭。"},
    {"passcodeSaved", &AppStrings::passcodeSaved, u"Password saved.", u"密码已保存。"},
    {"passcodeUpdated", &AppStrings::passcodeUpdated, u"Password updated.", u"密码已更新。"},
    {"passwordSettingsHint", &AppStrings::passwordSettingsHint,
     u"Set a startup password to unlock the app when it opens. Letters, numbers, and symbols are supported.",
     u"设置启动密码，应用打开时需先解锁，支持文本、数字和符号。"},
    {"passwordSettingsTitle", &AppStrings::passwordSettingsTitle, u"Password", u"密码"},
    {"pickWindowIcon", &AppStrings::pickWindowIcon, u"Choose image", u"选择图片"},
    {"problemSuggestionHint", &AppStrings::problemSuggestionHint,
     u"Add distress identification and problem analysis to AI results while avoiding preachy responses.",
     u"在 AI 分析结果中增加困扰识别和问题分析，并避免说教式回答。"},
    {"problemSuggestionLabel", &AppStrings::problemSuggestionLabel, u"AI problem suggestions", u"AI 问题建议"},
    {"problemSuggestionUpdated", &AppStrings::problemSuggestionUpdated, u"AI problem suggestion visibility updated.",
     u"AI 问题建议显示状态已更新。"},
    {"resetAppIcon", &AppStrings::resetAppIcon, u"Reset app icon", u"恢复默认应用图标"},
    {"resetAppName", &AppStrings::resetAppName, u"Reset to default", u"恢复默认"},
    {"resetBuildWindowIcon", &AppStrings::resetBuildWindowIcon, u"Reset Windows build icon",
     u"恢复 Windows 默认构建图标"},
    {"resetDiaryAiConfig", &AppStrings::resetDiaryAiConfig, u"Reset AI config", u"恢复默认 AI 配置"},
    {"restoreDefaultMoods", &AppStrings::restoreDefaultMoods, u"Restore default moods", u"恢复默认情绪"},
    {"restoreDefaultMoodsMessage", &AppStrings::restoreDefaultMoodsMessage,
     u"This removes all custom moods and restores the default mood set.",
     u"这会移除所有自定义情绪，并将缺失的情绪恢复成默认配置。"},
    {"restoreDefaultMoodsTitle", &AppStrings::restoreDefaultMoodsTitle, u"Restore default moods?", u"恢复默认情绪？"},
    {"saveAction", &AppStrings::saveAction, u"Save", u"保存"},
    {"setPasscodeAction", &AppStrings::setPasscodeAction, u"Set password", u"设置密码"},
    {"syncBuildWindowIcon", &AppStrings::syncBuildWindowIcon, u"Sync as Windows default icon",
     u"同步为 Windows 默认图标"},
    {"theme", &AppStrings::theme, u"Theme", u"主题"},
    {"themeSettingsHint", &AppStrings::themeSettingsHint,
     u"Switch the app theme. Each theme comes with its own home hero and background style.",
     u"切换应用主题，不同主题会有不同的首页头图和背景风格。"},
    {"themeUpdated", &AppStrings::themeUpdated, u"Theme updated.", u"主题已更新。"},
    {"systemLanguage", &AppStrings::systemLanguage, u"System", u"跟随系统"},
};

struct FailureText {
    const char* key;
    QString (AppStrings::*text)(const QString&) const;
    QStringView englishPrefix;
    QStringView chinesePrefix;
};

const FailureText failureTexts[] = {
    {"failedToLoadEntries", &AppStrings::failedToLoadEntries, u"Failed to load entries: ", u"加载日记失败："},
    {"failedToLoadTrash", &AppStrings::failedToLoadTrash, u"Failed to load trash: ", u"加载垃圾桶失败："},
    {"failedToLoadMoods", &AppStrings::failedToLoadMoods, u"Failed to load moods: ", u"加载情绪失败："},
    {"entrySaveFailed", &AppStrings::entrySaveFailed, u"Save failed: ", u"保存日记失败："},
    {"deleteEntryFailed", &AppStrings::deleteEntryFailed, u"Move to trash failed: ", u"移入垃圾桶失败："},
    {"restoreFailed", &AppStrings::restoreFailed, u"Restore failed: ", u"恢复失败："},
    {"clearTrashFailed", &AppStrings::clearTrashFailed, u"Empty trash failed: ", u"清空垃圾桶失败："},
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

// Chinese forms that are written in Latin letters on purpose.
bool latinInChinese(QStringView key)
{
    return key == u"diaryAiApiKeyLabel" || key == u"diaryAiBaseUrlLabel" || key == u"moodEmojiLabel";
}

using Composed = std::function<QString(const AppStrings&)>;

/// Every composed text with sample values that carry no language of their own (passwordStatus
/// aside: it has the full-width colon in both languages and is checked on its own).
QList<QPair<QString, Composed>> composedSamples()
{
    const QDateTime start = at(2024, 3, 5, 9, 0);
    const QDateTime end = at(2024, 3, 7, 21, 30);
    const DiaryMood calm = *DiaryMood::byId(QStringLiteral("calm"));
    DiaryMedia audio{QStringLiteral("m1"), MediaType::audio, QStringLiteral("/a/b.m4a"), QStringLiteral("00:12"), {}};
    QList<QPair<QString, Composed>> samples{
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
             return s.migrationExported(QStringLiteral("/x"), 3);
         }},
        {QStringLiteral("entryExported"),
         [](const AppStrings& s) {
             return s.entryExported(QStringLiteral("/x"));
         }},
        {QStringLiteral("deleteEntryConfirmMessage"),
         [](const AppStrings& s) {
             return s.deleteEntryConfirmMessage(QStringLiteral("t"));
         }},
        {QStringLiteral("entriesForDate"),
         [start](const AppStrings& s) {
             return s.entriesForDate(start);
         }},
        {QStringLiteral("entriesForRange"),
         [start, end](const AppStrings& s) {
             return s.entriesForRange(start, end);
         }},
        {QStringLiteral("noEntriesForDate"),
         [start](const AppStrings& s) {
             return s.noEntriesForDate(start);
         }},
        {QStringLiteral("noEntriesForRange"),
         [start, end](const AppStrings& s) {
             return s.noEntriesForRange(start, end);
         }},
        {QStringLiteral("trashedAtLabel"),
         [start](const AppStrings& s) {
             return s.trashedAtLabel(start);
         }},
        {QStringLiteral("aiAnalyzedAtLabel"),
         [start](const AppStrings& s) {
             return s.aiAnalyzedAtLabel(start);
         }},
        {QStringLiteral("diaryAiRequestFailed"),
         [](const AppStrings& s) {
             return s.diaryAiRequestFailed();
         }},
        {QStringLiteral("diaryAiRequestFailed(detail)"),
         [](const AppStrings& s) {
             return s.diaryAiRequestFailed(QStringLiteral("500"));
         }},
        {QStringLiteral("locationLookupFailed"),
         [](const AppStrings& s) {
             return s.locationLookupFailed();
         }},
        {QStringLiteral("locationLookupFailed(detail)"),
         [](const AppStrings& s) {
             return s.locationLookupFailed(QStringLiteral("timeout"));
         }},
        {QStringLiteral("defaultMoodLabel"),
         [](const AppStrings& s) {
             return s.defaultMoodLabel(QStringLiteral("sad"));
         }},
        {QStringLiteral("moodLabel"),
         [calm](const AppStrings& s) {
             return s.moodLabel(calm);
         }},
        {QStringLiteral("moodStatusLabel"),
         [calm](const AppStrings& s) {
             return s.moodStatusLabel(calm);
         }},
        {QStringLiteral("mediaLabel"),
         [audio](const AppStrings& s) {
             return s.mediaLabel(audio, QStringLiteral("b.m4a"));
         }},
        {QStringLiteral("titleForLanguage"),
         [](const AppStrings& s) {
             return s.titleForLanguage(AppLanguage::system);
         }},
    };
    for (DiaryThemePreset preset : allThemePresets()) {
        samples.append({QStringLiteral("titleForTheme/") + themePresetId(preset), [preset](const AppStrings& s) {
                            return s.titleForTheme(preset);
                        }});
    }
    for (int index = 0; index < 5; ++index) {
        samples.append({QStringLiteral("titleForAppIcon/%1").arg(index), [index](const AppStrings& s) {
                            return s.titleForAppIcon(static_cast<AppIconPreset>(index));
                        }});
    }
    for (const FailureText& failure : failureTexts) {
        samples.append({QString::fromLatin1(failure.key), [text = failure.text](const AppStrings& s) {
                            return (s.*text)(QStringLiteral("Exception: x"));
                        }});
    }
    return samples;
}

} // namespace

class TestAppStrings final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resolveLocaleUsesOnlyTheLanguageCode_data()
    {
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
        QTest::newRow("C") << std::optional(QLocale::c()) << QStringLiteral("en");
        QTest::newRow("none") << std::optional<QLocale>() << QStringLiteral("en");
    }

    void resolveLocaleUsesOnlyTheLanguageCode()
    {
        QFETCH(std::optional<QLocale>, locale);
        QFETCH(QString, expectedCode);
        const QLocale resolved = AppStrings::resolveLocale(locale);
        QCOMPARE(QLocale::languageToCode(resolved.language()), expectedCode);
        if (locale) {
            const AppStrings strings(*locale);
            QCOMPARE(strings.isChinese(), expectedCode == u"zh");
            QCOMPARE(strings.locale(), resolved);
            QCOMPARE(strings.homeNav(), expectedCode == u"zh" ? QStringLiteral("首页") : QStringLiteral("Home"));
        }
    }

    void fixedTexts_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("chinese");
        for (int i = 0; i < int(std::size(allFixedTexts)); ++i) {
            QTest::addRow("%s/en", allFixedTexts[i].key) << i << false;
            QTest::addRow("%s/zh", allFixedTexts[i].key) << i << true;
        }
    }

    void fixedTexts()
    {
        QFETCH(int, index);
        QFETCH(bool, chinese);
        const FixedText& fixed = allFixedTexts[index];
        const QString text = (stringsIn(chinese).*fixed.text)();
        QCOMPARE(text, (chinese ? fixed.chinese : fixed.english).toString());
    }

    void fixedTextsAreInTheirLanguage()
    {
        const AppStrings english = stringsIn(false);
        const AppStrings chinese = stringsIn(true);
        for (const FixedText& fixed : allFixedTexts) {
            const QString key = QString::fromLatin1(fixed.key);
            const QString inEnglish = (english.*fixed.text)();
            const QString inChinese = (chinese.*fixed.text)();
            QVERIFY2(!inEnglish.trimmed().isEmpty(), fixed.key);
            QVERIFY2(!hasChineseCharacters(inEnglish), fixed.key);
            if (!latinInChinese(key)) {
                QVERIFY2(hasChineseCharacters(inChinese), fixed.key);
            }
            if (key != u"moodEmojiLabel") {
                QVERIFY2(inEnglish != inChinese, fixed.key);
            }
        }
    }

    void composedTextsAreInTheirLanguage()
    {
        const AppStrings english = stringsIn(false);
        const AppStrings chinese = stringsIn(true);
        for (const auto& [name, compose] : composedSamples()) {
            const QByteArray label = name.toUtf8();
            QVERIFY2(!hasChineseCharacters(compose(english)), label.constData());
            QVERIFY2(hasChineseCharacters(compose(chinese)), label.constData());
        }
    }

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
        const QString error = QStringLiteral("Exception: disk full");
        QCOMPARE((stringsIn(false).*failure.text)(error), failure.englishPrefix.toString() + error);
        QCOMPARE((stringsIn(true).*failure.text)(error), failure.chinesePrefix.toString() + error);
    }

    void counts_data()
    {
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<QString>("expectedEnglish");
        QTest::addColumn<QString>("expectedChinese");
        const AppStrings en = stringsIn(false);
        const AppStrings zh = stringsIn(true);
        auto row = [&](const char* name, const std::function<QString(const AppStrings&)>& compose, const char* e,
                       const char* z) {
            QTest::newRow(name) << compose(en) << compose(zh) << QString::fromUtf8(e) << QString::fromUtf8(z);
        };
        row(
            "entryCountLabel 1", [](const AppStrings& s) { return s.entryCountLabel(1); }, "1 entry", "日记 1 篇");
        row(
            "entryCountLabel 0", [](const AppStrings& s) { return s.entryCountLabel(0); }, "0 entries", "日记 0 篇");
        row(
            "entryCountLabel 2", [](const AppStrings& s) { return s.entryCountLabel(2); }, "2 entries", "日记 2 篇");
        row(
            "entryCountLabel no grouping", [](const AppStrings& s) { return s.entryCountLabel(12345); },
            "12345 entries", "日记 12345 篇");
        row(
            "matchedEntryCountLabel 1", [](const AppStrings& s) { return s.matchedEntryCountLabel(1); }, "1 matched",
            "匹配 1 篇");
        row(
            "selectedEntries 1", [](const AppStrings& s) { return s.selectedEntries(1); }, "1 selected", "已选中 1 篇");
        row(
            "restoredEntries 1", [](const AppStrings& s) { return s.restoredEntries(1); }, "Restored 1 entry.",
            "已恢复 1 篇日记。");
        row(
            "restoredEntries 4", [](const AppStrings& s) { return s.restoredEntries(4); }, "Restored 4 entries.",
            "已恢复 4 篇日记。");
        row(
            "trashCleared 1", [](const AppStrings& s) { return s.trashCleared(1); }, "Permanently deleted 1 entry.",
            "已永久删除 1 篇日记。");
        row(
            "trashCleared 0", [](const AppStrings& s) { return s.trashCleared(0); }, "Permanently deleted 0 entries.",
            "已永久删除 0 篇日记。");
        row(
            "clearTrashConfirmMessage 1", [](const AppStrings& s) { return s.clearTrashConfirmMessage(1); },
            "This permanently deletes 1 entry and all linked images, audio, and video files.",
            "这会永久删除 1 篇日记及其图片、录音和视频文件，且无法恢复。");
        row(
            "clearTrashConfirmMessage 2", [](const AppStrings& s) { return s.clearTrashConfirmMessage(2); },
            "This permanently deletes 2 entries and all linked images, audio, and video files.",
            "这会永久删除 2 篇日记及其图片、录音和视频文件，且无法恢复。");
        row(
            "importedImages 1", [](const AppStrings& s) { return s.importedImages(1); }, "Imported 1 image file(s).",
            "已导入 1 张图片。");
        row(
            "migrationImported 1", [](const AppStrings& s) { return s.migrationImported(1); }, "Imported 1 entries.",
            "已导入 1 篇日记。");
        row(
            "migrationExported", [](const AppStrings& s) { return s.migrationExported(QStringLiteral("D:/x"), 1); },
            "Exported 1 entries to: D:/x", "已导出 1 篇日记到：D:/x");
        row(
            "entryExported", [](const AppStrings& s) { return s.entryExported(QStringLiteral("D:/x")); },
            "Entry exported to: D:/x", "日记已导出到：D:/x");
        row(
            "deleteEntryConfirmMessage",
            [](const AppStrings& s) { return s.deleteEntryConfirmMessage(QStringLiteral("Rain")); },
            "You can restore it later from trash: Rain", "你仍可以从垃圾桶恢复：Rain");
        row(
            "diaryAiRequestFailed", [](const AppStrings& s) { return s.diaryAiRequestFailed(); },
            "Diary AI request failed.", "AI 分析请求失败。");
        row(
            "diaryAiRequestFailed 401",
            [](const AppStrings& s) { return s.diaryAiRequestFailed(QStringLiteral("401")); },
            "Diary AI request failed (401).", "AI 分析请求失败（401）。");
        row(
            "diaryAiRequestFailed blank",
            [](const AppStrings& s) { return s.diaryAiRequestFailed(QStringLiteral(" ")); }, "Diary AI request failed.",
            "AI 分析请求失败。");
        row(
            "locationLookupFailed", [](const AppStrings& s) { return s.locationLookupFailed(); },
            "Could not get location", "获取位置失败");
        row(
            "locationLookupFailed detail",
            [](const AppStrings& s) { return s.locationLookupFailed(QStringLiteral("Timed out")); },
            "Could not get location: Timed out", "获取位置失败：Timed out");
        row(
            "passwordStatus on", [](const AppStrings& s) { return s.passwordStatus(true); }, "Password：On",
            "密码：开启");
        row(
            "passwordStatus off", [](const AppStrings& s) { return s.passwordStatus(false); }, "Password：Off",
            "密码：关闭");
    }

    void counts()
    {
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        QFETCH(QString, expectedEnglish);
        QFETCH(QString, expectedChinese);
        QCOMPARE(english, expectedEnglish);
        QCOMPARE(chinese, expectedChinese);
    }

    void datesHaveTheSameDigitsInBothLanguages_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("dateTime");
        QTest::addColumn<QString>("day");
        QTest::newRow("afternoon") << at(2024, 3, 5, 14, 7) << QStringLiteral("2024-03-05 14:07")
                                   << QStringLiteral("2024-03-05");
        QTest::newRow("just after midnight")
            << at(2023, 12, 31, 0, 5) << QStringLiteral("2023-12-31 00:05") << QStringLiteral("2023-12-31");
        QTest::newRow("late evening") << at(2026, 1, 9, 23, 59) << QStringLiteral("2026-01-09 23:59")
                                      << QStringLiteral("2026-01-09");
        // Shown as given: a UTC value is not moved into the local zone.
        QTest::newRow("utc") << QDateTime(QDate(2024, 3, 5), QTime(22, 30), Qt::UTC)
                             << QStringLiteral("2024-03-05 22:30") << QStringLiteral("2024-03-05");
    }

    void datesHaveTheSameDigitsInBothLanguages()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, dateTime);
        QFETCH(QString, day);
        for (bool chinese : {false, true}) {
            const AppStrings strings = stringsIn(chinese);
            QCOMPARE(strings.formatDateTime(time), dateTime);
            QCOMPARE(strings.formatDay(time), day);
        }
        QCOMPARE(stringsIn(false).trashedAtLabel(time), QStringLiteral("Moved to trash: ") + dateTime);
        QCOMPARE(stringsIn(true).trashedAtLabel(time), QStringLiteral("删除时间：") + dateTime);
        QCOMPARE(stringsIn(false).aiAnalyzedAtLabel(time), QStringLiteral("Last analyzed: ") + dateTime);
        QCOMPARE(stringsIn(true).aiAnalyzedAtLabel(time), QStringLiteral("上次分析：") + dateTime);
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
        const AppStrings strings = stringsIn(chinese);
        const QDateTime morning = at(2024, 3, 5, 9, 0);
        const QDateTime evening = at(2024, 3, 5, 21, 30);
        QCOMPARE(strings.dateRangeLabel(morning, evening), QStringLiteral("2024-03-05"));
        QCOMPARE(strings.entriesForRange(morning, evening), strings.entriesForDate(morning));
        QCOMPARE(strings.noEntriesForRange(morning, evening), strings.noEntriesForDate(morning));
        QCOMPARE(strings.entriesForDate(morning),
                 chinese ? QStringLiteral("2024-03-05 的日记") : QStringLiteral("Entries on 2024-03-05"));
        QCOMPARE(strings.noEntriesForDate(evening), chinese ? QStringLiteral("2024-03-05 还没有日记。")
                                                            : QStringLiteral("No diary entries on 2024-03-05 yet."));
    }

    void rangesOfSeveralDaysShowBothEnds_data() { rangesOfOneDayReadAsThatDay_data(); }

    void rangesOfSeveralDaysShowBothEnds()
    {
        QFETCH(bool, chinese);
        const AppStrings strings = stringsIn(chinese);
        // One minute apart, yet on two calendar days.
        const QDateTime start = at(2024, 3, 5, 23, 59);
        const QDateTime end = at(2024, 3, 6, 0, 0);
        const QString range = QStringLiteral("2024-03-05 - 2024-03-06");
        QCOMPARE(strings.dateRangeLabel(start, end), range);
        QCOMPARE(strings.entriesForRange(start, end),
                 chinese ? range + QStringLiteral(" 的日记") : QStringLiteral("Entries from ") + range);
        QCOMPARE(strings.noEntriesForRange(start, end),
                 chinese ? QString(range + QStringLiteral(" 还没有日记。"))
                         : QString(QStringLiteral("No diary entries in ") + range + QStringLiteral(" yet.")));
        // The same day in different years is not the same day.
        QCOMPARE(strings.dateRangeLabel(at(2023, 3, 5, 9, 0), at(2024, 3, 5, 9, 0)),
                 QStringLiteral("2023-03-05 - 2024-03-05"));
    }

    void moodLabels_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("happy") << QStringLiteral("happy") << QString() << QStringLiteral("Happy")
                               << QStringLiteral("开心");
        QTest::newRow("calm") << QStringLiteral("calm") << QString() << QStringLiteral("Calm")
                              << QStringLiteral("平静");
        QTest::newRow("neutral") << QStringLiteral("neutral") << QString() << QStringLiteral("Neutral")
                                 << QStringLiteral("一般");
        QTest::newRow("sad") << QStringLiteral("sad") << QString() << QStringLiteral("Sad") << QStringLiteral("难过");
        QTest::newRow("angry") << QStringLiteral("angry") << QString() << QStringLiteral("Angry")
                               << QStringLiteral("生气");
        QTest::newRow("built-in, label of spaces")
            << QStringLiteral("calm") << QStringLiteral("   ") << QStringLiteral("Calm") << QStringLiteral("平静");
        QTest::newRow("built-in, own label")
            << QStringLiteral("calm") << QStringLiteral("Chill") << QStringLiteral("Chill") << QStringLiteral("Chill");
        QTest::newRow("custom, padded label") << QStringLiteral("m-7") << QStringLiteral("  充满希望 ")
                                              << QStringLiteral("充满希望") << QStringLiteral("充满希望");
        QTest::newRow("custom, empty label")
            << QStringLiteral("m-7") << QString() << QStringLiteral("m-7") << QStringLiteral("m-7");
        QTest::newRow("id differs in case")
            << QStringLiteral("Happy") << QString() << QStringLiteral("Happy") << QStringLiteral("Happy");
    }

    void moodLabels()
    {
        QFETCH(QString, id);
        QFETCH(QString, label);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        const DiaryMood mood{id, QStringLiteral("🙂"), label, false, 0};
        QCOMPARE(stringsIn(false).moodLabel(mood), english);
        QCOMPARE(stringsIn(true).moodLabel(mood), chinese);
        QCOMPARE(stringsIn(false).moodStatusLabel(mood), QStringLiteral("Mood: ") + english);
        QCOMPARE(stringsIn(true).moodStatusLabel(mood), QStringLiteral("情绪: ") + chinese);
    }

    void mediaLabels_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<std::optional<QString>>("duration");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        const auto none = std::optional<QString>();
        const auto twelve = std::optional(QStringLiteral("00:12"));
        QTest::newRow("image") << int(MediaType::image) << none << QStringLiteral("Image: clip.mp4")
                               << QStringLiteral("图片：clip.mp4");
        QTest::newRow("image ignores duration")
            << int(MediaType::image) << twelve << QStringLiteral("Image: clip.mp4") << QStringLiteral("图片：clip.mp4");
        QTest::newRow("video") << int(MediaType::video) << none << QStringLiteral("Video: clip.mp4")
                               << QStringLiteral("视频：clip.mp4");
        QTest::newRow("video with duration")
            << int(MediaType::video) << twelve << QStringLiteral("Video 00:12: clip.mp4")
            << QStringLiteral("视频 00:12：clip.mp4");
        QTest::newRow("audio") << int(MediaType::audio) << none << QStringLiteral("Audio: clip.mp4")
                               << QStringLiteral("录音：clip.mp4");
        QTest::newRow("audio with duration")
            << int(MediaType::audio) << std::optional(QStringLiteral("104:05"))
            << QStringLiteral("Audio 104:05: clip.mp4") << QStringLiteral("录音 104:05：clip.mp4");
        QTest::newRow("audio with blank duration")
            << int(MediaType::audio) << std::optional(QStringLiteral(" ")) << QStringLiteral("Audio: clip.mp4")
            << QStringLiteral("录音：clip.mp4");
    }

    void mediaLabels()
    {
        QFETCH(int, type);
        QFETCH(std::optional<QString>, duration);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        const DiaryMedia media{QStringLiteral("m1"), static_cast<MediaType>(type),
                               QStringLiteral("/data/user_data/diary/video/clip.mp4"), duration, std::nullopt};
        QCOMPARE(stringsIn(false).mediaLabel(media, QStringLiteral("clip.mp4")), english);
        QCOMPARE(stringsIn(true).mediaLabel(media, QStringLiteral("clip.mp4")), chinese);
    }

    void languageNames()
    {
        for (bool chinese : {false, true}) {
            const AppStrings strings = stringsIn(chinese);
            QCOMPARE(strings.titleForLanguage(AppLanguage::system), strings.systemLanguage());
            QCOMPARE(strings.titleForLanguage(AppLanguage::english), QStringLiteral("English"));
            QCOMPARE(strings.titleForLanguage(AppLanguage::chinese), QStringLiteral("中文"));
        }
        QCOMPARE(stringsIn(false).titleForLanguage(AppLanguage::system), QStringLiteral("System"));
        QCOMPARE(stringsIn(true).titleForLanguage(AppLanguage::system), QStringLiteral("跟随系统"));
    }

    void themeTitles_data()
    {
        QTest::addColumn<DiaryThemePreset>("preset");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        const QStringList english{
            QStringLiteral("Day Theme (Default)"),
            QStringLiteral("Girl Pink"),
            QStringLiteral("Barbie Shock Pink"),
            QStringLiteral("Happy Kid Pink"),
            QStringLiteral("Happy Boy"),
            QStringLiteral("Night Theme"),
            QStringLiteral("Cyberpunk Theme"),
            QStringLiteral("Hacker Theme"),
            QStringLiteral("Extreme Lines (Astronaut Log)"),
        };
        const QStringList chinese{
            QStringLiteral("白天主题（默认）"),
            QStringLiteral("少女粉"),
            QStringLiteral("死亡芭比粉"),
            QStringLiteral("快乐的小孩粉"),
            QStringLiteral("快乐的男孩"),
            QStringLiteral("夜间主题"),
            QStringLiteral("赛博朋克主题"),
            QStringLiteral("黑客主题"),
            QStringLiteral("极致线条（太空人日志版）"),
        };
        QCOMPARE(allThemePresets().size(), english.size());
        for (qsizetype i = 0; i < english.size(); ++i) {
            const DiaryThemePreset preset = allThemePresets().at(i);
            QTest::addRow("%s", qPrintable(themePresetId(preset))) << preset << english.at(i) << chinese.at(i);
        }
    }

    void themeTitles()
    {
        QFETCH(DiaryThemePreset, preset);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        QCOMPARE(stringsIn(false).titleForTheme(preset), english);
        QCOMPARE(stringsIn(true).titleForTheme(preset), chinese);
    }

    void appIconTitles_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        // In the presets' declaration order: orbital, sunrise, neonPulse, terminalCore, navigator.
        QTest::newRow("orbital") << 0 << QStringLiteral("Orbital Log") << QStringLiteral("轨道日志");
        QTest::newRow("sunrise") << 1 << QStringLiteral("Sunrise Note") << QStringLiteral("晨光记事");
        QTest::newRow("neonPulse") << 2 << QStringLiteral("Neon Pulse") << QStringLiteral("霧虹脉冲");
        QTest::newRow("terminalCore") << 3 << QStringLiteral("Terminal Core") << QStringLiteral("终端核心");
        QTest::newRow("navigator") << 4 << QStringLiteral("Star Navigator") << QStringLiteral("星航指针");
    }

    void appIconTitles()
    {
        QFETCH(int, index);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        const auto preset = static_cast<AppIconPreset>(index);
        QCOMPARE(stringsIn(false).titleForAppIcon(preset), english);
        QCOMPARE(stringsIn(true).titleForAppIcon(preset), chinese);
    }
};

QTEST_GUILESS_MAIN(TestAppStrings)
#include "tst_app_strings.moc"
