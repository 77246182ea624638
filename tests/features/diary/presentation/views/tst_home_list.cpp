/*
 * Drives a real HomeList inside a shown window and checks what it displays, filters, opens and
 * trashes. Most tests start from HomeListFixture, which writes entries through the diary
 * controller while moving the test clock, then hands the loaded entries to the list. Two tests
 * with long diaries fill the database directly instead, before the controller first reads it.
 * Picker and confirmation answers are placed in the fake dialogs ahead of the action that asks for
 * them, and results that arrive through the event loop are polled with the QTRY macros.
 */
#include "app/icons/material_icons.h"
#include "app/kit/kit_lazy_column.h"
#include "app/kit/kit_pressable.h"
#include "app/router.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "core/storage/data_root.h"
#include "features/diary/application/diary_controller.h"
#include "features/diary/data/local/diary_database.h"
#include "features/diary/presentation/models/home_first_screen.h"
#include "features/diary/presentation/views/diary_card.h"
#include "features/diary/presentation/views/home_list.h"
#include "features/diary/presentation/views/home_list_parts.h"
#include "support/fake_modal_dialogs.h"
#include "support/test_support.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace testing;

namespace {

// The year is fixed at 2026, the year the fixture's clock ends in, so these dates count as dates
// of the current year.
QDateTime at(int month, int day, int hour, int minute)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute));
}

