/*
 * Produces the mood insight page's texts, from fixed headings to short phrases built around a
 * number. Headings go through pick(); phrases turn the number into text first and then add the
 * English or Chinese words around it. English phrases that count things also choose between
 * singular and plural.
 */
#include "features/diary/presentation/localization/insight_strings.h"

#include <QLocale>

QString InsightStrings::title() const
{
    return pick(u"Mood insight", u"心情洞察");
}

// QString::number() adds no group separators, so the year reads "2026" and not "2,026".
QString InsightStrings::yearLabel(int year) const
{
    const QString number = QString::number(year);
    if (isChinese()) {
        return number % u" 年";
    }
    return number;
}

QString InsightStrings::previousYear() const
{
    return pick(u"Previous year", u"上一年");
}

QString InsightStrings::nextYear() const
{
    return pick(u"Next year", u"下一年");
}

QString InsightStrings::yearInPixels() const
{
    return pick(u"Year in pixels", u"心情年历");
}

QString InsightStrings::yearInPixelsHint() const
{
    return pick(u"One square a day, in the colour of that day's mood. Choose a day to see its entries.",
                u"每天一格，颜色代表当天的心情。点选某一天可查看当天的日记。");
}

QString InsightStrings::noEntriesInYear(int year) const
{
    const QString number = QString::number(year);
    if (isChinese()) {
        return number % u" 年还没有日记。";
    }
    return u"No diary entries in " % number % u" yet.";
}

QString InsightStrings::moodsByMonth() const
{
    return pick(u"Moods by month", u"每月心情");
}

QString InsightStrings::writingStreaks() const
{
    return pick(u"Writing streaks", u"连续记录");
}

QString InsightStrings::currentStreak() const
{
    return pick(u"Current streak", u"当前连续");
}

QString InsightStrings::longestStreak() const
{
    return pick(u"Longest streak", u"最长连续");
}

// Only 1 is singular in English, so a streak of 0 reads "0 days".
QString InsightStrings::days(int count) const
{
    const QString number = QString::number(count);
    if (isChinese()) {
        return number % u" 天";
    }
    return number % (count == 1 ? u" day" : u" days");
}

QString InsightStrings::entriesAndWords() const
{
    return pick(u"Entries and words per year", u"每年日记与字数");
}

QString InsightStrings::yearTotals(int entries, qint64 words) const
{
    const QString entryCount = QString::number(entries);
    // The English locale is fixed for both languages, so 3400 becomes "3,400" in the Chinese text
    // too, whatever the system's number format is.
    const QString wordCount = QLocale(QLocale::English).toString(words);
    if (isChinese()) {
        return u"日记 " % entryCount % u" 篇 · " % wordCount % u" 字";
    }
    // Entries and words choose their plural separately: 1 and 250 give "1 entry · 250 words".
    return entryCount % (entries == 1 ? u" entry · " : u" entries · ") % wordCount %
           (words == 1 ? u" word" : u" words");
}

// Months count from 1 to 12. For a number outside that range QLocale returns an empty name, while
// the Chinese branch prints the number unchecked.
QString InsightStrings::monthShort(int month) const
{
    if (isChinese()) {
        return QString::number(month) % u"月";
    }
    return QLocale(QLocale::English).monthName(month, QLocale::ShortFormat);
}
