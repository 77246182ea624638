/*
 * Drives the date wheels and the bottom sheets built on them with key, mouse and wheel events, and
 * checks dates, layout, colours and answers. The sheet tests follow one path: show a window, ask
 * QtModalDialogs for a day or a range, find the sheet among the window's children, work its wheels
 * and buttons, then wait for the returned future. Turning a wheel changes the sheet's selection
 * but leaves the future open; saving, cancelling or closing finishes it. The applied theme is
 * shared by the whole process, so it is set again before each test.
 */
#include "app/kit/kit_date_wheel_picker.h"
#include "app/kit/kit_picker_sheet.h"
#include "app/kit/kit_pressable.h"
#include "app/kit/kit_range_field_button.h"
#include "app/localization/app_strings.h"
#include "app/modal_dialogs.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "support/animation_driver.h"
#include "support/test_support.h"
#include "support/widget_test_support.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>

using namespace testing;

// The data tables below carry presets as a column, which QTest stores and fetches by way of the
// type's QMetaType.
Q_DECLARE_METATYPE(DiaryThemePreset)

namespace {

// Shared by the sheet tests. Both ends count as selectable days: a picker asked for a later day
// starts on 31 December 2026, and one asked for an earlier day on 1 January 2015.
const DatePickerBounds bounds{QDate(2015, 1, 1), QDate(2026, 12, 31)};

QLocale chinese()
{
    return QLocale(QLocale::Chinese, QLocale::China);
}

/// A window the sheets open over, shown and exposed.
struct ShownWindow {
    // The locale has to be on the window before a sheet is opened, because the sheets are expected
    // to take their language and wheel order from the window they open over.
    explicit ShownWindow(QSize size = {480, 760}, const QLocale& locale = QLocale(QLocale::English))
    {
        window.setLocale(locale);
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
};

// The sheet is looked up by type straight after the dialog call, so that call must already have
// created it as a child of the window. Null means either no such sheet or one that was not exposed
// in time; a single check of the result covers both. The caller does not own the pointer.
template <typename Sheet>
Sheet* openSheet(QWidget& window)
{
    auto* sheet = window.findChild<Sheet*>();
    if (sheet && !QTest::qWaitForWindowExposed(sheet)) {
        return nullptr;
    }
    return sheet;
}

// The angle is in eighths of a degree, as Qt counts it: 120 is one notch of a common mouse wheel
// and 60 half a notch. Positive values turn away from the user.
void turnMouseWheel(QWidget* widget, int angle)
{
    const QPointF centre = QRectF(widget->rect()).center();
    // The pixel delta stays empty and there is no scroll phase, as with a plain mouse wheel, so
    // the widget has nothing but the angle to go by.
    QWheelEvent event(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

/// Presses at the middle of the wheel, moves by dy in small steps and lets go.
void dragWheel(QWidget* widget, int dy)
{
    const QPoint start = widget->rect().center();
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, start);
    // The offset is a fraction of the whole distance, not a sum of rounded steps, so integer
    // division loses nothing at the end: dy = 100 gives 16, 33, 50, 66, 83 and then exactly 100,
    // the point where the button is released.
    const int steps = 6;
    for (int i = 1; i <= steps; ++i) {
        // A move has no button of its own but names the left one as held, which is how Qt reports
        // a drag. It goes straight to the widget, so it arrives even when the position lies far
        // outside it.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, dy * i / steps)),
                         widget->mapToGlobal(QPointF(start + QPoint(0, dy * i / steps))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, start + QPoint(0, dy));
}

// The wording may depend on today's date, so the expected text is worked out when the test runs
// instead of being written down as a constant.
QString selectionLabel(QDate day, bool inChinese = false)
{
    return AppStrings(inChinese ? chinese() : QLocale(QLocale::English))
        .formatCalendarSelectionDate(day, QDate::currentDate());
}

/// Where the pictures of the sheets go for a look by eye, when QUENLOW_PICTURE_DIR names a folder.
void keepPicture(const QImage& image, const QString& name)
{
    // An unset variable reads as an empty string, and then nothing is written. Otherwise the
    // folder is created with its missing parents; a picture that fails to save does not change the
    // test's result.
    const QString folder = qEnvironmentVariable("QUENLOW_PICTURE_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        image.save(QDir(folder).filePath(name + u".png"));
    }
}

/// No text of the sheet is cut: every label, button, field and wheel got at least the width its
/// text needs.
void verifyNothingClipped(const QWidget* sheet)
{
    for (const auto* label : sheet->findChildren<QLabel*>()) {
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
    }
    // A button too narrow for its label shows a shortened one, so comparing the displayed label
    // with the full text catches a cut that the width alone might miss.
    for (const auto* button : sheet->findChildren<KitActionButton*>()) {
        QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
        QCOMPARE(button->displayedLabel(), button->text());
    }
    for (const auto* field : sheet->findChildren<KitRangeFieldButton*>()) {
        QVERIFY2(field->width() >= field->sizeHint().width(), qPrintable(field->caption()));
        QVERIFY(field->height() >= field->sizeHint().height());
    }
    // Wheels are held to their minimum size hint, not their preferred one: they share the width of
    // the sheet and may be narrower than they would like, as long as their texts fit.
    for (const auto* wheel : sheet->findChildren<KitWheelColumn*>()) {
        QVERIFY2(wheel->width() >= wheel->minimumSizeHint().width(), qPrintable(wheel->accessibleName()));
    }
}

} // namespace

// QTest runs each private slot as a test, once per row when a slot of the same name ending in
// _data fills a table. init() and cleanup() run around every such row, so rows do not inherit each
// other's theme or sheets.
class TestKitPickerSheet final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { applyDiaryTheme(buildDiaryTheme(DiaryThemePreset::daylight)); }

    // topLevelWidgets() returns its list by value, so deleting a sheet does not alter the list
    // being walked. Sheets count as top-level widgets even when they have a parent, because they
    // are windows.
    void cleanup()
    {
        // No sheet outlives its test.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<KitPickerSheet*>(widget)) {
                delete widget;
            }
        }
    }

