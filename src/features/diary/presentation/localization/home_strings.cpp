/*
 * Produces the home screen's texts in English or Chinese. Fixed texts hand both literals to
 * pick(), while texts with a value inside branch on isChinese(), because the value sits at a
 * different place in each language. Dates are formatted by a temporary AppStrings built from the
 * same locale, so date and sentence match. The two range titles first test for a single day and
 * then hand over to their single-day counterparts.
 */
#include "features/diary/presentation/localization/home_strings.h"

#include "app/localization/app_strings.h"

#include <QDateTime>

namespace {

// Compares calendar dates and ignores the time: 08:00 and 23:30 on one day match, 23:59 and 00:01
// on the next day do not.
bool sameDay(const QDateTime& first, const QDateTime& second)
{
    return first.date() == second.date();
}

} // namespace

// Home list and calendar filter

QString HomeStrings::allDatesLabel() const
{
    return pick(u"All dates", u"全部日期");
}

QString HomeStrings::calendarFilterEmptyHint() const
{
    return pick(u"Try another date, or clear the filter to view all diary entries.",
                u"可以换个日期试试，或清除筛选查看全部日记。");
}

QString HomeStrings::clearDateFilter() const
{
    return pick(u"Clear filter", u"清除筛选");
}

QString HomeStrings::firstEntryPrompt() const
{
    return pick(u"Start with your first diary entry.", u"开始写第一篇日记吧。");
}

QString HomeStrings::noEntriesYet() const
{
    return pick(u"No entries yet. Start with your first note.", u"还没有日记，先从第一篇开始吧。");
}

QString HomeStrings::pickDate() const
{
    return pick(u"Choose date", u"选择日期");
}

QString HomeStrings::pickDateRange() const
{
    return pick(u"Choose range", u"选择范围");
}

QString HomeStrings::viewAll() const
{
    return pick(u"View all", u"查看全部");
}

// Titles of a date filter

QString HomeStrings::searchPlaceholder() const
{
    return pick(u"Search entries", u"搜索日记");
}

QString HomeStrings::searchResultsTitle() const
{
    return pick(u"Search results", u"搜索结果");
}

// The query is concatenated as it stands instead of going through arg(), so a search for "%1" is
// shown literally.
QString HomeStrings::noSearchResults(const QString& query) const
{
    if (isChinese()) {
        return u"没有与“" % query % u"”匹配的日记。";
    }
    return u"No diary entries match “" % query % u"”.";
}

QString HomeStrings::searchEmptyHint() const
{
    return pick(u"Try other words, or clear the search to view all diary entries.",
                u"可以换个词试试，或清除搜索查看全部日记。");
}

QString HomeStrings::clearSearch() const
{
    return pick(u"Clear search", u"清除搜索");
}

// The error text goes last and unchanged; an empty one leaves just the prefix with its colon.
QString HomeStrings::searchFailed(const QString& errorText) const
{
    if (isChinese()) {
        return u"搜索失败：" % errorText;
    }
    return u"Search failed: " % errorText;
}

QString HomeStrings::onThisDayTitle() const
{
    return pick(u"On this day", u"那年今日");
}

// Only exactly 1 takes the English singular, so 0 gives "0 years ago". Chinese has no plural form
// and needs no such test: 3 gives "3 年前".
QString HomeStrings::yearsAgo(int years) const
{
    const QString number = QString::number(years);
    if (isChinese()) {
        return number % u" 年前";
    }
    return number % (years == 1 ? u" year ago" : u" years ago");
}

QString HomeStrings::entriesForDate(const QDateTime& day) const
{
    const QString date = AppStrings(locale()).formatDay(day);
    if (isChinese()) {
        return date % u" 的日记";
    }
    return u"Entries on " % date;
}

QString HomeStrings::entriesForRange(const QDateTime& start, const QDateTime& end) const
{
    // Without this test a range picked as one day would read as a span from a date to itself.
    if (sameDay(start, end)) {
        return entriesForDate(start);
    }
    const QString range = AppStrings(locale()).dateRangeLabel(start, end);
    if (isChinese()) {
        return range % u" 的日记";
    }
    return u"Entries from " % range;
}

QString HomeStrings::noEntriesForDate(const QDateTime& day) const
{
    const QString date = AppStrings(locale()).formatDay(day);
    if (isChinese()) {
        return date % u" 还没有日记。";
    }
    return u"No diary entries on " % date % u" yet.";
}

// Has to use the same single-day test as entriesForRange(), so that the title and the empty
// message describe one filter in the same form.
QString HomeStrings::noEntriesForRange(const QDateTime& start, const QDateTime& end) const
{
    if (sameDay(start, end)) {
        return noEntriesForDate(start);
    }
    const QString range = AppStrings(locale()).dateRangeLabel(start, end);
    if (isChinese()) {
        return range % u" 还没有日记。";
    }
    return u"No diary entries in " % range % u" yet.";
}
