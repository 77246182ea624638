/*
 * Opens the diary's home page on a test environment's provider container and checks what it shows:
 * which of three views is up, which entry cards are listed in what order, and its texts in two
 * languages. Entries go in through the diary controller, and the page picks up the controller's
 * state from the same container. Storage work finishes later than the call that starts it, so the
 * tests wait for results with await or the QTRY macros. To look at a state in between, a test
 * holds a StorageWorkerGate, which keeps storage work back until it is released or leaves its
 * scope.
 */
#include "app/app_display_name.h"
#include "app/kit/kit_activity_indicator.h"
#include "app/router.h"
#include "app/theme/diary_theme.h"
#include "app/theme/themed_shell_background.h"
#include "core/storage/data_root.h"
#include "features/diary/application/diary_controller.h"
#include "features/diary/presentation/pages/home_page.h"
#include "features/diary/presentation/pages/timeline_page.h"
#include "features/diary/presentation/views/diary_card.h"
#include "features/diary/presentation/views/diary_shell.h"
#include "support/storage_worker_gate.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QTest>

using namespace testing;

namespace {

// Stores an entry with just a title and the fallback mood, and returns it once it has been saved.
// Because the call waits, entries are stored in the order of the calls.
DiaryEntry addEntry(TestEnvironment& env, const QString& title)
{
    // One hour in milliseconds. Without the step, entries added in a row would share a time and
    // "newest first" would have no definite answer.
    env.clock().advance(60 * 60 * 1000);
    DiaryEntryInput input;
    input.title = title;
    input.mood = DiaryMood::fallback();
    return await(env.container().read(diaryControllerProvider)->addEntry(input));
}

/// A home page in a window of the given language, shown.
struct HomeWindow {
    // The locale is set before the page is created, since a child widget takes over its parent's
    // locale. The page is therefore built in the wanted language from the start.
    HomeWindow(ProviderContainer& container, const QString& locale)
    {
        window.setLocale(QLocale(locale));
        page = new HomePage(container, &window);
        window.resize(600, 800);
        window.show();
    }
    // Owns the page as its Qt parent and deletes it on destruction, so the pointer below must not
    // be deleted by hand.
    QWidget window;
    HomePage* page = nullptr;
};

/// The titles of the entries the page lists, top to bottom.
QStringList listedTitles(const HomePage& page)
{
    // findChildren follows the object tree, which need not match the order on screen, so the cards
    // are sorted by position before their titles are read.
    QList<DiaryCard*> cards;
    for (DiaryCard* card : page.findChildren<DiaryCard*>()) {
        // A widget counts as visible only when its ancestors are too, so this gives an empty list
        // while the page is not shown or the list view is hidden.
        if (card->isVisible()) {
            cards.append(card);
        }
    }
    // y() is relative to the parent widget, so the comparison holds as long as the cards share one
    // parent.
    std::sort(cards.begin(), cards.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    QStringList titles;
    for (DiaryCard* card : cards) {
        titles.append(card->entry().title);
    }
    return titles;
}

// False both for a hidden widget and for one that does not exist, so a negative check on a
// misspelled name would pass unnoticed.
bool shows(const HomePage& page, const char* name)
{
    auto* widget = page.findChild<QWidget*>(QString::fromLatin1(name));
    return widget && widget->isVisible();
}

/// Which of the three views is on screen.
QString shownView(const HomePage& page)
{
    // Visible views are joined with commas, so comparing with one name also proves that the other
    // two are hidden. With two views up the result would be "home-loading,home-entry-list", and
    // with none it would be empty.
    QStringList shown;
    for (const char* name : {"home-loading", "home-error", "home-entry-list"}) {
        if (shows(page, name)) {
            shown.append(QString::fromLatin1(name));
        }
    }
    return shown.join(u',');
}

} // namespace

class TestHomePage final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The gate has to be in place before the page is built, or the load could finish before the
    // indicator is looked at.
    void showsAnIndicatorWhileTheListLoads()
    {
        TestEnvironment env;
        // Locals are destroyed in reverse order: first the gate, which lets the held work go, then
        // this guard, and last the environment whose container it uses. Another order could leave
        // it waiting for work that is still held.
        DrainStorageOnExit drain(env.container());
        StorageWorkerGate gate(env.container());
        HomePage page(env.container());
        page.resize(600, 800);
        page.show();
        QCOMPARE(shownView(page), u"home-loading"_qs);
        // The kit's indicator, larger and bolder than its default and turning a little slower,
        // in the primary colour of the shell's preset, which it follows.
        auto* indicator = page.findChild<KitActivityIndicator*>(u"home-loading"_qs);
        // A failed QVERIFY returns from the test, so the pointer is not used below when it is
        // null.
        QVERIFY(indicator);
        QVERIFY(indicator->isSpinning());
        QCOMPARE(indicator->size(), QSize(36, 36));
        QCOMPARE(indicator->stroke(), (KitSpinnerStroke{3.5, 4.0}));
        QCOMPARE(indicator->turnDuration(), 1100);
        ThemedShellBackground* background = page.shell()->background();
        QCOMPARE(indicator->color(), buildDiaryTheme(background->preset()).scheme.primary);
        // Picks a preset that differs from the current one: night becomes daylight, and anything
        // else becomes night. Setting the same preset again would prove nothing about the colour
        // following it.
        const DiaryThemePreset other =
            background->preset() == DiaryThemePreset::night ? DiaryThemePreset::daylight : DiaryThemePreset::night;
        background->setPreset(other);
        QCOMPARE(indicator->color(), buildDiaryTheme(other).scheme.primary);
        // The new-entry button is there from the start.
        QVERIFY(shows(page, "home-new-entry"));

        gate.release();
        QTRY_COMPARE(shownView(page), u"home-entry-list"_qs);
        // An empty diary is still the entry list view, with its empty state inside, and not a view
        // of its own.
        QVERIFY(listedTitles(page).isEmpty());
        QCOMPARE(page.findChild<QLabel*>(u"home-empty-title"_qs)->text(),
                 u"No entries yet. Start with your first note."_qs);
        QVERIFY(shows(page, "home-empty-state"));
    }

