/*
 * Checks how diary records are put into words: the title of an untitled entry, mood labels, and
 * media labels built from kind, duration and file name. The data slots lay out inputs with the
 * expected English and Chinese results, and the matching test slots build a DiaryMood or
 * DiaryMedia from the row and ask both languages for it. stringsIn gives the English texts for
 * false and the Chinese ones for true. A further check takes one sample call per composed text
 * from composedSamples and looks at the language alone.
 */
#include "features/diary/domain/diary_entry.h"
#include "features/diary/presentation/localization/diary_record_strings.h"
#include "support/strings_test_support.h"

#include <QTest>

using namespace testing;

namespace {

// Every fixed text, worded exactly as the product shows it.
const FixedText<DiaryRecordStrings> allFixedTexts[] = {
    {"untitledEntry", &DiaryRecordStrings::untitledEntry, u"Untitled entry", u"无标题日记"},
};

// Gives one call for each text that takes arguments. The wording is compared elsewhere, so the
// samples need just enough input to yield a full text.
ComposedSamples<DiaryRecordStrings> composedSamples()
{
    // The result is dereferenced at once, so the id must be one that byId knows.
    const DiaryMood calm = *DiaryMood::byId(QStringLiteral("calm"));
    // Carries a duration so that the sampled label takes its longest form, with kind, duration and
    // name.
    DiaryMedia audio{QStringLiteral("m1"), MediaType::audio, QStringLiteral("/a/b.m4a"), QStringLiteral("00:12"), {}};
    // The lambdas run after this function has returned, so they capture calm and audio by value; a
    // reference would dangle.
    return {
        {QStringLiteral("defaultMoodLabel"),
         [](const DiaryRecordStrings& s) {
             // Takes a bare mood id, whereas the next two samples take a whole DiaryMood.
             return s.defaultMoodLabel(QStringLiteral("sad"));
         }},
        {QStringLiteral("moodLabel"),
         [calm](const DiaryRecordStrings& s) {
             return s.moodLabel(calm);
         }},
        {QStringLiteral("moodStatusLabel"),
         [calm](const DiaryRecordStrings& s) {
             return s.moodStatusLabel(calm);
         }},
        {QStringLiteral("mediaLabel"),
         [audio](const DiaryRecordStrings& s) {
             return s.mediaLabel(audio, QStringLiteral("b.m4a"));
         }},
    };
}

} // namespace

