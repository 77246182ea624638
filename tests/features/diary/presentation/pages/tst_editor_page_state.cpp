/*
 * Tests the rules and state behind the diary editor page: widths, labels, tags, moods, unsaved
 * changes, the entry built from a draft, and undo. The editorRules checks feed plain values in and
 * compare the results. The state checks start an EditorPageState either from no entry or from the
 * shared stored entry, edit its public fields directly, and then ask what the draft has become.
 * The history checks record text values and walk back through them. No test leaves state behind
 * for another, since each builds its own objects.
 */
#include "features/diary/presentation/pages/editor_page_state.h"

#include <QTest>

namespace {

// The saved entry that the state tests start from. Several checks depend on its exact values: the
// id and title must come back in the trash test, and the unsaved-changes test edits away from
// these texts and returns to them.
DiaryEntry storedEntry()
{
    DiaryEntry entry;
    entry.id = QStringLiteral("entry-1");
    entry.title = QStringLiteral("Stored title");
    entry.content = QStringLiteral("Stored text");
    // byId is dereferenced without a check, so the id here must be one it knows. Happy also
    // differs from calm, the mood a draft without an entry starts with, so a stored mood that was
    // not taken over would show.
    entry.mood = *DiaryMood::byId(QStringLiteral("happy"));
    entry.createdAt = QDateTime(QDate(2026, 3, 1), QTime(8, 15));
    entry.location = QStringLiteral("Home");
    entry.tags = {QStringLiteral("#Life")};
    entry.media = {
        DiaryMedia{QStringLiteral("m1"), MediaType::image, QStringLiteral("/data/a.jpg"), std::nullopt, std::nullopt}};
    return entry;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data only fills the table
// for the slot of the same name without that ending, which then runs once per row and reads the
// columns with QFETCH, so column names and types must match in both.
class TestEditorPageState final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The inset comes off both sides first, and the number of columns depends on what is left, not
    // on the body width. At 1100 an inset of 4 leaves 1100 - 8 = 1092, still one column; at 1108
    // it leaves 1100, the first row with two. With one column, gap and sidebar are expected to be
    // 0.
    void layoutFollowsTheBodyWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("inset");
        QTest::addColumn<int>("content");
        QTest::addColumn<bool>("twoColumns");
        QTest::addColumn<int>("gap");
        QTest::addColumn<int>("sidebar");
        QTest::newRow("1099: no inset, one column") << 1099 << 0 << 1099 << false << 0 << 0;
        QTest::newRow("1100: inset 4 leaves 1092, one column") << 1100 << 4 << 1092 << false << 0 << 0;
        QTest::newRow("1107: content 1099, one column") << 1107 << 4 << 1099 << false << 0 << 0;
        QTest::newRow("1108: content 1100, two columns") << 1108 << 4 << 1100 << true << 16 << 280;
        QTest::newRow("1280: inset 8") << 1280 << 8 << 1264 << true << 16 << 316;
        // A quarter of 1284 is 321, so the sidebar is already held at 320 here, while 1264 in the
        // row above gives an uncapped 316.
        QTest::newRow("1300: gap 20") << 1300 << 8 << 1284 << true << 20 << 320;
        QTest::newRow("1500: inset 14, gap 24") << 1500 << 14 << 1472 << true << 24 << 320;
        QTest::newRow("0") << 0 << 0 << 0 << false << 0 << 0;
    }
    void layoutFollowsTheBodyWidth()
    {
        QFETCH(int, width);
        QFETCH(int, inset);
        QFETCH(int, content);
        QFETCH(bool, twoColumns);
        QFETCH(int, gap);
        QFETCH(int, sidebar);
        const EditorLayout layout = editorRules::layoutFor(width);
        QCOMPARE(layout.sideInset, inset);
        QCOMPARE(layout.contentWidth, content);
        QCOMPARE(layout.twoColumns, twoColumns);
        QCOMPARE(layout.columnGap, gap);
        QCOMPARE(layout.sidebarWidth, sidebar);
    }

    // Shows both bounds without the inset in the way: a quarter of 1100 is 275 and is raised to
    // 280, 1200 gives 300 unchanged, and 1500 gives 375, which is cut to 320.
    void sidebarIsAQuarterWithinBounds_data()
    {
        QTest::addColumn<int>("content");
        QTest::addColumn<int>("sidebar");
        QTest::newRow("1100") << 1100 << 280;
        QTest::newRow("1200") << 1200 << 300;
        QTest::newRow("1500") << 1500 << 320;
        QTest::newRow("4000") << 4000 << 320;
    }
    void sidebarIsAQuarterWithinBounds()
    {
        QFETCH(int, content);
        QFETCH(int, sidebar);
        QCOMPARE(editorRules::sidebarWidth(content), sidebar);
    }