    void listsTheEntriesNewestFirst()
    {
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        addEntry(env, QStringLiteral("Monday"));
        addEntry(env, QStringLiteral("Tuesday"));
        addEntry(env, QStringLiteral("Wednesday"));
        HomePage page(env.container());
        page.resize(600, 800);
        page.show();
        // The cards appear only after the load has ended, so the order is compared after this
        // wait.
        QTRY_COMPARE(shownView(page), u"home-entry-list"_qs);
        QCOMPARE(listedTitles(page), (QStringList{u"Wednesday"_qs, u"Tuesday"_qs, u"Monday"_qs}));
        QVERIFY(!shows(page, "home-empty-state"));

        // The timeline shows the same screen.
        TimelinePage timeline(env.container());
        timeline.resize(600, 800);
        timeline.show();
        QTRY_COMPARE(shownView(*timeline.homePage()), u"home-entry-list"_qs);
        QCOMPARE(listedTitles(*timeline.homePage()), listedTitles(page));
    }

    // Sets two kinds of waiting apart: a reload keeps the old entries on screen, while adding an
    // entry swaps the list for the indicator until the work is done.
    void aReloadKeepsTheListAndAnOperationShowsTheIndicator()
    {
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        addEntry(env, QStringLiteral("First"));
        HomePage page(env.container());
        page.resize(600, 800);
        page.show();
        QTRY_COMPARE(listedTitles(page), QStringList{u"First"_qs});
        auto controller = env.container().read(diaryControllerProvider);

        // Another list asked for a reload: the entries stay while it runs.
        {
            // This gate lives just for the inner block. Its end lets the reload finish, which the
            // wait after the block relies on.
            StorageWorkerGate gate(env.container());
            controller->reload();
            QVERIFY(controller->state().isRefreshing());
            // Gives the page a chance to react to the changed state. Without it the list might
            // still be there merely because the page had not caught up.
            QCoreApplication::processEvents();
            QCOMPARE(shownView(page), u"home-entry-list"_qs);
            QCOMPARE(listedTitles(page), QStringList{u"First"_qs});
        }
        QTRY_VERIFY(!controller->state().isRefreshing());

        // An operation of the entry list: the indicator, then the fresh list.
        StorageWorkerGate gate(env.container());
        DiaryEntryInput input;
        input.title = QStringLiteral("Second");
        input.mood = DiaryMood::fallback();
        // One minute later than "First", so that "Second" sorts above it.
        env.clock().advance(60000);
        // The future is kept and not awaited here, because the gate still holds the work and
        // waiting now could not end. It is awaited after the release.
        QFuture<DiaryEntry> added = controller->addEntry(input);
        QCoreApplication::processEvents();
        QCOMPARE(shownView(page), u"home-loading"_qs);
        gate.release();
        await(added);
        QTRY_COMPARE(shownView(page), u"home-entry-list"_qs);
        QCOMPARE(listedTitles(page), (QStringList{u"Second"_qs, u"First"_qs}));
    }

