/*
 * Supplies the entry editor's texts in English and Chinese, from the draft prompt at start-up to
 * messages about saving, AI analysis, location and recording. Fixed texts hand an English and a
 * Chinese literal, in that order, to the inherited pick. Texts that contain a path, title, time or
 * error detail are composed at the end, branching on isChinese because word order and punctuation
 * differ. The methods only build strings: they check no state, so the caller has to choose the one
 * that fits.
 */
#include "features/diary/presentation/localization/editor_strings.h"

#include "app/localization/app_strings.h"

namespace {

// Tests for a value before reading it, so no value, an empty string and pure white space all count
// as blank.
bool isBlank(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

} // namespace

// Unsaved draft found at start-up

QString EditorStrings::restoreDraftTitle() const
{
    return pick(u"Restore unsaved entry?", u"恢复未保存的日记？");
}

// The two choices named here are the ones restoreDraft and discardDraft label; keep the wording in
// step.
QString EditorStrings::restoreDraftMessage() const
{
    return pick(u"The app closed before this entry was saved. Restore it to keep writing, or discard it.",
                u"上次关闭前这篇日记还没有保存。可以恢复后继续编辑，也可以放弃它。");
}

QString EditorStrings::restoreDraft() const
{
    return pick(u"Restore", u"恢复");
}

QString EditorStrings::discardDraft() const
{
    return pick(u"Discard", u"放弃");
}

QString EditorStrings::discardDraftTitle() const
{
    return pick(u"Discard the unsaved entry?", u"放弃未保存的日记？");
}

// Warns that discarding is final, in contrast to deleteEntryConfirmMessage, where the entry goes
// to the trash and can be restored.
QString EditorStrings::discardDraftMessage() const
{
    return pick(u"What you wrote in it cannot be brought back.", u"其中写下的内容将无法找回。");
}

QString EditorStrings::keepDraft() const
{
    return pick(u"Keep", u"保留");
}

// Editor page

QString EditorStrings::aiAnalysisReady() const
{
    return pick(u"AI suggestions are ready.", u"AI 建议已生成。");
}

// Covers an analysis that worked but gave no tags; aiSummaryEmpty does the same for the summary.
// Neither reports a failure, which is the task of diaryAiRequestFailed and diaryAiInvalidResponse.
QString EditorStrings::aiNoTagsSuggested() const
{
    return pick(u"AI did not find clear tags this time.", u"AI 这次没有提取到明显标签。");
}

QString EditorStrings::aiOverviewSectionTitle() const
{
    return pick(u"Overview", u"综合总结");
}

QString EditorStrings::aiSuggestedTagsLabel() const
{
    return pick(u"Suggested tags", u"推荐标签");
}

QString EditorStrings::aiSummaryEmpty() const
{
    return pick(u"AI did not return a summary this time.", u"AI 这次没有生成总结。");
}

QString EditorStrings::analyzeDiaryWithAi() const
{
    return pick(u"Start analysis", u"开始分析");
}

QString EditorStrings::analyzingDiaryWithAi() const
{
    return pick(u"Analyzing...", u"AI 分析中...");
}

QString EditorStrings::audioRecordingSaved() const
{
    return pick(u"Audio recording saved.", u"录音已保存。");
}

// Says where the entry goes instead of "Delete", in line with deleteEntryConfirmTitle and
// entryDeleted, because the entry can still be restored.
QString EditorStrings::confirmDelete() const
{
    return pick(u"Move to trash", u"移入垃圾桶");
}

QString EditorStrings::contentHint() const
{
    return pick(u"For example: It rained on the way home, and I felt surprisingly calm.",
                u"例如：下班路上下雨，心情反而很平静。");
}

QString EditorStrings::createdAtLabel() const
{
    return pick(u"Created at", u"时间");
}

QString EditorStrings::deleteEntryConfirmTitle() const
{
    return pick(u"Move this entry to trash?", u"确认将这篇日记移入垃圾桶？");
}

// Speaks only of the missing key; a bad base URL or model ID has its own text in
// diaryAiConfigInvalid, so the user knows which setting to open.
QString EditorStrings::diaryAiApiKeyMissing() const
{
    return pick(u"No diary AI API key configured. Cannot run diary AI analysis.",
                u"还没有配置 Diary AI API Key，暂时无法进行 AI 分析。");
}

QString EditorStrings::diaryAiConfigInvalid() const
{
    return pick(u"Please configure a valid base URL and model ID first.", u"请先配置可用的 Base URL 和模型 ID。");
}

// Any one of the four fields is enough, which the Chinese text states outright.
QString EditorStrings::diaryAiInputRequired() const
{
    return pick(u"Please enter at least a title, content, location, or tags first.",
                u"请先输入标题、正文、地点或标签中的任意一项。");
}

// For a reply that arrived but could not be read, as opposed to a request that failed.
QString EditorStrings::diaryAiInvalidResponse() const
{
    return pick(u"The AI response could not be understood. Please try again.", u"AI 返回结果无法识别，请重试。");
}

QString EditorStrings::diaryAiToolsHint() const
{
    return pick(u"Generate a diary summary, detect mood, extract tags, and suggest a title in one step.",
                u"一键生成日记总结、识别情绪、提取标签，并推荐标题。");
}

QString EditorStrings::diaryAiToolsTitle() const
{
    return pick(u"AI diary assistant", u"AI 日记助手");
}

QString EditorStrings::emotionalCompanionSectionTitle() const
{
    return pick(u"Emotional companion", u"情绪陪伴");
}

QString EditorStrings::entryDeleted() const
{
    return pick(u"Entry moved to trash.", u"日记已移入垃圾桶。");
}

// The text for a first save; entryUpdated is its counterpart for an existing entry, as updateEntry
// is for saveEntry.
QString EditorStrings::entrySaved() const
{
    return pick(u"Entry saved to local SQLite.", u"日记已保存到本地 SQLite。");
}

QString EditorStrings::entryUpdated() const
{
    return pick(u"Entry updated.", u"日记已更新。");
}

QString EditorStrings::exportFolderNotSelected() const
{
    return pick(u"No export folder selected.", u"未选择导出目录。");
}

QString EditorStrings::importImage() const
{
    return pick(u"Import image", u"导入图片");
}

QString EditorStrings::leaveWithoutSaving() const
{
    return pick(u"Leave without saving", u"不保存离开");
}

QString EditorStrings::locationHint() const
{
    return pick(u"For example: Home / Office / Shanghai", u"例如：家 / 公司 / 上海");
}

QString EditorStrings::locationLabel() const
{
    return pick(u"Location", u"地点");
}

// Three location problems have separate texts because the remedy differs: a plain denial, a
// permanent one that only system settings can undo, and location services being switched off.
QString EditorStrings::locationPermissionDenied() const
{
    return pick(u"Location permission denied.", u"定位权限被拒绝。");
}

QString EditorStrings::locationPermissionDeniedForever() const
{
    return pick(u"Location permission is permanently denied. Please enable it in system settings.",
                u"定位权限已被永久禁用，请到系统设置中开启。");
}

QString EditorStrings::locationServiceDisabled() const
{
    return pick(u"Please turn on location services first.", u"请先打开系统定位服务。");
}

QString EditorStrings::locationUpdated() const
{
    return pick(u"Current location added.", u"已自动填入当前位置。");
}

QString EditorStrings::microphonePermissionDenied() const
{
    return pick(u"Microphone permission denied.", u"麦克风权限被拒绝。");
}

// The Chinese word differs from the one DiaryRecordStrings::moodStatusLabel uses, although both
// read "Mood" in English.
QString EditorStrings::mood() const
{
    return pick(u"Mood", u"心情");
}

QString EditorStrings::noSelectedTags() const
{
    return pick(u"This entry has no tags yet.", u"当前日记暂无标签。");
}

QString EditorStrings::photoImported() const
{
    return pick(u"Photo added to the entry.", u"照片已添加到日记。");
}

// The heading shown is "AI tips"; the method's name does not appear in the text.
QString EditorStrings::problemSuggestionSectionTitle() const
{
    return pick(u"AI tips", u"AI 小建议");
}

// Pairs with analyzeDiaryWithAi, whose text speaks of starting an analysis, not repeating one.
QString EditorStrings::reanalyzeDiaryWithAi() const
{
    return pick(u"Reanalyze", u"重新分析");
}

QString EditorStrings::saveEntry() const
{
    return pick(u"Save entry", u"保存日记");
}

QString EditorStrings::saving() const
{
    return pick(u"Saving...", u"保存中...");
}

QString EditorStrings::selectedTagsLabel() const
{
    return pick(u"Selected tags", u"当前日记标签");
}

QString EditorStrings::selectExportFolder() const
{
    return pick(u"Select export folder", u"选择导出目录");
}

// The Chinese text means recording sound, so it does not fit video; CameraStrings has its own
// texts for that.
QString EditorStrings::startRecording() const
{
    return pick(u"Start recording", u"开始录音");
}

QString EditorStrings::stayOnPage() const
{
    return pick(u"Keep editing", u"继续编辑");
}

QString EditorStrings::stopRecording() const
{
    return pick(u"Stop recording", u"停止录音");
}

// Shows tags with and without "#" on purpose: normalizeTags turns "work" into "#work", so both
// ways of typing lead to the same form.
QString EditorStrings::tagHint() const
{
    return pick(u"For example: #life / work / travel", u"例如：#生活 / 工作 / 旅行");
}

QString EditorStrings::tagSidebarHint() const
{
    return pick(
        u"Tags stay with this entry for later AI analysis. Add them manually or apply them from AI suggestions.",
        u"标签会跟随这篇日记一起保存，便于后续 AI 分析。可以手动输入，也可以从 AI 建议中点选添加。");
}

QString EditorStrings::tagsLabel() const
{
    return pick(u"Tags", u"标签");
}

QString EditorStrings::titleHint() const
{
    return pick(u"For example: Afternoon in the park", u"例如：公园的下午");
}

QString EditorStrings::titleLabel() const
{
    return pick(u"Title", u"标题");
}

// Must agree with leaveWithoutSaving and stayOnPage, the two answers to this warning.
QString EditorStrings::unsavedChangesMessage() const
{
    return pick(u"This diary has unsaved changes. Leaving now will discard them.",
                u"当前日记还没有保存，离开后这些修改会丢失。");
}

QString EditorStrings::unsavedChangesTitle() const
{
    return pick(u"Unsaved changes", u"还有未保存的内容");
}

QString EditorStrings::updateEntry() const
{
    return pick(u"Update entry", u"更新日记");
}

QString EditorStrings::videoImported() const
{
    return pick(u"Video added to the entry.", u"视频已添加到日记。");
}

QString EditorStrings::whatHappenedToday() const
{
    return pick(u"What happened today?", u"今天发生了什么？");
}

// Composed texts

QString EditorStrings::entryExported(const QString& path) const
{
    // Two returns instead of a conditional expression: with string builders, each concatenation
    // has its own type, which depends on the literal's length, and only the return turns it into a
    // QString.
    if (isChinese()) {
        return u"日记已导出到：" % path;
    }
    return u"Entry exported to: " % path;
}

// The title is appended as given. For an entry without one, the caller has to pass a substitute,
// or the text ends after the colon.
QString EditorStrings::deleteEntryConfirmMessage(const QString& title) const
{
    if (isChinese()) {
        return u"你仍可以从垃圾桶恢复：" % title;
    }
    return u"You can restore it later from trash: " % title;
}

QString EditorStrings::aiAnalyzedAtLabel(const QDateTime& time) const
{
    // Uses this object's own locale, so the date's format matches the language of the words around
    // it.
    const QString formatted = AppStrings(locale()).formatDateTime(time);
    if (isChinese()) {
        return u"上次分析：" % formatted;
    }
    return u"Last analyzed: " % formatted;
}

QString EditorStrings::diaryAiRequestFailed(const std::optional<QString>& detail) const
{
    // Without this branch a blank detail would leave empty parentheses, and a missing one would be
    // dereferenced below. With "timeout" the English text reads "Diary AI request failed
    // (timeout)."
    if (isBlank(detail)) {
        return pick(u"Diary AI request failed.", u"AI 分析请求失败。");
    }
    if (isChinese()) {
        return u"AI 分析请求失败（" % *detail % u"）。";
    }
    return u"Diary AI request failed (" % *detail % u").";
}

QString EditorStrings::locationLookupFailed(const std::optional<QString>& detail) const
{
    // This form has no full stop, just as the longer one ends with the detail itself. With
    // "timeout" that one reads "Could not get location: timeout".
    if (isBlank(detail)) {
        return pick(u"Could not get location", u"获取位置失败");
    }
    if (isChinese()) {
        return u"获取位置失败：" % *detail;
    }
    return u"Could not get location: " % *detail;
}
