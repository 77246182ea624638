/*
 * Produces the texts of the settings page: names for the selectable languages, themes and icons,
 * short status lines, and the hints and confirmations of each section. Fixed texts pass an English
 * and a Chinese literal to pick(). The three titleFor methods map an enum value to a name and end
 * in a fallback return, so a value without a case of its own still gets a title. The status lines
 * join several short texts, and the one failure message branches on isChinese() to place the error
 * detail. Nothing is stored or changed here; a text describes a setting but does not apply it.
 */
#include "features/diary/presentation/localization/settings_strings.h"

#include "app/app_icon_preset.h"
#include "app/localization/app_language.h"
#include "app/theme/theme_preset.h"

// Names of the choices

QString SettingsStrings::titleForLanguage(AppLanguage language) const
{
    switch (language) {
    case AppLanguage::english:
        return QStringLiteral("English");
    case AppLanguage::chinese:
        return QStringLiteral("中文");
    // Leaves the switch for the shared return below, which also serves a value that has no case.
    // There is no default label, so compilers that check enum switches can point out a newly added
    // language.
    case AppLanguage::system:
        break;
    }
    return systemLanguage();
}

// Daylight has no return of its own: it breaks out to the last line, which is also the answer for
// a preset that is not listed. A new theme without a case would therefore appear under the day
// theme's name.
QString SettingsStrings::titleForTheme(DiaryThemePreset preset) const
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
    // The word "Default" is part of the literal and is not worked out from a setting, so it has to
    // be edited by hand if another preset becomes the default.
    return pick(u"Day Theme (Default)", u"白天主题（默认）");
}

// Built like titleForTheme(), with orbital as the fallback: it breaks out of the switch and shares
// the last return with values that have no case. Give a new icon its own case, or it will be
// listed as "Orbital Log".
QString SettingsStrings::titleForAppIcon(AppIconPreset preset) const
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

// Joins the field name and its state into one line. Both parts go through pick() on this object,
// so they are in the same language. The parentheses around the conditional are needed because %
// binds tighter than ?: and would otherwise become part of the condition.
QString SettingsStrings::passwordStatus(bool enabled) const
{
    return pick(u"Password", u"密码") % u'：' % (enabled ? pick(u"On", u"开启") : pick(u"Off", u"关闭"));
}

// Doubles as the fallback title in titleForLanguage(), so it has to stay meaningful as an entry in
// the list of languages.
QString SettingsStrings::systemLanguage() const
{
    return pick(u"System", u"跟随系统");
}

// Settings page

QString SettingsStrings::addMood() const
{
    return pick(u"Add mood", u"添加情绪");
}

// Names the accepted image formats in both languages. The list is plain text, so it has to be kept
// in step by hand with what the icon upload accepts.
QString SettingsStrings::appIconHint() const
{
    // Adjacent literals are merged into one, and the comma after "together." is what separates
    // English from Chinese. The space at the end of a piece is part of the sentence: without it
    // "and" and "Windows" would run together.
    return pick(u"Choose a preset icon or upload a PNG / JPG / WebP / BMP image as a custom icon. The in-app and "
                u"Windows outer icon will update together.",
                u"可以选择预设图标，也可以上传 PNG / JPG / WebP / BMP 图片作为自定义图标。设置后，应用内和 Windows "
                u"外层图标会一起更新。");
}

QString SettingsStrings::appIconReset() const
{
    return pick(u"App icon reset to default.", u"已恢复默认图标。");
}

QString SettingsStrings::appIconTitle() const
{
    return pick(u"App icon", u"应用图标");
}

QString SettingsStrings::appIconUpdated() const
{
    return pick(u"App icon updated and synced to the Windows outer window.",
                u"应用图标已更新，应用内和 Windows 外层已同步。");
}

// Introduces the name and the icon together, while appIconHint() and appNameDesktopHint() explain
// each on its own. All three mention both the app and its Windows window, so a change in what is
// kept in sync touches each of them.
QString SettingsStrings::appIdentityHint() const
{
    return pick(u"Customize the app name, and keep the in-app and Windows outer icon in sync with one icon setting.",
                u"自定义应用名，并用同一套图标同步应用内和 Windows 外层窗口。");
}

QString SettingsStrings::appIdentityTitle() const
{
    return pick(u"App identity", u"应用标识");
}

