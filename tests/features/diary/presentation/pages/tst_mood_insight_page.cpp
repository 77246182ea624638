/*
 * Writes a small diary spread over two years through the diary controller, with the test clock
 * moved before each entry, and checks how the insight page sums it up. The fixture holds the
 * environment, a shown window and the page; the tests read the page's figures, move between years
 * and click a day cell. Navigation is judged by the router's location and by the date it carries,
 * which is then handed to a separately built home page.
 */
#include "app/kit/kit_pressable.h"
#include "app/router.h"
#include "features/diary/application/diary_controller.h"
#include "features/diary/presentation/pages/home_page.h"
#include "features/diary/presentation/pages/mood_insight_page.h"
#include "features/diary/presentation/views/diary_shell.h"
#include "features/diary/presentation/views/home_list.h"
#include "features/diary/presentation/views/mood_month_bars.h"
#include "features/diary/presentation/views/mood_year_pixels.h"
#include "support/test_support.h"

#include <QLabel>
#include <QTest>

using namespace testing;

namespace {

void write(TestEnvironment& env, const QDateTime& at, const QString& moodId, const QString& content)
{
    // The input carries no date, so the clock has to stand at the wanted moment before addEntry()
    // runs. moodId must be one DiaryMood::byId() knows, because its result is dereferenced
    // unchecked.
    env.clock().set(at);
    DiaryEntryInput input;
    input.title = QStringLiteral("Day");
    input.content = content;
    input.mood = *DiaryMood::byId(moodId);
    await(env.container().read(diaryControllerProvider)->addEntry(input));
}

QDateTime local(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0));
}

/// A diary over two years, and the insight page over it in a shown window.
struct InsightFixture {
    explicit InsightFixture(const QString& language)
    {
        // Titles count as words too. 2025 has "Day" plus three words, which makes 4. 2026 has
        // three titles, four Chinese characters counted one by one, "rain" and "tea", which makes
        // 9.
        write(env, local(2025, 6, 1), QStringLiteral("calm"), QStringLiteral("one two three"));
        write(env, local(2026, 3, 9), QStringLiteral("happy"), QStringLiteral("早餐很好"));
        write(env, local(2026, 3, 10, 8), QStringLiteral("sad"), QStringLiteral("rain"));
        write(env, local(2026, 3, 10, 22), QStringLiteral("calm"), QStringLiteral("tea"));
        // Moved on to the day after the last entry, before the page exists, so that "today" is a
        // day without an entry.
        env.clock().set(local(2026, 3, 11, 9));
        // Set before the page is made; as a child of the window it takes over this locale.
        window.setLocale(QLocale(language));
        page = new MoodInsightPage(env.container(), &window);
        window.resize(1000, 900);
        window.show();
        // On a timeout this returns from the constructor alone and the test body still runs, so
        // page is assigned earlier.
        QTRY_VERIFY(env.container().read(diaryControllerProvider)->state().hasData());
    }

    // Declared first because drain is built from its container, and destroyed last. The window
    // goes first and deletes the page with it.
    TestEnvironment env;
    DrainStorageOnExit drain{env.container()};
    QWidget window;
    MoodInsightPage* page = nullptr;
};

} // namespace

