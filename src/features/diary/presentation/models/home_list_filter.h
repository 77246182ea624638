#pragma once

#include "app/kit/kit_date_selection.h"
#include "features/diary/domain/diary_entry.h"

#include <QDate>
#include <QList>
#include <QSet>

#include <optional>
#include <utility>

class QLocale;

/// Which entries the home list shows: all of them, one calendar day, or a range of days.
enum class CalendarFilterMode { all, day, range };

/// The earliest and latest day the date pickers offer.
using SelectableDateBounds = DatePickerBounds;

using DayRange = std::pair<QDate, QDate>;

/// The home list's filter. Days are local calendar days; an entry belongs to the day of its
/// creation time in local time.
struct HomeListState {
    CalendarFilterMode mode = CalendarFilterMode::all;
    std::optional<QDate> selectedDay;
    std::optional<DayRange> selectedRange;

    static HomeListState forDay(QDate day);
    static HomeListState forRange(DayRange range);

    /// Whether the entry passes. A day or range mode without its selection lets every entry pass.
    bool matches(const DiaryEntry& entry) const;

    bool operator==(const HomeListState&) const = default;
};

/// The indexes of the entries that pass the filter, in the input order.
QList<int> filteredEntryIndexes(const QList<DiaryEntry>& entries, const HomeListState& state);
/// The same, narrowed to the ids a search found (all of them pass without a search).
QList<int> filteredEntryIndexes(const QList<DiaryEntry>& entries, const HomeListState& state,
                                const std::optional<QSet<QString>>& searchMatches);

/// The date of the first (newest) entry of a newest-first list; nothing for an empty list.
std::optional<QDate> latestEntryDate(const QList<DiaryEntry>& entries);

/// From 1 January ten years before today's year to 31 December of the next year, widened so
/// that every entry's day lies inside.
SelectableDateBounds resolveSelectableBounds(const QList<DiaryEntry>& entries, QDate today);

/// The day raised to the first bound when earlier and lowered to the last when later.
QDate clampDate(QDate day, const SelectableDateBounds& bounds);

/// The day the day picker opens on: the selected day, else the first day of the selected range,
/// else the newest entry's day, else today; kept within the bounds.
QDate initialPickerDay(const HomeListState& state, std::optional<QDate> latest, QDate today,
                       const SelectableDateBounds& bounds);

/// The range the range picker opens on: the selected range; else the seven days ending on the
/// selected day (or the newest entry's day, or today), never starting before the first bound.
DayRange initialPickerRange(const HomeListState& state, std::optional<QDate> latest, QDate today,
                            const SelectableDateBounds& bounds);

/// The texts that follow from the filter, in the language of the locale.
struct HomeFilterTexts {
    /// The heading of the filter card: all dates, a day, or "first - last".
    QString selectionLabel;
    /// The title above the list; empty when every entry is shown.
    QString sectionTitle;
    /// The empty state's title when entries exist but none passes; empty when every entry is shown.
    QString emptyStateTitle;
};

HomeFilterTexts homeFilterTexts(const HomeListState& state, QDate today, const QLocale& locale);
