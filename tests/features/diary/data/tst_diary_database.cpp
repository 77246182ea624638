/*
 * Checks how DiaryDatabase stores the diary: creating and upgrading the schema, entries with their
 * media, the trash, the mood and tag libraries, and what remains after a failure. The tests mostly
 * write through the class and read back through it, and use a raw second connection on the same
 * file to see stored rows that the class does not show, or to plant old or broken ones. The
 * database opens its file at the first statement, so a test of an upgrade prepares the file before
 * that. The last test goes through the providers and the storage worker, where the connection is
 * opened and closed.
 */
#include "core/storage/storage_worker.h"
#include "features/diary/data/local/diary_database.h"
#include "support/raw_connection.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

using namespace testing;

namespace {

// The title is derived from the id, so entry "e" is called "Title e". A mood id that byId() does
// not know keeps its id in a custom mood and is not replaced by a default one.
DiaryEntry makeEntry(const QString& id, const QDateTime& createdAt, const QString& moodId = QStringLiteral("calm"))
{
    DiaryEntry entry;
    entry.id = id;
    entry.title = QStringLiteral("Title ") + id;
    entry.content = QStringLiteral("Body");
    entry.mood =
        DiaryMood::byId(moodId).value_or(DiaryMood{moodId, QStringLiteral("🌟"), QStringLiteral("Custom"), false, 9});
    entry.createdAt = createdAt;
    return entry;
}

// Leaves the captured time and the duration label unset, so a test that needs them sets them
// itself.
DiaryMedia makeMedia(const QString& id, MediaType type, const QString& path)
{
    return DiaryMedia{id, type, path, std::nullopt, std::nullopt};
}

// A local time in January 2024. Tests use the day to set the order, a higher day being newer.
QDateTime at(int day, int hour = 12)
{
    return QDateTime(QDate(2024, 1, day), QTime(hour, 0));
}

} // namespace