class TestDiaryRecordStrings final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixedTexts_data() { addFixedTextRows(allFixedTexts); }
    void fixedTexts() { compareFixedText(allFixedTexts); }
    void fixedTextsAreInTheirLanguage() { verifyFixedTextsAreInTheirLanguage(allFixedTexts); }

    void composedTextsAreInTheirLanguage() { verifyComposedTextsAreInTheirLanguage(composedSamples()); }

    // Rows cover the order in which a label is chosen: the mood's own label if it has visible
    // text, then the translated name of a built-in id, then the id itself.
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
        // A label of nothing but spaces counts as empty, so the translated name is used.
        QTest::newRow("built-in, label of spaces")
            << QStringLiteral("calm") << QStringLiteral("   ") << QStringLiteral("Calm") << QStringLiteral("平静");
        // A label of its own wins over the built-in name and is not translated, so both languages
        // show "Chill".
        QTest::newRow("built-in, own label")
            << QStringLiteral("calm") << QStringLiteral("Chill") << QStringLiteral("Chill") << QStringLiteral("Chill");
        // Surrounding spaces are trimmed from the label before it is shown.
        QTest::newRow("custom, padded label") << QStringLiteral("m-7") << QStringLiteral("  充满希望 ")
                                              << QStringLiteral("充满希望") << QStringLiteral("充满希望");
        // With neither a label nor a built-in name to use, the id is the last resort, so the
        // result is not blank.
        QTest::newRow("custom, empty label")
            << QStringLiteral("m-7") << QString() << QStringLiteral("m-7") << QStringLiteral("m-7");
        // Built-in ids match by exact case: "Happy" is unknown, so Chinese shows the id and not
        // 开心.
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
        QCOMPARE(stringsIn<DiaryRecordStrings>(false).moodLabel(mood), english);
        QCOMPARE(stringsIn<DiaryRecordStrings>(true).moodLabel(mood), chinese);
        // The status text is a prefix plus the same label as above, so the fallbacks hold here
        // too. For calm it reads "Mood: Calm".
        QCOMPARE(stringsIn<DiaryRecordStrings>(false).moodStatusLabel(mood), QStringLiteral("Mood: ") + english);
        // The Chinese prefix ends in an ASCII colon and a space, unlike the media labels, which
        // use the full-width colon.
        QCOMPARE(stringsIn<DiaryRecordStrings>(true).moodStatusLabel(mood), QStringLiteral("情绪: ") + chinese);
    }

    void mediaLabels_data()
    {
        // The enum travels as an int, which Qt Test can store without a metatype for MediaType;
        // the test slot casts it back.
        QTest::addColumn<int>("type");
        QTest::addColumn<std::optional<QString>>("duration");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        const auto none = std::optional<QString>();
        const auto twelve = std::optional(QStringLiteral("00:12"));
        // The file name is the same for all rows, so the kind in the label has to come from the
        // type and not from the extension.
        QTest::newRow("image") << int(MediaType::image) << none << QStringLiteral("Image: clip.mp4")
                               << QStringLiteral("图片：clip.mp4");
        // An image has no playing time to show, so a duration that is set anyway is left out.
        QTest::newRow("image ignores duration")
            << int(MediaType::image) << twelve << QStringLiteral("Image: clip.mp4") << QStringLiteral("图片：clip.mp4");
        QTest::newRow("video") << int(MediaType::video) << none << QStringLiteral("Video: clip.mp4")
                               << QStringLiteral("视频：clip.mp4");
        QTest::newRow("video with duration")
            << int(MediaType::video) << twelve << QStringLiteral("Video 00:12: clip.mp4")
            << QStringLiteral("视频 00:12：clip.mp4");
        QTest::newRow("audio") << int(MediaType::audio) << none << QStringLiteral("Audio: clip.mp4")
                               << QStringLiteral("录音：clip.mp4");
        // The duration is shown as stored: 104 minutes stay "104:05" and are not turned into
        // hours.
        QTest::newRow("audio with duration")
            << int(MediaType::audio) << std::optional(QStringLiteral("104:05"))
            << QStringLiteral("Audio 104:05: clip.mp4") << QStringLiteral("录音 104:05：clip.mp4");
        // A blank duration is treated like a missing one; otherwise a stray gap would stand before
        // the colon.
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
        // The path has directories while the label is given the bare name, so an expected text
        // fails if the label is built from the path.
        const DiaryMedia media{QStringLiteral("m1"), static_cast<MediaType>(type),
                               QStringLiteral("/data/user_data/diary/video/clip.mp4"), duration, std::nullopt};
        QCOMPARE(stringsIn<DiaryRecordStrings>(false).mediaLabel(media, QStringLiteral("clip.mp4")), english);
        QCOMPARE(stringsIn<DiaryRecordStrings>(true).mediaLabel(media, QStringLiteral("clip.mp4")), chinese);
    }

    void mediaKinds_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("image") << int(MediaType::image) << QStringLiteral("Image") << QStringLiteral("图片");
        QTest::newRow("audio") << int(MediaType::audio) << QStringLiteral("Audio") << QStringLiteral("录音");
        QTest::newRow("video") << int(MediaType::video) << QStringLiteral("Video") << QStringLiteral("视频");
    }

    void mediaKinds()
    {
        QFETCH(int, type);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        QCOMPARE(stringsIn<DiaryRecordStrings>(false).mediaKind(static_cast<MediaType>(type)), english);
        QCOMPARE(stringsIn<DiaryRecordStrings>(true).mediaKind(static_cast<MediaType>(type)), chinese);
        // The separator does not depend on the kind, so these two checks simply repeat for each
        // row. English has a space after the colon, Chinese has a full-width colon without one.
        QCOMPARE(stringsIn<DiaryRecordStrings>(false).mediaLabelSeparator(), QStringLiteral(": "));
        QCOMPARE(stringsIn<DiaryRecordStrings>(true).mediaLabelSeparator(), QStringLiteral("："));
    }
};

QTEST_GUILESS_MAIN(TestDiaryRecordStrings)
#include "tst_diary_record_strings.moc"
