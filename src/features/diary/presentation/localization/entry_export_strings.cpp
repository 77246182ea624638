/*
 * Supplies the words of an exported diary entry in one language and packs them into a single
 * DiaryExportLabels value. The small methods choose between an English and a Chinese literal;
 * exportLabels() then joins them with texts borrowed from the editor, record and app string
 * classes, so names already used on screen are not written a second time.
 */
#include "features/diary/presentation/localization/entry_export_strings.h"

#include "app/localization/app_strings.h"
#include "features/diary/domain/diary_entry.h"
#include "features/diary/presentation/localization/diary_record_strings.h"
#include "features/diary/presentation/localization/editor_strings.h"
#include "features/diary/services/export_service.h"

QString EntryExportStrings::aiSummaryLabel() const
{
    return pick(u"Summary", u"日记总结");
}

QString EntryExportStrings::audioSectionTitle() const
{
    return pick(u"Audio", u"音频");
}

QString EntryExportStrings::contentSectionTitle() const
{
    return pick(u"Content", u"内容");
}

QString EntryExportStrings::emptyContentValue() const
{
    return pick(u"No content", u"暂无内容");
}

QString EntryExportStrings::imagesSectionTitle() const
{
    return pick(u"Images", u"图片");
}

QString EntryExportStrings::noTagsValue() const
{
    return pick(u"No tags", u"无标签");
}

QString EntryExportStrings::notProvided() const
{
    return pick(u"Not provided", u"未填写");
}

QString EntryExportStrings::videoSectionTitle() const
{
    return pick(u"Videos", u"视频");
}

DiaryExportLabels EntryExportStrings::exportLabels() const
{
    // Both helpers get this object's own locale, which keeps the borrowed texts in the same
    // language as the headings defined above.
    const EditorStrings editor(locale());
    const DiaryRecordStrings records(locale());
    QHash<QString, QString> defaultMoodLabels;
    // Keyed by mood id, so a label can be found from the id alone. A mood outside
    // DiaryMood::defaults() gets no entry in this table.
    for (const DiaryMood& mood : DiaryMood::defaults()) {
        defaultMoodLabels.insert(mood.id, records.defaultMoodLabel(mood.id));
    }
    // Designated initializers must follow the order in which DiaryExportLabels declares its
    // fields. A field left out falls back to its default without an error, so a new label needs
    // its own line here, in the right place.
    return DiaryExportLabels{
        .locale = locale(),
        .dayFormat = AppStrings::dayPattern(),
        .dateTimeFormat = AppStrings::dateTimePattern(),
        .untitledEntry = records.untitledEntry(),
        .createdAt = editor.createdAtLabel(),
        .mood = editor.mood(),
        .location = editor.locationLabel(),
        .notProvided = notProvided(),
        .tags = editor.tagsLabel(),
        .noTags = noTagsValue(),
        .content = contentSectionTitle(),
        .emptyContent = emptyContentValue(),
        .aiTools = editor.diaryAiToolsTitle(),
        .aiSummary = aiSummaryLabel(),
        .aiSuggestedTags = editor.aiSuggestedTagsLabel(),
        .emotionalCompanion = editor.emotionalCompanionSectionTitle(),
        .problemSuggestion = editor.problemSuggestionSectionTitle(),
        .images = imagesSectionTitle(),
        .audio = audioSectionTitle(),
        .video = videoSectionTitle(),
        .defaultMoodLabels = defaultMoodLabels,
        .audioKind = records.mediaKind(MediaType::audio),
        .videoKind = records.mediaKind(MediaType::video),
        .mediaSeparator = records.mediaLabelSeparator(),
    };
}