/// A diary written at the given times (oldest first), and a home list over it with pickers the
/// test answers.
struct HomeListFixture {
    // The fake dialogs replace the real ones before anything is read from the container, so that
    // whatever the controller and the list ask for is answered by the test.
    explicit HomeListFixture(const QList<QDateTime>& times, const QString& language = QStringLiteral("en"))
        : dialogs(std::make_shared<FakeModalDialogs>())
    {
        env.clock().set(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        env.container().overrideWithValue<ModalDialogs>(modalDialogsProvider, dialogs);
        auto controller = env.container().read(diaryControllerProvider);
        for (qsizetype i = 0; i < times.size(); ++i) {
            // The input carries no time of its own: an entry takes its creation time from the
            // clock, so the clock has to stand at that time before the entry is added.
            env.clock().set(times[i]);
            DiaryEntryInput input;
            // The number is the position in `times`, so "Entry 0" is the oldest, while the list
            // shows the highest number first.
            input.title = QStringLiteral("Entry %1").arg(i);
            input.content = QStringLiteral("Written on %1.").arg(times[i].toString(Qt::ISODate));
            input.mood = DiaryMood::fallback();
            // Waiting here keeps the clock from moving on to the next time while this entry is
            // still being written.
            await(controller->addEntry(input));
        }
        // Back to a day after the test entries, which is what "today" means to the list from here
        // on.
        env.clock().set(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        // Set before the list is made: child widgets take over their parent's locale, and the
        // expected texts depend on it.
        window.setLocale(QLocale(language));
        list = new HomeList(env.container(), &window);
        list->setEntries(await(controller->future()));
        window.resize(900, 900);
        list->resize(900, 900);
        window.show();
    }

    // The shown indexes are positions in entries(), not titles or ids, so each is looked up there.
    // The result keeps the order on screen, newest first.
    QStringList shownTitles() const
    {
        QStringList titles;
        for (int index : list->shownIndexes()) {
            titles.append(list->entries()[index].title);
        }
        return titles;
    }

    QString countPill() const { return list->sectionHeader()->countPill()->label(); }

    // Calls keep the order they were made in, so first() on the result is the earliest pick and
    // last() the latest.
    QList<FakeModalDialogs::DatePickerCall> pickerCalls(FakeModalDialogs::DatePickerCall::Kind kind) const
    {
        QList<FakeModalDialogs::DatePickerCall> calls;
        for (const auto& call : dialogs->datePickerCalls()) {
            if (call.kind == kind) {
                calls.append(call);
            }
        }
        return calls;
    }
    QList<FakeModalDialogs::DatePickerCall> dayCalls() const
    {
        return pickerCalls(FakeModalDialogs::DatePickerCall::Kind::day);
    }
    QList<FakeModalDialogs::DatePickerCall> rangeCalls() const
    {
        return pickerCalls(FakeModalDialogs::DatePickerCall::Kind::range);
    }

    // The order of the members matters. `drain` is built from the container, so `env` must come
    // before it, and destruction runs backwards: the window goes first, while the container it was
    // built on still exists.
    TestEnvironment env;
    DrainStorageOnExit drain{env.container()};
    std::shared_ptr<FakeModalDialogs> dialogs;
    QWidget window;
    HomeList* list = nullptr;
};

/// Entries "Day 0" … one a day at 20:00 from `first` on, texts of a few words, written straight
/// into the database file.
void writeOneEntryADay(TestEnvironment& env, QDate first, int days)
{
    // Rows written here bypass the controller, so call this before the controller is first read;
    // otherwise it may have loaded the diary without them.
    DiaryDatabase database(dataRoot::databaseFilePath(*env.documents()), env.clockPtr());
    // One transaction holds the whole batch, so thousands of rows are not committed one by one.
    database.runInTransaction([&] {
        for (int day = 0; day < days; ++day) {
            DiaryEntry entry;
            entry.id = QStringLiteral("entry-%1").arg(day);
            entry.title = QStringLiteral("Day %1").arg(day);
            // The sentence is repeated before its number is filled in, and one arg() replaces
            // every %1. Day 9 gives 9 % 7 + 1 = 3 sentences that all say "day 9"; lengths run from
            // one to seven sentences, so neighbouring cards differ in text.
            entry.content = QStringLiteral("Some words about day %1. ").repeated(day % 7 + 1).arg(day);
            entry.mood = DiaryMood::fallback();
            entry.createdAt = QDateTime(first.addDays(day), QTime(20, 0));
            database.insertEntry(entry);
        }
    });
}

} // namespace

// Each slot builds its own environment and window, so entries and filters do not carry over
// between tests. The application theme is the exception, being shared by the whole process.
class TestHomeList final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The first two entries lie two minutes apart on either side of midnight, so grouping by
    // anything but the local calendar day would show up here.
    void aDayFilterKeepsTheEntriesOfThatLocalDay()
    {
        HomeListFixture home({at(3, 9, 23, 59), at(3, 10, 0, 1), at(3, 10, 8, 0)});
        QCOMPARE(home.countPill(), u"3 entries"_qs);
        QCOMPARE(home.list->filterCard()->selectionLabel()->text(), u"All dates"_qs);
        QVERIFY(home.list->filterCard()->viewAll()->isSelected());

        // The answer has to be in place before the click, since the picker is answered as part of
        // handling it.
        home.dialogs->answerDay(QDate(2026, 3, 9));
        QTest::mouseClick(home.list->filterCard()->pickDay(), Qt::LeftButton);
        QTRY_COMPARE(home.shownTitles(), QStringList{u"Entry 0"_qs});
        // The picker opened on the newest entry's day, within ten years back and next year.
        QCOMPARE(home.dayCalls().size(), 1);
        const auto call = home.dayCalls().first();
        QCOMPARE(call.initial.first, QDate(2026, 3, 10));
        QCOMPARE(call.bounds.first, QDate(2016, 1, 1));
        QCOMPARE(call.bounds.last, QDate(2027, 12, 31));
        QCOMPARE(call.title, u"Choose date"_qs);

        // One entry: the singular.
        QCOMPARE(home.countPill(), u"1 entry"_qs);
        // A date in the clock's year is shortened to month and day in the card, while the section
        // title below spells out the year. A day in 2025 keeps its year in the card too, as the
        // test for a day without entries shows.
        QCOMPARE(home.list->filterCard()->selectionLabel()->text(), u"03-09"_qs);
        QCOMPARE(home.list->filterCard()->matchedLabel()->text(), u"1 matched"_qs);
        QCOMPARE(home.list->sectionHeader()->titleLabel()->text(), u"Entries on 2026-03-09"_qs);
        QVERIFY(home.list->filterCard()->pickDay()->isSelected());
        QVERIFY(!home.list->filterCard()->viewAll()->isSelected());

        // Cancelling the next pick changes nothing; it opened on the chosen day.
        home.dialogs->answerDay(std::nullopt);
        home.list->pickDay();
        QTRY_COMPARE(home.dayCalls().size(), 2);
        QCOMPARE(home.dayCalls().last().initial.first, QDate(2026, 3, 9));
        // Gives a cancelled pick the chance to be handled. Without it the next check could pass
        // simply because the answer had not arrived yet.
        QCoreApplication::processEvents();
        QCOMPARE(home.shownTitles(), QStringList{u"Entry 0"_qs});

        QTest::mouseClick(home.list->filterCard()->viewAll(), Qt::LeftButton);
        QCOMPARE(home.shownTitles().size(), 3);
        QVERIFY(home.list->sectionHeader()->titleLabel()->isHidden());
    }

