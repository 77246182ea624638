/*
 * Types into the search field of a real HomeList and checks which entries remain, how matches are
 * marked, and how search works together with the day filter and with new entries. SearchFixture
 * writes a small shared diary through the controller and hands the loaded entries to the list.
 * Searching is asynchronous, so the tests wait for an answer before comparing; clearing the field
 * or the search takes effect at once. Entries added later reach the list only when the test calls
 * setEntries again.
 */
#include "app/kit/kit_lazy_column.h"
#include "app/kit/kit_pressable.h"
#include "features/diary/application/diary_controller.h"
#include "features/diary/presentation/views/diary_card.h"
#include "features/diary/presentation/views/home_list.h"
#include "features/diary/presentation/views/home_list_parts.h"
#include "support/fake_modal_dialogs.h"
#include "support/test_support.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace testing;

namespace {

// One entry to be written. Its time is not passed to the controller but set on the clock, and tags
// include their leading "#".
struct Written {
    QString title;
    QString content;
    QDateTime at;
    QStringList tags;
};

/// A diary of the given entries (oldest first) and a home list over it.
struct SearchFixture {
    explicit SearchFixture(const QList<Written>& entries, const QString& language = QStringLiteral("en"))
        : dialogs(std::make_shared<FakeModalDialogs>())
    {
        env.container().overrideWithValue<ModalDialogs>(modalDialogsProvider, dialogs);
        for (const Written& written : entries) {
            add(written);
        }
        // Adding entries leaves the clock at the time of the last one, so it is moved on to a
        // later "today" before the list is made.
        env.clock().set(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        window.setLocale(QLocale(language));
        list = new HomeList(env.container(), &window);
        list->setEntries(await(controller()->future()));
        window.resize(900, 900);
        list->resize(900, 900);
        window.show();
    }

    std::shared_ptr<DiaryController> controller() { return env.container().read(diaryControllerProvider); }

    // Writes to the diary only. A list that already exists does not get the entry from here; the
    // caller has to pass it the controller's new entries. The clock stays at the entry's time
    // afterwards.
    void add(const Written& written)
    {
        env.clock().set(written.at);
        DiaryEntryInput input;
        input.title = written.title;
        input.content = written.content;
        input.tags = written.tags;
        input.mood = DiaryMood::fallback();
        // The write must finish before a following call moves the clock again.
        await(controller()->addEntry(input));
    }

    QStringList shownTitles() const
    {
        QStringList titles;
        for (int index : list->shownIndexes()) {
            titles.append(list->entries()[index].title);
        }
        return titles;
    }

    /// The cards on screen, top first.
    QList<DiaryCard*> visibleCards() const
    {
        // The order of child widgets says nothing about their place on screen, and hidden cards
        // may be among them, so cards are filtered by visibility and then sorted by their top
        // edge.
        QList<DiaryCard*> cards;
        for (DiaryCard* card : list->findChildren<DiaryCard*>()) {
            if (card->isVisible()) {
                cards.append(card);
            }
        }
        std::sort(cards.begin(), cards.end(), [](DiaryCard* a, DiaryCard* b) { return a->y() < b->y(); });
        return cards;
    }

    QString countPill() const { return list->sectionHeader()->countPill()->label(); }

    // Keep this order: `drain` needs the container of `env`, and the window, destroyed before
    // both, takes the list with it.
    TestEnvironment env;
    DrainStorageOnExit drain{env.container()};
    std::shared_ptr<FakeModalDialogs> dialogs;
    QWidget window;
    HomeList* list = nullptr;
};

QDateTime at(int month, int day, int hour = 9)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, 0));
}

// The search tests depend on these words. "run" is in the title of one entry and the text of
// another, "早餐" in one text and one tag, "river" in a single entry, and the letter "q" in none.
// Changing a text means checking the expected titles below.
const QList<Written> diary{
    {QStringLiteral("Breakfast"), QStringLiteral("今天的早餐很好"), at(3, 9), {}},
    {QStringLiteral("Morning run"), QStringLiteral("Ran along the river."), at(3, 10), {QStringLiteral("#sport")}},
    {QStringLiteral("Evening"), QStringLiteral("A long run home after work."), at(3, 11), {}},
    {QStringLiteral("Market"), QStringLiteral("Bought bread."), at(3, 12), {QStringLiteral("#早餐")}},
};

} // namespace

