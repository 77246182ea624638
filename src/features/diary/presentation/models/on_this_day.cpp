#include "features/diary/presentation/models/on_this_day.h"

QList<OnThisDayItem> onThisDayEntries(const QList<DiaryEntry>& entries, QDate today)
{
    QList<OnThisDayItem> items;
    if (!today.isValid()) {
        return items;
    }
    const bool leapDayStandIn = today.month() == 2 && today.day() == 28 && !QDate::isLeapYear(today.year());
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const QDate day = entries.at(index).createdAt.toLocalTime().date();
        if (!day.isValid() || day.year() >= today.year()) {
            continue;
        }
        const bool sameDay = day.month() == today.month() && day.day() == today.day();
        const bool leapDay = leapDayStandIn && day.month() == 2 && day.day() == 29;
        if (sameDay || leapDay) {
            items.append({static_cast<int>(index), today.year() - day.year()});
        }
    }
    return items;
}