    void aRangeIncludesBothEndsAndOpensOnTheLastSevenDays()
    {
        // The times sit right at the edges of 3 to 5 May: one minute before, the first minute, the
        // last minute, and midnight after. Only the middle two, Entry 1 and Entry 2, belong to the
        // range.
        HomeListFixture home({at(5, 2, 23, 59), at(5, 3, 0, 0), at(5, 5, 23, 59), at(5, 6, 0, 0)});
        home.dialogs->answerRange(std::pair{QDate(2026, 5, 3), QDate(2026, 5, 5)});
        QTest::mouseClick(home.list->filterCard()->pickRange(), Qt::LeftButton);
        // The extra parentheses keep the macro from splitting the braced list at its comma.
        QTRY_COMPARE(home.shownTitles(), (QStringList{u"Entry 2"_qs, u"Entry 1"_qs}));
        const auto call = home.rangeCalls().first();
        // With no range chosen yet, the picker starts from the newest entry, not from the clock's
        // 15 December. Counting 6 May itself, seven days reach back to 30 April.
        QCOMPARE(call.initial, (std::pair{QDate(2026, 4, 30), QDate(2026, 5, 6)}));
        QCOMPARE(call.title, u"Choose range"_qs);
        QCOMPARE(home.list->filterCard()->selectionLabel()->text(), u"05-03 - 05-05"_qs);
        QCOMPARE(home.list->sectionHeader()->titleLabel()->text(), u"Entries from 2026-05-03 - 2026-05-05"_qs);
        QCOMPARE(home.countPill(), u"2 entries"_qs);
        QVERIFY(home.list->filterCard()->pickRange()->isSelected());
    }

    void aDayWithoutEntriesOffersToClearTheFilter()
    {
        HomeListFixture home({at(5, 2, 10, 0)});
        // A day in an earlier year, still within the picker's bounds, so the labels must show the
        // year.
        home.dialogs->answerDay(QDate(2025, 5, 3));
        home.list->pickDay();
        QTRY_VERIFY(home.list->emptyState()->isVisible());
        const QList<DiaryCard*> cards = home.list->findChildren<DiaryCard*>();
        // Card widgets may stay behind as hidden children, so visibility is checked rather than
        // their number.
        QVERIFY(std::none_of(cards.cbegin(), cards.cend(), [](DiaryCard* card) { return card->isVisible(); }));
        QCOMPARE(home.list->emptyState()->titleLabel()->text(), u"No diary entries on 2025-05-03 yet."_qs);
        QCOMPARE(home.list->emptyState()->hintLabel()->accessibleName(),
                 u"Try another date, or clear the filter to view all diary entries."_qs);
        QCOMPARE(home.list->filterCard()->selectionLabel()->text(), u"2025-05-03"_qs);
        QCOMPARE(home.countPill(), u"0 entries"_qs);
        // The empty state has one action button whose label and effect depend on why nothing is
        // shown: here it clears the filter, in an empty diary it starts a new entry.
        KitActionButton* clear = home.list->emptyState()->actionButton();
        QCOMPARE(clear->label(), u"Clear filter"_qs);
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(home.shownTitles(), QStringList{u"Entry 0"_qs});
        QVERIFY(!home.list->emptyState()->isVisible());
    }

    void anEmptyDiaryInvitesTheFirstEntry()
    {
        HomeListFixture home({}, QStringLiteral("zh"));
        QVERIFY(home.list->emptyState()->isVisible());
        QCOMPARE(home.list->emptyState()->titleLabel()->text(), u"还没有日记，先从第一篇开始吧。"_qs);
        QCOMPARE(home.list->emptyState()->actionButton()->label(), u"新建日记"_qs);
        QCOMPARE(home.countPill(), u"日记 0 篇"_qs);
        // With nothing written the pickers open on today and the seven days up to it.
        home.list->pickDay();
        // Neither picker has been given an answer in this test; what matters is the dates they
        // were opened with.
        home.list->pickRange();
        QTRY_COMPARE(home.rangeCalls().size(), 1);
        QCOMPARE(home.dayCalls().first().initial.first, QDate(2026, 12, 15));
        // 9 to 15 December is seven days with both ends counted, taken from the clock because
        // there is no newest entry to start from.
        QCOMPARE(home.rangeCalls().first().initial, (std::pair{QDate(2026, 12, 9), QDate(2026, 12, 15)}));
        QTRY_VERIFY(home.dayCalls().size() == 1);
        QTest::mouseClick(home.list->emptyState()->actionButton(), Qt::LeftButton);
        QCOMPARE(home.env.container().read(appRouterProvider)->location(), u"/editor"_qs);
    }

