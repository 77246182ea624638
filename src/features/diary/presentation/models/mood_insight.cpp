/*
 * Works out the figures behind the mood insight from a list of diary entries: the moods of one
 * year, writing streaks, yearly totals, the years on offer and a colour for each mood. The
 * functions keep no changing state and depend only on their arguments, so they can be called in
 * any order. Those that look at dates first turn the creation time into a local calendar day, so
 * an entry written near midnight counts for the same day in all of them.
 */
#include "features/diary/presentation/models/mood_insight.h"

#include <QSet>

#include <algorithm>

namespace {

// Converting before taking the date matters: 23:30 UTC on 31 December is already 1 January of the
// next year at UTC+1.
QDate localDay(const QDateTime& time)
{
    return time.toLocalTime().date();
}

/// Characters of scripts that separate no words with spaces: each counts as a word.
bool isUnspacedScript(char32_t c)
{
    switch (QChar::script(c)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Thai:
    case QChar::Script_Lao:
    case QChar::Script_Khmer:
    case QChar::Script_Myanmar:
        return true;
    default:
        return false;
    }
}

} // namespace

MoodYear moodYear(const QList<DiaryEntry>& entries, int year)
{
    MoodYear result;
    result.year = year;
    QHash<QDate, QDateTime> latest;
    for (const DiaryEntry& entry : entries) {
        const QDate day = localDay(entry.createdAt);
        if (day.year() != year) {
            continue;
        }
        // Months run from 1 to 12 and the array from 0 to 11; a mood not yet seen in the month
        // starts at 0.
        result.monthCounts[static_cast<size_t>(day.month() - 1)][entry.mood.id] += 1;
        const auto seen = latest.constFind(day);
        // The mood follows the creation time, not the list order; of two entries with the same
        // time, the later in the list wins.
        if (seen == latest.constEnd() || entry.createdAt >= *seen) {
            latest.insert(day, entry.createdAt);
            result.dayMoods.insert(day, entry.mood);
        }
    }
    return result;
}

WritingStreaks writingStreaks(const QList<DiaryEntry>& entries, QDate today)
{
    QSet<QDate> days;
    for (const DiaryEntry& entry : entries) {
        days.insert(localDay(entry.createdAt));
    }
    // The set has reduced several entries of one day to one, so neighbours in the sorted list are
    // at least a day apart and the test for "one day later" holds.
    QList<QDate> sorted(days.cbegin(), days.cend());
    std::sort(sorted.begin(), sorted.end());
    WritingStreaks streaks;
    int run = 0;
    for (qsizetype index = 0; index < sorted.size(); ++index) {
        // Entries on the 1st, 2nd and 4th give runs of 1, 2 and 1, so the longest is 2.
        run = (index > 0 && sorted.at(index - 1).addDays(1) == sorted.at(index)) ? run + 1 : 1;
        streaks.longest = std::max(streaks.longest, run);
    }
    // The current run may end yesterday: today is not over yet.
    QDate day = days.contains(today) ? today : today.addDays(-1);
    while (days.contains(day)) {
        ++streaks.current;
        day = day.addDays(-1);
    }
    return streaks;
}

qint64 countWords(const QString& text)
{
    qint64 words = 0;
    bool inWord = false;
    const QList<uint> characters = text.toUcs4();
    for (const uint c : characters) {
        const char32_t character = c;
        if (isUnspacedScript(character)) {
            ++words;
            // No word stays open after such a character, so letters that follow it start a new
            // one: "漢字abc" counts as 3.
            inWord = false;
        } else if (QChar::isLetterOrNumber(character) || QChar::category(character) == QChar::Mark_NonSpacing) {
            if (!inWord) {
                ++words;
                inWord = true;
            }
        } else if (!(inWord && (character == u'\'' || character == u'’' || character == u'-'))) {
            // An apostrophe or hyphen inside a word ("don't", "well-being") keeps it one word.
            inWord = false;
        }
    }
    return words;
}

QList<YearTotals> yearTotals(const QList<DiaryEntry>& entries)
{
    QHash<int, YearTotals> byYear;
    for (const DiaryEntry& entry : entries) {
        const int year = localDay(entry.createdAt).year();
        YearTotals& totals = byYear[year];
        totals.year = year;
        totals.entries += 1;
        totals.words += countWords(entry.title) + countWords(entry.content);
    }
    QList<YearTotals> totals(byYear.cbegin(), byYear.cend());
    std::sort(totals.begin(), totals.end(), [](const YearTotals& a, const YearTotals& b) { return a.year > b.year; });
    return totals;
}

std::pair<int, int> insightYearBounds(const QList<DiaryEntry>& entries, QDate today)
{
    // Starting from this year gives an empty list this year twice, and an entry dated later moves
    // neither end.
    int first = today.year();
    for (const DiaryEntry& entry : entries) {
        first = std::min(first, localDay(entry.createdAt).year());
    }
    return {first, today.year()};
}

QColor moodColor(const DiaryMood& mood, const QList<DiaryMood>& library, bool dark)
{
    // Built-in moods keep hues that read as their feeling: warm for happy, cool for calm, grey
    // for neutral, blue-violet for sad, red for angry.
    static const QHash<QString, int> builtInHues{{QStringLiteral("happy"), 42},
                                                 {QStringLiteral("calm"), 165},
                                                 {QStringLiteral("neutral"), -1},
                                                 {QStringLiteral("sad"), 235},
                                                 {QStringLiteral("angry"), 0}};
    // -2 marks a mood that is not built in; -1 is taken by the grey of the neutral mood.
    int hue = builtInHues.value(mood.id, -2);
    if (hue == -2) {
        // The user's own moods: hues a golden angle apart, in the order of the library.
        const auto found = std::find_if(library.cbegin(), library.cend(),
                                        [&mood](const DiaryMood& candidate) { return candidate.id == mood.id; });
        // A mood missing from the library still gets a place, from 0 to 96, taken from the hash of
        // its id.
        const qsizetype place = found == library.cend() ? qHash(mood.id) % 97 : found - library.cbegin();
        // Places 0, 1 and 2 give the hues 100, 237 and 14 (374 - 360).
        hue = static_cast<int>((place * 137 + 100) % 360);
    }
    if (hue < 0) {
        return dark ? QColor::fromHsl(220, 12, 150) : QColor::fromHsl(220, 10, 160);
    }
    return dark ? QColor::fromHsl(hue, 190, 150) : QColor::fromHsl(hue, 170, 120);
}
