#pragma once

#include "features/diary/domain/diary_entry.h"

#include <QDate>
#include <QList>

#include <optional>

/// One entry of the "on this day" card: where it is in the list, and how many years ago it was
/// written.
struct OnThisDayItem {
    int index = 0;
    int yearsAgo = 0;

    bool operator==(const OnThisDayItem&) const = default;
};

/// The entries written on today's calendar day in earlier years, in the list's order (newest
/// first, so the fewest years ago first). Days are local calendar days. An entry of 29 February
/// also shows on 28 February of a year without that day, so it comes back every year.
QList<OnThisDayItem> onThisDayEntries(const QList<DiaryEntry>& entries, QDate today);
/// How many years ago an entry written on `day` was, when it belongs to today's card.
std::optional<int> onThisDayYearsAgo(QDate day, QDate today);