    void theKeyboardOpensAndTrashesEntries()
    {
        HomeListFixture home({at(5, 1, 9, 0), at(5, 2, 9, 0), at(5, 3, 9, 0)});
        KitLazyColumn* column = home.list->column();
        column->setFocus();
        QTRY_VERIFY(column->hasFocus());
        // The rows run Entry 2, Entry 1, Entry 0, so row 1 is Entry 1, the entry that the rest of
        // this test opens and deletes.
        QTest::keyClick(column, Qt::Key_Down);
        QCOMPARE(column->currentIndex(), 1);
        QTest::keyClick(column, Qt::Key_Return);
        AppRouter& router = *home.env.container().read(appRouterProvider);
        QCOMPARE(router.location(), u"/editor"_qs);
        // The route carries the entry as a std::any. The pointer form of any_cast gives null for
        // another type instead of throwing, so a wrong payload fails the check below.
        const auto* opened = std::any_cast<DiaryEntry>(&router.stack().constLast().extra);
        QVERIFY(opened);
        QCOMPARE(opened->title, u"Entry 1"_qs);

        // Delete asks first; a no leaves the entry where it is.
        home.dialogs->answerConfirmation(false);
        QTest::keyClick(column, Qt::Key_Delete);
        QTRY_COMPARE(home.dialogs->confirmationRequests().size(), 1);
        QCOMPARE(home.dialogs->confirmationRequests().first().title, u"Move this entry to trash?"_qs);
        QCOMPARE(home.dialogs->confirmationRequests().first().message,
                 u"You can restore it later from trash: Entry 1"_qs);
        // Lets the "no" be handled before the trash is looked at, so that an entry wrongly moved
        // there would be noticed.
        QCoreApplication::processEvents();
        auto trash = home.env.container().read(trashDiaryControllerProvider);
        QCOMPARE(await(trash->future()).size(), 0);

        home.dialogs->answerConfirmation(true);
        QTest::keyClick(column, Qt::Key_Delete);
        auto entries = home.env.container().read(diaryControllerProvider);
        // hasData() comes first so that the value is not dereferenced while the controller is
        // between states.
        QTRY_VERIFY(entries->state().hasData() && entries->state().value()->size() == 2);
        // The trash was already loaded, and empty, before the deletion; the same controller must
        // now show the entry. An absent value counts as an empty list, which keeps the polling
        // going.
        QTRY_COMPARE(trash->state().value().value_or(DiaryEntryList{}).size(), 1);
        QCOMPARE(trash->state().value()->first().title, u"Entry 1"_qs);
    }

    void onlyTheCardsInViewAreBuilt()
    {
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        // Ten years of entries, one a day.
        writeOneEntryADay(env, QDate(2016, 1, 1), 3650);
        // Read only after the rows are in the file, so the first load finds all 3,650 of them.
        auto controller = env.container().read(diaryControllerProvider);
        QTRY_VERIFY(controller->state().hasData());
        QWidget window;
        auto* list = new HomeList(env.container(), &window);
        list->setEntries(*controller->state().value());
        window.resize(900, 900);
        list->resize(900, 900);
        window.show();
        // The shown indexes cover every entry that passes the filter, on screen or not. The number
        // of card widgets is a separate matter and has to stay small.
        QCOMPARE(list->shownIndexes().size(), 3650);
        const auto cards = list->findChildren<DiaryCard*>();
        QVERIFY2(cards.size() < 30, qPrintable(QString::number(cards.size())));
        // The newest first, at the top.
        QCOMPARE(static_cast<DiaryCard*>(list->column()->itemWidget(0))->entry().title, u"Day 3649"_qs);
        // The end of the list is reachable and shows the oldest entry.
        list->column()->setFocus();
        QTest::keyClick(list->column(), Qt::Key_End);
        // Rows count from 0, so the last of 3,650 is row 3649. Its card must have been built by
        // the jump to the end.
        auto* last = static_cast<DiaryCard*>(list->column()->itemWidget(3649));
        QVERIFY(last);
        QCOMPARE(last->entry().title, u"Day 0"_qs);
        // contains() asks for the whole card to lie inside the viewport, so a card cut off at the
        // bottom edge would fail.
        QVERIFY(list->column()->viewport()->rect().contains(last->geometry()));
        // Counted again after the jump: cards built at the top must not pile up along with those
        // at the end.
        QVERIFY(list->findChildren<DiaryCard*>().size() < 40);
    }