class TestMoodInsightPage final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheYearAndItsFigures_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("streak");
        QTest::addColumn<QStringList>("totals");
        QTest::newRow("english") << QStringLiteral("en") << QStringLiteral("2026") << QStringLiteral("2 days")
                                 << QStringList{QStringLiteral("2026  ·  3 entries · 9 words"),
                                                QStringLiteral("2025  ·  1 entry · 4 words")};
        QTest::newRow("chinese") << QStringLiteral("zh") << QStringLiteral("2026 年") << QStringLiteral("2 天")
                                 << QStringList{QStringLiteral("2026 年  ·  日记 3 篇 · 9 字"),
                                                QStringLiteral("2025 年  ·  日记 1 篇 · 4 字")};
    }

    void showsTheYearAndItsFigures()
    {
        QFETCH(QString, language);
        QFETCH(QString, year);
        QFETCH(QString, streak);
        QFETCH(QStringList, totals);
        InsightFixture fixture(language);
        MoodInsightPage* page = fixture.page;
        QTRY_COMPARE(page->yearLabel()->text(), year);
        QCOMPARE(page->year(), 2026);
        // Today (11 March) has no entry yet: the run of 9 and 10 March still counts.
        QCOMPARE(page->currentStreakLabel()->text(), streak);
        QCOMPARE(page->longestStreakLabel()->text(), streak);
        QCOMPARE(page->yearTotalLines(), totals);

        const MoodYear& shown = page->yearPixels()->year();
        QCOMPARE(shown.dayMoods.size(), 2);
        // 10 March has "sad" at 8:00 and "calm" at 22:00; the day shows the later one. So three
        // entries give two coloured days.
        QCOMPARE(shown.dayMoods.value(QDate(2026, 3, 10)).id, u"calm"_qs);
        // March holds three entries with three different moods, hence three segments; January has
        // none and gets an empty bar.
        QCOMPARE(page->monthBars()->segments(3).size(), 3);
        QVERIFY(page->monthBars()->barRect(1).isEmpty());

        // This year is the last one: back a year, then no further than the oldest entry's.
        QVERIFY(!page->nextYearButton()->isEnabled());
        QTest::mouseClick(page->previousYearButton(), Qt::LeftButton);
        QCOMPARE(page->year(), 2025);
        QCOMPARE(page->yearPixels()->year().dayMoods.size(), 1);
        QVERIFY(!page->previousYearButton()->isEnabled());
        QVERIFY(page->nextYearButton()->isEnabled());
        QTest::mouseClick(page->nextYearButton(), Qt::LeftButton);
        QCOMPARE(page->year(), 2026);
    }

    void aDayOpensInTheHomeList()
    {
        InsightFixture fixture(QStringLiteral("en"));
        MoodYearPixels* pixels = fixture.page->yearPixels();
        QTRY_VERIFY(!pixels->year().dayMoods.isEmpty());
        const QRectF cell = pixels->cellRect(QDate(2026, 3, 10));
        QVERIFY(!cell.isEmpty());
        QCOMPARE(pixels->dayAt(cell.center()), QDate(2026, 3, 10));
        QTest::mouseClick(pixels, Qt::LeftButton, {}, cell.center().toPoint());
        AppRouter& router = *fixture.env.container().read(appRouterProvider);
        QCOMPARE(router.location(), u"/"_qs);
        // The pointer form of any_cast gives null when the route carries no QDate, which the next
        // check catches.
        const auto* day = std::any_cast<QDate>(&router.stack().constLast().extra);
        QVERIFY(day);
        QCOMPARE(*day, QDate(2026, 3, 10));

        // The home page given that day lists that day's entries.
        QWidget window;
        auto* home = new HomePage(fixture.env.container(), &window);
        home->showDay(*day);
        window.resize(700, 800);
        window.show();
        QTRY_COMPARE(home->list()->shownIndexes().size(), 2);
        QCOMPARE(home->list()->state(), HomeListState::forDay(QDate(2026, 3, 10)));
    }

    void theShellOpensThePage()
    {
        // The insight page in this fixture is not used; the fixture supplies the filled container
        // for the home page.
        InsightFixture fixture(QStringLiteral("en"));
        QWidget window;
        auto* home = new HomePage(fixture.env.container(), &window);
        window.resize(700, 800);
        window.show();
        auto* button = home->shell()->findChild<QAbstractButton*>(QStringLiteral("shell-insight-button"));
        QVERIFY(button);
        QTRY_VERIFY(button->isVisible());
        QCOMPARE(button->accessibleName(), u"Mood insight"_qs);
        button->click();
        QTRY_COMPARE(fixture.env.container().read(appRouterProvider)->location(), u"/insight"_qs);
    }
};

QTEST_MAIN(TestMoodInsightPage)
#include "tst_mood_insight_page.moc"
