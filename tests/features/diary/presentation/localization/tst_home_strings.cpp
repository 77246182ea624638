/*
 * Checks the English and Chinese wording that HomeStrings produces. One table of fixed texts
 * drives the row-based slots, while a list of small lambdas feeds the language check for texts
 * built from dates. The remaining slots run once per language and compare range texts with the
 * single-date texts and with literal wording. Qt Test runs a slot ending in _data before the slot
 * it is named after, so the rows exist by the time QFETCH reads them.
 */
#include "features/diary/presentation/localization/home_strings.h"
#include "support/strings_test_support.h"

#include <QTest>

using namespace testing;

namespace {

// Every fixed text, worded exactly as the product shows it.
const FixedText<HomeStrings> allFixedTexts[] = {
    {"allDatesLabel", &HomeStrings::allDatesLabel, u"All dates", u"全部日期"},
    {"calendarFilterEmptyHint", &HomeStrings::calendarFilterEmptyHint,
     u"Try another date, or clear the filter to view all diary entries.",
     u"可以换个日期试试，或清除筛选查看全部日记。"},
    {"clearDateFilter", &HomeStrings::clearDateFilter, u"Clear filter", u"清除筛选"},
    {"firstEntryPrompt", &HomeStrings::firstEntryPrompt, u"Start with your first diary entry.",
     u"开始写第一篇日记吧。"},
    {"pickDate", &HomeStrings::pickDate, u"Choose date", u"选择日期"},
    {"pickDateRange", &HomeStrings::pickDateRange, u"Choose range", u"选择范围"},
    {"viewAll", &HomeStrings::viewAll, u"View all", u"查看全部"},
    {"noEntriesYet", &HomeStrings::noEntriesYet, u"No entries yet. Start with your first note.",
     u"还没有日记，先从第一篇开始吧。"},
};

// Pairs a name with a call instead of a finished string, so no text is built until a HomeStrings
// object is passed in.
ComposedSamples<HomeStrings> composedSamples()
{
    // The two moments fall on different days, so the range samples produce the wording with both
    // dates. The lambdas copy them because they are returned and outlive these locals.
    const QDateTime start = at(2024, 3, 5, 9, 0);
    const QDateTime end = at(2024, 3, 7, 21, 30);
    return {
        {QStringLiteral("entriesForDate"),
         [start](const HomeStrings& s) {
             return s.entriesForDate(start);
         }},
        {QStringLiteral("entriesForRange"),
         [start, end](const HomeStrings& s) {
             return s.entriesForRange(start, end);
         }},
        {QStringLiteral("noEntriesForDate"),
         [start](const HomeStrings& s) {
             return s.noEntriesForDate(start);
         }},
        {QStringLiteral("noEntriesForRange"),
         [start, end](const HomeStrings& s) {
             return s.noEntriesForRange(start, end);
         }},
    };
}

} // namespace

class TestHomeStrings final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixedTexts_data() { addFixedTextRows(allFixedTexts); }
    void fixedTexts() { compareFixedText(allFixedTexts); }
    void fixedTextsAreInTheirLanguage() { verifyFixedTextsAreInTheirLanguage(allFixedTexts); }

    void composedTextsAreInTheirLanguage() { verifyComposedTextsAreInTheirLanguage(composedSamples()); }

    void rangesOfOneDayReadAsThatDay_data()
    {
        // The flag picks both the language of the strings object and the literal expected from it.
        QTest::addColumn<bool>("chinese");
        QTest::newRow("en") << false;
        QTest::newRow("zh") << true;
    }

    void rangesOfOneDayReadAsThatDay()
    {
        QFETCH(bool, chinese);
        const HomeStrings strings = stringsIn<HomeStrings>(chinese);
        const QDateTime morning = at(2024, 3, 5, 9, 0);
        const QDateTime evening = at(2024, 3, 5, 21, 30);
        // These two comparisons tie the range wording to the single-date wording; the literals
        // below then pin what that shared wording is.
        QCOMPARE(strings.entriesForRange(morning, evening), strings.entriesForDate(morning));
        QCOMPARE(strings.noEntriesForRange(morning, evening), strings.noEntriesForDate(morning));
        QCOMPARE(strings.entriesForDate(morning),
                 chinese ? QStringLiteral("2024-03-05 的日记") : QStringLiteral("Entries on 2024-03-05"));
        // Uses the evening moment where the line above used the morning one: the time of day must
        // not reach the text.
        QCOMPARE(strings.noEntriesForDate(evening), chinese ? QStringLiteral("2024-03-05 还没有日记。")
                                                            : QStringLiteral("No diary entries on 2024-03-05 yet."));
    }

    void rangesOfSeveralDaysShowBothEnds_data() { rangesOfOneDayReadAsThatDay_data(); }

    void rangesOfSeveralDaysShowBothEnds()
    {
        QFETCH(bool, chinese);
        const HomeStrings strings = stringsIn<HomeStrings>(chinese);
        // One minute apart, yet on two calendar days.
        const QDateTime start = at(2024, 3, 5, 23, 59);
        // Midnight already belongs to the new day. Counting elapsed whole days would give 0 here,
        // so the range has to be judged by calendar date.
        const QDateTime end = at(2024, 3, 6, 0, 0);
        const QString range = QStringLiteral("2024-03-05 - 2024-03-06");
        QCOMPARE(strings.entriesForRange(start, end),
                 chinese ? range + QStringLiteral(" 的日记") : QStringLiteral("Entries from ") + range);
        // Where operator+ yields a QStringBuilder, joining two parts and joining three give
        // different types, so the QString casts give both branches of the conditional one type.
        QCOMPARE(strings.noEntriesForRange(start, end),
                 chinese ? QString(range + QStringLiteral(" 还没有日记。"))
                         : QString(QStringLiteral("No diary entries in ") + range + QStringLiteral(" yet.")));
    }
};

QTEST_GUILESS_MAIN(TestHomeStrings)
#include "tst_home_strings.moc"
