/*
 * Checks the texts of the diary editor in English and Chinese, in three groups. Texts without
 * arguments sit in one constant table that feeds both an exact comparison and a language check.
 * Texts built from a path, a title or an error detail have their own rows with a call and the two
 * expected results, and composedSamples lists them again for the language check. The label with
 * the time of the last analysis is tested apart, because its expected text depends on a formatted
 * time. A new text therefore belongs in the table, or in both composedSamples and
 * composedTexts_data if it takes arguments.
 */
#include "features/diary/presentation/localization/editor_strings.h"
#include "support/strings_test_support.h"

#include <QTest>

using namespace testing;

namespace {

// Every fixed text, worded exactly as the product shows it.
const FixedText<EditorStrings> allFixedTexts[] = {
    {"aiAnalysisReady", &EditorStrings::aiAnalysisReady, u"AI suggestions are ready.", u"AI 建议已生成。"},
    {"aiNoTagsSuggested", &EditorStrings::aiNoTagsSuggested, u"AI did not find clear tags this time.",
     u"AI 这次没有提取到明显标签。"},
    {"aiOverviewSectionTitle", &EditorStrings::aiOverviewSectionTitle, u"Overview", u"综合总结"},
    {"aiSuggestedTagsLabel", &EditorStrings::aiSuggestedTagsLabel, u"Suggested tags", u"推荐标签"},
    {"aiSummaryEmpty", &EditorStrings::aiSummaryEmpty, u"AI did not return a summary this time.",
     u"AI 这次没有生成总结。"},
    {"analyzeDiaryWithAi", &EditorStrings::analyzeDiaryWithAi, u"Start analysis", u"开始分析"},
    {"analyzingDiaryWithAi", &EditorStrings::analyzingDiaryWithAi, u"Analyzing...", u"AI 分析中..."},
    {"audioRecordingSaved", &EditorStrings::audioRecordingSaved, u"Audio recording saved.", u"录音已保存。"},
    {"confirmDelete", &EditorStrings::confirmDelete, u"Move to trash", u"移入垃圾桶"},
    {"contentHint", &EditorStrings::contentHint,
     u"For example: It rained on the way home, and I felt surprisingly calm.", u"例如：下班路上下雨，心情反而很平静。"},
    {"createdAtLabel", &EditorStrings::createdAtLabel, u"Created at", u"时间"},
    {"deleteEntryConfirmTitle", &EditorStrings::deleteEntryConfirmTitle, u"Move this entry to trash?",
     u"确认将这篇日记移入垃圾桶？"},
    {"diaryAiApiKeyMissing", &EditorStrings::diaryAiApiKeyMissing,
     u"No diary AI API key configured. Cannot run diary AI analysis.",
     u"还没有配置 Diary AI API Key，暂时无法进行 AI 分析。"},
    {"diaryAiConfigInvalid", &EditorStrings::diaryAiConfigInvalid,
     u"Please configure a valid base URL and model ID first.", u"请先配置可用的 Base URL 和模型 ID。"},
    {"diaryAiInputRequired", &EditorStrings::diaryAiInputRequired,
     u"Please enter at least a title, content, location, or tags first.",
     u"请先输入标题、正文、地点或标签中的任意一项。"},
    {"diaryAiInvalidResponse", &EditorStrings::diaryAiInvalidResponse,
     u"The AI response could not be understood. Please try again.", u"AI 返回结果无法识别，请重试。"},
    {"diaryAiToolsHint", &EditorStrings::diaryAiToolsHint,
     u"Generate a diary summary, detect mood, extract tags, and suggest a title in one step.",
     u"一键生成日记总结、识别情绪、提取标签，并推荐标题。"},
    {"diaryAiToolsTitle", &EditorStrings::diaryAiToolsTitle, u"AI diary assistant", u"AI 日记助手"},
    {"emotionalCompanionSectionTitle", &EditorStrings::emotionalCompanionSectionTitle, u"Emotional companion",
     u"情绪陪伴"},
    {"entryDeleted", &EditorStrings::entryDeleted, u"Entry moved to trash.", u"日记已移入垃圾桶。"},
    {"entrySaved", &EditorStrings::entrySaved, u"Entry saved to local SQLite.", u"日记已保存到本地 SQLite。"},
    {"entryUpdated", &EditorStrings::entryUpdated, u"Entry updated.", u"日记已更新。"},
    {"exportFolderNotSelected", &EditorStrings::exportFolderNotSelected, u"No export folder selected.",
     u"未选择导出目录。"},
    {"importImage", &EditorStrings::importImage, u"Import image", u"导入图片"},
    {"leaveWithoutSaving", &EditorStrings::leaveWithoutSaving, u"Leave without saving", u"不保存离开"},
    {"locationHint", &EditorStrings::locationHint, u"For example: Home / Office / Shanghai", u"例如：家 / 公司 / 上海"},
    {"locationLabel", &EditorStrings::locationLabel, u"Location", u"地点"},
    {"locationPermissionDenied", &EditorStrings::locationPermissionDenied, u"Location permission denied.",
     u"定位权限被拒绝。"},
    {"locationPermissionDeniedForever", &EditorStrings::locationPermissionDeniedForever,
     u"Location permission is permanently denied. Please enable it in system settings.",
     u"定位权限已被永久禁用，请到系统设置中开启。"},
    {"locationServiceDisabled", &EditorStrings::locationServiceDisabled, u"Please turn on location services first.",
     u"请先打开系统定位服务。"},
    {"locationUpdated", &EditorStrings::locationUpdated, u"Current location added.", u"已自动填入当前位置。"},
    {"microphonePermissionDenied", &EditorStrings::microphonePermissionDenied, u"Microphone permission denied.",
     u"麦克风权限被拒绝。"},
    {"mood", &EditorStrings::mood, u"Mood", u"心情"},
    {"noSelectedTags", &EditorStrings::noSelectedTags, u"This entry has no tags yet.", u"当前日记暂无标签。"},
    {"photoImported", &EditorStrings::photoImported, u"Photo added to the entry.", u"照片已添加到日记。"},
    {"problemSuggestionSectionTitle", &EditorStrings::problemSuggestionSectionTitle, u"AI tips", u"AI 小建议"},
    {"restoreDraftTitle", &EditorStrings::restoreDraftTitle, u"Restore unsaved entry?", u"恢复未保存的日记？"},
    {"restoreDraftMessage", &EditorStrings::restoreDraftMessage,
     u"The app closed before this entry was saved. Restore it to keep writing, or discard it.",
     u"上次关闭前这篇日记还没有保存。可以恢复后继续编辑，也可以放弃它。"},
    {"restoreDraft", &EditorStrings::restoreDraft, u"Restore", u"恢复"},
    {"discardDraft", &EditorStrings::discardDraft, u"Discard", u"放弃"},
    {"discardDraftTitle", &EditorStrings::discardDraftTitle, u"Discard the unsaved entry?", u"放弃未保存的日记？"},
    {"discardDraftMessage", &EditorStrings::discardDraftMessage, u"What you wrote in it cannot be brought back.",
     u"其中写下的内容将无法找回。"},
    {"keepDraft", &EditorStrings::keepDraft, u"Keep", u"保留"},
    {"reanalyzeDiaryWithAi", &EditorStrings::reanalyzeDiaryWithAi, u"Reanalyze", u"重新分析"},
    {"saveEntry", &EditorStrings::saveEntry, u"Save entry", u"保存日记"},
    {"saving", &EditorStrings::saving, u"Saving...", u"保存中..."},
    {"selectedTagsLabel", &EditorStrings::selectedTagsLabel, u"Selected tags", u"当前日记标签"},
    {"selectExportFolder", &EditorStrings::selectExportFolder, u"Select export folder", u"选择导出目录"},
    {"startRecording", &EditorStrings::startRecording, u"Start recording", u"开始录音"},
    {"stayOnPage", &EditorStrings::stayOnPage, u"Keep editing", u"继续编辑"},
    {"stopRecording", &EditorStrings::stopRecording, u"Stop recording", u"停止录音"},
    {"tagHint", &EditorStrings::tagHint, u"For example: #life / work / travel", u"例如：#生活 / 工作 / 旅行"},
    {"tagSidebarHint", &EditorStrings::tagSidebarHint,
     u"Tags stay with this entry for later AI analysis. Add them manually or apply them from AI suggestions.",
     u"标签会跟随这篇日记一起保存，便于后续 AI 分析。可以手动输入，也可以从 AI 建议中点选添加。"},
    {"tagsLabel", &EditorStrings::tagsLabel, u"Tags", u"标签"},
    {"titleHint", &EditorStrings::titleHint, u"For example: Afternoon in the park", u"例如：公园的下午"},
    {"titleLabel", &EditorStrings::titleLabel, u"Title", u"标题"},
    {"unsavedChangesMessage", &EditorStrings::unsavedChangesMessage,
     u"This diary has unsaved changes. Leaving now will discard them.", u"当前日记还没有保存，离开后这些修改会丢失。"},
    {"unsavedChangesTitle", &EditorStrings::unsavedChangesTitle, u"Unsaved changes", u"还有未保存的内容"},
    {"updateEntry", &EditorStrings::updateEntry, u"Update entry", u"更新日记"},
    {"videoImported", &EditorStrings::videoImported, u"Video added to the entry.", u"视频已添加到日记。"},
    {"whatHappenedToday", &EditorStrings::whatHappenedToday, u"What happened today?", u"今天发生了什么？"},
};

// Supplies one call per composed text and variant for the language check. The name in front
// identifies the sample, so variants of one method need different names, such as the form with
// "(detail)".
ComposedSamples<EditorStrings> composedSamples()
{
    // A fixed time rather than the current one keeps the sample the same on each run.
    const QDateTime start = at(2024, 3, 5, 9, 0);
    return {
        {QStringLiteral("entryExported"),
         [](const EditorStrings& s) {
             // The arguments are short placeholders, since this check does not compare the exact
             // wording; composedTexts does that.
             return s.entryExported(QStringLiteral("/x"));
         }},
        {QStringLiteral("deleteEntryConfirmMessage"),
         [](const EditorStrings& s) {
             return s.deleteEntryConfirmMessage(QStringLiteral("t"));
         }},
        {QStringLiteral("aiAnalyzedAtLabel"),
         [start](const EditorStrings& s) {
             // Captures the time by value, because the lambda is called after the local variable
             // is gone.
             return s.aiAnalyzedAtLabel(start);
         }},
        {QStringLiteral("diaryAiRequestFailed"),
         [](const EditorStrings& s) {
             // Called without an argument and again with one below, because the detail adds
             // punctuation and text that the short form lacks.
             return s.diaryAiRequestFailed();
         }},
        {QStringLiteral("diaryAiRequestFailed(detail)"),
         [](const EditorStrings& s) {
             return s.diaryAiRequestFailed(QStringLiteral("500"));
         }},
        {QStringLiteral("locationLookupFailed"),
         [](const EditorStrings& s) {
             return s.locationLookupFailed();
         }},
        {QStringLiteral("locationLookupFailed(detail)"),
         [](const EditorStrings& s) {
             // The detail is inserted as it is, so an English word can stand inside the Chinese
             // sentence here.
             return s.locationLookupFailed(QStringLiteral("timeout"));
         }},
    };
}

} // namespace