    // Wheels

    void wheelTurnsByKeysMouseWheelDragAndClick()
    {
        KitWheelColumn wheel;
        wheel.resize(80, KitDateWheelPicker::pickerHeight);
        QStringList items;
        for (int i = 0; i < 20; ++i) {
            items.append(QString::number(i));
        }
        // Twenty items with number 10 in front leave room on both sides, so the single steps and
        // the page steps of five are not cut short by an end. The signal is connected afterwards,
        // so this first fill is not in the list.
        wheel.setItems(items, 10);
        QList<int> reported;
        connect(&wheel, &KitWheelColumn::currentIndexChanged, &wheel, [&](int index) { reported.append(index); });

        QTest::keyClick(&wheel, Qt::Key_Down);
        QCOMPARE(wheel.currentIndex(), 11);
        QTest::keyClick(&wheel, Qt::Key_Up);
        QTest::keyClick(&wheel, Qt::Key_Up);
        QCOMPARE(wheel.currentIndex(), 9);
        // A page is five items: 9 becomes 14 and comes back to 9.
        QTest::keyClick(&wheel, Qt::Key_PageDown);
        QCOMPARE(wheel.currentIndex(), 14);
        QTest::keyClick(&wheel, Qt::Key_PageUp);
        QCOMPARE(wheel.currentIndex(), 9);
        QTest::keyClick(&wheel, Qt::Key_End);
        QCOMPARE(wheel.currentIndex(), 19);
        // At an end the wheel stops and reports nothing new.
        QTest::keyClick(&wheel, Qt::Key_PageDown);
        QCOMPARE(wheel.currentIndex(), 19);
        QTest::keyClick(&wheel, Qt::Key_Home);
        QCOMPARE(wheel.currentIndex(), 0);
        QTest::keyClick(&wheel, Qt::Key_Up);
        QCOMPARE(wheel.currentIndex(), 0);
        // Nine key presses give seven reports: Page Down on the last item and Up on the first one
        // change nothing and so stay silent.
        QCOMPARE(reported, (QList<int>{11, 10, 9, 14, 9, 19, 0}));

        // Puts the wheel back on item 10 for the mouse part. Reports from here up to the first
        // drag are not looked at; the list is emptied before it.
        wheel.setItems(items, 10);
        // Away from the user: earlier items come down; half notches add up.
        turnMouseWheel(&wheel, 120);
        QCOMPARE(wheel.currentIndex(), 9);
        turnMouseWheel(&wheel, -240);
        QCOMPARE(wheel.currentIndex(), 11);
        // Half a notch must be remembered without moving the wheel. The second half completes the
        // notch, -60 - 60 = -120, and brings one later item: 11 becomes 12.
        turnMouseWheel(&wheel, -60);
        QCOMPARE(wheel.currentIndex(), 11);
        turnMouseWheel(&wheel, -60);
        QCOMPARE(wheel.currentIndex(), 12);

        // Dragging up by three rows brings three later items onto the band, reported once.
        reported.clear();
        dragWheel(&wheel, -3 * KitWheelColumn::itemHeight);
        QCOMPARE(wheel.currentIndex(), 15);
        // The drag passes over items 13 and 14 on its way from 12 to 15, but listeners hear of the
        // resting place alone.
        QCOMPARE(reported, QList<int>{15});
        // Downwards brings earlier items: two rows take 15 to 13. The 5 extra pixels are too few
        // to reach a further row, so the wheel settles on the nearest one.
        dragWheel(&wheel, 2 * KitWheelColumn::itemHeight + 5);
        QCOMPARE(wheel.currentIndex(), 13);
        // Dragged far beyond the first item, it stops there.
        dragWheel(&wheel, 40 * KitWheelColumn::itemHeight);
        QCOMPARE(wheel.currentIndex(), 0);

        // A click on the row below the band brings that item onto it.
        QTest::mouseClick(&wheel, Qt::LeftButton, Qt::NoModifier,
                          QPoint(40, KitDateWheelPicker::pickerHeight / 2 + KitWheelColumn::itemHeight));
        // The band lies at half the height, so a point one row height lower is on the next item: 0
        // becomes 1. Press and release at the same spot must count as a click and not as a drag of
        // no length.
        QCOMPARE(wheel.currentIndex(), 1);
        // Each item's text equals its index here, so the description "1" shows that it follows the
        // current item.
        QCOMPARE(wheel.accessibleDescription(), QStringLiteral("1"));
    }

