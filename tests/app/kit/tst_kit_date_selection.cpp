/*
 * Checks the day arithmetic behind a date picker, with no window involved: clamping a day into
 * bounds, and a range of two days of which one field is active. The range tests build a range in
 * May 2025, pick the active field, set its day and read both ends back. The rule they hold in
 * place is that the first day does not come after the last, whichever field moves.
 */
#include "app/kit/kit_date_selection.h"

#include <QTest>

namespace {

QDate may(int day)
{
    return QDate(2025, 5, day);
}

} // namespace

// Lets the enum be a test data column for addColumn and QFETCH; the macro specialises a Qt
// template, so it has to stand outside the unnamed namespace and the class.
Q_DECLARE_METATYPE(KitRangeField)

class TestKitDateSelection final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void boundsClampADay_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("inside") << may(10) << may(10);
        QTest::newRow("first") << may(3) << may(3);
        QTest::newRow("last") << may(20) << may(20);
        QTest::newRow("before") << QDate(2013, 1, 1) << may(3);
        QTest::newRow("after") << QDate(2030, 1, 1) << may(20);
    }

    void boundsClampADay()
    {
        QFETCH(QDate, day);
        QFETCH(QDate, expected);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments. Both bounds count as inside, so 3 May and 20 May come back unchanged.
        QCOMPARE((DatePickerBounds{may(3), may(20)}.clamp(day)), expected);
    }

    void rangeStartsOnTheStartField()
    {
        const KitDateRangeSelection selection(may(4), may(10));
        QCOMPARE(selection.activeField(), KitRangeField::start);
        QCOMPARE(selection.activeDay(), may(4));
        QCOMPARE(selection.first(), may(4));
        QCOMPARE(selection.last(), may(10));
    }

    void aRangeGivenBackwardsBecomesItsFirstDay()
    {
        const KitDateRangeSelection selection(may(10), may(4));
        // The first day given wins: 10 May to 4 May is not swapped round, it shrinks to the single
        // day 10 May.
        QCOMPARE(selection.first(), may(10));
        QCOMPARE(selection.last(), may(10));
    }

    // Each row sets the day of one field on the range 4 May - 10 May.
    void settingTheActiveDayNeverInvertsTheRange_data()
    {
        QTest::addColumn<KitRangeField>("field");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::newRow("start earlier") << KitRangeField::start << may(1) << may(1) << may(10);
        QTest::newRow("start inside") << KitRangeField::start << may(7) << may(7) << may(10);
        QTest::newRow("start on the end") << KitRangeField::start << may(10) << may(10) << may(10);
        QTest::newRow("start after the end drags the end") << KitRangeField::start << may(12) << may(12) << may(12);
        QTest::newRow("end later") << KitRangeField::end << may(20) << may(4) << may(20);
        QTest::newRow("end inside") << KitRangeField::end << may(6) << may(4) << may(6);
        QTest::newRow("end on the start") << KitRangeField::end << may(4) << may(4) << may(4);
        QTest::newRow("end before the start drags the start") << KitRangeField::end << may(2) << may(2) << may(2);
    }

    void settingTheActiveDayNeverInvertsTheRange()
    {
        QFETCH(KitRangeField, field);
        QFETCH(QDate, day);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        KitDateRangeSelection selection(may(4), may(10));
        selection.setActiveField(field);
        selection.setActiveDay(day);
        QCOMPARE(selection.first(), first);
        QCOMPARE(selection.last(), last);
        // Dragging the other end along must not change the active field: with the end set to 2 May
        // the range is 2 May to 2 May, and the end is still active.
        QCOMPARE(selection.activeField(), field);
        QCOMPARE(selection.activeDay(), day);
        QVERIFY(selection.first() <= selection.last());
    }

    void switchingFieldsPutsTheWheelOnThatFieldsDay()
    {
        KitDateRangeSelection selection(may(4), may(10));
        // The result tells whether the active field changed; a new selection is already on the
        // start, so asking for it again gives false.
        QVERIFY(!selection.setActiveField(KitRangeField::start));
        QVERIFY(selection.setActiveField(KitRangeField::end));
        QCOMPARE(selection.activeDay(), may(10));
        // A start moved past the end, then a switch: the wheel stands on the dragged end.
        QVERIFY(selection.setActiveField(KitRangeField::start));
        selection.setActiveDay(may(15));
        QVERIFY(selection.setActiveField(KitRangeField::end));
        QCOMPARE(selection.activeDay(), may(15));
        // Moving the end later leaves the start alone, so the range is now 15 to 18 May.
        selection.setActiveDay(may(18));
        QVERIFY(selection.setActiveField(KitRangeField::start));
        QCOMPARE(selection.activeDay(), may(15));
        QCOMPARE(selection.last(), may(18));
    }
};

QTEST_GUILESS_MAIN(TestKitDateSelection)
#include "tst_kit_date_selection.moc"