QString SettingsStrings::appNameDesktopHint() const
{
    return pick(u"Saving here updates both the in-app name and the Windows title bar name.",
                u"保存后会同步更新应用内名称和 Windows 标题栏名称。");
}

QString SettingsStrings::appNameHint() const
{
    return pick(u"For example: Diary / My Diary", u"例如：日记 / 我的日记");
}

QString SettingsStrings::appNameLabel() const
{
    return pick(u"App name", u"应用名");
}

QString SettingsStrings::appNameReset() const
{
    return pick(u"App name reset to default.", u"已恢复默认应用名。");
}

QString SettingsStrings::appNameUpdated() const
{
    return pick(u"App name updated.", u"应用名已更新。");
}

// Says that the icon takes effect after a rebuild or rerun, unlike appIconUpdated(), which reports
// a change to the window as already done. The two messages are not interchangeable.
QString SettingsStrings::buildWindowIconApplied() const
{
    return pick(u"The Windows build default icon has been synced. Rebuild or rerun to apply it.",
                u"Windows 构建默认图标已同步，重新 build/run 后生效。");
}

// The build command is shown to the user as text, and the Chinese version splits it across two
// literals right after "cmake". The space before that break must stay, or the command would read
// "cmake--build". Its folder and configuration are written out in both languages and have to
// follow the real build layout.
QString SettingsStrings::buildWindowIconHint() const
{
    return pick(u"If you also want the default `exe` icon to change, sync the current outer icon into the Windows "
                u"build resources. Rebuild with `cmake --build build/windows --config Release` afterward.",
                u"如果你希望 `exe` 默认图标也一起更新，可以把当前外层图标同步到 Windows 构建资源。需要重新 `cmake "
                u"--build build/windows --config Release` 后生效。");
}

QString SettingsStrings::buildWindowIconLabel() const
{
    return pick(u"Windows outer icon", u"Windows 外层图标");
}

QString SettingsStrings::buildWindowIconReset() const
{
    return pick(u"The Windows build default icon has been restored.", u"Windows 构建默认图标已恢复。");
}

QString SettingsStrings::currentDataLocation() const
{
    return pick(u"Current data location", u"当前数据位置");
}

QString SettingsStrings::customMoodBadge() const
{
    return pick(u"Custom mood", u"自定义情绪");
}

QString SettingsStrings::defaultMoodBadge() const
{
    return pick(u"Default mood", u"默认情绪");
}

// Assumes that no key is saved locally, so it fits only in that state. The two environment
// variable names are part of the text and must match the names the app reads at launch; renaming
// one means editing both languages.
QString SettingsStrings::diaryAiApiKeyEnvironmentHint() const
{
    return pick(u"If no local key is saved, the app will still use DIARY_AI_API_KEY (and the legacy DASHSCOPE_API_KEY) "
                u"when provided at launch.",
                u"当前没有本地 Key；如果启动时提供了 DIARY_AI_API_KEY（兼容旧的 DASHSCOPE_API_KEY），也会自动使用。");
}

QString SettingsStrings::diaryAiApiKeyHint() const
{
    return pick(u"Enter the API key for the selected provider.", u"输入对应服务商的 API Key");
}

QString SettingsStrings::diaryAiApiKeyLabel() const
{
    return pick(u"Diary AI API key", u"Diary AI API Key");
}

QString SettingsStrings::diaryAiBaseUrlHint() const
{
    return pick(u"For example: https://api.openai.com/v1/", u"例如：https://api.openai.com/v1/");
}

QString SettingsStrings::diaryAiBaseUrlLabel() const
{
    return pick(u"Base URL / endpoint", u"Base URL / Endpoint");
}

// Describes compatibility by the kind of interface, chat completion, and names providers only as
// examples. It is not tied to the provider list, so adding a provider there does not change this
// sentence.
QString SettingsStrings::diaryAiCompatibilityHint() const
{
    return pick(u"This works best with OpenAI-compatible chat completion APIs, so OpenAI, Qwen, Gemini compatibility "
                u"layers, Claude compatibility layers, OpenRouter, and custom providers can all be connected here.",
                u"优先支持 OpenAI 兼容的聊天补全接口，因此 OpenAI、Qwen、Gemini 兼容层、Claude 兼容层、OpenRouter "
                u"以及自定义提供商都可以接入。");
}

