/*
 * Tests the functions that turn a home-list filter state into matching entry positions, selectable
 * date bounds, picker start values and display texts. Entries are built in local time, and
 * functions that depend on the current day take it as an argument, so a fixed date keeps the
 * expected values stable. The picker test chains several functions: bounds and latest entry date
 * come from the entries first, then go into the picker calls together with the state.
 */
#include "features/diary/presentation/models/home_list_filter.h"

#include <QLocale>
#include <QTest>

// Lets HomeListState be a column of test data. The macro specialises a Qt template, so it has to
// stand at global scope and ahead of the first addColumn that uses the type.
Q_DECLARE_METATYPE(HomeListState)

namespace {

// The id doubles as the title, and in the filter test it spells out the local time, so a failed
// comparison shows at once which moment was wrongly kept or dropped.
DiaryEntry entryAt(const QString& id, const QDateTime& createdAt)
{
    DiaryEntry entry;
    entry.id = id;
    entry.title = id;
    entry.createdAt = createdAt;
    return entry;
}

// Without a zone argument QDateTime uses local time. The default of noon keeps an entry well away
// from midnight where the hour doesn't matter.
QDateTime at(int year, int month, int day, int hour = 12, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// The filter returns positions, not entries. Turning them into ids keeps their order, so the
// comparison checks the order of the result as well as its content. Each index must be valid for
// the same list that was filtered.
QStringList ids(const QList<DiaryEntry>& entries, const QList<int>& indexes)
{
    QStringList result;
    for (int index : indexes) {
        result.append(entries[index].id);
    }
    return result;
}

} // namespace

class TestHomeListFilter final : public QObject {
    Q_OBJECT

private slots:
    void filtersByLocalDay_data()
    {
        QTest::addColumn<HomeListState>("state");
        QTest::addColumn<QStringList>("expected");

        // A default state has no filter, so all six entries come back in their input order.
        QTest::newRow("all") << HomeListState{} << QStringList{"may6-0000", "may5-2359", "may4-0001",
                                                               "may3-2359", "may3-0000", "may2-2359"};
        // Only two minutes separate may4-0001 from may3-2359, yet a filter for 4 May must keep the
        // first and drop the second.
        QTest::newRow("23:59 and 00:01 fall on different days")
            << HomeListState::forDay(QDate(2026, 5, 4)) << QStringList{"may4-0001"};
        // Both 00:00 and 23:59 belong to 3 May, while may2-2359, one minute before the day starts,
        // does not.
        QTest::newRow("the day before") << HomeListState::forDay(QDate(2026, 5, 3))
                                        << QStringList{"may3-2359", "may3-0000"};
        QTest::newRow("range includes both ends") << HomeListState::forRange({QDate(2026, 5, 3), QDate(2026, 5, 5)})
                                                  << QStringList{"may5-2359", "may4-0001", "may3-2359", "may3-0000"};
        // Start and end are the same day and must still match it. Treating the end as exclusive
        // would leave nothing here.
        QTest::newRow("one-day range") << HomeListState::forRange({QDate(2026, 5, 6), QDate(2026, 5, 6)})
                                       << QStringList{"may6-0000"};
        // The mode alone doesn't filter. With day mode set but no day chosen, the result equals
        // the unfiltered list.
        QTest::newRow("day without a selection shows everything")
            << HomeListState{CalendarFilterMode::day, std::nullopt, std::nullopt}
            << QStringList{"may6-0000", "may5-2359", "may4-0001", "may3-2359", "may3-0000", "may2-2359"};
        QTest::newRow("range without a selection shows everything")
            << HomeListState{CalendarFilterMode::range, std::nullopt, std::nullopt}
            << QStringList{"may6-0000", "may5-2359", "may4-0001", "may3-2359", "may3-0000", "may2-2359"};
        QTest::newRow("nothing matches") << HomeListState::forDay(QDate(2025, 5, 4)) << QStringList{};
    }

    void filtersByLocalDay()
    {
        QFETCH(HomeListState, state);
        QFETCH(QStringList, expected);
        // One list serves all the rows. It runs newest first, and the expected ids are written in
        // that same order.
        const QList<DiaryEntry> entries{
            entryAt("may6-0000", at(2026, 5, 6, 0, 0)), entryAt("may5-2359", at(2026, 5, 5, 23, 59)),
            entryAt("may4-0001", at(2026, 5, 4, 0, 1)), entryAt("may3-2359", at(2026, 5, 3, 23, 59)),
            entryAt("may3-0000", at(2026, 5, 3, 0, 0)), entryAt("may2-2359", at(2026, 5, 2, 23, 59)),
        };
        QCOMPARE(ids(entries, filteredEntryIndexes(entries, state)), expected);
    }

