#pragma once

#include <QDate>

/// The earliest and latest days a date picker offers, both included.
struct DatePickerBounds {
    QDate first;
    QDate last;

    /// The day raised to first when earlier and lowered to last when later.
    QDate clamp(QDate day) const;

    bool operator==(const DatePickerBounds&) const = default;
};

/// The end of a range that the range picker is editing.
enum class KitRangeField { start, end };

/// The working state of the range picker: the first and last day and the field being edited.
/// It keeps the range in order whatever the wheel does: moving the start past the end drags the
/// end along, and moving the end before the start drags the start along. A plain value, so the
/// rules can be checked without any widget.
class KitDateRangeSelection final {
public:
    /// Starts on the start field. A first day after the last is taken as a one-day range on the
    /// first day, the same rule as a wheel that moved the start past the end.
    KitDateRangeSelection(QDate first, QDate last);

    QDate first() const { return m_first; }
    QDate last() const { return m_last; }
    KitRangeField activeField() const { return m_active; }
    /// The day of the active field: where the wheel stands.
    QDate activeDay() const { return m_active == KitRangeField::start ? m_first : m_last; }

    /// Makes field the one the wheel edits. Returns whether that changed the field, in which
    /// case the wheel starts afresh on activeDay().
    bool setActiveField(KitRangeField field);
    /// Sets the active field's day (as the wheel moved), keeping the range in order.
    void setActiveDay(QDate day);

    bool operator==(const KitDateRangeSelection&) const = default;

private:
    QDate m_first;
    QDate m_last;
    KitRangeField m_active = KitRangeField::start;
};