QString SettingsStrings::diaryAiConfigReset() const
{
    return pick(u"Diary AI configuration reset.", u"日记 AI 配置已恢复默认。");
}

QString SettingsStrings::diaryAiConfigUpdated() const
{
    return pick(u"Diary AI configuration updated.", u"日记 AI 配置已更新。");
}

// The model names are the same in both languages, since they are identifiers to be typed exactly;
// only the words that introduce them are translated.
QString SettingsStrings::diaryAiModelHint() const
{
    return pick(u"For example: gpt-4.1-mini / qwen-plus / gemini-2.5-flash",
                u"例如：gpt-4.1-mini / qwen-plus / gemini-2.5-flash");
}

QString SettingsStrings::diaryAiModelLabel() const
{
    return pick(u"Model ID", u"模型 ID");
}

QString SettingsStrings::diaryAiProviderLabel() const
{
    return pick(u"Provider", u"服务商");
}

QString SettingsStrings::diaryAiSettingsHint() const
{
    return pick(u"Configure the provider, base URL, model, and API key for diary summaries, emotional support, and tag "
                u"extraction.",
                u"在这里配置日记 AI 的服务商、Base URL、模型和 API Key，可用于日记总结、情绪识别和标签提取。");
}

QString SettingsStrings::diaryAiSettingsTitle() const
{
    return pick(u"Diary AI", u"日记 AI");
}

QString SettingsStrings::diaryAiVisibilityHint() const
{
    return pick(u"Control whether the AI analysis assistant is shown on the editor page.",
                u"控制写日记页面是否展示 AI 分析助手。");
}

// Builds a one-line summary: with analysis enabled, provider label "OpenAI" and model
// "gpt-4.1-mini" it reads "AI analysis: On · OpenAI · gpt-4.1-mini". Provider and model are
// inserted untranslated and unchecked, so an empty model leaves the line ending in the separator.
QString SettingsStrings::diaryAiSummary(bool analysisEnabled, const QString& providerLabel, const QString& model) const
{
    // Reuses the switch's own label, so the summary and the setting it describes cannot drift
    // apart in wording.
    return diaryAiVisibilityLabel() % u": " % (analysisEnabled ? pick(u"On", u"开启") : pick(u"Off", u"关闭")) %
           u" · " % providerLabel % u" · " % model;
}

// States as a fact that the address uses plain http, so it fits only a base URL with that scheme.
// The exception for a service on the same computer is left to the reader; this method does not
// look at the address.
QString SettingsStrings::diaryAiClearTextWarning() const
{
    return pick(u"This address uses plain http: your API key and the entry will travel unencrypted. Use https "
                u"unless the service runs on this computer.",
                u"该地址使用未加密的 http：API Key 和日记内容将以明文传输。除非服务运行在本机，请使用 https。");
}

// Also the opening of diaryAiSummary(), so it should stay short and work in front of a colon.
QString SettingsStrings::diaryAiVisibilityLabel() const
{
    return pick(u"AI analysis", u"AI分析");
}

QString SettingsStrings::diaryAiVisibilityUpdated() const
{
    return pick(u"AI analysis visibility updated.", u"AI 分析显示状态已更新。");
}

// Names the three lists the setting covers. If another screen starts or stops following it, both
// languages need the change.
QString SettingsStrings::diaryListSettingsHint() const
{
    return pick(u"Control whether image and video previews are shown in diary lists on Home, Timeline, and Trash.",
                u"控制首页、时间轴和垃圾桶列表中是否显示图片与视频预览。");
}

QString SettingsStrings::diaryListSettingsTitle() const
{
    return pick(u"Diary list", u"日记列表");
}

// Limits the effect to image and video previews: text and audio stay visible when the option is
// off. The same limit is why the label speaks of images and videos and not of media in general.
QString SettingsStrings::diaryListShowVisualMediaHint() const
{
    return pick(u"When off, diary lists hide image and video previews without affecting text or audio.",
                u"关闭后，日记列表将隐藏图片与视频预览，但不影响正文和音频。");
}

QString SettingsStrings::diaryListShowVisualMediaLabel() const
{
    return pick(u"Show images and videos", u"显示图片和视频");
}

