/*
 * Tests how a diary entry is turned into a folder holding entry.md, entry.txt and copied media.
 * Some tests run the whole export into a temporary documents folder and read the files back;
 * others call the static text and name builders directly, with hand-made media lists and no disk
 * access. Expected texts are written out in full, or taken from the strings class the screens use
 * when the two must agree. Small entry and label builders supply the shared input, and
 * table-driven tests pair a data slot with a checking slot. Failures are expected to surface as
 * AppException.
 */
#include "features/diary/presentation/localization/diary_record_strings.h"
#include "features/diary/presentation/localization/entry_export_strings.h"
#include "features/diary/services/export_file_names.h"
#include "features/diary/services/export_service.h"
#include "support/read_only_folder.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

using namespace testing;

namespace {

// The labels the app exports with, so the expected texts are those of a real export.
const DiaryExportLabels english = EntryExportStrings(QLocale(QStringLiteral("en"))).exportLabels();
// Both label sets are built during static initialization, before main creates the application
// object. Tests with a local variable called chinese must write ::chinese to reach this one.
const DiaryExportLabels chinese = EntryExportStrings(QLocale(QStringLiteral("zh"))).exportLabels();

/// Labels that name themselves, to see each one written where it belongs.
DiaryExportLabels namedLabels()
{
    // Designated initializers have to follow the member order of DiaryExportLabels, so a member
    // moved there must move here too. The two date formats differ on purpose from each other and
    // from the real ones: for the base entry, dayFormat gives 01.05.2024 and dateTimeFormat gives
    // 08:30 01.05., which shows which of them a text used.
    return DiaryExportLabels{
        .locale = QLocale(QLocale::English),
        .dayFormat = QStringLiteral("dd.MM.yyyy"),
        .dateTimeFormat = QStringLiteral("HH:mm dd.MM."),
        .untitledEntry = QStringLiteral("<untitled>"),
        .createdAt = QStringLiteral("<createdAt>"),
        .mood = QStringLiteral("<mood>"),
        .location = QStringLiteral("<location>"),
        .notProvided = QStringLiteral("<notProvided>"),
        .tags = QStringLiteral("<tags>"),
        .noTags = QStringLiteral("<noTags>"),
        .content = QStringLiteral("<content>"),
        .emptyContent = QStringLiteral("<emptyContent>"),
        .aiTools = QStringLiteral("<aiTools>"),
        .aiSummary = QStringLiteral("<aiSummary>"),
        .aiSuggestedTags = QStringLiteral("<aiSuggestedTags>"),
        .emotionalCompanion = QStringLiteral("<emotionalCompanion>"),
        .problemSuggestion = QStringLiteral("<problemSuggestion>"),
        .images = QStringLiteral("<images>"),
        .audio = QStringLiteral("<audio>"),
        .video = QStringLiteral("<video>"),
        .defaultMoodLabels = {{QStringLiteral("calm"), QStringLiteral("<calm>")}},
        .audioKind = QStringLiteral("<audioKind>"),
        .videoKind = QStringLiteral("<videoKind>"),
        .mediaSeparator = QStringLiteral("<sep>"),
    };
}

// The smallest entry the tests start from: no location, tags, analysis or media, so a test adds
// just what it is about. Many expected texts below are spelled out from these values, so a change
// here breaks them.
DiaryEntry baseEntry()
{
    DiaryEntry entry;
    entry.id = QStringLiteral("e");
    entry.title = QStringLiteral("Morning walk");
    // The outer spaces must be gone from the exported texts while the line break inside stays.
    entry.content = QStringLiteral("  Saw the sea.\nFelt calm.  ");
    // The mood is looked up by id and dereferenced at once, so calm has to remain a built-in id.
    // namedLabels() carries a label for this one mood alone.
    entry.mood = *DiaryMood::byId(QStringLiteral("calm"));
    // The 15 seconds do not appear in any expected text, since neither date format in use prints
    // them.
    entry.createdAt = QDateTime(QDate(2024, 5, 1), QTime(8, 30, 15));
    return entry;
}

} // namespace

