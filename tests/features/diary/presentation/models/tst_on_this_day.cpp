/*
 * Tests the entries shown for this day in earlier years, first as a plain function over a list and
 * then as a card in the home list. The widget tests set a test clock, store entries through the
 * controller, hand them to the list and watch the card, its texts, its clicks and its setting.
 * Changes that may arrive through the event loop are awaited or polled for. The zone is fixed to
 * UTC+8, because which day an entry belongs to depends on it.
 */
#include "app/kit/kit_lazy_column.h"
#include "app/router.h"
#include "features/diary/application/diary_controller.h"
#include "features/diary/presentation/models/on_this_day.h"
#include "features/diary/presentation/views/home_list.h"
#include "features/diary/presentation/views/home_list_parts.h"
#include "features/diary/services/diary_list_settings.h"
#include "support/test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimeZone>

#include <ctime>

using namespace testing;

namespace {

// Without a title the entry takes its id, the time in ISO form, so it still has text to show.
DiaryEntry written(const QDateTime& at, const QString& title = QString())
{
    DiaryEntry entry;
    entry.id = at.toString(Qt::ISODate);
    entry.title = title.isEmpty() ? entry.id : title;
    entry.mood = DiaryMood::fallback();
    entry.createdAt = at;
    return entry;
}

QDateTime local(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0));
}

using Items = QList<OnThisDayItem>;

} // namespace