QString SettingsStrings::diaryListShowVisualMediaUpdated() const
{
    return pick(u"Diary list media visibility updated.", u"日记列表媒体显示设置已更新。");
}

QString SettingsStrings::diaryListShowOnThisDayHint() const
{
    return pick(u"Above the newest entries, the home list shows what you wrote on this day in earlier years.",
                u"在首页列表最上方显示往年今天写下的日记。");
}

QString SettingsStrings::diaryListShowOnThisDayLabel() const
{
    return pick(u"Show “On this day”", u"显示“那年今日”");
}

QString SettingsStrings::diaryListShowOnThisDayUpdated() const
{
    return pick(u"“On this day” setting updated.", u"“那年今日”设置已更新。");
}

// Branches on isChinese() because the error text has to be attached to the sentence. The detail is
// appended as received and is not translated, so an English error can follow a Chinese prefix.
QString SettingsStrings::diaryListShowOnThisDayUpdateFailed(const QString& errorText) const
{
    if (isChinese()) {
        return u"更新“那年今日”设置失败：" % errorText;
    }
    return u"Failed to update the “On this day” setting: " % errorText;
}

// Same words as the "Off" in passwordStatus() and diaryAiSummary(), but those methods hold their
// own literals. Rewording the state means changing all three, and the same goes for
// enabledLabel().
QString SettingsStrings::disabledLabel() const
{
    return pick(u"Off", u"关闭");
}

QString SettingsStrings::disablePasscode() const
{
    return pick(u"Turn off password", u"关闭密码");
}

// Describes the effect from the next start onwards; the question itself is in
// disablePasscodeTitle(), and the two are worded to be read together.
QString SettingsStrings::disablePasscodeMessage() const
{
    return pick(u"After turning it off, the app will no longer require unlocking on startup.",
                u"关闭后，下次启动将不再需要解锁。");
}

QString SettingsStrings::disablePasscodeTitle() const
{
    return pick(u"Turn off the startup password?", u"关闭启动密码？");
}

QString SettingsStrings::editMood() const
{
    return pick(u"Edit mood", u"编辑情绪");
}

QString SettingsStrings::emotionalCompanionHint() const
{
    return pick(u"Add emotion classification, comforting replies, adaptive style, and enhanced feedback for important "
                u"emotions to AI results.",
                u"在 AI 分析结果中增加情绪分类、安抚回复、风格自适应和重要情绪增强反馈。");
}

QString SettingsStrings::emotionalCompanionLabel() const
{
    return pick(u"Emotional companion", u"情绪陪伴");
}

QString SettingsStrings::emotionalCompanionUpdated() const
{
    return pick(u"Emotional companion visibility updated.", u"情绪陪伴显示状态已更新。");
}

QString SettingsStrings::enabledLabel() const
{
    return pick(u"On", u"开启");
}

QString SettingsStrings::language() const
{
    return pick(u"Language", u"语言");
}

QString SettingsStrings::languageSettingsHint() const
{
    return pick(u"Choose the app language or follow the system setting.", u"选择应用界面语言，也可以跟随系统。");
}

QString SettingsStrings::languageUpdated() const
{
    return pick(u"Language updated.", u"语言已更新。");
}

QString SettingsStrings::migrationHint() const
{
    return pick(u"Export a full local migration package, or import one back onto this device.",
                u"可以导出整个本地日记数据包，也可以从已导出的迁移包恢复到这台设备。");
}

QString SettingsStrings::moodCreated() const
{
    return pick(u"Mood added.", u"已添加新情绪。");
}

QString SettingsStrings::moodEmojiHint() const
{
    return pick(u"For example: ✨ / 😌", u"例如：✨ / 😌");
}

// "Emoji" is used in both languages, yet it still goes through pick() so that one version can
// later be changed without touching the caller.
QString SettingsStrings::moodEmojiLabel() const
{
    return pick(u"Emoji", u"Emoji");
}

QString SettingsStrings::moodLibraryEmpty() const
{
    return pick(u"No moods available yet.", u"暂时还没有可用情绪。");
}

// Mentions the one-click restore only as a convenience. That restoring also removes custom moods
// is said in restoreDefaultMoodsMessage(), so that message is the one that has to carry the
// warning.
QString SettingsStrings::moodLibraryHint() const
{
    return pick(u"Add and edit moods freely, or restore the default set with one click.",
                u"自由新增和编辑情绪，也可一键恢复默认情绪。");
}