    void theFirstScreenStandsInForTheWholeDiary()
    {
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        const QDate today(2026, 12, 15);
        env.clock().set(QDateTime(today, QTime(9, 0)));
        // 1,200 days up to yesterday: three of them fall on 15 December of earlier years.
        writeOneEntryADay(env, today.addDays(-1200), 1200);
        // The three earlier dates are 365, 730 and 1,096 days before today (2024 has a leap day),
        // which makes them Day 835, Day 470 and Day 104. The next one, 1,461 days back, is before
        // the diary begins.
        const HomeFirstScreen screen = await(loadHomeFirstScreen(env.container(), today));
        QCOMPARE(screen.total, 1200);
        // The newest 40 and the three older ones of the card, in the list's order.
        QCOMPARE(screen.entries.size(), homeFirstScreenEntries + 3);
        QCOMPARE(screen.entries.first().title, u"Day 1199"_qs);
        QCOMPARE(screen.entries.last().createdAt.date(), QDate(2023, 12, 15));
        // The strict comparison checks two things at once: newest first, and no entry present
        // twice.
        for (qsizetype i = 1; i < screen.entries.size(); ++i) {
            QVERIFY(screen.entries.at(i - 1).createdAt > screen.entries.at(i).createdAt);
        }

        QWidget window;
        auto* list = new HomeList(env.container(), &window);
        window.resize(900, 900);
        list->resize(900, 900);
        window.show();
        list->showFirstScreen(screen);
        const QString firstCount = list->sectionHeader()->countPill()->label();
        const QString firstMatched = list->filterCard()->matchedLabel()->text();
        // The pill must count the whole diary, not the 43 entries loaded so far. Either form of
        // the number will do, as the grouping depends on the locale, which this test leaves unset.
        QVERIFY2(firstCount.contains(u"1,200") || firstCount.contains(u"1200"), qPrintable(firstCount));
        QCOMPARE(static_cast<DiaryCard*>(list->column()->itemWidget(0))->entry().title, u"Day 1199"_qs);
        // (The card's switch is read from its settings file first.)
        QTRY_COMPARE(list->onThisDayCard()->pills().size(), 3);
        // The labels are copied as text so they can be compared after the whole list has been set.
        QStringList firstCard;
        for (const FilterActionPill* pill : list->onThisDayCard()->pills()) {
            firstCard.append(pill->label());
        }
        QCOMPARE(firstCard.size(), 3);

        // The whole list takes its place without a change on screen.
        auto controller = env.container().read(diaryControllerProvider);
        list->setEntries(await(controller->future()));
        QCOMPARE(list->entries().size(), 1200);
        // From here on nothing is polled: the count, the top card and the pills must already be
        // right when setEntries returns, or the change would be visible.
        QCOMPARE(list->sectionHeader()->countPill()->label(), firstCount);
        QCOMPARE(list->filterCard()->matchedLabel()->text(), firstMatched);
        QCOMPARE(static_cast<DiaryCard*>(list->column()->itemWidget(0))->entry().title, u"Day 1199"_qs);
        QStringList wholeCard;
        for (const FilterActionPill* pill : list->onThisDayCard()->pills()) {
            wholeCard.append(pill->label());
        }
        QCOMPARE(wholeCard, firstCard);
    }

    // The search field's clear button is the theme's close glyph and takes the colours of each
    // theme the app switches to.
    void theSearchClearButtonFollowsTheTheme()
    {
        HomeListFixture fixture({at(12, 14, 9, 0)});
        auto* search = fixture.list->findChild<QLineEdit*>(QStringLiteral("home-search-field"));
        QVERIFY(search);
        for (const DiaryThemePreset preset : {DiaryThemePreset::night, DiaryThemePreset::kidPink}) {
            const DiaryTheme& theme = buildDiaryTheme(preset);
            applyDiaryTheme(theme);
            // Lets the theme change reach the field before its icon is read.
            QCoreApplication::processEvents();
            // This is the object name Qt gives the built-in clear action of a QLineEdit. It is not
            // public API, hence the check for null.
            auto* clear = search->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"));
            QVERIFY(clear);
            const QImage glyph = clear->icon().pixmap(18).toImage();
            // Images in different pixel formats compare as unequal even when they look alike, so
            // the expected glyph is converted to the format of the actual one.
            QCOMPARE(glyph, materialIcon(QStringLiteral("close"), theme.scheme.onSurfaceVariant, 18, 1.0)
                                .toImage()
                                .convertToFormat(glyph.format()));
        }
        // The theme belongs to the application, not to this fixture, so the usual one is put back.
        applyDiaryTheme(buildDiaryTheme(DiaryThemePreset::daylight));
    }
};

QTEST_MAIN(TestHomeList)
#include "tst_home_list.moc"
