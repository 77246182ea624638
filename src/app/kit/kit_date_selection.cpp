/*
 * Limits days to bounds and keeps a date range in order by moving the other end along.
 */
#include "app/kit/kit_date_selection.h"

QDate DatePickerBounds::clamp(QDate day) const
{
    // An invalid bound leaves its side open.
    if (first.isValid() && day < first) {
        return first;
    }
    if (last.isValid() && day > last) {
        return last;
    }
    return day;
}

KitDateRangeSelection::KitDateRangeSelection(QDate first, QDate last)
    : m_first(first)
    , m_last(last)
{
    // The active field is still start, so 10 May to 3 May becomes 10 May to 10 May.
    setActiveDay(first);
}

bool KitDateRangeSelection::setActiveField(KitRangeField field)
{
    if (field == m_active) {
        return false;
    }
    m_active = field;
    return true;
}

void KitDateRangeSelection::setActiveDay(QDate day)
{
    if (m_active == KitRangeField::start) {
        m_first = day;
        if (m_first > m_last) {
            m_last = m_first;
        }
    } else {
        m_last = day;
        if (m_last < m_first) {
            m_first = m_last;
        }
    }
}