    void entriesStoredInUtcBelongToTheirLocalDay()
    {
        // A time stored with another offset still counts on the day it was on the user's clock.
        const QDateTime local = at(2026, 5, 4, 0, 30);
        // In a zone ahead of UTC, half past midnight is still the previous day in UTC. At UTC+8,
        // for example, this entry is held as 16:30 on 3 May but must be found under 4 May.
        const QList<DiaryEntry> entries{entryAt("utc", local.toUTC())};
        QCOMPARE(filteredEntryIndexes(entries, HomeListState::forDay(QDate(2026, 5, 4))).size(), 1);
    }

    void boundsCoverTenYearsBackAndWidenForOldEntries()
    {
        const QDate today(2026, 12, 15);
        // Without entries the bounds run from 1 January ten years back to 31 December of next
        // year: 2026 gives 2016 and 2027.
        QCOMPARE(resolveSelectableBounds({}, today), (SelectableDateBounds{QDate(2016, 1, 1), QDate(2027, 12, 31)}));
        const QList<DiaryEntry> entries{entryAt("future", at(2029, 2, 3)), entryAt("old", at(2014, 6, 9))};
        // An entry outside the default bounds moves that end to its own day, not to the edge of
        // its year: 9 June 2014 at the start and 3 February 2029 at the end.
        QCOMPARE(resolveSelectableBounds(entries, today), (SelectableDateBounds{QDate(2014, 6, 9), QDate(2029, 2, 3)}));
    }

    void pickersOpenWhereTheUserExpects_data()
    {
        QTest::addColumn<HomeListState>("state");
        QTest::addColumn<QList<DiaryEntry>>("entries");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("rangeStart");
        QTest::addColumn<QDate>("rangeEnd");

        const QList<DiaryEntry> newestOnMarch10{entryAt("a", at(2026, 3, 10, 8)), entryAt("b", at(2026, 2, 1))};
        // The last three columns are the day picker's date and the two ends of the range picker.
        // With nothing selected both follow the newest entry, and the range covers seven days
        // counting both ends: 4 to 10 March.
        QTest::newRow("newest entry") << HomeListState{} << newestOnMarch10 << QDate(2026, 3, 10) << QDate(2026, 3, 4)
                                      << QDate(2026, 3, 10);
        // With no entry to start from, today takes the place of the newest entry's day, and the
        // seven-day span ends on it.
        QTest::newRow("no entries: today") << HomeListState{} << QList<DiaryEntry>{} << QDate(2026, 12, 15)
                                           << QDate(2026, 12, 9) << QDate(2026, 12, 15);
        // A selected day wins over the newest entry. The range picker then offers the seven days
        // ending on it, 14 to 20 January.
        QTest::newRow("selected day") << HomeListState::forDay(QDate(2026, 1, 20)) << newestOnMarch10
                                      << QDate(2026, 1, 20) << QDate(2026, 1, 14) << QDate(2026, 1, 20);
        // A selected range is offered whole, not cut to seven days, and the day picker opens on
        // its first day.
        QTest::newRow("selected range") << HomeListState::forRange({QDate(2025, 7, 1), QDate(2025, 7, 30)})
                                        << newestOnMarch10 << QDate(2025, 7, 1) << QDate(2025, 7, 1)
                                        << QDate(2025, 7, 30);
        // The seven-day span never starts before the earliest selectable day.
        QTest::newRow("span cut at the first bound") << HomeListState::forDay(QDate(2016, 1, 3)) << newestOnMarch10
                                                     << QDate(2016, 1, 3) << QDate(2016, 1, 1) << QDate(2016, 1, 3);
    }