    void durationLabels_data()
    {
        QTest::addColumn<qint64>("millis");
        QTest::addColumn<QString>("label");
        QTest::newRow("nothing") << qint64(0) << QStringLiteral("00:00");
        QTest::newRow("59.6 s rounds down") << qint64(59600) << QStringLiteral("00:59");
        QTest::newRow("61.4 s") << qint64(61400) << QStringLiteral("01:01");
        QTest::newRow("75 s") << qint64(75000) << QStringLiteral("01:15");
        // 6005 seconds are 100 minutes and 5 seconds. The minutes grow to three digits instead of
        // rolling over into hours.
        QTest::newRow("minutes are not capped") << qint64(6005000) << QStringLiteral("100:05");
        QTest::newRow("a clock that went back") << qint64(-3000) << QStringLiteral("00:00");
    }
    void durationLabels()
    {
        QFETCH(qint64, millis);
        QFETCH(QString, label);
        const QDateTime start(QDate(2026, 1, 1), QTime(10, 0));
        // Runs the two rules as a chain: the time between start and now becomes whole seconds, and
        // these become the label. A negative span has to end as 00:00, not as a label with a minus
        // sign.
        QCOMPARE(editorRules::durationLabel(editorRules::elapsedWholeSeconds(start, start.addMSecs(millis))), label);
    }

    // Without a start time the result is 0 whatever the current time is, so using the real clock
    // here cannot make the test vary.
    void noStartTimeGivesZero()
    {
        QCOMPARE(editorRules::elapsedWholeSeconds(std::nullopt, QDateTime::currentDateTime()), 0);
    }