    void aFailedLoadShowsItsError_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("english") << u"en"_qs << u"Failed to load entries: "_qs;
        QTest::newRow("chinese") << u"zh"_qs << u"加载日记失败："_qs;
    }

    void aFailedLoadShowsItsError()
    {
        QFETCH(QString, locale);
        QFETCH(QString, prefix);
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        // A file where the database folder should be: the database cannot be opened.
        writeFile(dataRoot::databaseDirectory(*env.documents()), "in the way");
        HomeWindow home(env.container(), locale);
        HomePage* page = home.page;
        QTRY_COMPARE(shownView(*page), u"home-error"_qs);
        const AsyncValue<DiaryEntryList>& state = env.container().read(diaryControllerProvider)->state();
        QVERIFY(state.hasError());
        const QString errorText = state.error()->toString();
        QVERIFY2(errorText.startsWith(u"Exception: "), qPrintable(errorText));
        // The label is the translated prefix followed by the error as it stands, such as "Failed
        // to load entries: Exception: " and then the details.
        QCOMPARE(page->findChild<QLabel*>(u"home-error"_qs)->text(), prefix + errorText);

        // The text follows a change of language.
        home.window.setLocale(QLocale(locale == u"en" ? u"zh"_qs : u"en"_qs));
        // The prefix of the language just switched to. Only the prefix changes, and the label is
        // checked without a wait because the change of locale reaches the widgets within the
        // setLocale call.
        const QString other = locale == u"en" ? u"加载日记失败："_qs : u"Failed to load entries: "_qs;
        QCOMPARE(page->findChild<QLabel*>(u"home-error"_qs)->text(), other + errorText);
    }

    void newEntryOpensTheEditorInPlace_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("label");
        QTest::newRow("english") << u"en"_qs << u"New Entry"_qs;
        QTest::newRow("chinese") << u"zh"_qs << u"新建日记"_qs;
    }

    void newEntryOpensTheEditorInPlace()
    {
        QFETCH(QString, locale);
        QFETCH(QString, label);
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        AppRouter& router = *env.container().read(appRouterProvider);
        // Puts a route on the stack first. If the button pushed the editor on top, at least two
        // routes would remain, so the size of 1 below shows that the stack was replaced.
        router.push(QStringLiteral("/timeline"));
        HomeWindow home(env.container(), locale);
        auto* button = home.page->findChild<QAbstractButton*>(u"home-new-entry"_qs);
        QCOMPARE(button->text(), label);
        QVERIFY(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(router.stack().size(), 1);
        QCOMPARE(router.location(), u"/editor"_qs);
        // No extra means that the editor is not handed an existing entry.
        QVERIFY(!router.stack().constLast().extra.has_value());
    }

    // The page is never shown here, as the shell's title can be read without a window. It follows
    // the stored name as soon as a save or reset has ended, and saving trims the spaces around the
    // name.
    void theTitleIsTheDisplayName()
    {
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        HomePage page(env.container());
        QCOMPARE(page.shell()->title(), u"日记"_qs);
        QVERIFY(!page.shell()->showTitle());
        auto names = env.container().read(appDisplayNameControllerProvider);
        await(names->save(QStringLiteral("  My Diary  ")));
        QCOMPARE(page.shell()->title(), u"My Diary"_qs);
        await(names->reset());
        QCOMPARE(page.shell()->title(), u"日记"_qs);
    }
};

// Creates the application object and runs the private slots as tests. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestHomePage)
#include "tst_home_page.moc"