class TestEditorStrings final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Builds one row per table entry; Qt Test then runs fixedTexts for each, so one wrong wording
    // does not hide the others.
    void fixedTexts_data() { addFixedTextRows(allFixedTexts); }
    void fixedTexts() { compareFixedText(allFixedTexts); }
    void fixedTextsAreInTheirLanguage() { verifyFixedTextsAreInTheirLanguage(allFixedTexts); }

    // Runs once over all samples, as it has no _data slot.
    void composedTextsAreInTheirLanguage() { verifyComposedTextsAreInTheirLanguage(composedSamples()); }

    // Pairs a call with its exact English and Chinese results. The call is stored in the row and
    // made later by composedTexts, so a lambda here must not refer to local variables of this
    // slot.
    void composedTexts_data()
    {
        // Columns have to exist before the first row is added, as Qt Test requires.
        addComposedColumns();
        // The path is appended unchanged after the colon: "D:/x" gives "Entry exported to: D:/x",
        // with its forward slash kept.
        addComposedRow<EditorStrings>(
            "entryExported", [](const EditorStrings& s) { return s.entryExported(QStringLiteral("D:/x")); },
            "Entry exported to: D:/x", "日记已导出到：D:/x");
        // The title follows the sentence without quotes or a closing full stop, in both languages.
        addComposedRow<EditorStrings>(
            "deleteEntryConfirmMessage",
            [](const EditorStrings& s) { return s.deleteEntryConfirmMessage(QStringLiteral("Rain")); },
            "You can restore it later from trash: Rain", "你仍可以从垃圾桶恢复：Rain");
        // Without a detail the sentence ends in a full stop and shows no empty brackets.
        addComposedRow<EditorStrings>(
            "diaryAiRequestFailed", [](const EditorStrings& s) { return s.diaryAiRequestFailed(); },
            "Diary AI request failed.", "AI 分析请求失败。");
        // The detail goes in brackets before the full stop. English puts a space in front and uses
        // ASCII brackets, Chinese uses full-width ones with no space.
        addComposedRow<EditorStrings>(
            "diaryAiRequestFailed 401",
            [](const EditorStrings& s) { return s.diaryAiRequestFailed(QStringLiteral("401")); },
            "Diary AI request failed (401).", "AI 分析请求失败（401）。");
        // A detail of one space must give the same text as no detail at all; without that rule the
        // user would see "( )".
        addComposedRow<EditorStrings>(
            "diaryAiRequestFailed blank",
            [](const EditorStrings& s) { return s.diaryAiRequestFailed(QStringLiteral(" ")); },
            "Diary AI request failed.", "AI 分析请求失败。");
        // This text has no closing full stop, unlike the failed AI request, so that a detail can
        // follow after a colon.
        addComposedRow<EditorStrings>(
            "locationLookupFailed", [](const EditorStrings& s) { return s.locationLookupFailed(); },
            "Could not get location", "获取位置失败");
        // Only the surrounding words are translated: "Timed out" comes through unchanged in the
        // Chinese text, after a full-width colon.
        addComposedRow<EditorStrings>(
            "locationLookupFailed detail",
            [](const EditorStrings& s) { return s.locationLookupFailed(QStringLiteral("Timed out")); },
            "Could not get location: Timed out", "获取位置失败：Timed out");
    }

    // Uses the columns set up by addComposedColumns, so it works only together with the data slot
    // above.
    void composedTexts() { compareComposedRow(); }

    // The rows must supply columns called "time" and "dateTime", since the test slot fetches them
    // by these names.
    void aiAnalyzedAtLabelShowsTheTime_data() { addTimeRows(); }

    // Checks that the label is a fixed prefix followed by the formatted time, with nothing after
    // it.
    void aiAnalyzedAtLabelShowsTheTime()
    {
        QFETCH(QDateTime, time);
        // One expected text serves both languages, so the time has to look the same in English and
        // Chinese; a language-dependent date format would fail one of the two comparisons below.
        QFETCH(QString, dateTime);
        // The English prefix ends in a colon and a space, the Chinese one in a full-width colon
        // alone. The prefix is written out here, so a change of wording has to be made in this
        // slot and not in the table.
        QCOMPARE(stringsIn<EditorStrings>(false).aiAnalyzedAtLabel(time), QStringLiteral("Last analyzed: ") + dateTime);
        QCOMPARE(stringsIn<EditorStrings>(true).aiAnalyzedAtLabel(time), QStringLiteral("上次分析：") + dateTime);
    }
};

QTEST_GUILESS_MAIN(TestEditorStrings)
#include "tst_editor_strings.moc"