    void pickersOpenWhereTheUserExpects()
    {
        QFETCH(HomeListState, state);
        QFETCH(QList<DiaryEntry>, entries);
        QFETCH(QDate, day);
        QFETCH(QDate, rangeStart);
        QFETCH(QDate, rangeEnd);
        const QDate today(2026, 12, 15);
        // The bounds depend on the row's entries. Those of March and February 2026 leave the
        // default start of 1 January 2016, which is what cuts the last row: seven days ending on 3
        // January would begin on 28 December 2015.
        const SelectableDateBounds bounds = resolveSelectableBounds(entries, today);
        const std::optional<QDate> latest = latestEntryDate(entries);
        QCOMPARE(initialPickerDay(state, latest, today, bounds), day);
        QCOMPARE(initialPickerRange(state, latest, today, bounds), (DayRange{rangeStart, rangeEnd}));
    }

    void selectionOutsideTheBoundsIsClamped()
    {
        const SelectableDateBounds bounds{QDate(2016, 1, 1), QDate(2027, 12, 31)};
        QCOMPARE(clampDate(QDate(2010, 5, 5), bounds), QDate(2016, 1, 1));
        QCOMPARE(clampDate(QDate(2030, 5, 5), bounds), QDate(2027, 12, 31));
        QCOMPARE(clampDate(QDate(2020, 5, 5), bounds), QDate(2020, 5, 5));
        // Each end lies outside the bounds on its own side and is clamped separately, so the
        // result is the full selectable range.
        const HomeListState range = HomeListState::forRange({QDate(2010, 5, 5), QDate(2030, 1, 1)});
        QCOMPARE(initialPickerRange(range, std::nullopt, QDate(2026, 12, 15), bounds),
                 (DayRange{QDate(2016, 1, 1), QDate(2027, 12, 31)}));
    }

    void textsFollowTheFilter_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<HomeListState>("state");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("empty");

        // Without a filter only the selection label has text. The section title and the
        // empty-state title are expected to be empty strings.
        QTest::newRow("all") << "en" << HomeListState{} << "All dates"
                             << ""
                             << "";
        // The short label leaves out the year when it is the current one, here 2026 from the date
        // passed by the test. The section and empty-state texts still carry the full date.
        QTest::newRow("day this year") << "en" << HomeListState::forDay(QDate(2026, 5, 3)) << "05-03"
                                       << "Entries on 2026-05-03"
                                       << "No diary entries on 2026-05-03 yet.";
        QTest::newRow("day last year") << "en" << HomeListState::forDay(QDate(2025, 5, 3)) << "2025-05-03"
                                       << "Entries on 2025-05-03"
                                       << "No diary entries on 2025-05-03 yet.";
        // Each end of the label decides on its own whether to show its year: 2025-12-30 keeps it,
        // while 2 January 2026 shrinks to 01-02.
        QTest::newRow("range") << "en" << HomeListState::forRange({QDate(2025, 12, 30), QDate(2026, 1, 2)})
                               << "2025-12-30 - 01-02"
                               << "Entries from 2025-12-30 - 2026-01-02"
                               << "No diary entries in 2025-12-30 - 2026-01-02 yet.";
        // When both ends are the same day, all three texts must match those of a day filter, with
        // no dash and no repeated date.
        QTest::newRow("one-day range reads as a day")
            << "en" << HomeListState::forRange({QDate(2026, 5, 3), QDate(2026, 5, 3)}) << "05-03"
            << "Entries on 2026-05-03"
            << "No diary entries on 2026-05-03 yet.";
        QTest::newRow("zh all") << "zh" << HomeListState{} << "全部日期"
                                << ""
                                << "";
        QTest::newRow("zh range") << "zh" << HomeListState::forRange({QDate(2026, 5, 3), QDate(2026, 5, 5)})
                                  << "05-03 - 05-05"
                                  << "2026-05-03 - 2026-05-05 的日记"
                                  << "2026-05-03 - 2026-05-05 还没有日记。";
    }

    void textsFollowTheFilter()
    {
        QFETCH(QString, language);
        QFETCH(HomeListState, state);
        QFETCH(QString, selection);
        QFETCH(QString, section);
        QFETCH(QString, empty);
        // Any value other than "zh" runs as English, so a mistyped language in a row shows up as a
        // wrong text, not as an error.
        const QLocale locale(language == QLatin1String("zh") ? QLocale::Chinese : QLocale::English);
        const HomeFilterTexts texts = homeFilterTexts(state, QDate(2026, 12, 15), locale);
        QCOMPARE(texts.selectionLabel, selection);
        QCOMPARE(texts.sectionTitle, section);
        QCOMPARE(texts.emptyStateTitle, empty);
    }
};

QTEST_GUILESS_MAIN(TestHomeListFilter)
#include "tst_home_list_filter.moc"
