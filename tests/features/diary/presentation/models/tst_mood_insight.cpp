/*
 * Tests the figures behind the mood insight: writing streaks, one year's moods by day and month,
 * word counts, totals per year and mood colours. The date-based figures work on local days, so
 * initTestCase fixes the zone to UTC+8 before the other tests run, and moments given in UTC then
 * fall on known local days. Most entries come from one helper that fills in just the time, mood
 * and content.
 */
#include "features/diary/presentation/models/mood_insight.h"

#include <QSet>
#include <QTest>
#include <QTimeZone>

#include <ctime>

namespace {

// The id joins the time and the mood id, so two entries of the same moment but different moods
// still get different ids.
DiaryEntry written(const QDateTime& at, const QString& moodId = QStringLiteral("happy"),
                   const QString& content = QString())
{
    DiaryEntry entry;
    entry.id = at.toString(Qt::ISODateWithMs) + moodId;
    // An id that byId doesn't resolve still yields a mood carrying that id, which lets a test use
    // a custom mood without registering it.
    entry.mood = DiaryMood::byId(moodId).value_or(DiaryMood{moodId, QStringLiteral("🌟"), moodId, false, 9});
    entry.createdAt = at;
    entry.content = content;
    return entry;
}

QDateTime local(int year, int month, int day, int hour = 12, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

} // namespace

class TestMoodInsight final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Local days are those of a zone far from UTC, so that a UTC day and a local day differ.
        qputenv("TZ", "Asia/Shanghai");
        // Makes the C library read the TZ variable again, so the new zone applies even if an
        // earlier call had already loaded the old one.
        tzset();
        // Proves that the zone change took effect. If this fails, Qt Test skips the remaining
        // tests, whose local-day values would not hold in another zone.
        QCOMPARE(QDateTime(QDate(2025, 1, 1), QTime(0, 0)).offsetFromUtc(), 8 * 3600);
    }

    void streaks_data()
    {
        QTest::addColumn<QList<QDateTime>>("times");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("longest");

        QTest::newRow("none") << QList<QDateTime>{} << QDate(2026, 3, 10) << 0 << 0;
        // The two entries on 10 March count as one day, so four entries give a streak of three.
        QTest::newRow("a run ending today")
            << QList<QDateTime>{local(2026, 3, 8), local(2026, 3, 9), local(2026, 3, 10), local(2026, 3, 10, 20)}
            << QDate(2026, 3, 10) << 3 << 3;
        // A day without an entry doesn't break the streak while it is still today: 8 and 9 March
        // count as two on 10 March.
        QTest::newRow("today not written yet: the run up to yesterday counts")
            << QList<QDateTime>{local(2026, 3, 8), local(2026, 3, 9)} << QDate(2026, 3, 10) << 2 << 2;
        // The last entry is two days before today, so the current streak is 0. The longest is
        // still the run from 1 to 4 March.
        QTest::newRow("a gap of a day ends it")
            << QList<QDateTime>{local(2026, 3, 1), local(2026, 3, 2), local(2026, 3, 3), local(2026, 3, 4),
                                local(2026, 3, 8)}
            << QDate(2026, 3, 10) << 0 << 4;
        QTest::newRow("one minute before and after midnight are two days")
            << QList<QDateTime>{local(2026, 3, 8, 23, 59), local(2026, 3, 9, 0, 1)} << QDate(2026, 3, 9) << 2 << 2;
        // 16:30 and 17:30 UTC fall on either side of midnight in UTC+8: two local days.
        QTest::newRow("local days, not UTC ones")
            << QList<QDateTime>{QDateTime(QDate(2026, 3, 8), QTime(15, 30), QTimeZone::utc()),
                                QDateTime(QDate(2026, 3, 8), QTime(16, 30), QTimeZone::utc())}
            << QDate(2026, 3, 9) << 2 << 2;
        // In UTC+8 these are 00:30 and 07:30 on 9 March, so they make a single day.
        QTest::newRow("same UTC day, one local day")
            << QList<QDateTime>{QDateTime(QDate(2026, 3, 8), QTime(16, 30), QTimeZone::utc()),
                                QDateTime(QDate(2026, 3, 8), QTime(23, 30), QTimeZone::utc())}
            << QDate(2026, 3, 9) << 1 << 1;
        // 28 February, 29 February and 1 March 2024 follow on from each other and reach the day
        // before today, giving three. The run over new year is only two days long.
        QTest::newRow("across new year and a leap day")
            << QList<QDateTime>{local(2023, 12, 31), local(2024, 1, 1), local(2024, 2, 28), local(2024, 2, 29),
                                local(2024, 3, 1)}
            << QDate(2024, 3, 2) << 3 << 3;
    }

    void streaks()
    {
        QFETCH(QList<QDateTime>, times);
        QFETCH(QDate, today);
        QFETCH(int, current);
        QFETCH(int, longest);
        QList<DiaryEntry> entries;
        // Newest first, as the lists hold them.
        for (auto it = times.crbegin(); it != times.crend(); ++it) {
            entries.append(written(*it));
        }
        QCOMPARE(writingStreaks(entries, today), (WritingStreaks{current, longest}));
    }

    void aYearOfMoods()
    {
        const QList<DiaryEntry> entries{
            written(local(2026, 3, 10, 21), QStringLiteral("sad")),
            written(local(2026, 3, 10, 8), QStringLiteral("happy")),
            written(local(2026, 3, 2), QStringLiteral("happy")),
            written(local(2026, 1, 31), QStringLiteral("mine")),
            written(local(2025, 12, 31), QStringLiteral("angry")),
            // 1 January 01:00 here is still 31 December in UTC.
            written(QDateTime(QDate(2025, 12, 31), QTime(17, 0), QTimeZone::utc()), QStringLiteral("calm")),
        };
        const MoodYear year = moodYear(entries, 2026);
        QCOMPARE(year.year, 2026);
        // Two entries share 10 March, so 2026 has four days with a mood: 10 March, 2 March, 31
        // January and 1 January. The entry of 31 December 2025 stays out.
        QCOMPARE(year.dayMoods.size(), 4);
        // A day's mood is its last entry's.
        QCOMPARE(year.dayMoods.value(QDate(2026, 3, 10)).id, u"sad"_qs);
        QCOMPARE(year.dayMoods.value(QDate(2026, 1, 31)).id, u"mine"_qs);
        QCOMPARE(year.dayMoods.value(QDate(2026, 1, 1)).id, u"calm"_qs);
        // Months count from index 0, so 2 is March. The counts are of entries, not days: the
        // morning's "happy" on 10 March counts here although "sad" is that day's mood.
        QCOMPARE(year.monthCounts[2], (QHash<QString, int>{{u"sad"_qs, 1}, {u"happy"_qs, 2}}));
        QCOMPARE(year.monthCounts[0], (QHash<QString, int>{{u"mine"_qs, 1}, {u"calm"_qs, 1}}));
        QVERIFY(year.monthCounts[11].isEmpty());
        // Only the "angry" entry is left for 2025, because the one held as 31 December in UTC
        // belongs to 2026 locally.
        QCOMPARE(moodYear(entries, 2025).dayMoods.size(), 1);
    }

    void wordsAndYears_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("words");
        QTest::newRow("english") << QStringLiteral("A long day, at last.") << qint64(5);
        // An apostrophe or hyphen inside a word doesn't split it: Don't, over-think and it make
        // three.
        QTest::newRow("apostrophes and hyphens") << QStringLiteral("Don't over-think it") << qint64(3);
        QTest::newRow("chinese, a word a character") << QStringLiteral("今天的早餐很好。") << qint64(7);
        // Both rules apply in one text: three Chinese characters, the word Paris and the number 2
        // make five.
        QTest::newRow("mixed") << QStringLiteral("去了 Paris 2 次") << qint64(5);
        QTest::newRow("accents") << QStringLiteral("café crème") << qint64(2);
        QTest::newRow("nothing") << QStringLiteral("  … !") << qint64(0);
    }

    void wordsAndYears()
    {
        QFETCH(QString, text);
        QFETCH(qint64, words);
        QCOMPARE(countWords(text), words);
    }

    void totalsPerYear()
    {
        DiaryEntry titled = written(local(2026, 5, 1), QStringLiteral("happy"), QStringLiteral("one two"));
        titled.title = QStringLiteral("Three");
        const QList<DiaryEntry> entries{titled,
                                        written(local(2026, 1, 1), QStringLiteral("calm"), QStringLiteral("好")),
                                        written(local(2024, 7, 7), QStringLiteral("calm"), QStringLiteral("x y z w"))};
        // Each item holds the year, its entries and its words. The title counts too: "Three" and
        // "one two" give three words, and the single character brings 2026 to four. The newest
        // year comes first, and 2025, which has no entries, gets no item.
        QCOMPARE(yearTotals(entries), (QList<YearTotals>{{2026, 2, 4}, {2024, 1, 4}}));
        // The bounds run from the year of the earliest entry to the year of today. With no entries
        // both are today's year.
        QCOMPARE(insightYearBounds(entries, QDate(2026, 8, 1)), (std::pair{2024, 2026}));
        QCOMPARE(insightYearBounds({}, QDate(2026, 8, 1)), (std::pair{2026, 2026}));
    }

    void moodColoursAreDistinctAndFollowTheTheme()
    {
        QList<DiaryMood> library = DiaryMood::defaults();
        library.append(DiaryMood{QStringLiteral("mine"), QStringLiteral("🌟"), QStringLiteral("Mine"), false, 5});
        library.append(DiaryMood{QStringLiteral("yours"), QStringLiteral("🌙"), QStringLiteral("Yours"), false, 6});
        for (const bool dark : {false, true}) {
            QSet<QRgb> colours;
            for (const DiaryMood& mood : std::as_const(library)) {
                colours.insert(moodColor(mood, library, dark).rgb());
            }
            // The set merges equal colours, so its size falls below the library's as soon as two
            // moods share one. The custom moods are part of the check, in the light and the dark
            // theme.
            QCOMPARE(colours.size(), library.size());
        }
        // Lighter on dark grounds than on light ones.
        const DiaryMood& sad = library.at(3);
        QVERIFY(moodColor(sad, library, true).lightness() > moodColor(sad, library, false).lightness());
    }
};

QTEST_GUILESS_MAIN(TestMoodInsight)
#include "tst_mood_insight.moc"
