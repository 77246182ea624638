/*
 * Checks the search of a diary through DiaryDatabase: which entry ids a query returns, in what
 * order, and whether the search tables follow the diary through writes, rollbacks and upgrades.
 * The matching cases fill a new database with a fixed corpus and compare the resulting id list,
 * order included. The later tests also open a second, raw connection on the same file, to look
 * into the search tables or to change rows behind the class's back. The last test calls the
 * diarySearch text helpers directly and needs no database.
 */
#include "features/diary/data/local/diary_database.h"
#include "features/diary/data/local/diary_search.h"
#include "support/raw_connection.h"
#include "support/test_support.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

using namespace testing;

namespace {

// The day sets the creation time within March 2024, so a higher day means a newer entry and an
// earlier place in the results. Entries made with the default day share one creation time.
DiaryEntry makeEntry(const QString& id, const QString& title, const QString& content, int day = 1)
{
    DiaryEntry entry;
    entry.id = id;
    entry.title = title;
    entry.content = content;
    entry.mood = DiaryMood::fallback();
    entry.createdAt = QDateTime(QDate(2024, 3, day), QTime(9, 0));
    return entry;
}

/// The entries every matching case searches, newest last.
QList<DiaryEntry> corpus()
{
    QList<DiaryEntry> entries;
    // Title and text hold different words, so the query "morning river" can match only if its
    // words may come from different fields.
    entries << makeEntry(QStringLiteral("walk"), QStringLiteral("Morning Walk"), QStringLiteral("Along the river."), 1);
    entries << makeEntry(QStringLiteral("breakfast"), QStringLiteral("早上"), QStringLiteral("今天的早餐很好"), 2);
    DiaryEntry tagged =
        makeEntry(QStringLiteral("tagged"), QStringLiteral("Plain"), QStringLiteral("Nothing here."), 3);
    // The tags are stored with their leading #, while the queries for them, "roadtrip" and "旅行",
    // leave it out.
    tagged.tags = {QStringLiteral("#Roadtrip"), QStringLiteral("#旅行")};
    tagged.location = QStringLiteral("Harbour Street 5");
    entries << tagged;
    DiaryEntry analysed = makeEntry(QStringLiteral("analysed"), QStringLiteral("Quiet"), QStringLiteral("Rest."), 4);
    DiaryEntryAiAnalysis analysis;
    // The words that the AI cases query occur nowhere else in the corpus, so a hit shows that this
    // very field is searched. Use a word twice and its case would prove less.
    analysis.overviewText = QStringLiteral("A day of gentle recovery");
    analysis.suggestedTags = {QStringLiteral("selfcare")};
    analysis.emotionalSupportText = QStringLiteral("You deserve kindness");
    analysis.questionSuggestionText = QStringLiteral("What brought you calm?");
    analysed.aiAnalysis = analysis;
    entries << analysed;
    // An apostrophe, quotes, brackets and a star have a meaning in SQL or in the full-text query
    // syntax. They are here to show that a query holding them is taken as plain text.
    entries << makeEntry(QStringLiteral("summer"), QStringLiteral("L'été"), QStringLiteral("Zoë said \"hi\" (twice)*"),
                         5);
    // These emoji lie outside the 16-bit range, so each takes two QChars in a QString.
    entries << makeEntry(QStringLiteral("emoji"), QStringLiteral("Party"), QStringLiteral("🎉🎂 fun"), 6);
    return entries;
}

} // namespace