QString SettingsStrings::moodLibraryTitle() const
{
    return pick(u"Mood library", u"情绪库");
}

QString SettingsStrings::moodNameHint() const
{
    return pick(u"For example: Hopeful", u"例如：充满希望");
}

QString SettingsStrings::moodNameLabel() const
{
    return pick(u"Mood name", u"情绪名称");
}

QString SettingsStrings::moodSaved() const
{
    return pick(u"Mood updated.", u"情绪已更新。");
}

QString SettingsStrings::moodsReset() const
{
    return pick(u"Default moods restored.", u"已恢复默认情绪。");
}

QString SettingsStrings::openMigrationPage() const
{
    return pick(u"Open migration tools", u"打开数据迁移");
}

QString SettingsStrings::passcodeDisabled() const
{
    return pick(u"Password turned off.", u"密码已关闭。");
}

QString SettingsStrings::passcodeSaved() const
{
    return pick(u"Password saved.", u"密码已保存。");
}

QString SettingsStrings::passcodeUpdated() const
{
    return pick(u"Password updated.", u"密码已更新。");
}

// Tells the user which characters a password may contain. It is only a description, so a change to
// the accepted characters has to be repeated here in both languages.
QString SettingsStrings::passwordSettingsHint() const
{
    return pick(u"Set a startup password to unlock the app when it opens. Letters, numbers, and symbols are supported.",
                u"设置启动密码，应用打开时需先解锁，支持文本、数字和符号。");
}

QString SettingsStrings::passwordSettingsTitle() const
{
    return pick(u"Password", u"密码");
}

QString SettingsStrings::pickWindowIcon() const
{
    return pick(u"Choose image", u"选择图片");
}

QString SettingsStrings::problemSuggestionHint() const
{
    return pick(u"Add distress identification and problem analysis to AI results while avoiding preachy responses.",
                u"在 AI 分析结果中增加困扰识别和问题分析，并避免说教式回答。");
}

QString SettingsStrings::problemSuggestionLabel() const
{
    return pick(u"AI problem suggestions", u"AI 问题建议");
}

QString SettingsStrings::problemSuggestionUpdated() const
{
    return pick(u"AI problem suggestion visibility updated.", u"AI 问题建议显示状态已更新。");
}

QString SettingsStrings::resetAppIcon() const
{
    return pick(u"Reset app icon", u"恢复默认应用图标");
}

QString SettingsStrings::resetAppName() const
{
    return pick(u"Reset to default", u"恢复默认");
}

QString SettingsStrings::resetBuildWindowIcon() const
{
    return pick(u"Reset Windows build icon", u"恢复 Windows 默认构建图标");
}

QString SettingsStrings::resetDiaryAiConfig() const
{
    return pick(u"Reset AI config", u"恢复默认 AI 配置");
}

QString SettingsStrings::restoreDefaultMoods() const
{
    return pick(u"Restore default moods", u"恢复默认情绪");
}

// Warns about a loss of data: custom moods are removed, not kept beside the defaults. It belongs
// before the reset, while moodsReset() reports the finished result.
QString SettingsStrings::restoreDefaultMoodsMessage() const
{
    return pick(u"This removes all custom moods and restores the default mood set.",
                u"这会移除所有自定义情绪，并将缺失的情绪恢复成默认配置。");
}

QString SettingsStrings::restoreDefaultMoodsTitle() const
{
    return pick(u"Restore default moods?", u"恢复默认情绪？");
}

QString SettingsStrings::saveAction() const
{
    return pick(u"Save", u"保存");
}

QString SettingsStrings::syncBuildWindowIcon() const
{
    return pick(u"Sync as Windows default icon", u"同步为 Windows 默认图标");
}

QString SettingsStrings::theme() const
{
    return pick(u"Theme", u"主题");
}

// Prepares the user for more than a change of colours, since the home header image and the
// background style change with the theme as well.
QString SettingsStrings::themeSettingsHint() const
{
    return pick(u"Switch the app theme. Each theme comes with its own home hero and background style.",
                u"切换应用主题，不同主题会有不同的首页头图和背景风格。");
}

QString SettingsStrings::themeUpdated() const
{
    return pick(u"Theme updated.", u"主题已更新。");
}