    // The month and day counts are those of the wheels after clamping. On 20 November 2024 there
    // remain November and December, and the days 20 to 30, which are 11. On 10 February 2026 there
    // are January and February, and the days 1 to 10. A year and month wholly inside the bounds
    // offer all 12 months and 28 days.
    void datePickerOffersOnlyDaysWithinTheBounds_data()
    {
        QTest::addColumn<QDate>("initial");
        QTest::addColumn<QDate>("shown");
        QTest::addColumn<int>("months");
        QTest::addColumn<int>("days");
        const DatePickerBounds narrow{QDate(2024, 11, 20), QDate(2026, 2, 10)};
        QTest::newRow("before the first day") << QDate(2020, 6, 1) << narrow.first << 2 << 11;
        QTest::newRow("after the last day") << QDate(2030, 1, 1) << narrow.last << 2 << 10;
        QTest::newRow("inside") << QDate(2025, 2, 14) << QDate(2025, 2, 14) << 12 << 28;
        // 29 February 2024 is a real day but lies before the first one allowed, so it is clamped
        // like any other early date.
        QTest::newRow("leap day") << QDate(2024, 2, 29) << narrow.first << 2 << 11;
    }

    void datePickerOffersOnlyDaysWithinTheBounds()
    {
        QFETCH(QDate, initial);
        QFETCH(QDate, shown);
        QFETCH(int, months);
        QFETCH(int, days);
        KitDateWheelPicker picker;
        // These must be the same bounds as in the data table, whose expected values are worked out
        // from them. They are set first, so that the date that follows is clamped against them.
        picker.setBounds({QDate(2024, 11, 20), QDate(2026, 2, 10)});
        picker.setDate(initial);
        QCOMPARE(picker.date(), shown);
        QCOMPARE(picker.yearWheel()->items(),
                 (QStringList{QStringLiteral("2024"), QStringLiteral("2025"), QStringLiteral("2026")}));
        QCOMPARE(picker.monthWheel()->items().size(), months);
        QCOMPARE(picker.dayWheel()->items().size(), days);

        // No turn of any wheel gets out of the bounds.
        for (KitWheelColumn* wheel : picker.wheelsInOrder()) {
            // The keys build on one another instead of starting from the row's date each time, so
            // the bounds are tested from several dates. Taking 14 February 2025 to the year 2024,
            // for instance, would land before 20 November 2024, and the picker has to pull the
            // date back in.
            for (Qt::Key key : {Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown}) {
                QTest::keyClick(wheel, key);
                QVERIFY2(picker.date() >= picker.bounds().first && picker.date() <= picker.bounds().last,
                         qPrintable(picker.date().toString(Qt::ISODate)));
            }
        }
    }

    void datePickerKeepsTheDayAcrossMonthsAsFarAsItExists()
    {
        KitDateWheelPicker picker;
        picker.setBounds(bounds);
        picker.setDate(QDate(2024, 3, 31));
        QList<QDate> reported;
        // Connected after the starting date is set, so the list holds the answers to the keys
        // alone.
        connect(&picker, &KitDateWheelPicker::dateChanged, &picker, [&](QDate day) { reported.append(day); });
        // One month back from 31 March would be 31 February, so the day drops to the last one that
        // exists: 29 in the leap year 2024, and 28 once the year wheel moves on to 2025. The day
        // wheel is refilled to match.
        QTest::keyClick(picker.monthWheel(), Qt::Key_Up);
        QCOMPARE(picker.date(), QDate(2024, 2, 29));
        QCOMPARE(picker.dayWheel()->items().size(), 29);
        QTest::keyClick(picker.yearWheel(), Qt::Key_Down);
        QCOMPARE(picker.date(), QDate(2025, 2, 28));
        QTest::keyClick(picker.dayWheel(), Qt::Key_Up);
        QCOMPARE(picker.date(), QDate(2025, 2, 27));
        // One report per key: shortening the day wheel and moving its position must not be
        // reported as a change of its own.
        QCOMPARE(reported, (QList<QDate>{QDate(2024, 2, 29), QDate(2025, 2, 28), QDate(2025, 2, 27)}));
    }

