#include "app/localization/app_strings.h"
#include "features/diary/services/export_file_names.h"
#include "features/diary/services/export_service.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace testing;

namespace {

const AppStrings english{QLocale(QStringLiteral("en"))};
const AppStrings chinese{QLocale(QStringLiteral("zh"))};

DiaryEntry baseEntry()
{
    DiaryEntry entry;
    entry.id = QStringLiteral("e");
    entry.title = QStringLiteral("Morning walk");
    entry.content = QStringLiteral("  Saw the sea.\nFelt calm.  ");
    entry.mood = *DiaryMood::byId(QStringLiteral("calm"));
    entry.createdAt = QDateTime(QDate(2024, 5, 1), QTime(8, 30, 15));
    return entry;
}

} // namespace

class TestExportService final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fullEntryInEnglish()
    {
        TestEnvironment env;
        const QString photo = QDir(env.documentsPath()).filePath(QStringLiteral("src/photo.jpg"));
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
        entry.media = {
            DiaryMedia{QStringLiteral("1"), MediaType::image, photo, std::nullopt, std::nullopt},
            DiaryMedia{QStringLiteral("2"), MediaType::image, other, std::nullopt, std::nullopt},
            DiaryMedia{QStringLiteral("3"), MediaType::audio, voice, QStringLiteral("00:12"), std::nullopt},
            DiaryMedia{QStringLiteral("4"), MediaType::video, QStringLiteral("/gone.mp4"), std::nullopt, std::nullopt}};
        const QString target = QDir(env.documentsPath()).filePath(QStringLiteral("exports"));
        DiaryExportService service;
        const DiaryExportResult result = service.exportEntry(target, entry, english);
        QCOMPARE(result.directoryPath, QDir(target).filePath(QStringLiteral("2024-05-01_Morning_walk")));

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
        QCOMPARE(readFile(QDir(result.directoryPath).filePath(QStringLiteral("media/images/photo_2.jpg"))),
                 QByteArray("2"));
        QVERIFY(!QFileInfo::exists(QDir(result.directoryPath).filePath(QStringLiteral("media/video"))));

        // A second export of the same entry gets its own folder.
        QCOMPARE(QFileInfo(service.exportEntry(target, entry, english).directoryPath).fileName(),
                 QStringLiteral("2024-05-01_Morning_walk (2)"));
    }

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
        const QList<ExportedMediaFile> media{{audio, QStringLiteral("x.m4a"), QStringLiteral("media/audio/x.m4a")}};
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
        QCOMPARE(DiaryExportService::buildPlainText(entry, chinese, {}), QStringLiteral("无标题日记\n\n"
                                                                                        "时间: 2024-05-01 08:30\n"
                                                                                        "心情: 😌 平静\n"
                                                                                        "地点: 未填写\n"
                                                                                        "标签: 无标签\n\n"
                                                                                        "内容:\n"
                                                                                        "暂无内容\n\n"
                                                                                        "AI 日记助手:\n"
                                                                                        "推荐标签: 海"));
        QCOMPARE(DiaryExportService::buildDirectoryName(entry, chinese), QStringLiteral("2024-05-01_无标题日记"));
    }

    void directoryNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("forbidden only") << QStringLiteral(" <>:\"/\\|?* ") << QStringLiteral("2024-05-01_entry");
        QTest::newRow("long") << QString(60, u'a') << QStringLiteral("2024-05-01_") + QString(48, u'a');
        QTest::newRow("mixed") << QStringLiteral("a:b  c?d") << QStringLiteral("2024-05-01_a_b_c_d");
    }

    void directoryNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        DiaryEntry entry = baseEntry();
        entry.title = title;
        QCOMPARE(DiaryExportService::buildDirectoryName(entry, english), expected);
    }

    void longTitlesStayWholeInsideTheTexts()
    {
        DiaryEntry entry = baseEntry();
        entry.title = QString(60, u'b');
        QVERIFY(DiaryExportService::buildMarkdown(entry, english, {})
                    .startsWith(QStringLiteral("# ") + QString(60, u'b') + u'\n'));
    }

    void uniqueNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("used");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringLiteral("photo.jpg") << QStringList{} << QStringLiteral("photo.jpg");
        QTest::newRow("taken twice") << QStringLiteral("photo.jpg")
                                     << QStringList{QStringLiteral("m/photo.jpg"), QStringLiteral("m/photo_2.jpg")}
                                     << QStringLiteral("photo_3.jpg");
        QTest::newRow("forbidden chars collide")
            << QStringLiteral("a?b.jpg") << QStringList{QStringLiteral("m/a b.jpg")} << QStringLiteral("a b_2.jpg");
        QTest::newRow("no stem") << QStringLiteral("???.png") << QStringList{} << QStringLiteral("file.png");
        QTest::newRow("hidden name") << QStringLiteral(".profile") << QStringList{} << QStringLiteral(".profile");
        QTest::newRow("other folder") << QStringLiteral("x.jpg") << QStringList{QStringLiteral("n/x.jpg")}
                                      << QStringLiteral("x.jpg");
    }

    void uniqueNames()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, used);
        QFETCH(QString, expected);
        QCOMPARE(exportNames::uniqueFileName(name, QSet<QString>(used.begin(), used.end()), QStringLiteral("m")),
                 expected);
    }

    void aFileInTheWayIsReported()
    {
        TestEnvironment env;
        const QString target = QDir(env.documentsPath()).filePath(QStringLiteral("blocked"));
        writeFile(target, "not a folder");
        DiaryExportService service;
        QVERIFY_THROWS_EXCEPTION(AppException, service.exportEntry(target, baseEntry(), english));
    }
};

QTEST_GUILESS_MAIN(TestExportService)
#include "tst_export_service.moc"
