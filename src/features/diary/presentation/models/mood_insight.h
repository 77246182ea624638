#pragma once

#include "features/diary/domain/diary_entry.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QList>

#include <array>

/// One year of moods: the mood of each day that has entries, and how often each mood was
/// written in each month. Days are local calendar days.
struct MoodYear {
    int year = 0;
    /// The mood of the day's last entry, by day.
    QHash<QDate, DiaryMood> dayMoods;
    /// For each month (0 for January), the number of entries of each mood id.
    std::array<QHash<QString, int>, 12> monthCounts;
};

MoodYear moodYear(const QList<DiaryEntry>& entries, int year);

/// Days in a row with at least one entry, on local calendar days.
struct WritingStreaks {
    /// The run that ends today, or yesterday while today has no entry yet; 0 otherwise.
    int current = 0;
    int longest = 0;

    bool operator==(const WritingStreaks&) const = default;
};

WritingStreaks writingStreaks(const QList<DiaryEntry>& entries, QDate today);

struct YearTotals {
    int year = 0;
    int entries = 0;
    qint64 words = 0;

    bool operator==(const YearTotals&) const = default;
};

/// Entries and words of each year with entries, the newest year first.
QList<YearTotals> yearTotals(const QList<DiaryEntry>& entries);

/// Words of a title and text: each run of letters or digits in scripts written with spaces, and
/// each character of scripts written without them (Chinese, Japanese).
qint64 countWords(const QString& text);

/// The years the insight can show: from the oldest entry's year (or this year) to this year.
std::pair<int, int> insightYearBounds(const QList<DiaryEntry>& entries, QDate today);

/// The colour of a mood's cells and bars: a fixed hue for each built-in mood, and for the user's
/// own moods hues spread by their place in the library; lighter on dark themes.
QColor moodColor(const DiaryMood& mood, const QList<DiaryMood>& library, bool dark);