class TestDiarySearch final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls matching_data() first and then runs matching() once for each row added here.
    // The expected ids are listed newest first, since the lists are compared in order.
    void matching_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");

        // Turns plain literals into the QStringList that the column holds. An empty list stands
        // for a query without a hit.
        const auto ids = [](std::initializer_list<const char*> names) {
            QStringList list;
            for (const char* name : names) {
                list.append(QString::fromUtf8(name));
            }
            return list;
        };
        QTest::newRow("title, other case") << QStringLiteral("MORNING") << ids({"walk"});
        QTest::newRow("inside a word") << QStringLiteral("orni") << ids({"walk"});
        QTest::newRow("text") << QStringLiteral("river") << ids({"walk"});
        QTest::newRow("chinese substring") << QStringLiteral("早餐") << ids({"breakfast"});
        QTest::newRow("chinese three characters") << QStringLiteral("的早餐") << ids({"breakfast"});
        QTest::newRow("chinese one character in title and text") << QStringLiteral("早") << ids({"breakfast"});
        // The only z in the corpus is the capital one of "Zoë", so this also checks that case is
        // ignored for a single letter.
        QTest::newRow("one latin character") << QStringLiteral("z") << ids({"summer"});
        QTest::newRow("two latin characters, other case") << QStringLiteral("ZO") << ids({"summer"});
        // "Party", "selfcare" (an AI tag) and "Harbour": short words are looked for in every text.
        QTest::newRow("two characters in several entries")
            << QStringLiteral("ar") << ids({"emoji", "analysed", "tagged"});
        QTest::newRow("tag without its #") << QStringLiteral("roadtrip") << ids({"tagged"});
        QTest::newRow("chinese tag") << QStringLiteral("旅行") << ids({"tagged"});
        QTest::newRow("place") << QStringLiteral("harbour street") << ids({"tagged"});
        QTest::newRow("AI overview") << QStringLiteral("gentle recovery") << ids({"analysed"});
        QTest::newRow("AI suggested tag") << QStringLiteral("selfcare") << ids({"analysed"});
        QTest::newRow("AI support text") << QStringLiteral("kindness") << ids({"analysed"});
        QTest::newRow("AI question") << QStringLiteral("brought") << ids({"analysed"});
        QTest::newRow("every word must match") << QStringLiteral("morning river") << ids({"walk"});
        // "morning" is in the walk entry and "早餐" in the breakfast entry. No single entry has
        // both, so the result is empty and not the union of the two.
        QTest::newRow("one word missing") << QStringLiteral("morning 早餐") << ids({});
        // The words stand in the text in the opposite order, with 今天 at its start and 好 at its
        // end.
        QTest::newRow("words in any order, long and short") << QStringLiteral("好 今天") << ids({"breakfast"});
        // Needs case folding beyond ASCII: É has to equal é, which SQLite's built-in case handling
        // does not provide.
        QTest::newRow("accented capitals") << QStringLiteral("L'ÉTÉ") << ids({"summer"});
        QTest::newRow("quotes are text") << QStringLiteral("\"hi\"") << ids({"summer"});
        QTest::newRow("search syntax is text") << QStringLiteral("(twice)*") << ids({"summer"});
        // Read as operators, AND NOT would change or break the query. Read as words they must be
        // found too, and the walk entry, which has "river", has neither.
        QTest::newRow("operator words are text") << QStringLiteral("river AND NOT") << ids({});
        QTest::newRow("emoji") << QStringLiteral("🎉") << ids({"emoji"});
        QTest::newRow("no match") << QStringLiteral("volcano") << ids({});
        // Three spaces hold no word, so nothing narrows the result and the whole corpus comes
        // back, from day 6 down to day 1.
        QTest::newRow("blank query matches all, newest first")
            << QStringLiteral("   ") << ids({"emoji", "summer", "analysed", "tagged", "breakfast", "walk"});
    }

    void matching()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        // Declared before the database so that it is destroyed after it. The other tests keep the
        // same order.
        TestEnvironment env;
        DiaryDatabase db(env.documents(), env.clockPtr());
        for (const DiaryEntry& entry : corpus()) {
            db.insertEntry(entry);
        }
        QCOMPARE(db.searchEntryIds(query, false), expected);
    }

    void trashIsSearchedApart()
    {
        TestEnvironment env;
        DiaryDatabase db(env.documents(), env.clockPtr());
        db.insertEntry(makeEntry(QStringLiteral("live"), QStringLiteral("Garden"), QStringLiteral("roses"), 1));
        DiaryEntry trashed = makeEntry(QStringLiteral("old"), QStringLiteral("Garden"), QStringLiteral("tulips"), 2);
        // A set trashedAt is what puts the entry on the trash side. It is stored that way at once,
        // without a move.
        trashed.trashedAt = QDateTime(QDate(2024, 4, 1), QTime(8, 0));
        db.insertEntry(trashed);

        // One query is a long word and one has two characters, because short words are looked up
        // in another way. Both ways have to keep the two sides apart, although the titles are
        // equal.
        for (const QString& query : {QStringLiteral("garden"), QStringLiteral("ga")}) {
            QCOMPARE(db.searchEntryIds(query, false), QStringList{QStringLiteral("live")});
            QCOMPARE(db.searchEntryIds(query, true), QStringList{QStringLiteral("old")});
        }
        // Here the word exists, but on the other side, so the result must be empty and not fall
        // back to that side.
        QVERIFY(db.searchEntryIds(QStringLiteral("tulips"), false).isEmpty());
        QVERIFY(db.searchEntryIds(QStringLiteral("roses"), true).isEmpty());
    }

    void indexKeptInStepWithEveryWrite()
    {
        TestEnvironment env;
        DiaryDatabase db(env.documents(), env.clockPtr());
        RawConnection raw(db.filePath());
        // The index agrees with its texts (rank 1 compares it with them), and there is one text
        // row per entry, with the entry's times.
        const auto consistent = [&] {
            // An empty string from tryExec counts as success. The times of trashing are compared
            // with IS because = gives NULL for two NULLs, and live entries, which have no such
            // time, would then drop out of the count.
            return raw.tryExec(
                          QStringLiteral("INSERT INTO diary_search (diary_search, rank) VALUES ('integrity-check', 1)"))
                       .isEmpty() &&
                   raw.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM diary_entries) = "
                                             "(SELECT COUNT(*) FROM diary_search_text t JOIN diary_entries e "
                                             "ON e.id = t.entry_id WHERE t.created_at = e.created_at "
                                             "AND t.trashed_at IS e.trashed_at)"))
                           .toInt() == 1;
        };
        const QStringList one{QStringLiteral("a")};

        DiaryEntry entry = makeEntry(QStringLiteral("a"), QStringLiteral("Lighthouse"), QStringLiteral("waves"));
        db.insertEntry(entry);
        // A second entry, so that the searches must pick the right one and the row counts compare
        // more than one row.
        db.insertEntry(makeEntry(QStringLiteral("b"), QStringLiteral("Other"), QStringLiteral("text")));
        QCOMPARE(db.searchEntryIds(QStringLiteral("lighthouse"), false), one);
        QVERIFY(consistent());

        // Saved with new words: the old ones no longer find it.
        entry.title = QStringLiteral("Windmill");
        entry.tags = {QStringLiteral("#coast")};
        db.updateEntry(entry);
        QVERIFY(db.searchEntryIds(QStringLiteral("lighthouse"), false).isEmpty());
        // One word is in the new title and the other in the new tag, so both fields must have been
        // indexed again.
        QCOMPARE(db.searchEntryIds(QStringLiteral("windmill coast"), false), one);
        QVERIFY(consistent());

        // A failed save writes nothing to the index either.
        DiaryEntry ghost = makeEntry(QStringLiteral("ghost"), QStringLiteral("Phantom"), QString());
        QVERIFY_THROWS_EXCEPTION(AppException, db.updateEntry(ghost));
        QVERIFY(db.searchEntryIds(QStringLiteral("phantom"), false).isEmpty());
        QVERIFY(consistent());

        // Into the trash and back.
        entry.trashedAt = QDateTime(QDate(2024, 5, 1), QTime(10, 0));
        // The entry's trashedAt gives the direction of the move: set, it goes into the trash;
        // reset, as below, it returns. The text stays the same, so only the side on which
        // "windmill" is found may change.
        db.moveEntry(entry);
        QVERIFY(db.searchEntryIds(QStringLiteral("windmill"), false).isEmpty());
        QCOMPARE(db.searchEntryIds(QStringLiteral("windmill"), true), one);
        entry.trashedAt.reset();
        db.moveEntry(entry);
        QCOMPARE(db.searchEntryIds(QStringLiteral("windmill"), false), one);
        QVERIFY(db.searchEntryIds(QStringLiteral("windmill"), true).isEmpty());
        QVERIFY(consistent());

        // Deleted from the diary, and from the trash for good.
        db.deleteEntry(QStringLiteral("b"));
        QVERIFY(db.searchEntryIds(QStringLiteral("other"), false).isEmpty());
        // deleteTrashedEntries() accepts entries that are in the trash, so the entry has to be
        // moved there again first.
        entry.trashedAt = QDateTime(QDate(2024, 5, 2), QTime(10, 0));
        db.moveEntry(entry);
        db.deleteTrashedEntries({QStringLiteral("a")});
        QVERIFY(db.searchEntryIds(QStringLiteral("windmill"), true).isEmpty());
        // The join in consistent() skips a text row whose entry is gone, so leftovers are looked
        // for by counting the table itself.
        QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM diary_search_text")).toInt(), 0);
        QVERIFY(consistent());

        // Several entries written as one transaction (as an import does) are found; a transaction
        // that fails leaves none of its texts behind.
        db.runInTransaction([&] {
            db.insertEntry(makeEntry(QStringLiteral("c"), QStringLiteral("Imported one"), QString()));
            db.insertEntry(makeEntry(QStringLiteral("d"), QStringLiteral("Imported two"), QString()));
        });
        // Both entries have the same creation time, so this list also fixes the order of a tie: c
        // before d.
        QCOMPARE(db.searchEntryIds(QStringLiteral("imported"), false), (QStringList{"c", "d"}));
        QVERIFY_THROWS_EXCEPTION(AppException, db.runInTransaction([&] {
            db.insertEntry(makeEntry(QStringLiteral("e"), QStringLiteral("Rolled back"), QString()));
            // The id c is already stored, so this insert throws after e was written, and the
            // rollback has to take e out of the diary and the index.
            db.insertEntry(makeEntry(QStringLiteral("c"), QStringLiteral("Duplicate id"), QString()));
        }));
        QVERIFY(db.searchEntryIds(QStringLiteral("rolled"), false).isEmpty());
        QVERIFY(consistent());
    }

    void existingDiaryIsIndexedAtFirstStartAfterUpgrade_data()
    {
        QTest::addColumn<bool>("fromVersionFive");
        QTest::newRow("version 5, no index") << true;
        QTest::newRow("version 6, entries written by an older app") << false;
    }

    void existingDiaryIsIndexedAtFirstStartAfterUpgrade()
    {
        QFETCH(bool, fromVersionFive);
        TestEnvironment env;
        // Kept outside the block: the database object that knows the path is destroyed before the
        // raw connection changes the file.
        QString path;
        {
            DiaryDatabase db(env.documents(), env.clockPtr());
            db.insertEntry(makeEntry(QStringLiteral("kept"), QStringLiteral("Kept"), QStringLiteral("old words")));
            path = db.filePath();
        }
        {
            RawConnection raw(path);
            // In the other case the search tables and the version number stay current. The new row
            // is then merely absent from the index, so a check of the version alone would not
            // notice it.
            if (fromVersionFive) {
                // A diary as the previous version left it: no search tables at all.
                raw.exec(QStringLiteral("DROP TABLE diary_search"));
                raw.exec(QStringLiteral("DROP TABLE diary_search_text"));
                raw.exec(QStringLiteral("PRAGMA user_version = 5"));
            }
            // Rows that an app without the index wrote.
            raw.exec(QStringLiteral("INSERT INTO diary_entries (id, title, content, mood, created_at, tags_json, "
                                    "ai_analysis_json) VALUES ('new', 'Mountain', '山上的风很大', 'calm', 5000, "
                                    "'[\"#hike\"]', '{\"overview_text\": \"Windy summit\"}')"));
        }
        DiaryDatabase db(env.documents(), env.clockPtr());
        // The raw row has no trashed_at and therefore counts as live.
        QCOMPARE(db.listEntries().size(), 2);
        QCOMPARE(db.searchEntryIds(QStringLiteral("old words"), false), QStringList{QStringLiteral("kept")});
        // One character here and three in the next check, so that both short and longer words find
        // the row that was added without the index. The checks after that reach its tag and its AI
        // overview.
        QCOMPARE(db.searchEntryIds(QStringLiteral("风"), false), QStringList{QStringLiteral("new")});
        QCOMPARE(db.searchEntryIds(QStringLiteral("山上的"), false), QStringList{QStringLiteral("new")});
        QCOMPARE(db.searchEntryIds(QStringLiteral("hike"), false), QStringList{QStringLiteral("new")});
        QCOMPARE(db.searchEntryIds(QStringLiteral("summit"), false), QStringList{QStringLiteral("new")});
        RawConnection raw(path);
        QCOMPARE(raw.scalar(QStringLiteral("PRAGMA user_version")).toInt(), DiaryDatabase::schemaVersion);
        QVERIFY(
            raw.tryExec(QStringLiteral("INSERT INTO diary_search (diary_search, rank) VALUES ('integrity-check', 1)"))
                .isEmpty());
    }

    void termsAndFolding()
    {
        // Spaces, a tab and a line break all separate words, and the blanks at both ends yield no
        // empty term.
        QCOMPARE(diarySearch::queryTerms(QStringLiteral("  good\tday \n 早餐 ")),
                 (QStringList{QStringLiteral("good"), QStringLiteral("day"), QStringLiteral("早餐")}));
        // Folding lowers the case and turns full-width letters into plain ones, but keeps the
        // accents: É becomes é, not e.
        QCOMPARE(diarySearch::fold(QStringLiteral("ÉTÉ ＡＢＣ")), QStringLiteral("été abc"));
        // Characters are counted, not QChars: the two emoji make a QString of size 4 and still
        // count as 2.
        QCOMPARE(diarySearch::characterCount(QStringLiteral("🎉🎂")), 2);
        QCOMPARE(diarySearch::characterCount(QStringLiteral("早餐")), 2);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include has to follow
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDiarySearch)
#include "tst_diary_search.moc"
