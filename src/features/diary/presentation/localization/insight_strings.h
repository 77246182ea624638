#pragma once

#include "app/localization/localized_strings.h"

/// The mood insight page's texts.
class InsightStrings final : public LocalizedStrings {
public:
    using LocalizedStrings::LocalizedStrings;

    QString title() const;
    /// "2026" / "2026 年".
    QString yearLabel(int year) const;
    QString previousYear() const;
    QString nextYear() const;
    QString yearInPixels() const;
    QString yearInPixelsHint() const;
    QString noEntriesInYear(int year) const;
    QString moodsByMonth() const;
    QString writingStreaks() const;
    QString currentStreak() const;
    QString longestStreak() const;
    /// "1 day", "12 days" / "12 天".
    QString days(int count) const;
    QString entriesAndWords() const;
    /// "12 entries · 3,400 words" / "日记 12 篇 · 3,400 字".
    QString yearTotals(int entries, qint64 words) const;
    /// The short month name: "Jan" / "1月".
    QString monthShort(int month) const;
};