class TestOnThisDay final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Local days are those of a zone far from UTC, so that a day in UTC and a local day differ.
        qputenv("TZ", "Asia/Shanghai");
        // Has the C library pick up the changed TZ variable before any test builds a local time.
        // The check below stops the run if the zone did not change.
        tzset();
        QCOMPARE(QDateTime(QDate(2025, 1, 1), QTime(0, 0)).offsetFromUtc(), 8 * 3600);
    }

    void entriesOfThisDayInEarlierYears_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QList<QDateTime>>("times");
        QTest::addColumn<Items>("expected");

        // Each expected item holds a position in the list and the number of years back. Position 2
        // is 23:00 on 10 March 2025 and position 3 is midnight on 10 March 2023. Today's own entry
        // and those of 11 and 9 March are left out.
        QTest::newRow("same day, earlier years, newest first")
            << QDate(2026, 3, 10)
            << QList<QDateTime>{local(2026, 3, 10), local(2025, 3, 11), local(2025, 3, 10, 23), local(2023, 3, 10, 0),
                                local(2022, 3, 9, 23)}
            << Items{{2, 1}, {3, 3}};
        // 2027 has no 29 February, so entries of that date join those of the 28th. All three
        // match, two and three years back.
        QTest::newRow("29 February shows on 28 February of a common year")
            << QDate(2027, 2, 28) << QList<QDateTime>{local(2025, 2, 28), local(2024, 2, 29), local(2024, 2, 28)}
            << Items{{0, 2}, {1, 3}, {2, 3}};
        // 2028 has its own 29 February, so on the 28th only position 1 matches.
        QTest::newRow("a leap year keeps 29 February for itself")
            << QDate(2028, 2, 28) << QList<QDateTime>{local(2024, 2, 29), local(2024, 2, 28)} << Items{{1, 4}};
        // The entry of 28 February 2027 is not moved to the 29th, although its year had no such
        // day.
        QTest::newRow("29 February of a leap year")
            << QDate(2028, 2, 29) << QList<QDateTime>{local(2027, 2, 28), local(2024, 2, 29), local(2020, 2, 29)}
            << Items{{1, 4}, {2, 8}};
        QTest::newRow("not on 1 March") << QDate(2027, 3, 1) << QList<QDateTime>{local(2024, 2, 29)} << Items{};
        // 18:30 in UTC on 9 March is 02:30 on 10 March here: the entry belongs to the local day.
        QTest::newRow("the local day, not the UTC one")
            << QDate(2026, 3, 10)
            << QList<QDateTime>{QDateTime(QDate(2025, 3, 9), QTime(18, 30), QTimeZone::utc()),
                                QDateTime(QDate(2024, 3, 10), QTime(17, 0), QTimeZone::utc())}
            << Items{{0, 1}};
        QTest::newRow("nothing earlier") << QDate(2026, 3, 10) << QList<QDateTime>{local(2026, 3, 10)} << Items{};
    }

    void entriesOfThisDayInEarlierYears()
    {
        QFETCH(QDate, today);
        QFETCH(QList<QDateTime>, times);
        QFETCH(Items, expected);
        QList<DiaryEntry> entries;
        for (const QDateTime& time : times) {
            entries.append(written(time));
        }
        // The comparison covers order as well as content. In the row with UTC times, 17:00 on 10
        // March 2024 is already 01:00 on 11 March locally, so only the first entry is expected.
        QCOMPARE(onThisDayEntries(entries, today), expected);
    }

    void theHomeListShowsTheCardAndOpensItsEntries()
    {
        TestEnvironment env;
        // Declared after the environment and so destroyed before it, while the container it refers
        // to still exists.
        DrainStorageOnExit drain(env.container());
        auto controller = env.container().read(diaryControllerProvider);
        for (const QDateTime& time :
             {local(2023, 12, 15, 8), local(2025, 12, 15, 20), local(2025, 12, 16, 9), local(2026, 12, 15, 7)}) {
            // The clock is set before each entry is added because that is where the entry gets its
            // date. Waiting for each add keeps the next change of the clock from reaching an entry
            // still being written.
            env.clock().set(time);
            DiaryEntryInput input;
            input.title = QStringLiteral("Written %1").arg(time.date().year());
            input.content = QStringLiteral("words");
            input.mood = DiaryMood::fallback();
            await(controller->addEntry(input));
        }
        // Today becomes 15 December 2026. Of the four entries only those of 2025 and 2023 qualify:
        // one is from 16 December and one from this very morning.
        env.clock().set(local(2026, 12, 15, 9));
        QWidget window;
        window.setLocale(QLocale(QStringLiteral("en")));
        auto* list = new HomeList(env.container(), &window);
        list->setEntries(await(controller->future()));
        window.resize(900, 900);
        list->resize(900, 900);
        window.show();

        OnThisDayCard* card = list->onThisDayCard();
        // The card need not be visible right after show(), so this polls until it is. The checks
        // on its texts and pills rely on that wait.
        QTRY_VERIFY(card->isVisible());
        QCOMPARE(card->titleLabel()->text(), u"On this day"_qs);
        QCOMPARE(card->pills().size(), 2);
        // Only the end of the label is compared, so whatever comes before the years stays free to
        // change.
        QVERIFY(card->pills().at(0)->label().endsWith(u"1 year ago · Written 2025"_qs));
        QVERIFY(card->pills().at(1)->label().endsWith(u"3 years ago · Written 2023"_qs));

        QTest::mouseClick(card->pills().at(1), Qt::LeftButton);
        AppRouter& router = *env.container().read(appRouterProvider);
        QCOMPARE(router.location(), u"/editor"_qs);
        // Given a pointer, any_cast returns null instead of throwing when the route carries
        // another type. The check that follows must therefore come before the title is read.
        const auto* opened = std::any_cast<DiaryEntry>(&router.stack().constLast().extra);
        QVERIFY(opened);
        QCOMPARE(opened->title, u"Written 2023"_qs);

        // In Chinese.
        window.setLocale(QLocale(QStringLiteral("zh")));
        // The card must change language while it is on screen, without being given its entries
        // again.
        QTRY_COMPARE(card->titleLabel()->text(), u"那年今日"_qs);
        QVERIFY(card->pills().at(0)->label().endsWith(u"1 年前 · Written 2025"_qs));

        // A search or a date filter hides it; so does the setting. The search narrows the list while
        // the card goes, which must not leave the list binding rows that are gone.
        list->searchField()->setText(QStringLiteral("written 2023"));
        // Waits until there are matches and the search has finished, so the checks below don't see
        // the list from before the search.
        QTRY_VERIFY(list->searchMatches().has_value() && !list->isSearching());
        QCOMPARE(list->shownIndexes().size(), 1);
        QVERIFY(!card->isVisible());
        list->clearSearch();
        QTRY_VERIFY(card->isVisible());
        // Awaited so that the change is complete before the stored value is read back below.
        // Hiding the card is not enough: the choice must also be saved.
        await(env.container().read(diaryListOnThisDayControllerProvider)->setEnabled(false));
        QTRY_VERIFY(!card->isVisible());
        QVERIFY(!env.container().read(diaryListSettingsStorageProvider)->readShowOnThisDay());
        // Switching the setting on again must bring the card back from the entries the list
        // already holds.
        await(env.container().read(diaryListOnThisDayControllerProvider)->setEnabled(true));
        QTRY_VERIFY(card->isVisible());
    }

    void theCardHidesWithoutEarlierEntries()
    {
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        auto controller = env.container().read(diaryControllerProvider);
        // The only entry is dated the day before today, so it has neither the right day nor an
        // earlier year.
        env.clock().set(local(2026, 12, 14, 8));
        DiaryEntryInput input;
        input.title = QStringLiteral("Yesterday");
        input.mood = DiaryMood::fallback();
        await(controller->addEntry(input));
        env.clock().set(local(2026, 12, 15, 9));
        QWidget window;
        auto* list = new HomeList(env.container(), &window);
        list->setEntries(await(controller->future()));
        window.resize(900, 900);
        list->resize(900, 900);
        window.show();
        // Once the setting has loaded (on), the card still stays away.
        QTRY_VERIFY(env.container().read(diaryListOnThisDayControllerProvider)->state().hasData());
        // Lets events already queued run, so that a card reacting to the loaded setting has its
        // chance to appear before the check.
        QCoreApplication::processEvents();
        QVERIFY(!list->onThisDayCard()->isVisible());
        QVERIFY(list->onThisDayCard()->pills().isEmpty());
    }
};

// Unlike the guiless variant this creates a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestOnThisDay)
#include "tst_on_this_day.moc"
