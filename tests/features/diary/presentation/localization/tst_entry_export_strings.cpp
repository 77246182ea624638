/*
 * Checks the texts used when an entry is exported. The texts that EntryExportStrings words itself
 * are compared with a constant table. The label set handed to the export is compared with what the
 * editor, record and app strings return in the same language, so a text reworded on a screen but
 * not in the export shows up as a failing row. These comparisons hold no wording of their own: the
 * data slot collects both sides and the test slot only compares them.
 */
#include "app/localization/app_strings.h"
#include "features/diary/domain/diary_entry.h"
#include "features/diary/presentation/localization/diary_record_strings.h"
#include "features/diary/presentation/localization/editor_strings.h"
#include "features/diary/presentation/localization/entry_export_strings.h"
#include "features/diary/services/export_service.h"
#include "support/strings_test_support.h"

#include <QTest>

using namespace testing;

namespace {

// Every fixed text, worded exactly as the product shows it.
const FixedText<EntryExportStrings> allFixedTexts[] = {
    {"aiSummaryLabel", &EntryExportStrings::aiSummaryLabel, u"Summary", u"日记总结"},
    {"audioSectionTitle", &EntryExportStrings::audioSectionTitle, u"Audio", u"音频"},
    {"contentSectionTitle", &EntryExportStrings::contentSectionTitle, u"Content", u"内容"},
    {"emptyContentValue", &EntryExportStrings::emptyContentValue, u"No content", u"暂无内容"},
    {"imagesSectionTitle", &EntryExportStrings::imagesSectionTitle, u"Images", u"图片"},
    {"noTagsValue", &EntryExportStrings::noTagsValue, u"No tags", u"无标签"},
    {"notProvided", &EntryExportStrings::notProvided, u"Not provided", u"未填写"},
    {"videoSectionTitle", &EntryExportStrings::videoSectionTitle, u"Videos", u"视频"},
};

} // namespace

class TestEntryExportStrings final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixedTexts_data() { addFixedTextRows(allFixedTexts); }
    void fixedTexts() { compareFixedText(allFixedTexts); }
    void fixedTextsAreInTheirLanguage() { verifyFixedTextsAreInTheirLanguage(allFixedTexts); }

    // Each label of the export is the text the screens show for the same thing.
    void exportLabelsAreTheScreensTexts_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        // The single-digit month, day and minute and the afternoon hour make formats that differ
        // in padding or in 12- and 24-hour time give different texts.
        const QDateTime time = at(2024, 3, 5, 14, 7);
        // Rows for both languages are built in one pass, so the language becomes part of the row
        // name.
        for (bool chinese : {false, true}) {
            const DiaryExportLabels labels = stringsIn<EntryExportStrings>(chinese).exportLabels();
            const EntryExportStrings strings = stringsIn<EntryExportStrings>(chinese);
            const EditorStrings editor = stringsIn<EditorStrings>(chinese);
            const DiaryRecordStrings records = stringsIn<DiaryRecordStrings>(chinese);
            const AppStrings app = stringsIn<AppStrings>(chinese);
            const char* language = chinese ? "zh" : "en";
            // Takes the two texts in a fixed order, export label first and screen text second, and
            // names the row, for example, "zh/mood".
            const auto row = [language](const char* field, const QString& label, const QString& text) {
                QTest::addRow("%s/%s", language, field) << label << text;
            };
            row("locale", labels.locale.name(), strings.locale().name());
            // The labels hold a format pattern while AppStrings returns finished text, so the
            // pattern is applied to the sample time, with the labels' own locale, before the two
            // are compared.
            row("dayFormat", labels.locale.toString(time, labels.dayFormat), app.formatDay(time));
            row("dateTimeFormat", labels.locale.toString(time, labels.dateTimeFormat), app.formatDateTime(time));
            row("untitledEntry", labels.untitledEntry, records.untitledEntry());
            row("createdAt", labels.createdAt, editor.createdAtLabel());
            row("mood", labels.mood, editor.mood());
            row("location", labels.location, editor.locationLabel());
            row("notProvided", labels.notProvided, strings.notProvided());
            row("tags", labels.tags, editor.tagsLabel());
            row("noTags", labels.noTags, strings.noTagsValue());
            row("content", labels.content, strings.contentSectionTitle());
            row("emptyContent", labels.emptyContent, strings.emptyContentValue());
            row("aiTools", labels.aiTools, editor.diaryAiToolsTitle());
            row("aiSummary", labels.aiSummary, strings.aiSummaryLabel());
            row("aiSuggestedTags", labels.aiSuggestedTags, editor.aiSuggestedTagsLabel());
            row("emotionalCompanion", labels.emotionalCompanion, editor.emotionalCompanionSectionTitle());
            row("problemSuggestion", labels.problemSuggestion, editor.problemSuggestionSectionTitle());
            row("images", labels.images, strings.imagesSectionTitle());
            row("audio", labels.audio, strings.audioSectionTitle());
            row("video", labels.video, strings.videoSectionTitle());
            row("audioKind", labels.audioKind, records.mediaKind(MediaType::audio));
            row("videoKind", labels.videoKind, records.mediaKind(MediaType::video));
            row("mediaSeparator", labels.mediaSeparator, records.mediaLabelSeparator());
            // Compares the counts, as text because the columns are strings. This catches a surplus
            // entry in the label map, which the loop below would not notice as it looks up known
            // moods only.
            row("built-in moods", QString::number(labels.defaultMoodLabels.size()),
                QString::number(DiaryMood::defaults().size()));
            for (const DiaryMood& mood : DiaryMood::defaults()) {
                // An id missing from the map yields an empty string from value(), which then
                // differs from the mood's label and fails the row.
                QTest::addRow("%s/mood %s", language, qPrintable(mood.id))
                    << labels.defaultMoodLabels.value(mood.id) << records.moodLabel(mood);
            }
        }
    }

    void exportLabelsAreTheScreensTexts()
    {
        QFETCH(QString, label);
        QFETCH(QString, text);
        // A failure reports the row name, which tells the language and the field that drifted
        // apart.
        QCOMPARE(label, text);
    }
};

QTEST_GUILESS_MAIN(TestEntryExportStrings)
#include "tst_entry_export_strings.moc"
