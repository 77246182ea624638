/*
 * Checks every kind of text that SettingsStrings is asked for here: fixed labels, status lines,
 * and the titles of languages, themes and app icons. Fixed texts come from one table, while
 * composed texts are produced by lambdas that receive the strings object. Theme titles are matched
 * by position with allThemePresets(), and icon titles by enum index, so the order of those presets
 * is part of what the tests rely on. The literal expectations pin the wording; the language checks
 * look at the same texts from another side.
 */
#include "app/app_icon_preset.h"
#include "app/localization/app_language.h"
#include "app/theme/theme_preset.h"
#include "features/diary/presentation/localization/settings_strings.h"
#include "support/strings_test_support.h"

#include <QTest>

using namespace testing;

namespace {

// Every fixed text, worded exactly as the product shows it.
const FixedText<SettingsStrings> allFixedTexts[] = {
    {"addMood", &SettingsStrings::addMood, u"Add mood", u"添加情绪"},
    {"appIconHint", &SettingsStrings::appIconHint,
     u"Choose a preset icon or upload a PNG / JPG / WebP / BMP image as a custom icon. The in-app and Windows outer "
     u"icon will update together.",
     u"可以选择预设图标，也可以上传 PNG / JPG / WebP / BMP 图片作为自定义图标。设置后，应用内和 Windows "
     u"外层图标会一起更新。"},
    {"appIconReset", &SettingsStrings::appIconReset, u"App icon reset to default.", u"已恢复默认图标。"},
    {"appIconTitle", &SettingsStrings::appIconTitle, u"App icon", u"应用图标"},
    {"appIconUpdated", &SettingsStrings::appIconUpdated, u"App icon updated and synced to the Windows outer window.",
     u"应用图标已更新，应用内和 Windows 外层已同步。"},
    {"appIdentityHint", &SettingsStrings::appIdentityHint,
     u"Customize the app name, and keep the in-app and Windows outer icon in sync with one icon setting.",
     u"自定义应用名，并用同一套图标同步应用内和 Windows 外层窗口。"},
    {"appIdentityTitle", &SettingsStrings::appIdentityTitle, u"App identity", u"应用标识"},
    {"appNameDesktopHint", &SettingsStrings::appNameDesktopHint,
     u"Saving here updates both the in-app name and the Windows title bar name.",
     u"保存后会同步更新应用内名称和 Windows 标题栏名称。"},
    {"appNameHint", &SettingsStrings::appNameHint, u"For example: Diary / My Diary", u"例如：日记 / 我的日记"},
    {"appNameLabel", &SettingsStrings::appNameLabel, u"App name", u"应用名"},
    {"appNameReset", &SettingsStrings::appNameReset, u"App name reset to default.", u"已恢复默认应用名。"},
    {"appNameUpdated", &SettingsStrings::appNameUpdated, u"App name updated.", u"应用名已更新。"},
    {"buildWindowIconApplied", &SettingsStrings::buildWindowIconApplied,
     u"The Windows build default icon has been synced. Rebuild or rerun to apply it.",
     u"Windows 构建默认图标已同步，重新 build/run 后生效。"},
    {"buildWindowIconHint", &SettingsStrings::buildWindowIconHint,
     u"If you also want the default `exe` icon to change, sync the current outer icon into the Windows build "
     u"resources. Rebuild with `cmake --build build/windows --config Release` afterward.",
     u"如果你希望 `exe` 默认图标也一起更新，可以把当前外层图标同步到 Windows 构建资源。需要重新 `cmake --build "
     u"build/windows --config Release` 后生效。"},
    {"buildWindowIconLabel", &SettingsStrings::buildWindowIconLabel, u"Windows outer icon", u"Windows 外层图标"},
    {"buildWindowIconReset", &SettingsStrings::buildWindowIconReset,
     u"The Windows build default icon has been restored.", u"Windows 构建默认图标已恢复。"},
    {"currentDataLocation", &SettingsStrings::currentDataLocation, u"Current data location", u"当前数据位置"},
    {"customMoodBadge", &SettingsStrings::customMoodBadge, u"Custom mood", u"自定义情绪"},
    {"defaultMoodBadge", &SettingsStrings::defaultMoodBadge, u"Default mood", u"默认情绪"},
    {"diaryAiApiKeyEnvironmentHint", &SettingsStrings::diaryAiApiKeyEnvironmentHint,
     u"If no local key is saved, the app will still use DIARY_AI_API_KEY (and the legacy DASHSCOPE_API_KEY) when "
     u"provided at launch.",
     u"当前没有本地 Key；如果启动时提供了 DIARY_AI_API_KEY（兼容旧的 DASHSCOPE_API_KEY），也会自动使用。"},
    {"diaryAiApiKeyHint", &SettingsStrings::diaryAiApiKeyHint, u"Enter the API key for the selected provider.",
     u"输入对应服务商的 API Key"},
    {"diaryAiApiKeyLabel", &SettingsStrings::diaryAiApiKeyLabel, u"Diary AI API key", u"Diary AI API Key"},
    {"diaryAiBaseUrlHint", &SettingsStrings::diaryAiBaseUrlHint, u"For example: https://api.openai.com/v1/",
     u"例如：https://api.openai.com/v1/"},
    {"diaryAiBaseUrlLabel", &SettingsStrings::diaryAiBaseUrlLabel, u"Base URL / endpoint", u"Base URL / Endpoint"},
    {"diaryAiClearTextWarning", &SettingsStrings::diaryAiClearTextWarning,
     u"This address uses plain http: your API key and the entry will travel unencrypted. Use https unless the "
     u"service runs on this computer.",
     u"该地址使用未加密的 http：API Key 和日记内容将以明文传输。除非服务运行在本机，请使用 https。"},
    {"diaryAiCompatibilityHint", &SettingsStrings::diaryAiCompatibilityHint,
     u"This works best with OpenAI-compatible chat completion APIs, so OpenAI, Qwen, Gemini compatibility layers, "
     u"Claude compatibility layers, OpenRouter, and custom providers can all be connected here.",
     u"优先支持 OpenAI 兼容的聊天补全接口，因此 OpenAI、Qwen、Gemini 兼容层、Claude 兼容层、OpenRouter "
     u"以及自定义提供商都可以接入。"},
    {"diaryAiConfigReset", &SettingsStrings::diaryAiConfigReset, u"Diary AI configuration reset.",
     u"日记 AI 配置已恢复默认。"},
    {"diaryAiConfigUpdated", &SettingsStrings::diaryAiConfigUpdated, u"Diary AI configuration updated.",
     u"日记 AI 配置已更新。"},
    {"diaryAiModelHint", &SettingsStrings::diaryAiModelHint,
     u"For example: gpt-4.1-mini / qwen-plus / gemini-2.5-flash", u"例如：gpt-4.1-mini / qwen-plus / gemini-2.5-flash"},
    {"diaryAiModelLabel", &SettingsStrings::diaryAiModelLabel, u"Model ID", u"模型 ID"},
    {"diaryAiProviderLabel", &SettingsStrings::diaryAiProviderLabel, u"Provider", u"服务商"},
    {"diaryAiSettingsHint", &SettingsStrings::diaryAiSettingsHint,
     u"Configure the provider, base URL, model, and API key for diary summaries, emotional support, and tag "
     u"extraction.",
     u"在这里配置日记 AI 的服务商、Base URL、模型和 API Key，可用于日记总结、情绪识别和标签提取。"},
    {"diaryAiSettingsTitle", &SettingsStrings::diaryAiSettingsTitle, u"Diary AI", u"日记 AI"},
    {"diaryAiVisibilityHint", &SettingsStrings::diaryAiVisibilityHint,
     u"Control whether the AI analysis assistant is shown on the editor page.",
     u"控制写日记页面是否展示 AI 分析助手。"},
    {"diaryAiVisibilityLabel", &SettingsStrings::diaryAiVisibilityLabel, u"AI analysis", u"AI分析"},
    {"diaryAiVisibilityUpdated", &SettingsStrings::diaryAiVisibilityUpdated, u"AI analysis visibility updated.",
     u"AI 分析显示状态已更新。"},
    {"diaryListSettingsHint", &SettingsStrings::diaryListSettingsHint,
     u"Control whether image and video previews are shown in diary lists on Home, Timeline, and Trash.",
     u"控制首页、时间轴和垃圾桶列表中是否显示图片与视频预览。"},
    {"diaryListSettingsTitle", &SettingsStrings::diaryListSettingsTitle, u"Diary list", u"日记列表"},
    {"diaryListShowVisualMediaHint", &SettingsStrings::diaryListShowVisualMediaHint,
     u"When off, diary lists hide image and video previews without affecting text or audio.",
     u"关闭后，日记列表将隐藏图片与视频预览，但不影响正文和音频。"},
    {"diaryListShowVisualMediaLabel", &SettingsStrings::diaryListShowVisualMediaLabel, u"Show images and videos",
     u"显示图片和视频"},
    {"diaryListShowVisualMediaUpdated", &SettingsStrings::diaryListShowVisualMediaUpdated,
     u"Diary list media visibility updated.", u"日记列表媒体显示设置已更新。"},
    {"disabledLabel", &SettingsStrings::disabledLabel, u"Off", u"关闭"},
    {"disablePasscode", &SettingsStrings::disablePasscode, u"Turn off password", u"关闭密码"},
    {"disablePasscodeMessage", &SettingsStrings::disablePasscodeMessage,
     u"After turning it off, the app will no longer require unlocking on startup.",
     u"关闭后，下次启动将不再需要解锁。"},
    {"disablePasscodeTitle", &SettingsStrings::disablePasscodeTitle, u"Turn off the startup password?",
     u"关闭启动密码？"},
    {"editMood", &SettingsStrings::editMood, u"Edit mood", u"编辑情绪"},
    {"emotionalCompanionHint", &SettingsStrings::emotionalCompanionHint,
     u"Add emotion classification, comforting replies, adaptive style, and enhanced feedback for important emotions to "
     u"AI results.",
     u"在 AI 分析结果中增加情绪分类、安抚回复、风格自适应和重要情绪增强反馈。"},
    {"emotionalCompanionLabel", &SettingsStrings::emotionalCompanionLabel, u"Emotional companion", u"情绪陪伴"},
    {"emotionalCompanionUpdated", &SettingsStrings::emotionalCompanionUpdated,
     u"Emotional companion visibility updated.", u"情绪陪伴显示状态已更新。"},
    {"enabledLabel", &SettingsStrings::enabledLabel, u"On", u"开启"},
    {"language", &SettingsStrings::language, u"Language", u"语言"},
    {"languageSettingsHint", &SettingsStrings::languageSettingsHint,
     u"Choose the app language or follow the system setting.", u"选择应用界面语言，也可以跟随系统。"},
    {"languageUpdated", &SettingsStrings::languageUpdated, u"Language updated.", u"语言已更新。"},
    {"migrationHint", &SettingsStrings::migrationHint,
     u"Export a full local migration package, or import one back onto this device.",
     u"可以导出整个本地日记数据包，也可以从已导出的迁移包恢复到这台设备。"},
    {"moodCreated", &SettingsStrings::moodCreated, u"Mood added.", u"已添加新情绪。"},
    {"moodEmojiHint", &SettingsStrings::moodEmojiHint, u"For example: ✨ / 😌", u"例如：✨ / 😌"},
    {"moodEmojiLabel", &SettingsStrings::moodEmojiLabel, u"Emoji", u"Emoji"},
    {"moodLibraryEmpty", &SettingsStrings::moodLibraryEmpty, u"No moods available yet.", u"暂时还没有可用情绪。"},
    {"moodLibraryHint", &SettingsStrings::moodLibraryHint,
     u"Add and edit moods freely, or restore the default set with one click.",
     u"自由新增和编辑情绪，也可一键恢复默认情绪。"},
    {"moodLibraryTitle", &SettingsStrings::moodLibraryTitle, u"Mood library", u"情绪库"},
    {"moodNameHint", &SettingsStrings::moodNameHint, u"For example: Hopeful", u"例如：充满希望"},
    {"moodNameLabel", &SettingsStrings::moodNameLabel, u"Mood name", u"情绪名称"},
    {"moodSaved", &SettingsStrings::moodSaved, u"Mood updated.", u"情绪已更新。"},
    {"moodsReset", &SettingsStrings::moodsReset, u"Default moods restored.", u"已恢复默认情绪。"},
    {"openMigrationPage", &SettingsStrings::openMigrationPage, u"Open migration tools", u"打开数据迁移"},
    {"passcodeDisabled", &SettingsStrings::passcodeDisabled, u"Password turned off.", u"密码已关闭。"},
    {"passcodeSaved", &SettingsStrings::passcodeSaved, u"Password saved.", u"密码已保存。"},
    {"passcodeUpdated", &SettingsStrings::passcodeUpdated, u"Password updated.", u"密码已更新。"},
    {"passwordSettingsHint", &SettingsStrings::passwordSettingsHint,
     u"Set a startup password to unlock the app when it opens. Letters, numbers, and symbols are supported.",
     u"设置启动密码，应用打开时需先解锁，支持文本、数字和符号。"},
    {"passwordSettingsTitle", &SettingsStrings::passwordSettingsTitle, u"Password", u"密码"},
    {"pickWindowIcon", &SettingsStrings::pickWindowIcon, u"Choose image", u"选择图片"},
    {"problemSuggestionHint", &SettingsStrings::problemSuggestionHint,
     u"Add distress identification and problem analysis to AI results while avoiding preachy responses.",
     u"在 AI 分析结果中增加困扰识别和问题分析，并避免说教式回答。"},
    {"problemSuggestionLabel", &SettingsStrings::problemSuggestionLabel, u"AI problem suggestions", u"AI 问题建议"},
    {"problemSuggestionUpdated", &SettingsStrings::problemSuggestionUpdated,
     u"AI problem suggestion visibility updated.", u"AI 问题建议显示状态已更新。"},
    {"resetAppIcon", &SettingsStrings::resetAppIcon, u"Reset app icon", u"恢复默认应用图标"},
    {"resetAppName", &SettingsStrings::resetAppName, u"Reset to default", u"恢复默认"},
    {"resetBuildWindowIcon", &SettingsStrings::resetBuildWindowIcon, u"Reset Windows build icon",
     u"恢复 Windows 默认构建图标"},
    {"resetDiaryAiConfig", &SettingsStrings::resetDiaryAiConfig, u"Reset AI config", u"恢复默认 AI 配置"},
    {"restoreDefaultMoods", &SettingsStrings::restoreDefaultMoods, u"Restore default moods", u"恢复默认情绪"},
    {"restoreDefaultMoodsMessage", &SettingsStrings::restoreDefaultMoodsMessage,
     u"This removes all custom moods and restores the default mood set.",
     u"这会移除所有自定义情绪，并将缺失的情绪恢复成默认配置。"},
    {"restoreDefaultMoodsTitle", &SettingsStrings::restoreDefaultMoodsTitle, u"Restore default moods?",
     u"恢复默认情绪？"},
    {"saveAction", &SettingsStrings::saveAction, u"Save", u"保存"},
    {"syncBuildWindowIcon", &SettingsStrings::syncBuildWindowIcon, u"Sync as Windows default icon",
     u"同步为 Windows 默认图标"},
    {"theme", &SettingsStrings::theme, u"Theme", u"主题"},
    {"themeSettingsHint", &SettingsStrings::themeSettingsHint,
     u"Switch the app theme. Each theme comes with its own home hero and background style.",
     u"切换应用主题，不同主题会有不同的首页头图和背景风格。"},
    {"themeUpdated", &SettingsStrings::themeUpdated, u"Theme updated.", u"主题已更新。"},
    {"systemLanguage", &SettingsStrings::systemLanguage, u"System", u"跟随系统"},
};

// Gathers the titles that take an enum value, to be checked for their language. Presets come from
// the two list functions, so one added to those lists is sampled without a change here.
ComposedSamples<SettingsStrings> composedSamples()
{
    // Starts with the system choice alone. The titles of the other two languages read "English"
    // and "中文" in both interface languages, so they cannot match the interface language each time;
    // languageNames() checks them instead.
    ComposedSamples<SettingsStrings> samples{
        {QStringLiteral("titleForLanguage"),
         [](const SettingsStrings& s) {
             return s.titleForLanguage(AppLanguage::system);
         }},
    };
    // The id in the sample name tells the presets apart, since they all go through the same
    // method.
    for (DiaryThemePreset preset : allThemePresets()) {
        // The preset is captured by value: the lambda runs after the loop has ended, when a
        // reference to the loop variable would dangle.
        samples.append({QStringLiteral("titleForTheme/") + themePresetId(preset), [preset](const SettingsStrings& s) {
                            return s.titleForTheme(preset);
                        }});
    }
    for (AppIconPreset preset : allAppIconPresets()) {
        // Same shape as the theme samples. The prefix keeps an icon's sample name distinct from a
        // theme's even if both used the same id.
        samples.append(
            {QStringLiteral("titleForAppIcon/") + appIconPresetId(preset), [preset](const SettingsStrings& s) {
                 return s.titleForAppIcon(preset);
             }});
    }
    return samples;
}

} // namespace