    // Both rows show 3 May 2025. English puts month, day and year in that order; Chinese puts the
    // year first and writes the unit behind each number. The names are what the wheels tell
    // assistive tools.
    void wheelsFollowTheLanguage_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("en") << QLocale(QLocale::English)
                            << QStringList{QStringLiteral("Month"), QStringLiteral("Day"), QStringLiteral("Year")}
                            << QStringList{QStringLiteral("May"), QStringLiteral("3"), QStringLiteral("2025")};
        QTest::newRow("zh") << chinese()
                            << QStringList{QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日")}
                            << QStringList{QStringLiteral("2025年"), QStringLiteral("5月"), QStringLiteral("3日")};
    }

    void wheelsFollowTheLanguage()
    {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, names);
        QFETCH(QStringList, shown);
        ShownWindow shownWindow({480, 760}, locale);
        QtModalDialogs dialogs;
        QFuture<std::optional<QDate>> answer =
            dialogs.pickDay(&shownWindow.window, QStringLiteral("Choose date"), QDate(2025, 5, 3), bounds);
        auto* sheet = openSheet<KitDayPickerSheet>(shownWindow.window);
        QVERIFY(sheet);
        QStringList wheelNames;
        QStringList wheelTexts;
        QList<int> lefts;
        // Names, texts and positions are gathered in the order the picker itself gives, so
        // comparing them with the table checks that order too.
        for (KitWheelColumn* wheel : sheet->wheel()->wheelsInOrder()) {
            wheelNames.append(wheel->accessibleName());
            wheelTexts.append(wheel->currentText());
            lefts.append(wheel->x());
        }
        QCOMPARE(wheelNames, names);
        QCOMPARE(wheelTexts, shown);
        // Laid out left to right in that order, and Tab walks them in it.
        QVERIFY(lefts.at(0) < lefts.at(1) && lefts.at(1) < lefts.at(2));
        const QList<KitWheelColumn*> order = sheet->wheel()->wheelsInOrder();
        // The focus arrives through the event loop once the sheet is active, so it is waited for.
        // It starts on the first wheel in reading order, whichever part of the date that is in
        // this language.
        QTRY_COMPARE(QApplication::focusWidget(), order.at(0));
        QTest::keyClick(order.at(0), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), order.at(1));
        QTest::keyClick(order.at(1), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), order.at(2));
        QTest::keyClick(order.at(2), Qt::Key_Escape);
        QTRY_VERIFY(answer.isFinished());
        QCOMPARE(answer.result(), std::nullopt);
    }

    // Day picker sheet

    void dayPickerAnswers_data()
    {
        // Each row is one way to end the sheet. Saving and Enter give the day reached by the
        // wheel; the other three give an empty optional, although the day was changed before.
        QTest::addColumn<QString>("action");
        QTest::addColumn<std::optional<QDate>>("expected");
        QTest::newRow("save button") << QStringLiteral("save") << std::optional(QDate(2025, 3, 12));
        QTest::newRow("enter") << QStringLiteral("enter") << std::optional(QDate(2025, 3, 12));
        QTest::newRow("cancel button") << QStringLiteral("cancel") << std::optional<QDate>();
        QTest::newRow("escape") << QStringLiteral("escape") << std::optional<QDate>();
        QTest::newRow("window closed") << QStringLiteral("close") << std::optional<QDate>();
    }

    void dayPickerAnswers()
    {
        QFETCH(QString, action);
        QFETCH(std::optional<QDate>, expected);
        ShownWindow shown;
        QtModalDialogs dialogs;
        QFuture<std::optional<QDate>> answer =
            dialogs.pickDay(&shown.window, QStringLiteral("Choose date"), QDate(2025, 3, 10), bounds);
        // The call returned while the sheet is up: nothing waits on a modal loop.
        QVERIFY(!answer.isFinished());
        // The guarded pointer turns null when the sheet is deleted, which the last check of this
        // test waits for. A plain pointer would be left dangling there.
        QPointer<KitDayPickerSheet> sheet = openSheet<KitDayPickerSheet>(shown.window);
        QVERIFY(sheet);
        QVERIFY(sheet->isModal());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet->title(), QStringLiteral("Choose date"));
        QCOMPARE(sheet->selectedDay(), QDate(2025, 3, 10));

        // Two days on: the day wheel takes the keyboard when the sheet opens.
        QTRY_COMPARE(QApplication::focusWidget(), sheet->wheel()->wheelsInOrder().at(0));
        // Both keys are sent to the day wheel itself, so they reach it wherever the focus is: 10
        // March becomes 12 March. The future must still be open afterwards, since choosing is not
        // yet answering.
        QTest::keyClick(sheet->wheel()->dayWheel(), Qt::Key_Down);
        QTest::keyClick(sheet->wheel()->dayWheel(), Qt::Key_Down);
        QCOMPARE(sheet->selectedDay(), QDate(2025, 3, 12));
        QVERIFY(!answer.isFinished());

        if (action == u"save") {
            QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        } else if (action == u"enter") {
            QTest::keyClick(sheet->wheel()->dayWheel(), Qt::Key_Return);
        } else if (action == u"cancel") {
            QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        } else if (action == u"escape") {
            QTest::keyClick(sheet->wheel()->dayWheel(), Qt::Key_Escape);
        } else {
            sheet->close();
        }
        // The answer may come by way of the event loop, so the future is waited for before its
        // result is read; result() on an unfinished future would block the test.
        QTRY_VERIFY(answer.isFinished());
        QCOMPARE(answer.result(), expected);
        // The sheet goes away once answered.
        QTRY_VERIFY(!sheet);
    }

    void dayPickerStartsWithinTheBounds()
    {
        ShownWindow shown;
        QtModalDialogs dialogs;
        QFuture<std::optional<QDate>> answer =
            dialogs.pickDay(&shown.window, QStringLiteral("Choose date"), QDate(2031, 7, 1), bounds);
        auto* sheet = openSheet<KitDayPickerSheet>(shown.window);
        QVERIFY(sheet);
        // A start in 2031 is drawn back to the last allowed day. Down on the year and day wheels
        // then has nowhere to go, and saving gives the clamped day, not the one passed in.
        QCOMPARE(sheet->selectedDay(), bounds.last);
        QTest::keyClick(sheet->wheel()->yearWheel(), Qt::Key_Down);
        QTest::keyClick(sheet->wheel()->dayWheel(), Qt::Key_Down);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(answer.isFinished());
        QCOMPARE(answer.result(), std::optional(bounds.last));
    }

    void sheetLiesAtTheBottomOverALightBarrier_data()
    {
        QTest::addColumn<QSize>("windowSize");
        QTest::addColumn<int>("cardWidth");
        // The card fills the window less a margin on each side until it reaches its greatest
        // width; from there on it keeps that width and is centred.
        QTest::newRow("narrow window") << QSize(420, 760) << 420 - 2 * KitPickerSheet::margin;
        QTest::newRow("wide window") << QSize(1200, 800) << KitPickerSheet::maxSheetWidth;
    }

    void sheetLiesAtTheBottomOverALightBarrier()
    {
        QFETCH(QSize, windowSize);
        QFETCH(int, cardWidth);
        // Declared before the red widget, which is a child on the stack: the child is then
        // destroyed first and takes itself off the window before the window deletes its children.
        ShownWindow shown(windowSize);
        // A plain white window gives the barrier a known colour to lie on, so its share of black
        // can be worked out exactly.
        QPalette palette = shown.window.palette();
        palette.setColor(QPalette::Window, Qt::white);
        shown.window.setPalette(palette);
        shown.window.setAutoFillBackground(true);
        // Something red behind the lower half, where the sheet comes.
        QWidget red(&shown.window);
        QPalette redPalette = red.palette();
        redPalette.setColor(QPalette::Window, Qt::red);
        red.setPalette(redPalette);
        red.setAutoFillBackground(true);
        red.setGeometry(0, windowSize.height() / 2, windowSize.width(), windowSize.height() / 2);
        red.show();
        QtModalDialogs dialogs;
        QFuture<std::optional<QDate>> answer =
            dialogs.pickDay(&shown.window, QStringLiteral("Choose date"), QDate(2025, 3, 10), bounds);
        auto* sheet = openSheet<KitDayPickerSheet>(shown.window);
        QVERIFY(sheet);
        // The sheet covers the whole window, so positions inside the sheet are also positions
        // inside the window, and the card can be compared with the window's size directly.
        QCOMPARE(sheet->geometry(), shown.window.geometry());
        const QRect card = sheet->card()->geometry();
        QCOMPARE(card.width(), cardWidth);
        QCOMPARE(card.center().x(), QRect(QPoint(), windowSize).center().x());
        // bottom() is the last row inside a QRect, not the one after it. In a window 760 high the
        // last row is 759, and the card ends one margin above that.
        QCOMPARE(card.bottom(), windowSize.height() - 1 - KitPickerSheet::margin);
        QCOMPARE(sheet->wheel()->height(), KitDateWheelPicker::pickerHeight);
        // The first row: cancel left, title in the middle, save right; the content 8 below.
        const QRect cancel = sheet->cancelButton()->geometry();
        const QRect save = sheet->saveButton()->geometry();
        auto* title = sheet->findChild<QLabel*>(QStringLiteral("kit-picker-title"));
        QVERIFY(cancel.right() < title->geometry().left() + title->geometry().width() / 2);
        QVERIFY(save.left() > title->geometry().center().x());
        // QRect::center() rounds down: a card 400 wide spans 0 to 399 and has its centre at 199,
        // one less than half the width. For 401 it is 200, just the halved width. The comparison
        // takes off that 1 for even widths.
        QCOMPARE(title->geometry().center().x(), sheet->card()->width() / 2 - (sheet->card()->width() % 2 == 0));
        // The tallest of the three decides where the row ends. The 1 leads from its last pixel row
        // to the first free one, and the spacing is counted from there.
        QCOMPARE(sheet->wheel()->geometry().top(),
                 std::max({cancel.bottom(), save.bottom(), title->geometry().bottom()}) + 1 +
                     KitPickerSheet::contentSpacing);

        // The barrier over white is black at 0.18; the card lies on a frosted picture of what
        // it covers.
        const QImage picture = sheet->grab().toImage();
        keepPicture(picture, QStringLiteral("sheet-%1").arg(windowSize.width()));
        // On a translucent sheet the picture holds the barrier alone, still see-through; on an
        // opaque one it is already blended with the white window. The pixel lies near the top left
        // corner, clear of both the card and the red half.
        if (sheet->testAttribute(Qt::WA_TranslucentBackground)) {
            QVERIFY(colorsNear(picture.pixelColor(4, 4), colorAt(Qt::black, 0.18), 2));
        } else {
            QVERIFY(colorsNear(picture.pixelColor(4, 4), composite(Qt::black, Qt::white, 0.18), 2));
        }
        // Widget coordinates are used as pixel positions from here on, so the card has to lie
        // wholly inside the picture.
        QVERIFY(QRect(QPoint(), picture.size()).contains(card));
        // The red behind shows through the card, softened: the frosted picture lies under it,
        // not the barrier.
        QVERIFY(!sheet->frostedBackdrop().isNull());
        // Close to the card's lower edge, below its content and over the red half. More red than
        // green shows that the background comes through; pure red has no green at all, so a green
        // value above 128 shows how strongly the card lightens it.
        const QColor frosted = picture.pixelColor(card.center().x(), card.bottom() - 6);
        QVERIFY2(frosted.red() > frosted.green() + 12, qPrintable(frosted.name(QColor::HexArgb)));
        QVERIFY2(frosted.green() > 128, qPrintable(frosted.name(QColor::HexArgb)));
        sheet->reject();
        QTRY_VERIFY(answer.isFinished());
    }

    // Range picker sheet

    void rangePickerMovesTheActiveEndAndNeverInverts()
    {
        ShownWindow shown;
        QtModalDialogs dialogs;
        QFuture<std::optional<std::pair<QDate, QDate>>> answer = dialogs.pickRange(
            &shown.window, QStringLiteral("Choose range"), {QDate(2025, 3, 4), QDate(2025, 3, 10)}, bounds);
        QVERIFY(!answer.isFinished());
        auto* sheet = openSheet<KitRangePickerSheet>(shown.window);
        QVERIFY(sheet);
        QCOMPARE(sheet->title(), QStringLiteral("Choose range"));
        KitRangeFieldButton* start = sheet->startField();
        KitRangeFieldButton* end = sheet->endField();
        QCOMPARE(start->caption(), QStringLiteral("Start"));
        QCOMPARE(end->caption(), QStringLiteral("End"));
        QCOMPARE(start->dateText(), selectionLabel(QDate(2025, 3, 4)));
        QCOMPARE(end->dateText(), selectionLabel(QDate(2025, 3, 10)));
        // The start is the active end when the sheet opens, so the wheel shows its day. The
        // highlight tells which end the wheel moves.
        QVERIFY(start->isHighlighted());
        QVERIFY(!end->isHighlighted());
        // Side by side, each half the row, 12 apart; the wheel 12 below.
        QCOMPARE(start->width(), end->width());
        // right() is the last column inside the field, so one more is taken off to get the gap
        // between the two.
        QCOMPARE(end->x() - start->geometry().right() - 1, KitRangePickerSheet::fieldSpacing);
        QCOMPARE(sheet->wheel()->y() - start->geometry().bottom() - 1, KitRangePickerSheet::fieldSpacing);
        QCOMPARE(sheet->wheel()->date(), QDate(2025, 3, 4));

        // The start moved past the end drags the end along.
        KitWheelColumn* days = sheet->wheel()->dayWheel();
        // Six steps bring the start from 4 to 10 March, level with the end. The seventh and eighth
        // carry it past, and the end follows to 11 and then 12.
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(days, Qt::Key_Down);
        }
        QCOMPARE(sheet->selection().first(), QDate(2025, 3, 12));
        QCOMPARE(sheet->selection().last(), QDate(2025, 3, 12));
        QCOMPARE(end->dateText(), selectionLabel(QDate(2025, 3, 12)));

        // The end field: the wheel starts afresh on the end's day; moved before the start, it
        // drags the start along.
        QTest::mouseClick(end, Qt::LeftButton);
        QVERIFY(end->isHighlighted());
        QVERIFY(!start->isHighlighted());
        QCOMPARE(sheet->wheel()->date(), QDate(2025, 3, 12));
        // From 13 March a page back gives the 8th, already before the start on the 12th, so the
        // start is pulled to the 8th and then, one key later, to the 7th. The same day wheel
        // serves both ends.
        QTest::keyClick(days, Qt::Key_Down);
        QCOMPARE(sheet->selection().last(), QDate(2025, 3, 13));
        QTest::keyClick(days, Qt::Key_PageUp);
        QTest::keyClick(days, Qt::Key_Up);
        QCOMPARE(sheet->selection().first(), QDate(2025, 3, 7));
        QCOMPARE(sheet->selection().last(), QDate(2025, 3, 7));
        // A month forward moves the end away from the start, so the order holds and the start
        // stays where it is: ends are dragged along only when they would cross.
        QTest::keyClick(sheet->wheel()->monthWheel(), Qt::Key_Down);
        QCOMPARE(sheet->selection().first(), QDate(2025, 3, 7));
        QCOMPARE(sheet->selection().last(), QDate(2025, 4, 7));

        // Back to the start: the wheel shows the start's day again.
        QTest::mouseClick(start, Qt::LeftButton);
        QCOMPARE(sheet->wheel()->date(), QDate(2025, 3, 7));
        // Enter on a wheel saves the sheet whichever field is active, and the answer holds both
        // ends, not just the one moved last.
        QTest::keyClick(days, Qt::Key_Up);
        QTest::keyClick(days, Qt::Key_Return);
        QTRY_VERIFY(answer.isFinished());
        QCOMPARE(answer.result(), std::optional(std::pair(QDate(2025, 3, 6), QDate(2025, 4, 7))));
    }

    void rangePickerCancelGivesNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("cancel button") << false;
        QTest::newRow("escape") << true;
    }

    void rangePickerCancelGivesNothing()
    {
        QFETCH(bool, escape);
        ShownWindow shown;
        QtModalDialogs dialogs;
        QFuture<std::optional<std::pair<QDate, QDate>>> answer = dialogs.pickRange(
            &shown.window, QStringLiteral("Choose range"), {QDate(2025, 3, 4), QDate(2025, 3, 10)}, bounds);
        auto* sheet = openSheet<KitRangePickerSheet>(shown.window);
        QVERIFY(sheet);
        // The start is moved first, so that a cancelled sheet has a change to throw away.
        QTest::keyClick(sheet->wheel()->dayWheel(), Qt::Key_Down);
        if (escape) {
            QTest::keyClick(sheet->wheel()->dayWheel(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        }
        QTRY_VERIFY(answer.isFinished());
        QCOMPARE(answer.result(), std::nullopt);
    }

    void rangePickerKeepsItsEndsWithinTheBounds()
    {
        ShownWindow shown;
        QtModalDialogs dialogs;
        QFuture<std::optional<std::pair<QDate, QDate>>> answer = dialogs.pickRange(
            &shown.window, QStringLiteral("Choose range"), {QDate(2010, 3, 4), QDate(2030, 3, 10)}, bounds);
        auto* sheet = openSheet<KitRangePickerSheet>(shown.window);
        QVERIFY(sheet);
        // Each end is clamped by itself: 2010 to the first allowed day and 2030 to the last. The
        // year wheel then already stands on its first item, and Up leaves the date alone.
        QCOMPARE(sheet->selection().first(), bounds.first);
        QCOMPARE(sheet->selection().last(), bounds.last);
        QTest::keyClick(sheet->wheel()->yearWheel(), Qt::Key_Up);
        QCOMPARE(sheet->selection().first(), bounds.first);
        QTest::keyClick(sheet->wheel()->yearWheel(), Qt::Key_End);
        // The year moves from 2015 to 2026 while 1 January is kept. That is still before the end,
        // so the end is not dragged along.
        QCOMPARE(sheet->selection().first(), QDate(2026, 1, 1));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(answer.isFinished());
        QCOMPARE(answer.result(), std::optional(std::pair(QDate(2026, 1, 1), bounds.last)));
    }

    void rangeFieldChangesItsLookOver180Milliseconds()
    {
        // Set up before the field, so that the transition runs on time the test hands out and not
        // on the clock.
        ManualAnimationDriver driver;
        KitRangeFieldButton field(QStringLiteral("Start"));
        field.setDateText(QStringLiteral("03-04"));
        field.resize(field.sizeHint());
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        const KitControlLook plain = KitRangeFieldButton::restingLook(false);
        const KitControlLook highlighted = KitRangeFieldButton::restingLook(true);
        const DiaryColorScheme& scheme = appliedDiaryTheme().scheme;
        QCOMPARE(highlighted.background, colorAt(scheme.primary, 0.12));
        QCOMPARE(highlighted.border, colorAt(scheme.primary, 0.18));
        QCOMPARE(highlighted.content, scheme.primary);
        QCOMPARE(plain.background, colorAt(scheme.surface, 0.58));
        QCOMPARE(plain.border, colorAt(scheme.outlineVariant, 0.32));
        QCOMPARE(plain.content, scheme.onSurface);
        QCOMPARE(field.look(), plain);

        field.setHighlighted(true);
        // No time has passed yet, so the first frame must still show the old look; a jump at the
        // start would be seen here.
        driver.advance(0);
        QCOMPARE(field.look(), plain);
        driver.advance(90);
        const KitControlLook halfway = field.look();
        // 90 of the 180 milliseconds are over. The red channel of the content colour stands for
        // the progress; the 1 allows for rounding to whole colour values.
        QVERIFY(halfway != plain && halfway != highlighted);
        // Easing out: past the middle at half the time.
        QVERIFY(std::abs(halfway.content.red() - highlighted.content.red()) <
                std::abs(halfway.content.red() - plain.content.red()) + 1);
        driver.advance(KitRangeFieldButton::transitionMs);
        QCOMPARE(field.look(), highlighted);
        field.setHighlighted(false);
        // The full length and one frame more, so the way back is over even if its time is counted
        // from the first tick after the change.
        driver.advance(KitRangeFieldButton::transitionMs + ManualAnimationDriver::frameMs);
        QCOMPARE(field.look(), plain);
    }

    // Both languages, a light and a dark preset: nothing cut, pictures for a look by eye

    void sheetsRenderWithoutClipping_data()
    {
        QTest::addColumn<DiaryThemePreset>("preset");
        QTest::addColumn<bool>("inChinese");
        QTest::addColumn<bool>("range");
        // Two presets, two languages and two kinds of sheet make eight rows. The row name has the
        // same three parts, in another order of use, as the picture saved for it.
        for (DiaryThemePreset preset : {DiaryThemePreset::daylight, DiaryThemePreset::night}) {
            for (bool inChinese : {false, true}) {
                for (bool range : {false, true}) {
                    QTest::addRow("%s/%s/%s", qPrintable(themePresetId(preset)), inChinese ? "zh" : "en",
                                  range ? "range" : "day")
                        << preset << inChinese << range;
                }
            }
        }
    }

    void sheetsRenderWithoutClipping()
    {
        QFETCH(DiaryThemePreset, preset);
        QFETCH(bool, inChinese);
        QFETCH(bool, range);
        applyDiaryTheme(buildDiaryTheme(preset));
        // The narrowest window the app allows.
        ShownWindow shown({360, 640}, inChinese ? chinese() : QLocale(QLocale::English));
        shown.window.setAutoFillBackground(true);
        const AppStrings strings(shown.window.locale());
        QtModalDialogs dialogs;
        KitPickerSheet* sheet = nullptr;
        // 28 December and six days more is 3 January, so the range crosses the turn of the year:
        // the start lies in last year and the end in the current one.
        const QDate lastYear(QDate::currentDate().year() - 1, 12, 28);
        if (range) {
            // The future is not kept, as this test looks at the open sheet and not at its answer.
            // The base class pointer lets both kinds of sheet share the checks that follow.
            dialogs.pickRange(&shown.window, inChinese ? QStringLiteral("选择范围") : QStringLiteral("Choose range"),
                              {lastYear, lastYear.addDays(6)}, bounds);
            auto* rangeSheet = openSheet<KitRangePickerSheet>(shown.window);
            QVERIFY(rangeSheet);
            QCOMPARE(rangeSheet->startField()->caption(), strings.rangeStartLabel());
            QCOMPARE(rangeSheet->startField()->dateText(), selectionLabel(lastYear, inChinese));
            sheet = rangeSheet;
        } else {
            dialogs.pickDay(&shown.window, inChinese ? QStringLiteral("选择日期") : QStringLiteral("Choose date"),
                            QDate(2025, 9, 30), bounds);
            sheet = openSheet<KitDayPickerSheet>(shown.window);
            QVERIFY(sheet);
        }
        QCOMPARE(sheet->cancelButton()->text(), strings.cancelAction());
        QCOMPARE(sheet->saveButton()->text(), strings.saveAction());
        verifyNothingClipped(sheet);
        const QImage picture = sheet->grab().toImage();
        keepPicture(picture, QStringLiteral("%1-%2-%3")
                                 .arg(themePresetId(preset), inChinese ? QStringLiteral("zh") : QStringLiteral("en"),
                                      range ? QStringLiteral("range") : QStringLiteral("day")));
        // The card is in the theme's card colour over the frosted picture, not the barrier.
        const QRect card = sheet->card()->geometry();
        // Six pixels inside the card's left edge at half its height, beside the content. The other
        // point is in the window's corner, where the barrier lies alone.
        const QColor inside = picture.pixelColor(card.left() + 6, card.center().y());
        const QColor barrier = picture.pixelColor(2, 2);
        QVERIFY(!colorsNear(inside, barrier, 6));
        sheet->reject();
    }
};

// Supplies main() with the application object. The moc output is included after it because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestKitPickerSheet)
#include "tst_kit_picker_sheet.moc"