class TestDiaryDatabase final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void freshInstallCreatesSchemaAndMoods()
    {
        TestEnvironment env;
        DiaryDatabase db(env.documents(), env.clockPtr());
        QVERIFY(!QFile::exists(db.filePath())); // nothing is opened before the first statement
        // This first statement creates the file and its tables.
        QVERIFY(db.listEntries().isEmpty());
        QCOMPARE(db.filePath(), QDir(env.dataRoot()).filePath(QStringLiteral("db/diary.db")));
        QVERIFY(QFile::exists(db.filePath()));

        RawConnection raw(db.filePath());
        // The number is written out here and in the upgrade test, so both have to follow when the
        // schema version is raised.
        QCOMPARE(raw.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 6);
        // SQLite keeps tables of its own under names that start with sqlite_, and those are left
        // out. A table added to the schema has to be added to this sorted list.
        QCOMPARE(raw.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                           "AND name NOT LIKE 'sqlite_%' ORDER BY name")),
                 (QVariantList{QStringLiteral("diary_entries"), QStringLiteral("diary_media"),
                               // The search index: its texts, the FTS5 table and its own tables.
                               QStringLiteral("diary_search"), QStringLiteral("diary_search_config"),
                               QStringLiteral("diary_search_data"), QStringLiteral("diary_search_docsize"),
                               QStringLiteral("diary_search_idx"), QStringLiteral("diary_search_text"),
                               QStringLiteral("diary_tags"), QStringLiteral("mood_library")}));
        // The filter on idx_ passes over the indexes that SQLite makes by itself for primary keys.
        QCOMPARE(
            raw.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' "
                                      "AND name LIKE 'idx_%' ORDER BY name")),
            (QVariantList{QStringLiteral("idx_diary_entries_created_at"),
                          QStringLiteral("idx_diary_entries_trashed_at"), QStringLiteral("idx_diary_media_diary_id")}));
        QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM mood_library WHERE is_default = 1")).toInt(), 5);
        QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM diary_tags")).toInt(), 0);
        QCOMPARE(db.listMoodLibrary(), DiaryMood::defaults());
    }

    void oldDatabaseIsUpgradedAtFirstUse()
    {
        TestEnvironment env;
        // The path is built by hand because the file must exist in its old form before a
        // DiaryDatabase touches it.
        const QString path = QDir(env.dataRoot()).filePath(QStringLiteral("db/diary.db"));
        {
            RawConnection raw(path);
            // The tables as version 2 had them: entries have no columns for tags, AI analysis or
            // trash, and media have no captured time or duration label.
            raw.exec(QStringLiteral(
                "CREATE TABLE diary_entries (id TEXT PRIMARY KEY, title TEXT NOT NULL, "
                "content TEXT NOT NULL, mood TEXT NOT NULL, created_at INTEGER NOT NULL, location TEXT)"));
            raw.exec(QStringLiteral("CREATE TABLE diary_media (id TEXT PRIMARY KEY, diary_id TEXT NOT NULL, "
                                    "type TEXT NOT NULL, path TEXT NOT NULL, FOREIGN KEY (diary_id) REFERENCES "
                                    "diary_entries (id) ON DELETE CASCADE)"));
            raw.exec(QStringLiteral("INSERT INTO diary_entries VALUES ('a', 'Old', 'text', 'sad', 1000, NULL)"));
            // Entry b has a mood id that is in no library, and it is older than a (500 against
            // 1000), so it comes second in the list.
            raw.exec(QStringLiteral("INSERT INTO diary_entries VALUES ('b', 'Older', '', 'gone', 500, 'Home')"));
            raw.exec(QStringLiteral("INSERT INTO diary_media VALUES ('m', 'a', 'audio', '/nowhere.m4a')"));
            raw.exec(QStringLiteral("PRAGMA user_version = 2"));
        }
        DiaryDatabase db(env.documents(), env.clockPtr());
        // The upgrade runs inside this call, before the entries are read.
        const QList<DiaryEntry> entries = db.listEntries();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].id, QStringLiteral("a"));
        QCOMPARE(entries[0].mood.id, QStringLiteral("sad"));
        QCOMPARE(entries[1].mood.id, QStringLiteral("neutral")); // unknown mood falls back, row unchanged
        QCOMPARE(entries[1].location, std::optional<QString>(QStringLiteral("Home")));
        QCOMPARE(entries[0].media.size(), 1);
        // The columns added to old media rows start out empty, and reading them gives unset
        // optionals.
        QVERIFY(!entries[0].media[0].capturedAt);
        QVERIFY(!entries[0].media[0].durationLabel);
        QVERIFY(db.listTrashedEntries().isEmpty());
        // Closes the connection before the file is inspected from outside.
        db.close();

        RawConnection raw(path);
        QCOMPARE(raw.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 6);
        // Rows that existed before the upgrade get an empty JSON array, not NULL.
        QCOMPARE(raw.column(QStringLiteral("SELECT tags_json FROM diary_entries ORDER BY id")),
                 (QVariantList{QStringLiteral("[]"), QStringLiteral("[]")}));
        // The fallback to neutral happens while reading. The stored id stays, so the entry is not
        // altered by the upgrade.
        QCOMPARE(raw.scalar(QStringLiteral("SELECT mood FROM diary_entries WHERE id = 'b'")).toString(),
                 QStringLiteral("gone"));
        // The four old columns and the two that the upgrade adds.
        QCOMPARE(raw.column(QStringLiteral("SELECT name FROM pragma_table_info('diary_media') ORDER BY cid")).size(),
                 6);
    }

    void tagLibrarySeedsOnceFromEntries()
    {
        TestEnvironment env;
        const QString path = QDir(env.dataRoot()).filePath(QStringLiteral("db/diary.db"));
        {
            DiaryDatabase db(env.documents(), env.clockPtr());
            DiaryEntry first = makeEntry(QStringLiteral("1"), at(1));
            // "#Work" here and "#work" in the second entry differ in case alone, so they must end
            // up as one tag in the library.
            first.tags = {QStringLiteral("#Work"), QStringLiteral("#home")};
            DiaryEntry second = makeEntry(QStringLiteral("2"), at(2));
            second.tags = {QStringLiteral("#work")};
            db.insertEntry(first);
            db.insertEntry(second);
            QVERIFY(db.listTagLibrary().isEmpty()); // seeding happens when a database object starts
        }
        {
            // Blank and NULL tags_json rows must not break the seeding.
            RawConnection raw(path);
            // This text cannot be parsed as JSON. The row adds no tag, and the seeding carries on
            // with the other rows.
            raw.exec(QStringLiteral("INSERT INTO diary_entries (id, title, content, mood, created_at, tags_json) "
                                    "VALUES ('3', 't', 'c', 'calm', 5, 'not json')"));
        }
        DiaryDatabase db(env.documents(), env.clockPtr());
        // The first spelling, "#Work", is the one kept. Sorting ignores case: by character code, W
        // would come before h.
        QCOMPARE(db.listTagLibrary(), (QStringList{QStringLiteral("#home"), QStringLiteral("#Work")}));

        DiaryEntry third = makeEntry(QStringLiteral("4"), at(3));
        third.tags = {QStringLiteral("#new")};
        db.insertEntry(third);
        // Starts once more on a library that is already filled. Tags of entries are not collected
        // again, so "#new" stays out.
        DiaryDatabase next(env.documents(), env.clockPtr());
        QVERIFY(!next.listTagLibrary().contains(QStringLiteral("#new")));

        // " later " is trimmed and gets its #, while "#WORK" matches the stored "#Work". Two tags
        // plus one new one make 3.
        next.upsertTagLibrary({QStringLiteral(" later "), QStringLiteral("#WORK")});
        QCOMPARE(next.listTagLibrary().size(), 3);
        QVERIFY(next.listTagLibrary().contains(QStringLiteral("#later")));
    }

    void tagLibraryOrderIsNewestFirstThenByName()
    {
        TestEnvironment env;
        DiaryDatabase db(env.documents(), env.clockPtr());
        db.upsertTagLibrary({QStringLiteral("b"), QStringLiteral("A")});
        // Without this step the three tags would share one time and sort by name alone, which
        // would put "#z" last instead of first.
        env.clock().advance(1000);
        db.upsertTagLibrary({QStringLiteral("z")});
        QCOMPARE(db.listTagLibrary(), (QStringList{QStringLiteral("#z"), QStringLiteral("#A"), QStringLiteral("#b")}));
    }

    void replacingMoodsMovesOrphanedEntriesToNeutral()
    {
        TestEnvironment env;
        DiaryDatabase db(env.documents(), env.clockPtr());
        // One live and one trashed entry use the mood that is about to go, and a third entry uses
        // one that stays.
        db.insertEntry(makeEntry(QStringLiteral("live"), at(1), QStringLiteral("sad")));
        DiaryEntry trashed = makeEntry(QStringLiteral("trashed"), at(2), QStringLiteral("sad"));
        trashed.trashedAt = at(3);
        db.insertEntry(trashed);
        db.insertEntry(makeEntry(QStringLiteral("happy"), at(4), QStringLiteral("happy")));

        QList<DiaryMood> moods = DiaryMood::defaults();
        moods.removeAt(3); // sad
        // The blank emoji and the padded label check the clean-up on saving: the emoji becomes 🙂
        // and the label "Tired".
        moods.append(DiaryMood{QStringLiteral("custom_x"), QStringLiteral("  "), QStringLiteral("  Tired "), false, 7});
        db.replaceMoodLibrary(moods);

        const QList<DiaryMood> library = db.listMoodLibrary();
        // Five defaults less the removed one, plus the custom one.
        QCOMPARE(library.size(), 5);
        QCOMPARE(library.last().emoji, QStringLiteral("🙂"));
        QCOMPARE(library.last().label, QStringLiteral("Tired"));
        QVERIFY(!library.last().isDefault);
        // The list is newest first: index 0 is the happy entry of day 4, index 1 the formerly sad
        // one of day 1.
        QCOMPARE(db.listEntries()[1].mood.id, QStringLiteral("neutral"));
        QCOMPARE(db.listEntries()[0].mood.id, QStringLiteral("happy"));
        // Entries in the trash are moved to neutral too, so that one restored later does not point
        // to a missing mood.
        QCOMPARE(db.listTrashedEntries()[0].mood.id, QStringLiteral("neutral"));

        // An empty list does not leave the library empty. It brings back the defaults.
        db.replaceMoodLibrary({});
        QCOMPARE(db.listMoodLibrary(), DiaryMood::defaults());
    }

    void savingMoodsUpsertsAndNormalizes()
    {
        TestEnvironment env;
        DiaryDatabase db(env.documents(), env.clockPtr());
        // An id that is not in the library yet is added, with the same clean-up of emoji and label
        // as when the whole library is replaced.
        db.saveMood(
            DiaryMood{QStringLiteral("custom_1"), QStringLiteral("   "), QStringLiteral(" Calm-ish "), false, 5});
        QCOMPARE(db.listMoodLibrary().last(),
                 (DiaryMood{QStringLiteral("custom_1"), QStringLiteral("🙂"), QStringLiteral("Calm-ish"), false, 5}));
        // The id "happy" exists already, so its row is overwritten: the library has the five
        // defaults and custom_1, 6 in all.
        db.saveMood(DiaryMood{QStringLiteral("happy"), QStringLiteral("🥳"), QStringLiteral("Joy"), true, 0});
        QCOMPARE(db.listMoodLibrary().first().emoji, QStringLiteral("🥳"));
        QCOMPARE(db.listMoodLibrary().size(), 6);

        DiaryEntry entry = makeEntry(QStringLiteral("e"), at(1), QStringLiteral("happy"));
        db.insertEntry(entry);
        // An entry's row stores just the mood's id, so its label and emoji come from the library
        // and follow a change made there.
        QCOMPARE(db.listEntries()[0].mood.label, QStringLiteral("Joy"));
        // Drops custom_1 and also undoes the edit of "happy".
        db.resetMoodLibraryToDefaults();
        QCOMPARE(db.listMoodLibrary(), DiaryMood::defaults());
    }

    void storedJsonThatCannotBeReadIsIgnored()
    {
        TestEnvironment env;
        DiaryDatabase db(env.documents(), env.clockPtr());
        // Three rows, each spoilt in another way below. They are listed newest first, so a is at
        // index 2 and c at index 0.
        db.insertEntry(makeEntry(QStringLiteral("a"), at(1)));
        db.insertEntry(makeEntry(QStringLiteral("b"), at(2)));
        db.insertEntry(makeEntry(QStringLiteral("c"), at(3)));
        {
            RawConnection raw(db.filePath());
            // An empty object counts as no analysis at all. In the tag array the number is skipped
            // and the string kept, so one bad element does not cost the others.
            raw.exec(QStringLiteral(
                "UPDATE diary_entries SET ai_analysis_json = '{}', tags_json = '[\"#x\", 5]' WHERE id = 'a'"));
            // Valid JSON of the wrong kind, an array where an object belongs, and text that is no
            // JSON. Both read as nothing stored.
            raw.exec(
                QStringLiteral("UPDATE diary_entries SET ai_analysis_json = '[1]', tags_json = 'oops' WHERE id = 'b'"));
            // Tags given as one string are split at the comma, so this analysis is usable. The
            // entry's own tags must be an array, and an object gives none.
            raw.exec(QStringLiteral("UPDATE diary_entries SET ai_analysis_json = '{\"tags\": \"a,b\"}', "
                                    "tags_json = '{\"a\": 1}' WHERE id = 'c'"));
        }
        const QList<DiaryEntry> entries = db.listEntries();
        QCOMPARE(entries[2].id, QStringLiteral("a"));
        QVERIFY(!entries[2].aiAnalysis);
        QCOMPARE(entries[2].tags, QStringList{QStringLiteral("#x")});
        QVERIFY(!entries[1].aiAnalysis);
        QVERIFY(entries[1].tags.isEmpty());
        QVERIFY(entries[0].aiAnalysis);
        QCOMPARE(entries[0].aiAnalysis->suggestedTags, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QVERIFY(entries[0].tags.isEmpty());
    }

    void entriesRoundTripEveryField()
    {
        TestEnvironment env;
        DiaryDatabase db(env.documents(), env.clockPtr());
        // The time ends in 123 milliseconds, so the comparison fails if storage rounds to seconds.
        DiaryEntry entry = makeEntry(QStringLiteral("full"), QDateTime::fromMSecsSinceEpoch(1710000000123));
        entry.title = QStringLiteral("标题");
        entry.location = QStringLiteral("上海");
        entry.tags = {QStringLiteral("#生活"), QStringLiteral("#work")};
        DiaryEntryAiAnalysis analysis;
        analysis.overviewText = QStringLiteral("Overview");
        analysis.suggestedTags = {QStringLiteral("x")};
        analysis.analyzedAt = QDateTime::fromMSecsSinceEpoch(1710000001000);
        entry.aiAnalysis = analysis;
        DiaryMedia audio = makeMedia(QStringLiteral("m1"), MediaType::audio, QStringLiteral("/a.m4a"));
        audio.durationLabel = QStringLiteral("01:05");
        // Set explicitly, so the value read back is the stored one and not one worked out from a
        // file.
        audio.capturedAt = QDateTime::fromMSecsSinceEpoch(1710000000500);
        entry.media = {audio, makeMedia(QStringLiteral("m2"), MediaType::image, QStringLiteral("/b.jpg"))};
        db.insertEntry(entry);
        // Compares whole entries, including the order of the media.
        QCOMPARE(db.listEntries(), QList<DiaryEntry>{entry});

        RawConnection raw(db.filePath());
        QCOMPARE(raw.scalar(QStringLiteral("SELECT tags_json FROM diary_entries")).toString(),
                 QStringLiteral("[\"#生活\",\"#work\"]"));
        QCOMPARE(raw.scalar(QStringLiteral("SELECT mood FROM diary_entries")).toString(), QStringLiteral("calm"));
    }

    void capturedTimeFallsBackToTheVideoFile()
    {
        TestEnvironment env;
        const QString video = QDir(env.documentsPath()).filePath(QStringLiteral("clip.mp4"));
        const QString image = QDir(env.documentsPath()).filePath(QStringLiteral("photo.jpg"));
        // The image gets a real file too. That its captured time stays unset then depends on its
        // type, not on a missing file.
        writeFile(video, "v");
        writeFile(image, "i");
        // A date well in the past, so that the time at which the test wrote the file cannot pass
        // for it.
        const QDateTime stamp(QDate(2023, 6, 1), QTime(10, 0));
        QFile videoFile(video);
        // setFileTime() works on an open file only.
        QVERIFY(videoFile.open(QIODevice::ReadWrite));
        QVERIFY(videoFile.setFileTime(stamp, QFileDevice::FileModificationTime));
        videoFile.close();

        DiaryDatabase db(env.documents(), env.clockPtr());
        DiaryEntry entry = makeEntry(QStringLiteral("e"), at(1));
        entry.media = {makeMedia(QStringLiteral("v"), MediaType::video, video),
                       makeMedia(QStringLiteral("i"), MediaType::image, image),
                       makeMedia(QStringLiteral("gone"), MediaType::video, video + QStringLiteral(".missing"))};
        db.insertEntry(entry);
        const QList<DiaryMedia> media = db.listEntries()[0].media;
        QCOMPARE(media[0].capturedAt, std::optional<QDateTime>(stamp));
        QVERIFY(!media[1].capturedAt);
        QVERIFY(!media[2].capturedAt);
    }

    void trashOrderAndLiveOrder()
    {
        TestEnvironment env;
        DiaryDatabase db(env.documents(), env.clockPtr());
        const auto trashedEntry = [](const QString& id, const QDateTime& created, const QDateTime& trashed) {
            DiaryEntry entry = makeEntry(id, created);
            entry.trashedAt = trashed;
            return entry;
        };
        // Two entries share the time of trashing and differ in creation, and the third was trashed
        // later but is as old as the first. Time of trashing decides first, creation time breaks
        // the tie, newest first in both.
        db.insertEntry(trashedEntry(QStringLiteral("old-created"), at(1), at(10)));
        db.insertEntry(trashedEntry(QStringLiteral("new-created"), at(2), at(10)));
        db.insertEntry(trashedEntry(QStringLiteral("latest-trashed"), at(1), at(11)));
        db.insertEntry(makeEntry(QStringLiteral("live-old"), at(3)));
        db.insertEntry(makeEntry(QStringLiteral("live-new"), at(4)));

        QStringList trashIds;
        for (const DiaryEntry& entry : db.listTrashedEntries()) {
            trashIds.append(entry.id);
        }
        QCOMPARE(trashIds, (QStringList{QStringLiteral("latest-trashed"), QStringLiteral("new-created"),
                                        QStringLiteral("old-created")}));
        // The three trashed entries do not show up among the live ones.
        QCOMPARE(db.listEntries().size(), 2);
        QCOMPARE(db.listEntries()[0].id, QStringLiteral("live-new"));
    }

    void partsOfTheLiveListAreReadAlone()
    {
        TestEnvironment env;
        DiaryDatabase db(env.documents(), env.clockPtr());
        for (int day = 1; day <= 6; ++day) {
            DiaryEntry entry = makeEntry(QString::number(day), at(day));
            // Gives the entries media of their own, so that a partial read which loses them or
            // mixes them up differs from the full list.
            entry.media = {
                makeMedia(u"m"_qs + QString::number(day), MediaType::image, u"/p/"_qs + QString::number(day))};
            db.insertEntry(entry);
        }
        DiaryEntry trashed = makeEntry(QStringLiteral("trashed"), at(7));
        // The trashed entry is the newest by creation. If the trash leaked in, the count and the
        // newest entries would both be wrong.
        trashed.trashedAt = at(8);
        db.insertEntry(trashed);
        const QList<DiaryEntry> all = db.listEntries();
        QCOMPARE(all.size(), 6);

        QCOMPARE(db.countEntries(), 6);
        QCOMPARE(db.listNewestEntries(2), all.mid(0, 2)); // media included, the trash left out
        // Asking for more than there are gives the whole list, and zero, below, gives an empty
        // one.
        QCOMPARE(db.listNewestEntries(10), all);
        QVERIFY(db.listNewestEntries(0).isEmpty());

        // Days 2 and 5, by their local creation time; none of the trash.
        const QList<DiaryEntry> picked =
            db.listEntriesCreatedWhen([](const QDateTime& created) { return created.date().day() % 3 == 2; });
        // The days run 6, 5, 4, 3, 2, 1 in the full list, so index 1 is day 5 and index 4 is day
        // 2.
        QCOMPARE(picked, (QList<DiaryEntry>{all.at(1), all.at(4)}));
        QCOMPARE(picked.at(0).media.size(), 1);
        // Day 7 is the trashed entry alone, so even a condition that fits it must find nothing.
        QVERIFY(
            db.listEntriesCreatedWhen([](const QDateTime& created) { return created.date().day() == 7; }).isEmpty());
    }

    void updateRewritesEveryColumnAndMediaOrder()
    {
        TestEnvironment env;
        DiaryDatabase db(env.documents(), env.clockPtr());
        DiaryEntry entry = makeEntry(QStringLiteral("e"), at(1));
        entry.location = QStringLiteral("Somewhere");
        entry.media = {makeMedia(QStringLiteral("1"), MediaType::image, QStringLiteral("/1.jpg")),
                       makeMedia(QStringLiteral("2"), MediaType::image, QStringLiteral("/2.jpg")),
                       makeMedia(QStringLiteral("3"), MediaType::audio, QStringLiteral("/3.m4a"))};
        db.insertEntry(entry);

        // Clears a column that had a value, drops media 2 and puts 3 before 1. The order then
        // agrees neither with the ids nor with the first insert.
        DiaryEntry changed = entry.copyWith({.title = QStringLiteral("New"),
                                             .location = clearValue,
                                             .media = QList<DiaryMedia>{entry.media[2], entry.media[0]}});
        db.updateEntry(changed);
        const DiaryEntry stored = db.listEntries().first();
        QCOMPARE(stored, changed);
        QCOMPARE(stored.media.size(), 2);
        QCOMPARE(stored.media[0].id, QStringLiteral("3"));
        RawConnection raw(db.filePath());
        // The row of the dropped media is gone from the table and not just from the entry's list.
        QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM diary_media")).toInt(), 2);
    }

    void failedTransactionWritesNothing()
    {
        TestEnvironment env;
        DiaryDatabase db(env.documents(), env.clockPtr());
        DiaryEntry entry = makeEntry(QStringLiteral("e"), at(1));
        // The second media row repeats the first one's id: the insert fails half-way.
        entry.media = {makeMedia(QStringLiteral("same"), MediaType::image, QStringLiteral("/1.jpg")),
                       makeMedia(QStringLiteral("same"), MediaType::image, QStringLiteral("/2.jpg"))};
        // By the time the second media row fails, the entry and its first media row have been
        // written, so both must be rolled back.
        QVERIFY_THROWS_EXCEPTION(AppException, db.insertEntry(entry));
        QVERIFY(db.listEntries().isEmpty());
        RawConnection raw(db.filePath());
        QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM diary_media")).toInt(), 0);

        // The connection is still usable afterwards.
        entry.media.removeLast();
        // The same ids can be used again because the failed attempt left no row behind.
        db.insertEntry(entry);
        QCOMPARE(db.listEntries().size(), 1);
    }

    void updatingAMissingEntryFailsAndWritesNothing_data()
    {
        QTest::addColumn<bool>("withMedia");
        // Without media, the update used to change no row and report success.
        QTest::newRow("without media") << false;
        QTest::newRow("with media") << true;
    }

    void updatingAMissingEntryFailsAndWritesNothing()
    {
        QFETCH(bool, withMedia);
        TestEnvironment env;
        DiaryDatabase db(env.documents(), env.clockPtr());
        // An unrelated entry, so the count at the end also shows that the failed update neither
        // added a row nor removed one.
        db.insertEntry(makeEntry(QStringLiteral("other"), at(2)));
        DiaryEntry ghost = makeEntry(QStringLiteral("ghost"), at(1));
        if (withMedia) {
            ghost.media = {makeMedia(QStringLiteral("m"), MediaType::image, QStringLiteral("/m.jpg"))};
        }
        try {
            db.updateEntry(ghost);
            // QFAIL leaves the test function by returning, not by throwing, so the catch below
            // sees errors of the update alone.
            QFAIL("the update should fail");
        } catch (const AppException& error) {
            QCOMPARE(error.message(), QStringLiteral("The entry no longer exists: ghost"));
        }
        RawConnection raw(db.filePath());
        // The media of the missing entry must not stay behind as rows without an owner.
        QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM diary_media")).toInt(), 0);
        QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM diary_entries")).toInt(), 1);
    }

    void movingAnEntryNeedsItsRowOnTheOtherSide_data()
    {
        QTest::addColumn<bool>("rowTrashed");
        QTest::addColumn<bool>("toTrash");
        QTest::addColumn<QString>("failure");
        // An empty failure means that the move succeeds. Otherwise the text is the exact message
        // expected.
        QTest::newRow("live into the trash") << false << true << QString();
        QTest::newRow("trashed back") << true << false << QString();
        QTest::newRow("trashed into the trash again")
            << true << true << QStringLiteral("The entry is no longer in the diary: e");
        QTest::newRow("live restored") << false << false << QStringLiteral("The entry is no longer in the trash: e");
    }

    void movingAnEntryNeedsItsRowOnTheOtherSide()
    {
        // rowTrashed is the side where the row is stored, toTrash the side it is asked to move to.
        // A move works when they differ, and fails when the row is already there.
        QFETCH(bool, rowTrashed);
        QFETCH(bool, toTrash);
        QFETCH(QString, failure);
        TestEnvironment env;
        DiaryDatabase db(env.documents(), env.clockPtr());
        DiaryEntry stored = makeEntry(QStringLiteral("e"), at(1));
        stored.media = {makeMedia(QStringLiteral("old"), MediaType::image, QStringLiteral("/old.jpg"))};
        if (rowTrashed) {
            stored.trashedAt = at(3);
        }
        db.insertEntry(stored);

        DiaryEntry moved = stored;
        // The entry passed to moveEntry() describes the state after the move: a set time means the
        // trash, none means the diary.
        moved.trashedAt = toTrash ? std::optional<QDateTime>(at(4)) : std::nullopt;
        // Same media id with another path, since a move stores the new media paths together with
        // the new side.
        moved.media = {makeMedia(QStringLiteral("old"), MediaType::image, QStringLiteral("/new.jpg"))};
        try {
            db.moveEntry(moved);
            QVERIFY2(failure.isEmpty(), "the move should fail");
        } catch (const AppException& error) {
            QCOMPARE(error.message(), failure);
        }
        // Both sides are joined, so an entry that was copied instead of moved would be counted
        // twice.
        const QList<DiaryEntry> all = db.listEntries() + db.listTrashedEntries();
        QCOMPARE(all.size(), 1);
        // After a failed move the old path and the old side must both still be there, not a
        // mixture.
        QCOMPARE(all.first(), failure.isEmpty() ? moved : stored);
    }

    void deletingTrashedEntriesIsOneStep()
    {
        TestEnvironment env;
        DiaryDatabase db(env.documents(), env.clockPtr());
        DiaryEntry first = makeEntry(QStringLiteral("a"), at(1));
        first.trashedAt = at(5);
        first.media = {makeMedia(QStringLiteral("a1"), MediaType::image, QStringLiteral("/a1.jpg")),
                       makeMedia(QStringLiteral("a2"), MediaType::audio, QStringLiteral("/a2.m4a"))};
        DiaryEntry second = makeEntry(QStringLiteral("b"), at(2));
        second.trashedAt = at(6);
        second.media = {makeMedia(QStringLiteral("b1"), MediaType::video, QStringLiteral("/b1.mp4"))};
        DiaryEntry live = makeEntry(QStringLiteral("c"), at(3));
        for (const DiaryEntry& entry : {first, second, live}) {
            db.insertEntry(entry);
        }

        // One of them is live (restored meanwhile): nothing is deleted.
        try {
            // "a" is in the trash and could be deleted, but the live "c" makes the whole call
            // fail, so "a" has to stay as well.
            db.deleteTrashedEntries({QStringLiteral("a"), QStringLiteral("c")});
            QFAIL("deleting a live entry should fail");
        } catch (const AppException& error) {
            QCOMPARE(error.message(), QStringLiteral("The entry is no longer in the trash: c"));
        }
        QCOMPARE(db.listTrashedEntries().size(), 2);

        // The media of the deleted entries are returned in the order of the ids given. Their rows
        // are gone afterwards, so this result is where the caller still finds the paths.
        const QList<DiaryMedia> media = db.deleteTrashedEntries({QStringLiteral("a"), QStringLiteral("b")});
        QCOMPARE(media, first.media + second.media);
        QVERIFY(db.listTrashedEntries().isEmpty());
        // Entry c was not in the second call and stays in the diary.
        QCOMPARE(db.listEntries().size(), 1);
        RawConnection raw(db.filePath());
        QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM diary_media")).toInt(), 0);
    }

    void runInTransactionRollsBackEveryOperation()
    {
        TestEnvironment env;
        DiaryDatabase db(env.documents(), env.clockPtr());
        // The operations inside are ones that also work alone. Within runInTransaction() they must
        // share the outer transaction, or the first insert would already be permanent when the
        // third call fails.
        QVERIFY_THROWS_EXCEPTION(AppException, db.runInTransaction([&] {
            db.insertEntry(makeEntry(QStringLiteral("a"), at(1)));
            db.upsertTagLibrary({QStringLiteral("x")});
            db.insertEntry(makeEntry(QStringLiteral("a"), at(2))); // same id: fails
        }));
        QVERIFY(db.listEntries().isEmpty());
        // The tag was written to another table without an error, and it is still undone.
        QVERIFY(db.listTagLibrary().isEmpty());
    }

    void aFailedStatementIsLoggedWithItsErrorButNoValue()
    {
        TestEnvironment env;
        DiaryDatabase db(env.documents(), env.clockPtr());
        DiaryEntry entry = makeEntry(QStringLiteral("e"), at(1));
        // A recognisable value that must not turn up in the log.
        entry.title = QStringLiteral("Dear Diary 42");
        db.insertEntry(entry);
        // Anchored at both ends: the statement's placeholders leave no room for a value.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral(R"(^Failed: INSERT INTO diary_entries \([a-z_, ]+\) )"
                                                               R"(VALUES \([?, ]+\) - )"
                                                               R"(UNIQUE constraint failed: diary_entries\.id$)")));
        // The entry is already stored, so the repeated id breaks the primary key and the error
        // names the column, not its value.
        QVERIFY_THROWS_EXCEPTION(AppException, db.insertEntry(entry));
    }

    void deletingAnEntryDeletesItsMediaRows()
    {
        TestEnvironment env;
        DiaryDatabase db(env.documents(), env.clockPtr());
        DiaryEntry entry = makeEntry(QStringLiteral("e"), at(1));
        entry.media = {makeMedia(QStringLiteral("m"), MediaType::image, QStringLiteral("/m.jpg"))};
        db.insertEntry(entry);
        db.deleteEntry(entry.id);
        RawConnection raw(db.filePath());
        // Counted in the table itself, because media rows without an entry would not appear in any
        // list of entries.
        QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM diary_media")).toInt(), 0);
    }

    // A Qt SQL connection may be used only in the thread that opened it, so opening, reading and
    // closing all have to happen on the storage worker.
    void providerClosesTheConnectionOnTheWorker()
    {
        TestEnvironment env;
        auto& container = env.container();
        auto worker = container.read(storageWorkerProvider);
        auto db = container.read(diaryDatabaseProvider);
        // The first statement runs on the worker and opens the connection there. await() holds the
        // test until the result is back.
        QCOMPARE(await(worker->submit([db] { return db->listMoodLibrary().size(); })), qsizetype(5));
        QVERIFY(db->isOpen());
        // The test still holds its own pointer to the old object, which is why it can ask below
        // whether it was closed.
        container.reset(diaryDatabaseProvider);
        // Closing is work for the worker too, so its queue has to be emptied before the check.
        // Without this, the connection might still be open.
        worker->drain();
        QVERIFY(!db->isOpen());
        // Reading the provider after the reset creates another object, which opens the same file
        // again on the worker.
        auto fresh = container.read(diaryDatabaseProvider);
        QVERIFY(fresh != db);
        QCOMPARE(await(worker->submit([fresh] { return fresh->listEntries().size(); })), qsizetype(0));
    }
};

// Runs with a QCoreApplication and thus without a display. The .moc include belongs to the
// Q_OBJECT class defined above.
QTEST_GUILESS_MAIN(TestDiaryDatabase)
#include "tst_diary_database.moc"
