/*
 * Pins down the value types of the diary: the built-in moods, copying an entry with changes, the
 * JSON form of an AI analysis, and the clean-up of tags. Writing JSON is held to one exact form,
 * while reading is lenient: it takes alternative keys, several ways to write a list or a time, and
 * turns unusable values into absent ones instead of failing. No files or database are involved,
 * and the slots share no state, so they can run in any order.
 */
#include "core/json/json.h"
#include "features/diary/domain/diary_entry.h"

#include <QTest>

class TestDiaryEntry final : public QObject {
    Q_OBJECT

private:
    // Fills the optional location and analysis as well as tags and media, so a copy that loses one
    // of them no longer equals the original. Only trashedAt is left out, which makes the entry a
    // live one.
    static DiaryEntry sampleEntry()
    {
        DiaryEntry entry;
        entry.id = QStringLiteral("e1");
        entry.title = QStringLiteral("Title");
        entry.content = QStringLiteral("Body");
        // byId returns an optional, so dereferencing it is valid only for a built-in id like this
        // one.
        entry.mood = *DiaryMood::byId(QStringLiteral("calm"));
        entry.createdAt = QDateTime(QDate(2024, 3, 5), QTime(14, 7));
        entry.location = QStringLiteral("Harbour");
        entry.tags = {QStringLiteral("#a")};
        entry.media = {DiaryMedia{QStringLiteral("m1"), MediaType::audio, QStringLiteral("/x.m4a"),
                                  QStringLiteral("00:05"), std::nullopt}};
        DiaryEntryAiAnalysis analysis;
        analysis.overviewText = QStringLiteral("Overview");
        entry.aiAnalysis = analysis;
        return entry;
    }

private Q_SLOTS:
    void builtInMoods()
    {
        const QList<DiaryMood>& moods = DiaryMood::defaults();
        QCOMPARE(moods.size(), 5);
        const QStringList ids{QStringLiteral("happy"), QStringLiteral("calm"), QStringLiteral("neutral"),
                              QStringLiteral("sad"), QStringLiteral("angry")};
        const QStringList emojis{QStringLiteral("😄"), QStringLiteral("😌"), QStringLiteral("🙂"), QStringLiteral("😔"),
                                 QStringLiteral("😤")};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(moods[i].id, ids[i]);
            QCOMPARE(moods[i].emoji, emojis[i]);
            // The sort order equals the position in the list, so putting a new mood in the middle
            // shifts the numbers of those after it.
            QCOMPARE(moods[i].sortOrder, i);
            QVERIFY(moods[i].isDefault);
            // Built-in moods carry no label of their own; a label appears once a copy is given
            // one.
            QVERIFY(moods[i].label.isEmpty());
        }
        QCOMPARE(DiaryMood::byId(QStringLiteral("sad"))->emoji, QStringLiteral("😔"));
        // An unknown id gives an empty optional, not the fallback mood. Falling back to "neutral"
        // is left to the caller.
        QVERIFY(!DiaryMood::byId(QStringLiteral("custom_123")));
        QCOMPARE(DiaryMood::fallback().id, QStringLiteral("neutral"));
    }

    void mediaTypeNames_data()
    {
        QTest::addColumn<QString>("name");
        // The enum is passed through the table as an int, so both sides of the comparison are
        // cast.
        QTest::addColumn<int>("type");
        QTest::newRow("image") << QStringLiteral("image") << int(MediaType::image);
        QTest::newRow("audio") << QStringLiteral("audio") << int(MediaType::audio);
        QTest::newRow("video") << QStringLiteral("video") << int(MediaType::video);
        // Names that are not recognised become image and raise no error. Matching is exact, so
        // "Video" with a capital ends up as image too.
        QTest::newRow("unknown reads as image") << QStringLiteral("gif") << int(MediaType::image);
        QTest::newRow("case matters") << QStringLiteral("Video") << int(MediaType::image);
    }

    void mediaTypeNames()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QCOMPARE(int(mediaTypeFromName(name)), type);
    }

    // Each field of the changes has three states: not given keeps the old value, clearValue
    // empties it, and a value replaces it. A plain optional could not tell the first two apart.
    void copyWithTellsNotGivenFromAbsent()
    {
        const DiaryEntry entry = sampleEntry();
        QCOMPARE(entry.copyWith({}), entry);

        // Designated initialisers must follow the order in which the fields are declared, so
        // reordering the fields of that struct can break this line.
        const DiaryEntry cleared = entry.copyWith({.location = clearValue, .aiAnalysis = clearValue});
        QVERIFY(!cleared.location);
        QVERIFY(!cleared.aiAnalysis);
        QCOMPARE(cleared.title, entry.title);

        const DiaryEntry trashed = entry.copyWith({.trashedAt = QDateTime(QDate(2024, 4, 1), QTime(8, 0))});
        QVERIFY(trashed.isTrashed());
        QCOMPARE(trashed.location, entry.location);
        // Restoring is nothing more than clearing trashedAt; the id and the creation time must
        // come through both copies unchanged.
        const DiaryEntry restored = trashed.copyWith({.trashedAt = clearValue});
        QVERIFY(!restored.isTrashed());
        QCOMPARE(restored.createdAt, entry.createdAt);
        QCOMPARE(restored.id, entry.id);

        // An empty optional passed in explicitly counts as given and clears the field, just as
        // clearValue does. Callers can hand on an optional they hold without checking it first.
        const std::optional<QString> noPlace;
        QVERIFY(!entry.copyWith({.location = noPlace}).location);
    }

    void moodCopyKeepsIdentity()
    {
        const DiaryMood mood = *DiaryMood::byId(QStringLiteral("happy"));
        const DiaryMood copy = mood.copyWith(QStringLiteral("🎉"), QStringLiteral("Party"));
        QCOMPARE(copy.id, mood.id);
        QCOMPARE(copy.sortOrder, mood.sortOrder);
        // A built-in mood stays marked as default even with a new emoji and label, so the flag
        // does not tell whether it was customised.
        QCOMPARE(copy.isDefault, true);
        QCOMPARE(copy.emoji, QStringLiteral("🎉"));
        QCOMPARE(copy.label, QStringLiteral("Party"));
    }

    // Compares the bytes, so the order of the keys matters, absent values must be written as null
    // and not left out, and Chinese text must stay as UTF-8 without escapes.
    void analysisJsonHasFixedKeysAndNulls()
    {
        DiaryEntryAiAnalysis analysis;
        analysis.overviewText = QStringLiteral("今天");
        analysis.suggestedTags = {QStringLiteral("work")};
        QCOMPARE(json::dumpCompact(analysis.toJson()),
                 QStringLiteral(R"({"overview_text":"今天","suggested_tags":["work"],"emotional_support_text":null,)"
                                R"("question_suggestion_text":null,"analyzed_at":null})")
                     .toUtf8());
    }

    void analysisRoundTrip()
    {
        DiaryEntryAiAnalysis analysis;
        analysis.overviewText = QStringLiteral("Summary");
        analysis.suggestedTags = {QStringLiteral("work"), QStringLiteral("生活")};
        analysis.emotionalSupportText = QStringLiteral("You did well.");
        analysis.questionSuggestionText = QStringLiteral("Try resting.");
        // The 123 milliseconds at the end would be lost if the time were written in whole seconds.
        analysis.analyzedAt = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::LocalTime);
        QCOMPARE(DiaryEntryAiAnalysis::fromJson(analysis.toJson()), analysis);
    }

    void fromJsonTagRules()
    {
        // Text is split at commas, slashes and bars, and each part is trimmed: work, Life, work,
        // life. Repeats are dropped without regard to case and the first spelling stays, which
        // leaves work and Life.
        const Json map = Json::parse(R"({"tags": " work , Life/ work | life "})");
        QCOMPARE(DiaryEntryAiAnalysis::fromJson(map).suggestedTags,
                 (QStringList{QStringLiteral("work"), QStringLiteral("Life")}));

        // In an array, items that are not text are skipped, so 3 and null vanish, and " A " is
        // trimmed and dropped as a repeat of "a". The "tags" key is not consulted when
        // "suggested_tags" has a list.
        const Json array = Json::parse(R"({"suggested_tags": ["a", 3, null, " A ", "b"], "tags": ["ignored"]})");
        QCOMPARE(DiaryEntryAiAnalysis::fromJson(array).suggestedTags,
                 (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

        // A null under the first key counts as missing, so "tags" is read after all. A line break
        // separates tags as well.
        const Json nullSnake = Json::parse(R"({"suggested_tags": null, "tags": "x\ny"})");
        QCOMPARE(DiaryEntryAiAnalysis::fromJson(nullSnake).suggestedTags,
                 (QStringList{QStringLiteral("x"), QStringLiteral("y")}));

        QVERIFY(DiaryEntryAiAnalysis::fromJson(Json::parse(R"({"tags": 5})")).suggestedTags.isEmpty());
    }

    void fromJsonTexts()
    {
        // Three rules at once: a null under the snake_case key lets the camelCase one step in,
        // with its text trimmed; text of blanks alone counts as absent; and the number 42 is taken
        // as the text "42", although numbers among the tags are skipped.
        const Json map =
            Json::parse(R"({"overview_text": null, "overviewText": "  word  ", "emotional_support_text": "   ",
                                         "questionSuggestionText": 42})");
        const DiaryEntryAiAnalysis analysis = DiaryEntryAiAnalysis::fromJson(map);
        QCOMPARE(analysis.overviewText, QStringLiteral("word"));
        QVERIFY(!analysis.emotionalSupportText);
        QCOMPARE(analysis.questionSuggestionText, std::optional<QString>(QStringLiteral("42")));
        // The overview text is not optional, so a missing one reads as an empty string.
        QCOMPARE(DiaryEntryAiAnalysis::fromJson(Json::object()).overviewText, QString());
    }

    // An invalid QDateTime in the expected column means that no time should be read.
    void fromJsonTimes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime local(QDate(2024, 5, 6), QTime(7, 8, 9));
        QTest::newRow("iso without zone is local") << QByteArray(R"({"analyzed_at": "2024-05-06T07:08:09"})") << local;
        QTest::newRow("iso with space") << QByteArray(R"({"analyzed_at": "2024-05-06 07:08:09"})") << local;
        // A string made up of digits is taken as milliseconds since 1970, the same as a JSON
        // number.
        QTest::newRow("digits are millis")
            << QByteArray(R"({"analyzed_at": "1700000000000"})") << QDateTime::fromMSecsSinceEpoch(1700000000000);
        QTest::newRow("integer millis") << QByteArray(R"({"analyzedAt": 1700000000000})")
                                        << QDateTime::fromMSecsSinceEpoch(1700000000000);
        QTest::newRow("float truncated") << QByteArray(R"({"analyzed_at": 1700000000000.9})")
                                         << QDateTime::fromMSecsSinceEpoch(1700000000000);
        // The zone in the text is respected: the moment is read as UTC and then expressed in local
        // time, so the expected clock time depends on the machine's zone.
        QTest::newRow("utc zone") << QByteArray(R"({"analyzed_at": "2024-05-06T07:08:09Z"})")
                                  << QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC).toLocalTime();
        QTest::newRow("not a date") << QByteArray(R"({"analyzed_at": "yesterday"})") << QDateTime();
        // 2^63 is one past the largest qint64; as a double it equals (double) INT64_MAX.
        QTest::newRow("float at 2^63") << QByteArray(R"({"analyzed_at": 9223372036854775808.0})") << QDateTime();
        // Out of range at the negative end. Converting such a double to qint64 is undefined in
        // C++, so the range has to be checked before the cast.
        QTest::newRow("float beyond qint64") << QByteArray(R"({"analyzed_at": -1e300})") << QDateTime();
        QTest::newRow("boolean") << QByteArray(R"({"analyzed_at": true})") << QDateTime();
    }

    void fromJsonTimes()
    {
        QFETCH(QByteArray, json);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> time =
            DiaryEntryAiAnalysis::fromJson(Json::parse(json.toStdString())).analyzedAt;
        if (!expected.isValid()) {
            QVERIFY(!time);
            return;
        }
        QVERIFY(time);
        // The moment and the time spec are checked separately, because two QDateTime values for
        // the same moment compare equal even when one is in UTC and the other in local time.
        QCOMPARE(time->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
        QCOMPARE(time->timeSpec(), Qt::LocalTime);
    }

    // Texts of nothing but blanks, line breaks or tabs count as empty, while a single tag is
    // enough to make the analysis non-empty.
    void emptiness()
    {
        DiaryEntryAiAnalysis analysis;
        analysis.overviewText = QStringLiteral("  ");
        analysis.emotionalSupportText = QStringLiteral(" \n");
        analysis.questionSuggestionText = QStringLiteral("\t");
        QVERIFY(analysis.isEmpty());
        analysis.suggestedTags = {QStringLiteral("x")};
        QVERIFY(!analysis.isEmpty());
    }

    // Tags are trimmed, given a leading # if they lack one, and compared without regard to case. "
    // work" becomes "#work", "#Work" is then a repeat and is dropped, and "life" becomes "#life".
    // The order of first appearance is kept.
    void tagNormalization_data()
    {
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("hash and duplicates")
            << QStringList{QStringLiteral(" work"), QStringLiteral("#Work"), QStringLiteral("life")}
            << QStringList{QStringLiteral("#work"), QStringLiteral("#life")};
        QTest::newRow("empties dropped") << QStringList{QStringLiteral(""), QStringLiteral("   "), QStringLiteral("#x")}
                                         << QStringList{QStringLiteral("#x")};
        // The spelling seen first is kept as it is: "#ABC" is not lowered, and "abc" after it is
        // dropped.
        QTest::newRow("first form wins") << QStringList{QStringLiteral("#ABC"), QStringLiteral("abc")}
                                         << QStringList{QStringLiteral("#ABC")};
        QTest::newRow("chinese kept") << QStringList{QStringLiteral("生活")} << QStringList{QStringLiteral("#生活")};
    }

    void tagNormalization()
    {
        QFETCH(QStringList, input);
        QFETCH(QStringList, expected);
        QCOMPARE(normalizeTags(input), expected);
    }
};

// A main without a GUI is enough, since the types tested here need no window.
QTEST_GUILESS_MAIN(TestDiaryEntry)
#include "tst_diary_entry.moc"