    void normalizeTag_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("tag"); // empty: no tag
        QTest::newRow("trimmed, # added") << QStringLiteral("  travel ") << QStringLiteral("#travel");
        QTest::newRow("# kept, case kept") << QStringLiteral("#Work") << QStringLiteral("#Work");
        QTest::newRow("inner spaces kept") << QStringLiteral("long walk") << QStringLiteral("#long walk");
        QTest::newRow("lone #") << QStringLiteral("#") << QStringLiteral("#");
        QTest::newRow("blank") << QStringLiteral("   ") << QString();
    }
    void normalizeTag()
    {
        QFETCH(QString, input);
        QFETCH(QString, tag);
        QCOMPARE(editorRules::normalizeTag(input).value_or(QString()), tag);
    }

    // Tags are normalized before they are compared, and letter case is ignored. " Rain " becomes
    // "#Rain" and stays because it comes first; "#rain" and "RAIN" then count as repeats, and the
    // two blank ones give no tag. The order of the suggestions is kept.
    void aiTagsAreNormalizedAndDeduplicated()
    {
        DiaryEntryAiAnalysis analysis;
        analysis.suggestedTags = {QStringLiteral(" Rain "), QStringLiteral("#rain"), QStringLiteral("RAIN"),
                                  QStringLiteral(""),       QStringLiteral("  "),    QStringLiteral("#Calm")};
        QCOMPARE(editorRules::normalizedAiTags(analysis),
                 (QStringList{QStringLiteral("#Rain"), QStringLiteral("#Calm")}));
    }

    void tagRules()
    {
        EditorPageState state(std::nullopt, QDateTime::currentDateTime());
        QVERIFY(state.addTag(QStringLiteral("  travel ")));
        QCOMPARE(state.tags, QStringList{QStringLiteral("#travel")});
        // The same word with "#" and other letter case adds nothing.
        QVERIFY(!state.addTag(QStringLiteral("#TRAVEL")));
        QVERIFY(!state.addTag(QStringLiteral("   ")));
        QCOMPARE(state.tags, QStringList{QStringLiteral("#travel")});

        // A tag the draft holds with a capital letter is taken off by the lower-case suggestion.
        state.tags = {QStringLiteral("#Rain"), QStringLiteral("#walk"), QStringLiteral("#RAIN")};
        QVERIFY(state.hasTag(QStringLiteral("#rain")));
        // Assigning the list directly got past the duplicate check in addTag, so it holds two
        // spellings of one tag. Toggling must take off both, or the tag would still count as
        // present. The next toggle finds none and appends the tag at the end in the spelling it
        // was given.
        state.toggleTag(QStringLiteral("#rain"));
        QCOMPARE(state.tags, QStringList{QStringLiteral("#walk")});
        state.toggleTag(QStringLiteral("#rain"));
        QCOMPARE(state.tags, (QStringList{QStringLiteral("#walk"), QStringLiteral("#rain")}));
    }

    void moodResolution()
    {
        const DiaryMood custom{QStringLiteral("custom_1"), QStringLiteral("🌧"), QStringLiteral("Rainy"), false, 9};
        // The given list holds only the custom mood, so the two lookups below cannot be answered
        // from it and have to use the built-in ones.
        QCOMPARE(editorRules::resolveMood(QStringLiteral("custom_1"), {custom}), custom);
        // A built-in id missing from the list is still found; an unknown one falls back to calm.
        QCOMPARE(editorRules::resolveMood(QStringLiteral("happy"), {custom}).id, QStringLiteral("happy"));
        QCOMPARE(editorRules::resolveMood(QStringLiteral("gone"), {custom}).id, QStringLiteral("calm"));
    }

    // The state is compared with a baseline taken when it was built, not tracked with a flag that
    // any edit sets. That is why undoing an edit by hand makes the draft unchanged again.
    void unsavedChangesFollowTheSignature()
    {
        EditorPageState state(storedEntry(), QDateTime::currentDateTime());
        QVERIFY(!state.hasUnsavedChanges());
        // Spaces at either end and typing then deleting are no change.
        state.title = QStringLiteral("  Stored title ");
        QVERIFY(!state.hasUnsavedChanges());
        state.content += u'x';
        QVERIFY(state.hasUnsavedChanges());
        state.content.chop(1);
        QVERIFY(!state.hasUnsavedChanges());
        state.moodId = QStringLiteral("happy");
        QVERIFY(!state.hasUnsavedChanges());

        state.media.append(DiaryMedia{
            QStringLiteral("m2"), MediaType::audio, QStringLiteral("/data/b.m4a"), QStringLiteral("00:03"), {}});
        QVERIFY(state.hasUnsavedChanges());
        state.media.move(0, 1);
        QVERIFY(state.hasUnsavedChanges());
        state.media.move(1, 0);
        // Removal goes by id and leaves m1 alone in the list, which matches the baseline again.
        state.removeMedia(QStringLiteral("m2"));
        QVERIFY(!state.hasUnsavedChanges());

        state.aiAnalysis = DiaryEntryAiAnalysis{QStringLiteral("Sum"), {}, {}, {}, {}};
        QVERIFY(state.hasUnsavedChanges());
        // Makes the present draft the new baseline, so the added analysis no longer counts as a
        // change.
        state.markSaved();
        QVERIFY(!state.hasUnsavedChanges());
    }

    void signatureIsCompactJsonInKeyOrder()
    {
        EditorPageState state(std::nullopt, QDateTime::currentDateTime());
        state.title = QStringLiteral(" A ");
        state.tags = {QStringLiteral("#x")};
        // The match is exact, so a reordered key or an added space fails. The title is trimmed, an
        // empty location is written as "" and a missing analysis as null.
        QCOMPARE(state.currentDraftSignature(),
                 QStringLiteral(R"({"title":"A","content":"","location":"","mood_id":"calm","tags":["#x"],)"
                                R"("media":[],"ai_analysis":null})"));
    }

    void builtDraft()
    {
        EditorPageState fresh(std::nullopt, QDateTime(QDate(2026, 2, 2), QTime(9, 0)));
        fresh.title = QStringLiteral("  T  ");
        fresh.location = QStringLiteral("   ");
        // The creation time comes from the time given to the constructor, and a location of spaces
        // only becomes no location at all. Building does not store the new id in the state, hence
        // the different id on the second call.
        const DiaryEntry first = fresh.buildDraftEntry(DiaryMood::defaults());
        const DiaryEntry second = fresh.buildDraftEntry(DiaryMood::defaults());
        QCOMPARE(first.title, QStringLiteral("T"));
        QVERIFY(!first.location.has_value());
        QCOMPARE(first.createdAt, QDateTime(QDate(2026, 2, 2), QTime(9, 0)));
        QCOMPARE(first.mood.id, QStringLiteral("calm"));
        // A never-saved draft gets a fresh id each time.
        QVERIFY(first.id != second.id);

        EditorPageState stored(storedEntry(), QDateTime::currentDateTime());
        QCOMPARE(stored.buildDraftEntry(DiaryMood::defaults()).id, QStringLiteral("entry-1"));
    }

    // Only the blank title falls back to the stored one. The edited content is kept, and the
    // cleared location stays empty instead of returning to "Home".
    void trashKeepsTheStoredTitleWhenTheDraftsIsBlank()
    {
        EditorPageState state(storedEntry(), QDateTime::currentDateTime());
        state.title = QStringLiteral("   ");
        state.content = QStringLiteral("edited");
        state.location.clear();
        const DiaryEntry trashed = state.entryForTrash(DiaryMood::defaults());
        QCOMPARE(trashed.title, QStringLiteral("Stored title"));
        QCOMPARE(trashed.content, QStringLiteral("edited"));
        QVERIFY(!trashed.location.has_value());
        QCOMPARE(trashed.id, QStringLiteral("entry-1"));
    }

    void historyStepsBackAndDropsUndoneStates()
    {
        EditorTextHistory history;
        // A new history already holds an empty value as its current state, and recording a value
        // equal to the current one is refused.
        QVERIFY(!history.record(EditorTextValue{}));
        QVERIFY(history.record(EditorTextValue{QStringLiteral("a"), 1, 1}));
        QVERIFY(history.record(EditorTextValue{QStringLiteral("ab"), 2, 2}));
        // A caret move is a state of its own.
        QVERIFY(history.record(EditorTextValue{QStringLiteral("ab"), 0, 0}));
        // The text is "ab" both before and after this step, so only the cursor shows that the
        // caret move was undone.
        QCOMPARE(history.undo()->cursor, 2);
        QCOMPARE(history.undo()->text, QStringLiteral("a"));
        QCOMPARE(history.undo()->text, QString());
        QVERIFY(!history.undo());
        QVERIFY(history.record(EditorTextValue{QStringLiteral("z"), 1, 1}));
        // The three undos led back to the empty start, so the count is that start plus "z"; "a"
        // and "ab" are gone.
        QCOMPARE(history.size(), 2);
        QCOMPARE(history.undo()->text, QString());
    }

    // Each step is kept as what changed: undoing walks back through exactly the states
    // recorded, whatever the edit (repeated letters make the changed part ambiguous).
    void undoGivesBackEveryRecordedState_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("typing and deleting")
            << QStringList{QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc"), QStringLiteral("ac")};
        QTest::newRow("repeated letters")
            << QStringList{QStringLiteral("aaa"), QStringLiteral("aa"), QStringLiteral("aaaa"), QStringLiteral("a"),
                           QStringLiteral("aaa")};
        QTest::newRow("a selection replaced")
            << QStringList{QStringLiteral("the rain fell"), QStringLiteral("the snow fell"), QStringLiteral("snow")};
        // The rain cloud takes two UTF-16 units in a QString, so sizes and positions in this row
        // count units, not visible characters.
        QTest::newRow("everything deleted and retyped")
            << QStringList{QStringLiteral("日记"), QString(), QStringLiteral("日记 🌧"), QStringLiteral("🌧")};
    }

    void undoGivesBackEveryRecordedState()
    {
        QFETCH(QStringList, texts);
        EditorTextHistory history(EditorTextValue{QStringLiteral("start"), 5, 5});
        QList<EditorTextValue> recorded{history.current()};
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const EditorTextValue value{texts.at(i), int(i), int(texts.at(i).size())};
            QVERIFY(history.record(value));
            recorded.append(value);
            // A caret move after each edit.
            const EditorTextValue moved{texts.at(i), 0, 0};
            // A refused value must stay out of the expected list, or the two would drift apart.
            // That happens only if the first text is empty, since then both positions are already
            // 0.
            if (history.record(moved)) {
                recorded.append(moved);
            }
        }
        QCOMPARE(history.size(), recorded.size());
        // The last recorded value is the current state, so the first undo must give the one before
        // it. Four texts make 1 + 4 * 2 = 9 states and 8 undos, ending at the start value, from
        // which no further step back exists.
        for (qsizetype i = recorded.size() - 2; i >= 0; --i) {
            const std::optional<EditorTextValue> back = history.undo();
            QVERIFY(back);
            QCOMPARE(*back, recorded.at(i));
            QCOMPARE(history.current(), recorded.at(i));
        }
        QVERIFY(!history.undo());
    }
};

// Runs the tests with a QCoreApplication, so the code they reach must not need a GUI application.
// The include below it brings in the moc output, which a Q_OBJECT class declared in a .cpp file
// needs.
QTEST_GUILESS_MAIN(TestEditorPageState)
#include "tst_editor_page_state.moc"
