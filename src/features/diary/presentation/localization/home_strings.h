#pragma once

#include "app/localization/localized_strings.h"

class QDateTime;

/// The home screen's texts: the entry list, its calendar filter and the titles of a filtered list.
class HomeStrings final : public LocalizedStrings {
public:
    using LocalizedStrings::LocalizedStrings;

    // Home list and calendar filter
    QString allDatesLabel() const;
    QString calendarFilterEmptyHint() const;
    QString clearDateFilter() const;
    QString firstEntryPrompt() const;
    QString noEntriesYet() const;
    QString pickDate() const;
    QString pickDateRange() const;
    QString viewAll() const;

    // Search
    QString searchPlaceholder() const;
    QString searchResultsTitle() const;
    QString noSearchResults(const QString& query) const;
    QString searchEmptyHint() const;
    QString clearSearch() const;
    QString searchFailed(const QString& errorText) const;

    // On this day
    QString onThisDayTitle() const;
    /// "1 year ago", "3 years ago".
    QString yearsAgo(int years) const;

    // Titles of a date filter
    QString entriesForDate(const QDateTime& day) const;
    /// The single-day form when both fall on the same calendar day.
    QString entriesForRange(const QDateTime& start, const QDateTime& end) const;
    QString noEntriesForDate(const QDateTime& day) const;
    /// The single-day form when both fall on the same calendar day.
    QString noEntriesForRange(const QDateTime& start, const QDateTime& end) const;
};