// Qt Test runs each private slot as a test of its own. A slot whose name ends in _data is not a
// test: it fills the table for the slot of the same name, which then runs once per row.
class TestExportService final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs the real export on an entry with each optional part filled in, then compares both text
    // files in full, so that spacing, order and headings are pinned as well as the words.
    void fullEntryInEnglish()
    {
        TestEnvironment env;
        const QString photo = QDir(env.documentsPath()).filePath(QStringLiteral("src/photo.jpg"));
        // Same file name as the first photo but from another folder. Both land in media/images, so
        // the second has to be renamed to photo_2.jpg. The differing contents, 1 and 2, later tell
        // which file was copied under which name.
        const QString other = QDir(env.documentsPath()).filePath(QStringLiteral("src/b/photo.jpg"));
        const QString voice = QDir(env.documentsPath()).filePath(QStringLiteral("src/voice.m4a"));
        writeFile(photo, "1");
        writeFile(other, "2");
        writeFile(voice, "3");
        DiaryEntry entry = baseEntry();
        entry.location = QStringLiteral(" Harbour ");
        entry.tags = {QStringLiteral("#walk"), QStringLiteral("#sea")};
        DiaryEntryAiAnalysis ai;
        ai.overviewText = QStringLiteral(" A calm walk. ");
        ai.suggestedTags = {QStringLiteral("walk"), QStringLiteral("sea")};
        ai.emotionalSupportText = QStringLiteral("Well done.");
        ai.questionSuggestionText = QStringLiteral("Rest more.");
        entry.aiAnalysis = ai;
        // The video's source does not exist. The export is expected to go on without it, leaving
        // no Video heading in the texts and no media/video folder.
        entry.media = {
            DiaryMedia{QStringLiteral("1"), MediaType::image, photo, std::nullopt, std::nullopt},
            DiaryMedia{QStringLiteral("2"), MediaType::image, other, std::nullopt, std::nullopt},
            DiaryMedia{QStringLiteral("3"), MediaType::audio, voice, QStringLiteral("00:12"), std::nullopt},
            DiaryMedia{QStringLiteral("4"), MediaType::video, QStringLiteral("/gone.mp4"), std::nullopt, std::nullopt}};
        const QString target = QDir(env.documentsPath()).filePath(QStringLiteral("exports"));
        DiaryExportService service;
        const DiaryExportResult result = service.exportEntry(target, entry, english);
        // The folder name is the day, an underscore and the title with its space turned into an
        // underscore.
        QCOMPARE(result.directoryPath, QDir(target).filePath(QStringLiteral("2024-05-01_Morning_walk")));

        // Location, content and summary come out trimmed. The entry's own tags keep their # and
        // the suggested ones are joined as they are. Two blank lines separate the large sections,
        // and the text ends without a line break. The link text of a recording is kind, duration
        // and file name, while an image shows its file name alone.
        QCOMPARE(QString::fromUtf8(readFile(QDir(result.directoryPath).filePath(QStringLiteral("entry.md")))),
                 QStringLiteral("# Morning walk\n"
                                "\n"
                                "- Created at: 2024-05-01 08:30\n"
                                "- Mood: 😌 Calm\n"
                                "- Location: Harbour\n"
                                "- Tags: #walk, #sea\n"
                                "\n"
                                "## Content\n"
                                "\n"
                                "Saw the sea.\nFelt calm.\n"
                                "\n\n"
                                "## AI diary assistant\n"
                                "\n"
                                "### Summary\n\nA calm walk.\n\n"
                                "### Suggested tags\n\nwalk, sea\n\n"
                                "### Emotional companion\n\nWell done.\n\n"
                                "### AI tips\n\nRest more.\n"
                                "\n\n"
                                "## Images\n"
                                "\n"
                                "![photo.jpg](media/images/photo.jpg)\n"
                                "![photo_2.jpg](media/images/photo_2.jpg)\n"
                                "\n\n"
                                "## Audio\n"
                                "\n"
                                "- [Audio 00:12: voice.m4a](media/audio/voice.m4a)"));
        // The plain text differs in more than the missing Markdown signs: suggested tags follow
        // their label on the same line, media are listed by relative path without kind or
        // duration, and a single blank line stands between the content and the assistant's part.
        QCOMPARE(QString::fromUtf8(readFile(QDir(result.directoryPath).filePath(QStringLiteral("entry.txt")))),
                 QStringLiteral("Morning walk\n"
                                "\n"
                                "Created at: 2024-05-01 08:30\n"
                                "Mood: 😌 Calm\n"
                                "Location: Harbour\n"
                                "Tags: #walk, #sea\n"
                                "\n"
                                "Content:\n"
                                "Saw the sea.\nFelt calm.\n"
                                "\n"
                                "AI diary assistant:\n"
                                "Summary:\nA calm walk.\n\n"
                                "Suggested tags: walk, sea\n\n"
                                "Emotional companion:\nWell done.\n\n"
                                "AI tips:\nRest more.\n"
                                "\n\n"
                                "Images:\n"
                                "- media/images/photo.jpg\n"
                                "- media/images/photo_2.jpg\n"
                                "\n\n"
                                "Audio:\n"
                                "- media/audio/voice.m4a"));
        // Content 2 proves that the renamed copy is the second photo and not the first one written
        // twice.
        QCOMPARE(readFile(QDir(result.directoryPath).filePath(QStringLiteral("media/images/photo_2.jpg"))),
                 QByteArray("2"));
        QVERIFY(!QFileInfo::exists(QDir(result.directoryPath).filePath(QStringLiteral("media/video"))));

        // A second export of the same entry gets its own folder.
        QCOMPARE(QFileInfo(service.exportEntry(target, entry, english).directoryPath).fileName(),
                 QStringLiteral("2024-05-01_Morning_walk (2)"));
    }

    // Covers the fallbacks in another language: a blank title, null content, no location and no
    // tags each give way to a label. Just one of the four analysis parts is set, so the other
    // three must leave no heading behind.
    void plainEntryInChinese()
    {
        DiaryEntry entry = baseEntry();
        entry.title = QStringLiteral("  ");
        entry.content = QString();
        DiaryEntryAiAnalysis ai;
        ai.suggestedTags = {QStringLiteral("海")};
        entry.aiAnalysis = ai;
        DiaryMedia audio{QStringLiteral("a"), MediaType::audio, QStringLiteral("/x.m4a"), QStringLiteral("00:12"),
                         std::nullopt};
        // The builders take media already given an exported name and relative path. The source
        // /x.m4a need not exist: leaving out missing files happens in exportEntry, not here.
        const QList<ExportedMediaFile> media{{audio, QStringLiteral("x.m4a"), QStringLiteral("media/audio/x.m4a")}};
        // Three blank lines follow the suggested tags here, where the full entry has two before
        // its images. The tags block brings its own closing blank line, which stays when it is the
        // last part of the analysis. The Chinese separator is a full-width colon without a space.
        QCOMPARE(DiaryExportService::buildMarkdown(entry, chinese, media),
                 QStringLiteral("# 无标题日记\n\n"
                                "- 时间: 2024-05-01 08:30\n"
                                "- 心情: 😌 平静\n"
                                "- 地点: 未填写\n"
                                "- 标签: 无标签\n\n"
                                "## 内容\n\n"
                                "暂无内容\n\n\n"
                                "## AI 日记助手\n\n"
                                "### 推荐标签\n\n海\n\n\n\n"
                                "## 音频\n\n"
                                "- [录音 00:12：x.m4a](media/audio/x.m4a)"));
        // Without media there is no audio section, and the closing blank line of the tags is cut,
        // so the text ends right at the last tag.
        QCOMPARE(DiaryExportService::buildPlainText(entry, chinese, {}), QStringLiteral("无标题日记\n\n"
                                                                                        "时间: 2024-05-01 08:30\n"
                                                                                        "心情: 😌 平静\n"
                                                                                        "地点: 未填写\n"
                                                                                        "标签: 无标签\n\n"
                                                                                        "内容:\n"
                                                                                        "暂无内容\n\n"
                                                                                        "AI 日记助手:\n"
                                                                                        "推荐标签: 海"));
        // A blank title uses the untitled label of the export language in the folder name as well.
        QCOMPARE(DiaryExportService::buildDirectoryName(entry, chinese), QStringLiteral("2024-05-01_无标题日记"));
    }

    // Real labels can hide a mix-up when two of them read alike. Here each label prints its own
    // member name, so a label written in the wrong place shows up in the comparison. Title,
    // content, location and tags are empty to bring out the fallback labels too.
    void everyLabelIsWrittenWhereItBelongs()
    {
        DiaryEntry entry = baseEntry();
        entry.title = QString();
        entry.content = QString();
        DiaryEntryAiAnalysis ai;
        ai.overviewText = QStringLiteral("O");
        ai.suggestedTags = {QStringLiteral("t")};
        ai.emotionalSupportText = QStringLiteral("E");
        ai.questionSuggestionText = QStringLiteral("Q");
        entry.aiAnalysis = ai;
        const QList<ExportedMediaFile> media{
            {DiaryMedia{QStringLiteral("1"), MediaType::image, QStringLiteral("/p.jpg"), std::nullopt, std::nullopt},
             QStringLiteral("p.jpg"), QStringLiteral("media/images/p.jpg")},
            {DiaryMedia{QStringLiteral("2"), MediaType::audio, QStringLiteral("/a.m4a"), QStringLiteral("00:12"),
                        std::nullopt},
             QStringLiteral("a.m4a"), QStringLiteral("media/audio/a.m4a")},
            {DiaryMedia{QStringLiteral("3"), MediaType::video, QStringLiteral("/v.mp4"), std::nullopt, std::nullopt},
             QStringLiteral("v.mp4"), QStringLiteral("media/video/v.mp4")}};
        const DiaryExportLabels labels = namedLabels();
        // The recording has a duration and the video has none, so both link forms appear: kind,
        // space, duration, separator and name, or kind, separator and name. The angle brackets of
        // the labels are written as they are.
        QCOMPARE(DiaryExportService::buildMarkdown(entry, labels, media),
                 QStringLiteral("# <untitled>\n\n"
                                "- <createdAt>: 08:30 01.05.\n"
                                "- <mood>: 😌 <calm>\n"
                                "- <location>: <notProvided>\n"
                                "- <tags>: <noTags>\n\n"
                                "## <content>\n\n"
                                "<emptyContent>\n\n\n"
                                "## <aiTools>\n\n"
                                "### <aiSummary>\n\nO\n\n"
                                "### <aiSuggestedTags>\n\nt\n\n"
                                "### <emotionalCompanion>\n\nE\n\n"
                                "### <problemSuggestion>\n\nQ\n\n\n"
                                "## <images>\n\n"
                                "![p.jpg](media/images/p.jpg)\n\n\n"
                                "## <audio>\n\n"
                                "- [<audioKind> 00:12<sep>a.m4a](media/audio/a.m4a)\n\n\n"
                                "## <video>\n\n"
                                "- [<videoKind><sep>v.mp4](media/video/v.mp4)"));
        // The kind labels and the media separator do not occur here, because the plain text lists
        // paths alone.
        QCOMPARE(DiaryExportService::buildPlainText(entry, labels, media),
                 QStringLiteral("<untitled>\n\n"
                                "<createdAt>: 08:30 01.05.\n"
                                "<mood>: 😌 <calm>\n"
                                "<location>: <notProvided>\n"
                                "<tags>: <noTags>\n\n"
                                "<content>:\n"
                                "<emptyContent>\n\n"
                                "<aiTools>:\n"
                                "<aiSummary>:\nO\n\n"
                                "<aiSuggestedTags>: t\n\n"
                                "<emotionalCompanion>:\nE\n\n"
                                "<problemSuggestion>:\nQ\n\n\n"
                                "<images>:\n"
                                "- media/images/p.jpg\n\n\n"
                                "<audio>:\n"
                                "- media/audio/a.m4a\n\n\n"
                                "<video>:\n"
                                "- media/video/v.mp4"));
        // Angle brackets are not allowed in folder names. At the ends of the name they vanish
        // without leaving underscores, so <untitled> becomes untitled. The day uses dayFormat, not
        // dateTimeFormat.
        QCOMPARE(DiaryExportService::buildDirectoryName(entry, labels), QStringLiteral("01.05.2024_untitled"));
    }

    // The export names moods and attachments as the screens do.
    void moodsReadAsOnTheScreens_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("label");
        // The table is repeated per language, and the language leads the row name so that a
        // failing row can be told apart.
        for (bool chinese : {false, true}) {
            const char* language = chinese ? "zh" : "en";
            for (const DiaryMood& mood : DiaryMood::defaults()) {
                // Built-in moods go in without a label of their own, so the name has to be found
                // through the id.
                QTest::addRow("%s/%s", language, qPrintable(mood.id)) << chinese << mood.id << QString();
            }
            QTest::addRow("%s/built-in, own label", language)
                << chinese << QStringLiteral("calm") << QStringLiteral(" Chill ");
            QTest::addRow("%s/built-in, blank label", language)
                << chinese << QStringLiteral("sad") << QStringLiteral("  ");
            QTest::addRow("%s/custom", language) << chinese << QStringLiteral("m-7") << QStringLiteral("充满希望");
            QTest::addRow("%s/custom, no label", language) << chinese << QStringLiteral("m-7") << QString();
            // The screens and the export must agree on whether ids match regardless of case. The
            // row does not say which it is; the checking slot asks the strings class.
            QTest::addRow("%s/id differs in case", language) << chinese << QStringLiteral("Happy") << QString();
        }
    }

    // The expected name is not written out but taken from DiaryRecordStrings for the same locale.
    // If the screens change how they name a mood and the export does not follow, this fails.
    void moodsReadAsOnTheScreens()
    {
        QFETCH(bool, chinese);
        QFETCH(QString, id);
        QFETCH(QString, label);
        DiaryEntry entry = baseEntry();
        entry.mood = DiaryMood{id, QStringLiteral("🙂"), label, false, 0};
        // The fetched bool hides the label set of the same name, hence the leading ::.
        const DiaryExportLabels& labels = chinese ? ::chinese : english;
        const QString name = DiaryRecordStrings(labels.locale).moodLabel(entry.mood);
        // The line breaks on both sides make this match the whole mood line, so stray spaces or
        // leftover text around the name fail the test.
        QVERIFY(DiaryExportService::buildPlainText(entry, labels, {})
                    .contains(u'\n' + labels.mood + QStringLiteral(": 🙂 ") + name + u'\n'));
    }

    void mediaLinksReadAsOnTheScreens_data()
    {
        QTest::addColumn<bool>("chinese");
        // Qt Test checks that a value's type is exactly that of its column. The media type
        // therefore travels as an int, cast here and cast back in the checking slot.
        QTest::addColumn<int>("type");
        QTest::addColumn<std::optional<QString>>("duration");
        for (bool chinese : {false, true}) {
            const char* language = chinese ? "zh" : "en";
            // Images are left out because their link text is the file name alone, without kind or
            // duration.
            for (MediaType type : {MediaType::audio, MediaType::video}) {
                const char* kind = type == MediaType::audio ? "audio" : "video";
                QTest::addRow("%s/%s", language, kind) << chinese << int(type) << std::optional<QString>();
                QTest::addRow("%s/%s 00:12", language, kind)
                    << chinese << int(type) << std::optional(QStringLiteral("00:12"));
                // A blank duration is a value that is present but has nothing to show, unlike the
                // empty optional in the first row.
                QTest::addRow("%s/%s, blank duration", language, kind)
                    << chinese << int(type) << std::optional(QStringLiteral(" "));
                QTest::addRow("%s/%s, padded duration", language, kind)
                    << chinese << int(type) << std::optional(QStringLiteral(" 1:05 "));
            }
        }
    }

    void mediaLinksReadAsOnTheScreens()
    {
        QFETCH(bool, chinese);
        QFETCH(int, type);
        QFETCH(std::optional<QString>, duration);
        const DiaryMedia item{QStringLiteral("m"), static_cast<MediaType>(type), QStringLiteral("/c.bin"), duration,
                              std::nullopt};
        const QList<ExportedMediaFile> media{{item, QStringLiteral("c.bin"), QStringLiteral("media/x/c.bin")}};
        const DiaryExportLabels& labels = chinese ? ::chinese : english;
        const QString name = DiaryRecordStrings(labels.locale).mediaLabel(item, QStringLiteral("c.bin"));
        // The base entry has no analysis, so the single media link is the last thing in the text.
        // Matching the end from the line break on pins the whole link line, including that nothing
        // follows it.
        QVERIFY(DiaryExportService::buildMarkdown(baseEntry(), labels, media)
                    .endsWith(QStringLiteral("\n- [") + name + QStringLiteral("](media/x/c.bin)")));
    }

    // The rows fix how a title becomes a folder name: forbidden characters, spaces and control
    // characters turn into underscores, runs collapse to one, the ends are cleaned, and the title
    // part is at most 48 UTF-16 units long.
    void directoryNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        // A title made of forbidden characters is not blank, so it does not get the untitled
        // label. Nothing usable remains after cleaning, and the fixed word entry steps in.
        QTest::newRow("forbidden only") << QStringLiteral(" <>:\"/\\|?* ") << QStringLiteral("2024-05-01_entry");
        QTest::newRow("long") << QString(60, u'a') << QStringLiteral("2024-05-01_") + QString(48, u'a');
        QTest::newRow("mixed") << QStringLiteral("a:b  c?d") << QStringLiteral("2024-05-01_a_b_c_d");
        QTest::newRow("ideographic and ASCII spaces")
            << QStringLiteral("早上\u3000\u3000散步 好") << QStringLiteral("2024-05-01_早上_散步_好");
        QTest::newRow("no-break and thin spaces")
            << QStringLiteral("a\u00a0\u00a0b\u2009c") << QStringLiteral("2024-05-01_a_b_c");
        // The escape character, the tab and U+0085 each become an underscore, while the printable
        // [2J after the escape stays. The hex escape ends at the bracket, as that is no hex digit.
        QTest::newRow("control characters")
            << QStringLiteral("a\x1b[2Jb\tc\u0085d") << QStringLiteral("2024-05-01_a_[2Jb_c_d");
        // Windows drops dots and spaces at the end of a folder name, so a name kept with them
        // would not match the folder on disk.
        QTest::newRow("trailing dots and spaces") << QStringLiteral("Walk. . .  ") << QStringLiteral("2024-05-01_Walk");
        QTest::newRow("only dots") << QStringLiteral("...") << QStringLiteral("2024-05-01_entry");
        // Cutting to 48 units leaves 47 letters and the dot. The dot must go as well, so the end
        // has to be cleaned after the cut and not just before it.
        QTest::newRow("cut before a dot")
            << QString(47, u'a') + QStringLiteral(".bbbb") << QStringLiteral("2024-05-01_") + QString(47, u'a');
        // The 48th unit is the first half of the emoji: the cut keeps the pair whole.
        QTest::newRow("cut inside an emoji")
            << QString(47, u'a') + QStringLiteral("😀b") << QStringLiteral("2024-05-01_") + QString(47, u'a');
        // 46 letters and the two units of the emoji make exactly 48, so the emoji stays and the b
        // is cut.
        QTest::newRow("emoji that fits") << QString(46, u'a') + QStringLiteral("😀b")
                                         << QStringLiteral("2024-05-01_") + QString(46, u'a') + QStringLiteral("😀");
    }

    void directoryNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        DiaryEntry entry = baseEntry();
        entry.title = title;
        QCOMPARE(DiaryExportService::buildDirectoryName(entry, english), expected);
    }

    // The limit of 48 belongs to the folder name; the heading keeps the 60 letters.
    void longTitlesStayWholeInsideTheTexts()
    {
        DiaryEntry entry = baseEntry();
        entry.title = QString(60, u'b');
        QVERIFY(DiaryExportService::buildMarkdown(entry, english, {})
                    .startsWith(QStringLiteral("# ") + QString(60, u'b') + u'\n'));
    }

    // The used names are relative paths, folder included, and the checking slot asks for a name in
    // folder m.
    void uniqueNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("used");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringLiteral("photo.jpg") << QStringList{} << QStringLiteral("photo.jpg");
        // Numbering starts at 2 and goes before the extension. With photo.jpg and photo_2.jpg
        // taken, the next free name is photo_3.jpg.
        QTest::newRow("taken twice") << QStringLiteral("photo.jpg")
                                     << QStringList{QStringLiteral("m/photo.jpg"), QStringLiteral("m/photo_2.jpg")}
                                     << QStringLiteral("photo_3.jpg");
        // In file names a forbidden character becomes a space, not an underscore as in folder
        // names. The name is cleaned before it is compared: a?b.jpg turns into a b.jpg, which is
        // taken, so it gets the 2.
        QTest::newRow("forbidden chars collide")
            << QStringLiteral("a?b.jpg") << QStringList{QStringLiteral("m/a b.jpg")} << QStringLiteral("a b_2.jpg");
        // Cleaning leaves nothing of the stem, so file takes its place and the extension survives.
        QTest::newRow("no stem") << QStringLiteral("???.png") << QStringList{} << QStringLiteral("file.png");
        // The leading dot does not start an extension here, otherwise the stem would be empty and
        // the result file.profile.
        QTest::newRow("hidden name") << QStringLiteral(".profile") << QStringList{} << QStringLiteral(".profile");
        // The same name in folder n does not count, as the folder is part of what is compared.
        QTest::newRow("other folder") << QStringLiteral("x.jpg") << QStringList{QStringLiteral("n/x.jpg")}
                                      << QStringLiteral("x.jpg");
        QTest::newRow("a line break in the extension")
            << QStringLiteral("x.jp\ng") << QStringList{} << QStringLiteral("x.jpg");
        // The extension is what follows the last dot, here jpg)](evil. Signs that could end a
        // Markdown link are dropped from it rather than replaced, leaving jpgevil.
        QTest::newRow("link syntax in the extension")
            << QStringLiteral("x.jpg)](evil") << QStringList{} << QStringLiteral("x.jpgevil");
        // When the extension is emptied its dot goes too, so the name does not end in a dot.
        QTest::newRow("nothing left of the extension")
            << QStringLiteral("x.\t") << QStringList{} << QStringLiteral("x");
    }

    void uniqueNames()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, used);
        QFETCH(QString, expected);
        QCOMPARE(exportNames::uniqueFileName(name, QSet<QString>(used.begin(), used.end()), QStringLiteral("m")),
                 expected);
    }

    // A name counts as taken whether a folder or a plain file holds it. The function creates the
    // folder it returns, so a second call with the same arguments must move on to the next number.
    void folderNamesAreTakenExclusively()
    {
        TestEnvironment env;
        const QString target = env.documentsPath();
        QDir(target).mkdir(QStringLiteral("walk"));
        writeFile(QDir(target).filePath(QStringLiteral("walk (2)")), "a file by that name");
        QCOMPARE(exportNames::createUniqueDirectory(target, QStringLiteral("walk")),
                 QDir(target).filePath(QStringLiteral("walk (3)")));
        // Nothing but the first call has made walk (3), so getting walk (4) proves that the folder
        // was really created and not just named.
        QCOMPARE(exportNames::createUniqueDirectory(target, QStringLiteral("walk")),
                 QDir(target).filePath(QStringLiteral("walk (4)")));
        QVERIFY(QFileInfo(QDir(target).filePath(QStringLiteral("walk (4)"))).isDir());

        // A folder that refuses new names is reported, not tried name after name.
        const QString locked = QDir(target).filePath(QStringLiteral("locked"));
        QDir(target).mkdir(QStringLiteral("locked"));
        // Declared after env, so it is destroyed before the environment that holds the folder.
        ReadOnlyFolder readOnly(locked);
        // If the folder still accepted new names, the exception expected next would have no cause,
        // so this is checked first.
        QVERIFY(readOnly.isActive());
        QVERIFY_THROWS_EXCEPTION(AppException, exportNames::createUniqueDirectory(locked, QStringLiteral("walk")));
    }

    // Checks the links by their effect and not their spelling: the exported Markdown goes through
    // a real CommonMark reader, and each target in the resulting HTML must lead to a file in the
    // export folder.
    void markdownReadersFollowEveryMediaLink()
    {
        const QString cmark = QStandardPaths::findExecutable(QStringLiteral("cmark"));
        // A missing reader fails the test instead of skipping it, so the check cannot drop out
        // unnoticed.
        QVERIFY2(!cmark.isEmpty(), "the CommonMark reference reader cmark (installed by scripts/bootstrap)");
        TestEnvironment env;
        const QString source = QDir(env.documentsPath()).filePath(QStringLiteral("source"));
        // A space ends a bare link target in CommonMark, parentheses delimit it, and square
        // brackets delimit the link text. These names would break links written without care.
        const QStringList names{QStringLiteral("IMG 0001.jpg"),
                                QStringLiteral("my photo (1).jpg"),
                                QStringLiteral("Screenshot 2024-01-01 at 10.00.00.png"),
                                QStringLiteral("plain.jpg"),
                                QStringLiteral("[draft] walk.m4a"),
                                QStringLiteral("clip (final).mp4")};
        DiaryEntry entry = baseEntry();
        for (const QString& name : names) {
            const QString path = QDir(source).filePath(name);
            writeFile(path, name.toUtf8());
            const MediaType type = name.endsWith(QStringLiteral(".m4a"))   ? MediaType::audio
                                   : name.endsWith(QStringLiteral(".mp4")) ? MediaType::video
                                                                           : MediaType::image;
            entry.media.append(DiaryMedia{name, type, path, std::nullopt, std::nullopt});
        }
        const QString folder =
            DiaryExportService()
                .exportEntry(QDir(env.documentsPath()).filePath(QStringLiteral("out")), entry, english)
                .directoryPath;
        const QString markdown = QString::fromUtf8(readFile(QDir(folder).filePath(QStringLiteral("entry.md"))));
        // A name without spaces or parentheses is linked exactly as before.
        QVERIFY(markdown.contains(QStringLiteral("\n![plain.jpg](media/images/plain.jpg)\n")));

        QProcess reader;
        // Arguments go as a list and not through a shell, so a path with spaces needs no quoting.
        reader.start(cmark, {QDir(folder).filePath(QStringLiteral("entry.md"))});
        QVERIFY(reader.waitForFinished(30000));
        const QString html = QString::fromUtf8(reader.readAllStandardOutput());
        QStringList targets;
        // Images become src attributes and audio or video links become href attributes, so both
        // are collected.
        static const QRegularExpression links(QStringLiteral("(?:src|href)=\"([^\"]*)\""));
        for (auto match = links.globalMatch(html); match.hasNext();) {
            // The reader writes special characters in link targets percent-encoded, a space as
            // %20, so they are decoded before being used as file paths.
            targets.append(QUrl::fromPercentEncoding(match.next().captured(1).toUtf8()));
        }
        // A link the reader did not recognise stays plain text and adds no target. Without this
        // count the loop below would pass over it silently.
        QCOMPARE(targets.size(), names.size());
        for (const QString& target : std::as_const(targets)) {
            QVERIFY2(QFileInfo(QDir(folder).filePath(target)).isFile(), qPrintable(target + u'\n' + html));
        }
        // The brackets of the file name must appear as text inside the link, without a visible
        // escape sign.
        QVERIFY2(html.contains(QStringLiteral(">Audio: [draft] walk.m4a</a>")), qPrintable(html));
        // Leftover link syntax in the HTML would mean that some link was read as ordinary text.
        QVERIFY2(!html.contains(QStringLiteral("](")), qPrintable(html));
    }

    // The target path is itself a file, so no export folder can be made beneath it. The caller
    // must get an exception rather than a result pointing nowhere.
    void aFileInTheWayIsReported()
    {
        TestEnvironment env;
        const QString target = QDir(env.documentsPath()).filePath(QStringLiteral("blocked"));
        writeFile(target, "not a folder");
        DiaryExportService service;
        QVERIFY_THROWS_EXCEPTION(AppException, service.exportEntry(target, baseEntry(), english));
    }
};

// Creates a core application without a window system and runs the slots above. The class has
// Q_OBJECT inside a .cpp file, so the generated moc code must be included after the class
// definition.
QTEST_GUILESS_MAIN(TestExportService)
#include "tst_export_service.moc"