class TestSettingsStrings final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Adds the rows that fixedTexts() runs over. A member of SettingsStrings that is absent from
    // the table gets no row, so a new fixed text has to be entered there by hand.
    void fixedTexts_data() { addFixedTextRows(allFixedTexts); }
    void fixedTexts() { compareFixedText(allFixedTexts); }
    void fixedTextsAreInTheirLanguage()
    {
        // The first list names the entries whose Chinese text holds no Chinese characters, such as
        // "Diary AI API Key". The second names the one entry whose two texts are identical,
        // "Emoji". Names are matched as strings, so renaming an entry in the table means renaming
        // it here, and a new label of either kind belongs in the matching list.
        verifyFixedTextsAreInTheirLanguage(allFixedTexts,
                                           {QStringLiteral("diaryAiApiKeyLabel"), QStringLiteral("diaryAiBaseUrlLabel"),
                                            QStringLiteral("moodEmojiLabel")},
                                           {QStringLiteral("moodEmojiLabel")});
    }

    // passwordStatus has the full-width colon in both languages and is checked on its own.
    void composedTextsAreInTheirLanguage() { verifyComposedTextsAreInTheirLanguage(composedSamples()); }

    // Covers the status lines built from a switch and, for the AI summary, two further values.
    // Despite the slot's name, the diaryAiSummary rows live here too, because they share the same
    // columns and comparison.
    void passcodeStatus_data()
    {
        // The columns must exist before the first row is added, as Qt Test checks each value
        // against them.
        addComposedColumns();
        // The English expectation comes before the Chinese one. The colon is the full-width "：" in
        // both, so typing an ASCII colon into the English text would make the comparison fail.
        addComposedRow<SettingsStrings>(
            "passwordStatus on", [](const SettingsStrings& s) { return s.passwordStatus(true); }, "Password：On",
            "密码：开启");
        // The last word follows the switch: true gives "On" or "开启", false gives "Off" or "关闭",
        // the same words as enabledLabel and disabledLabel in the table.
        addComposedRow<SettingsStrings>(
            "passwordStatus off", [](const SettingsStrings& s) { return s.passwordStatus(false); }, "Password：Off",
            "密码：关闭");
        // Unlike passwordStatus, this line uses an ASCII colon in both languages. The provider and
        // model names are passed in and appear unchanged, so just the label and the state are
        // translated: "AI analysis: On" becomes "AI分析: 开启", followed by the same two names.
        addComposedRow<SettingsStrings>(
            "diaryAiSummary on",
            [](const SettingsStrings& s) {
                return s.diaryAiSummary(true, QStringLiteral("Qwen / DashScope"), QStringLiteral("qwen-plus"));
            },
            "AI analysis: On · Qwen / DashScope · qwen-plus", "AI分析: 开启 · Qwen / DashScope · qwen-plus");
        // Switching the analysis off changes the state word alone; the provider and the model are
        // still listed after it.
        addComposedRow<SettingsStrings>(
            "diaryAiSummary off",
            [](const SettingsStrings& s) {
                return s.diaryAiSummary(false, QStringLiteral("OpenAI"), QStringLiteral("gpt-4.1-mini"));
            },
            "AI analysis: Off · OpenAI · gpt-4.1-mini", "AI分析: 关闭 · OpenAI · gpt-4.1-mini");
    }

    // Takes no arguments because the row's call and expected texts travel through the columns set
    // up by the _data slot.
    void passcodeStatus() { compareComposedRow(); }

    // A language is listed under its own name whatever the interface language is, so that a reader
    // can find it from an interface they cannot read. The system choice is the exception and is
    // translated.
    void languageNames()
    {
        // Both passes expect the same literals for English and Chinese, which is what shows that
        // those names do not depend on the interface language.
        for (bool chinese : {false, true}) {
            const SettingsStrings strings = stringsIn<SettingsStrings>(chinese);
            // The title in the list must be the same text as the systemLanguage() label, so the
            // two cannot drift apart.
            QCOMPARE(strings.titleForLanguage(AppLanguage::system), strings.systemLanguage());
            QCOMPARE(strings.titleForLanguage(AppLanguage::english), QStringLiteral("English"));
            QCOMPARE(strings.titleForLanguage(AppLanguage::chinese), QStringLiteral("中文"));
        }
        // The loop shows just that two methods agree; these literals pin what they agree on in
        // each language.
        QCOMPARE(stringsIn<SettingsStrings>(false).titleForLanguage(AppLanguage::system), QStringLiteral("System"));
        QCOMPARE(stringsIn<SettingsStrings>(true).titleForLanguage(AppLanguage::system), QStringLiteral("跟随系统"));
    }

    // Builds one row per preset with both titles in it, so the language is not a column here and
    // the test slot creates the strings object for each language itself.
    void themeTitles_data()
    {
        // QFETCH needs the column's type to be one that QMetaType can hold, which applies to this
        // enum as much as to QString.
        QTest::addColumn<DiaryThemePreset>("preset");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        // The position decides which preset a title belongs to: entry 0 goes with the first preset
        // of allThemePresets(), entry 8 with the ninth. Inserting a preset in the middle means
        // inserting its title at the same place in both lists.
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
        // Must have the same length and order as the English list, since one index reads both:
        // index 5 gives "Night Theme" and "夜间主题".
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
        // A failed QCOMPARE returns from this slot, so the loop is not reached when the number of
        // presets and titles differs. Without this, a longer title list would read past the
        // presets, and a shorter one would leave presets untested.
        QCOMPARE(allThemePresets().size(), english.size());
        for (qsizetype i = 0; i < english.size(); ++i) {
            const DiaryThemePreset preset = allThemePresets().at(i);
            // addRow takes a printf-style format, so the id goes in as an argument and not as the
            // format itself. The pointer from qPrintable lives until the end of the full
            // expression, long enough for the tag to be formatted.
            QTest::addRow("%s", qPrintable(themePresetId(preset))) << preset << english.at(i) << chinese.at(i);
        }
    }

    void themeTitles()
    {
        QFETCH(DiaryThemePreset, preset);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        // English is compared first, and a failure there ends the slot for this row, so the
        // Chinese title is then not reported on.
        QCOMPARE(stringsIn<SettingsStrings>(false).titleForTheme(preset), english);
        QCOMPARE(stringsIn<SettingsStrings>(true).titleForTheme(preset), chinese);
    }

    // Passes the preset as its number and leaves the conversion to the test slot. The rows are
    // written by hand, so a new icon preset needs a new row with the next index.
    void appIconTitles_data()
    {
        // A plain int column; the row tag carries the preset's name, which makes a failure
        // readable although the data holds a number.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        // In the presets' declaration order: orbital, sunrise, neonPulse, terminalCore, navigator.
        QTest::newRow("orbital") << 0 << QStringLiteral("Orbital Log") << QStringLiteral("轨道日志");
        QTest::newRow("sunrise") << 1 << QStringLiteral("Sunrise Note") << QStringLiteral("晨光记事");
        QTest::newRow("neonPulse") << 2 << QStringLiteral("Neon Pulse") << QStringLiteral("霧虹脉冲");
        QTest::newRow("terminalCore") << 3 << QStringLiteral("Terminal Core") << QStringLiteral("终端核心");
        // The title need not follow the preset's name: navigator reads "Star Navigator", just as
        // orbital reads "Orbital Log".
        QTest::newRow("navigator") << 4 << QStringLiteral("Star Navigator") << QStringLiteral("星航指针");
    }

    void appIconTitles()
    {
        QFETCH(int, index);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        // Turns the row's number back into the enum, so index 2 has to mean neonPulse for "Neon
        // Pulse" to be right. Reordering the enumerators shifts the presets under the rows, and
        // the titles stop matching.
        const auto preset = static_cast<AppIconPreset>(index);
        QCOMPARE(stringsIn<SettingsStrings>(false).titleForAppIcon(preset), english);
        // The same preset value is used for both languages, so a row passes when both titles
        // belong to that one preset.
        QCOMPARE(stringsIn<SettingsStrings>(true).titleForAppIcon(preset), chinese);
    }
};

QTEST_GUILESS_MAIN(TestSettingsStrings)
#include "tst_settings_strings.moc"
