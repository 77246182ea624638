/*
 * Picks the entries written on today's calendar day in earlier years and tells how many years ago
 * each was.
 */
#include "features/diary/presentation/models/on_this_day.h"

std::optional<int> onThisDayYearsAgo(QDate day, QDate today)
{
    // Entries of this year or later are left out, so a result is at least 1.
    if (!today.isValid() || !day.isValid() || day.year() >= today.year()) {
        return std::nullopt;
    }
    // An entry of 29 February 2024 shows on 28 February 2025 as 1 year ago, but in 2028 only on
    // the 29th.
    const bool leapDayStandIn = today.month() == 2 && today.day() == 28 && !QDate::isLeapYear(today.year());
    const bool sameDay = day.month() == today.month() && day.day() == today.day();
    const bool leapDay = leapDayStandIn && day.month() == 2 && day.day() == 29;
    if (!sameDay && !leapDay) {
        return std::nullopt;
    }
    return today.year() - day.year();
}

QList<OnThisDayItem> onThisDayEntries(const QList<DiaryEntry>& entries, QDate today)
{
    QList<OnThisDayItem> items;
    for (qsizetype index = 0; index < entries.size(); ++index) {
        if (const std::optional<int> years =
                onThisDayYearsAgo(entries.at(index).createdAt.toLocalTime().date(), today)) {
            items.append({static_cast<int>(index), *years});
        }
    }
    return items;
}
