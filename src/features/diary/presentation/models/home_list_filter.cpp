/*
 * Decides which diary entries the home list shows for a chosen day, range or search, and derives
 * the date picker's limits and starting values and the filter's texts. All of it works on calendar
 * days in local time. The functions keep no state: the caller passes in the entries, the
 * HomeListState and today's date. The picker helpers expect bounds from resolveSelectableBounds,
 * so that days with entries stay selectable.
 */
#include "features/diary/presentation/models/home_list_filter.h"

#include "app/localization/app_strings.h"
#include "features/diary/presentation/localization/home_strings.h"

#include <QDateTime>
#include <QLocale>

namespace {

// Converts before taking the date, because the stored time may be in another zone: 23:30 UTC on 1
// May counts as 2 May at UTC+8.
QDate localDay(const QDateTime& time)
{
    return time.toLocalTime().date();
}

QDateTime startOf(QDate day)
{
    return QDateTime(day, QTime(0, 0));
}

} // namespace

HomeListState HomeListState::forDay(QDate day)
{
    return HomeListState{CalendarFilterMode::day, day, std::nullopt};
}

HomeListState HomeListState::forRange(DayRange range)
{
    return HomeListState{CalendarFilterMode::range, std::nullopt, range};
}

// Both ends of a range count, so 3 to 5 May keeps three days, and a reversed range matches
// nothing. A day or range mode without its selection lets every entry through.
bool HomeListState::matches(const DiaryEntry& entry) const
{
    switch (mode) {
    case CalendarFilterMode::all:
        return true;
    case CalendarFilterMode::day:
        return !selectedDay || localDay(entry.createdAt) == *selectedDay;
    case CalendarFilterMode::range: {
        if (!selectedRange) {
            return true;
        }
        const QDate day = localDay(entry.createdAt);
        return day >= selectedRange->first && day <= selectedRange->second;
    }
    }
    return true;
}

QList<int> filteredEntryIndexes(const QList<DiaryEntry>& entries, const HomeListState& state)
{
    QList<int> indexes;
    // Only the unfiltered mode knows its result size beforehand; the others grow as they match.
    indexes.reserve(state.mode == CalendarFilterMode::all ? entries.size() : 0);
    for (qsizetype index = 0; index < entries.size(); ++index) {
        if (state.matches(entries[index])) {
            indexes.append(static_cast<int>(index));
        }
    }
    return indexes;
}

QList<int> filteredEntryIndexes(const QList<DiaryEntry>& entries, const HomeListState& state,
                                const std::optional<QSet<QString>>& searchMatches)
{
    // No set means that no search is active, whereas an empty set is a search without hits and
    // gives an empty list. Results follow the order of entries, and the search combines with the
    // date filter.
    if (!searchMatches) {
        return filteredEntryIndexes(entries, state);
    }
    QList<int> indexes;
    indexes.reserve(searchMatches->size());
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const DiaryEntry& entry = entries.at(index);
        if (searchMatches->contains(entry.id) && state.matches(entry)) {
            indexes.append(static_cast<int>(index));
        }
    }
    return indexes;
}

std::optional<QDate> latestEntryDate(const QList<DiaryEntry>& entries)
{
    if (entries.isEmpty()) {
        return std::nullopt;
    }
    // Takes the first entry without comparing dates, so the list must be sorted newest first.
    return localDay(entries.first().createdAt);
}

SelectableDateBounds resolveSelectableBounds(const QList<DiaryEntry>& entries, QDate today)
{
    // For a today in 2024 this spans 1 January 2014 to 31 December 2025. The loop only widens it,
    // so an entry from 2009 moves the start to its own day.
    SelectableDateBounds bounds{QDate(today.year() - 10, 1, 1), QDate(today.year() + 1, 12, 31)};
    for (const DiaryEntry& entry : entries) {
        const QDate day = localDay(entry.createdAt);
        if (day < bounds.first) {
            bounds.first = day;
        }
        if (day > bounds.last) {
            bounds.last = day;
        }
    }
    return bounds;
}

QDate clampDate(QDate day, const SelectableDateBounds& bounds)
{
    return bounds.clamp(day);
}

QDate initialPickerDay(const HomeListState& state, std::optional<QDate> latest, QDate today,
                       const SelectableDateBounds& bounds)
{
    // The selected day wins, then the start of the selected range, then the latest entry, and
    // today is the last resort.
    QDate day = today;
    if (state.selectedDay) {
        day = *state.selectedDay;
    } else if (state.selectedRange) {
        day = state.selectedRange->first;
    } else if (latest) {
        day = *latest;
    }
    return clampDate(day, bounds);
}

DayRange initialPickerRange(const HomeListState& state, std::optional<QDate> latest, QDate today,
                            const SelectableDateBounds& bounds)
{
    if (state.selectedRange) {
        return {clampDate(state.selectedRange->first, bounds), clampDate(state.selectedRange->second, bounds)};
    }
    // Without a range it offers seven days ending on the anchor, both ends included: 10 May gives
    // 4 to 10 May. The start is cut off at the lower bound, which can make the range shorter.
    const QDate last = clampDate(state.selectedDay.value_or(latest.value_or(today)), bounds);
    const QDate first = std::max(last.addDays(-6), bounds.first);
    return {first, last};
}

HomeFilterTexts homeFilterTexts(const HomeListState& state, QDate today, const QLocale& locale)
{
    const HomeStrings strings(locale);
    const AppStrings app(locale);
    // Mode and selection must both be present; otherwise the all-dates label is returned with two
    // empty texts, in line with matches letting everything through.
    if (state.mode == CalendarFilterMode::day && state.selectedDay) {
        const QDateTime day = startOf(*state.selectedDay);
        return {app.formatCalendarSelectionDate(*state.selectedDay, today), strings.entriesForDate(day),
                strings.noEntriesForDate(day)};
    }
    if (state.mode == CalendarFilterMode::range && state.selectedRange) {
        const auto [first, last] = *state.selectedRange;
        // A range of a single day shows that date once instead of "date - date".
        const QString label = first == last ? app.formatCalendarSelectionDate(first, today)
                                            : app.formatCalendarSelectionDate(first, today) % u" - " %
                                                  app.formatCalendarSelectionDate(last, today);
        return {label, strings.entriesForRange(startOf(first), startOf(last)),
                strings.noEntriesForRange(startOf(first), startOf(last))};
    }
    return {strings.allDatesLabel(), QString(), QString()};
}