// A slot ending in _data supplies rows for the slot of the same name, which runs once for each row
// with a fresh fixture.
class TestHomeListSearch final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Column names and types must match the QFETCH lines of the test. Titles are listed newest
    // first, as the list shows them.
    void typingNarrowsTheList_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("count");
        QTest::newRow("latin, other case")
            << QStringLiteral("RUN") << QStringList{QStringLiteral("Evening"), QStringLiteral("Morning run")}
            << QStringLiteral("2 entries");
        // A single letter is already a search. It finds nothing here, which also covers the empty
        // state.
        QTest::newRow("one character") << QStringLiteral("q") << QStringList{} << QStringLiteral("0 entries");
        // Market is found through its tag, Breakfast through its text.
        QTest::newRow("chinese in text and tags")
            << QStringLiteral("早餐") << QStringList{QStringLiteral("Market"), QStringLiteral("Breakfast")}
            << QStringLiteral("2 entries");
        // The tag is stored as "#sport" but found without the sign.
        QTest::newRow("tag") << QStringLiteral("sport") << QStringList{QStringLiteral("Morning run")}
                             << QStringLiteral("1 entry");
        // "Morning run" contains "run" but not "home", so matching one of the words is not enough.
        QTest::newRow("two words") << QStringLiteral("run home") << QStringList{QStringLiteral("Evening")}
                                   << QStringLiteral("1 entry");
    }

    void typingNarrowsTheList()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, titles);
        QFETCH(QString, count);
        SearchFixture home(diary);
        QCOMPARE(home.shownTitles().size(), 4);
        const bool latin = std::all_of(typed.cbegin(), typed.cend(), [](QChar c) { return c.unicode() < 128; });
        if (latin) {
            QTest::keyClicks(home.list->searchField(), typed);
        } else {
            // Chinese arrives from an input method as committed text, not as key presses.
            home.list->searchField()->insert(typed);
        }
        // Both conditions are needed. Matches may already be there for the first letters typed
        // while the search for the full text is still running.
        QTRY_VERIFY(home.list->searchMatches().has_value() && !home.list->isSearching());
        QCOMPARE(home.shownTitles(), titles);
        QCOMPARE(home.countPill(), count);
        QCOMPARE(home.list->emptyState()->isVisible(), titles.isEmpty());
        if (!titles.isEmpty()) {
            QCOMPARE(home.list->sectionHeader()->titleLabel()->text(), u"Search results"_qs);
        }

        // Escape empties the field and brings every entry back.
        QTest::keyClick(home.list->searchField(), Qt::Key_Escape);
        QCOMPARE(home.list->searchField()->text(), QString());
        // No value means that no search is active, which differs from a search that matched
        // nothing and has an empty result.
        QVERIFY(!home.list->searchMatches().has_value());
        QCOMPARE(home.shownTitles().size(), 4);
    }

    void searchCombinesWithTheDayFilter()
    {
        SearchFixture home(diary);
        home.dialogs->answerDay(QDate(2026, 3, 10));
        home.list->pickDay();
        QTRY_COMPARE(home.shownTitles(), QStringList{u"Morning run"_qs});
        QTest::keyClicks(home.list->searchField(), QStringLiteral("run"));
        // The title shown is the same before and after this search, so comparing titles alone
        // would not tell whether it had run.
        QTRY_VERIFY(home.list->searchMatches().has_value() && !home.list->isSearching());
        QCOMPARE(home.shownTitles(), QStringList{u"Morning run"_qs});
        QCOMPARE(home.list->filterCard()->matchedLabel()->text(), u"1 matched"_qs);
        // The day's title stays; the search narrows within it.
        QCOMPARE(home.list->sectionHeader()->titleLabel()->text(), u"Entries on 2026-03-10"_qs);

        // Clearing the filter leaves the search in place: Evening, of 11 March, comes back because
        // it also contains "run", while Breakfast and Market stay out.
        home.list->clearFilter();
        QCOMPARE(home.shownTitles(), (QStringList{u"Evening"_qs, u"Morning run"_qs}));
    }

    void anEmptyResultOffersToClearTheSearch_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("action");
        QTest::newRow("english") << QStringLiteral("en") << QStringLiteral("No diary entries match “volcano”.")
                                 << QStringLiteral("Clear search");
        QTest::newRow("chinese") << QStringLiteral("zh") << QStringLiteral("没有与“volcano”匹配的日记。")
                                 << QStringLiteral("清除搜索");
    }

    void anEmptyResultOffersToClearTheSearch()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, action);
        SearchFixture home(diary, language);
        // Typed letter by letter. Since "vo" is in no entry either, the empty state may be up well
        // before the last letter is searched for.
        QTest::keyClicks(home.list->searchField(), QStringLiteral("volcano"));
        // Earlier letters may have been answered already; the last search is the one to wait for.
        QTRY_VERIFY(home.list->emptyState()->isVisible() && !home.list->isSearching());
        QCOMPARE(home.list->emptyState()->titleLabel()->text(), title);
        KitActionButton* clear = home.list->emptyState()->actionButton();
        QCOMPARE(clear->label(), action);
        // The button must empty the field as well as the results; the checks after it do not wait.
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(home.list->searchField()->text(), QString());
        QCOMPARE(home.shownTitles().size(), 4);
        QVERIFY(!home.list->emptyState()->isVisible());
    }

    void matchesAreMarkedInTheCards()
    {
        SearchFixture home(diary);
        QTest::keyClicks(home.list->searchField(), QStringLiteral("run"));
        QTRY_COMPARE(home.visibleCards().size(), 2);
        QTRY_VERIFY(!home.list->isSearching());
        // Evening is a day newer than Morning run, so it is the upper card.
        const QList<DiaryCard*> cards = home.visibleCards();
        // "Evening" has "run" once in its text; "Morning run" once in its title ("Ran" is another
        // word).
        EntryListPreview* evening = cards.at(0)->preview();
        EntryListPreview* morning = cards.at(1)->preview();
        QCOMPARE(evening->highlightTerms(), QStringList{u"run"_qs});
        QCOMPARE(evening->highlightRects().size(), 1);
        QCOMPARE(morning->highlightRects().size(), 1);
        // The title's mark lies on the title's line, right of its first word.
        const QRectF mark = morning->highlightRects().first();
        // The first 40 pixels hold the title; a mark in the text below would start further down.
        QVERIFY(mark.top() < 40);
        // Half the width of "Morning" is a loose limit: it leaves room for a title font that
        // differs from the widget's own, yet rules out a mark at the start of the line.
        QVERIFY(mark.left() > QFontMetrics(morning->font()).horizontalAdvance(u"Morning"_qs) / 2);
        QVERIFY(mark.width() > 0);

        // Without a search no card is marked.
        home.list->clearSearch();
        // Waits for cards first, because the loop below would pass without checking anything if
        // none were visible.
        QTRY_VERIFY(!home.visibleCards().isEmpty());
        for (DiaryCard* card : home.visibleCards()) {
            QVERIFY(card->preview()->highlightRects().isEmpty());
        }
    }

    void theFindKeyFocusesTheField()
    {
        SearchFixture home(diary);
        QApplication::setActiveWindow(&home.window);
        QVERIFY(QTest::qWaitForWindowActive(&home.window));
        // Focus starts on the column, so the field can only have gained it through the key press,
        // which goes to the window and not to the field.
        home.list->column()->setFocus();
        QTest::keyClick(&home.window, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(home.list->searchField()->hasFocus());
    }

    void aNewEntryThatMatchesJoinsTheResults()
    {
        SearchFixture home(diary);
        QTest::keyClicks(home.list->searchField(), QStringLiteral("river"));
        QTRY_COMPARE(home.shownTitles(), QStringList{u"Morning run"_qs});
        // Dated after the whole diary and containing "river", so it belongs at the top of the
        // results.
        home.add({QStringLiteral("Boat"), QStringLiteral("On the river again"), at(4, 1), {}});
        // The search text is still in the field, so the list has to match the new entries against
        // it. That answer comes later, hence the polling below.
        home.list->setEntries(await(home.controller()->future()));
        QTRY_COMPARE(home.shownTitles(), (QStringList{u"Boat"_qs, u"Morning run"_qs}));
    }
};

QTEST_MAIN(TestHomeListSearch)
#include "tst_home_list_search.moc"
