/*
 * Drives the trash screen through real mouse and key events and checks the list, the selection,
 * the snackbar messages, the database and the media files behind it. Each test builds its own
 * fixture, which adds three entries, moves them to the trash and shows the page over them. Work
 * runs asynchronously, so a test acts, lets the event loop turn until the expected state appears,
 * and only then reads details. Answers to confirmation dialogs have to be set before the click
 * that asks for them. The snackbar is reached through a global lookup and not through the fixture,
 * so it is removed after each test.
 */
#include "app/kit/kit_lazy_column.h"
#include "app/kit/kit_pressable.h"
#include "app/router.h"
#include "app/themed_snackbar.h"
#include "core/storage/local_storage_service.h"
#include "core/storage/storage_worker.h"
#include "features/diary/application/diary_controller.h"
#include "features/diary/data/local/diary_database.h"
#include "features/diary/presentation/pages/trash_page.h"
#include "features/diary/presentation/pages/trash_preview_page.h"
#include "features/diary/presentation/views/diary_shell.h"
#include "features/diary/presentation/views/trash_entry_card.h"
#include "features/diary/services/diary_data_check.h"
#include "support/fake_modal_dialogs.h"
#include "support/read_only_folder.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

using namespace testing;

namespace {

// Runs one statement on the database file over a connection of its own, apart from the app's. A
// test uses it to plant a trigger that makes a later write fail.
void execRaw(const QString& path, const QString& sql)
{
    // A fresh name keeps this connection apart from the others in the process: addDatabase with a
    // name already in use would replace that connection.
    const QString name = QUuid::createUuid().toString();
    {
        // The inner scope destroys the query and the database handle before removeDatabase is
        // called. Qt expects no handle to a connection to remain at that point.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY2(query.exec(sql), qPrintable(sql));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

/// Three trashed entries, "one" trashed first and "three" last (so listed first), each with a
/// photo, and the trash screen over them with dialogs the test answers.
struct TrashFixture {
    TrashFixture()
        : dialogs(std::make_shared<FakeModalDialogs>())
    {
        // The fake dialogs go in before the page is built, so a confirmation is answered by the
        // test and does not wait for a person.
        env.container().overrideWithValue<ModalDialogs>(modalDialogsProvider, dialogs);
        auto storage = env.container().read(localStorageServiceProvider);
        auto worker = env.container().read(storageWorkerProvider);
        auto live = env.container().read(diaryControllerProvider);
        for (const QString& title : {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}) {
            // The clock moves before each entry, so the three get different times and the order
            // "three", "two", "one" does not rest on a tie.
            env.clock().advance(60 * 60 * 1000);
            const QString source = QDir(env.documentsPath()).filePath(QStringLiteral("pick/%1.jpg").arg(title));
            // The file holds just the title's text, for example the bytes of "one" in
            // pick/one.jpg. The tests compare paths and existence, not picture content.
            writeFile(source, title.toUtf8());
            DiaryEntryInput input;
            input.title = title;
            input.mood = DiaryMood::fallback();
            input.media.append(
                DiaryMedia{LocalStorageService::newUuid(), MediaType::image,
                           await(worker->submit([storage, source] { return storage->copyImageToAppStorage(source); })),
                           std::nullopt, std::nullopt});
            // The entry that addEntry returns is the one handed on to the trash, not the input it
            // was made from.
            const DiaryEntry entry = await(live->addEntry(input));
            await(live->moveEntryToTrash(entry));
        }
        // The window is the page's parent and deletes it, so the fixture keeps a plain pointer and
        // must not delete the page itself.
        page = new TrashPage(env.container(), &window);
        window.resize(1000, 900);
        page->resize(1000, 900);
        window.show();
        // The page fills after the event loop has run. Waiting here lets a test index entries()
        // from 0 to 2 right away.
        QTRY_COMPARE(page->entries().size(), 3);
    }

    // Finds the visible card with this title, or returns null if there is none. Visibility depends
    // on the window being shown, which the constructor does. Look the card up again after the list
    // changes rather than keeping the pointer.
    TrashEntryCard* card(const QString& title) const
    {
        for (TrashEntryCard* card : page->findChildren<TrashEntryCard*>()) {
            if (card->isVisible() && card->entry().title == title) {
                return card;
            }
        }
        return nullptr;
    }

    // Reads the titles from the page's entries in page order, so a comparison checks the order as
    // well as the content, whether or not the cards are in view.
    QStringList listed() const
    {
        QStringList titles;
        for (const DiaryEntry& entry : page->entries()) {
            titles.append(entry.title);
        }
        return titles;
    }

    QString dbPath() const { return QDir(env.dataRoot()).filePath(QStringLiteral("db/diary.db")); }

    // Members are destroyed in reverse order: the window goes first and takes the page with it,
    // then the drain object, and the environment last. Keep env first, since the drain is built
    // from its container.
    TestEnvironment env;
    DrainStorageOnExit drain{env.container()};
    std::shared_ptr<FakeModalDialogs> dialogs;
    QWidget window;
    TrashPage* page = nullptr;
};

} // namespace

class TestTrashPage final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row. A snackbar left behind would
    // satisfy the next test's wait for one before its own message had appeared.
    void cleanup()
    {
        if (auto* snackBar = currentAppSnackBar()) {
            snackBar->removeNow();
        }
    }

    void selectingAndTheSelectionToggle()
    {
        TrashFixture trash;
        QCOMPARE(trash.listed(), (QStringList{u"three"_qs, u"two"_qs, u"one"_qs}));
        QCOMPARE(trash.page->selectedPill()->label(), u"0 selected"_qs);
        QVERIFY(!trash.page->restoreSelectedButton()->isEnabled());

        // A click on a mark adds to the selection and does not replace it, which is why the pill
        // reads 2 after the second card.
        QTest::mouseClick(trash.card(u"one"_qs)->selectionMark(), Qt::LeftButton);
        QTest::mouseClick(trash.card(u"two"_qs)->selectionMark(), Qt::LeftButton);
        QCOMPARE(trash.page->selectedPill()->label(), u"2 selected"_qs);
        QCOMPARE(trash.page->selectionToggle()->label(), u"Select all"_qs);
        QVERIFY(trash.card(u"one"_qs)->isSelected());
        QVERIFY(trash.page->restoreSelectedButton()->isEnabled());

        // This is the third of three cards, so nothing is left to select and the toggle changes
        // from selecting to clearing.
        QTest::mouseClick(trash.card(u"three"_qs)->selectionMark(), Qt::LeftButton);
        QCOMPARE(trash.page->selectionToggle()->label(), u"Clear selection"_qs);
        QTest::mouseClick(trash.page->selectionToggle(), Qt::LeftButton);
        QVERIFY(trash.page->selectedIds().isEmpty());
        QVERIFY(!trash.card(u"one"_qs)->isSelected());

        // From the keyboard: Space selects the current card, Ctrl+A selects them all.
        trash.page->column()->setFocus();
        QTRY_VERIFY(trash.page->column()->hasFocus());
        // One step down makes index 1 current, so Space must select exactly entries()[1], which is
        // "two".
        QTest::keyClick(trash.page->column(), Qt::Key_Down);
        QTest::keyClick(trash.page->column(), Qt::Key_Space);
        QCOMPARE(trash.page->selectedIds(), QSet<QString>{trash.page->entries()[1].id});
        // The shortcut is sent to the page itself, while the plain keys above go to the column.
        QTest::keyClick(trash.page, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(trash.page->selectedIds().size(), 3);
    }

    void cardButtonsShowTheirWholeLabels_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("english") << u"en"_qs;
        QTest::newRow("chinese") << u"zh"_qs;
    }

    // Runs once for each locale row. A shortened label would differ from the full one, so
    // comparing displayedLabel() with label() catches text that does not fit, and the two buttons
    // must also come out equally wide.
    void cardButtonsShowTheirWholeLabels()
    {
        QFETCH(QString, locale);
        TrashFixture trash;
        trash.page->setLocale(QLocale(locale));
        TrashEntryCard* card = trash.card(u"two"_qs);
        QVERIFY(card);
        for (KitActionButton* button : {card->previewButton(), card->restoreButton()}) {
            QVERIFY(!button->label().isEmpty());
            QCOMPARE(button->displayedLabel(), button->label());
            QVERIFY(card->rect().contains(button->geometry()));
        }
        QCOMPARE(card->previewButton()->width(), card->restoreButton()->width());
    }

    // Selects "one" and "two", then narrows the list step by step. The capitals "TW" must still
    // find "two", so matching ignores case and accepts part of a title.
    void searchNarrowsTheTrashAndTheSelectionFollows()
    {
        TrashFixture trash;
        QTest::mouseClick(trash.card(u"one"_qs)->selectionMark(), Qt::LeftButton);
        QTest::mouseClick(trash.card(u"two"_qs)->selectionMark(), Qt::LeftButton);

        // Typed as a user would; the trash is searched apart from the live list.
        QTest::keyClicks(trash.page->searchField(), u"TW"_qs);
        QTRY_COMPARE(trash.listed(), QStringList{u"two"_qs});
        // What is not listed leaves the selection: the toolbar acts on what can be seen.
        QCOMPARE(trash.page->selectedIds(), QSet<QString>{trash.page->entries().first().id});
        QCOMPARE(trash.page->selectedPill()->label(), u"1 selected"_qs);
        QCOMPARE(trash.page->selectionToggle()->label(), u"Clear selection"_qs);

        // No title matches these words, so the list empties and a message quoting them appears,
        // not the text for an empty trash.
        trash.page->searchField()->setText(u"nothing like it"_qs);
        QTRY_VERIFY(trash.page->entries().isEmpty());
        QVERIFY(trash.page->noResultsLabel()->isVisible());
        QCOMPARE(trash.page->noResultsLabel()->text(), u"No entries in the trash match “nothing like it”."_qs);
        // The field stays in reach to change the words.
        QVERIFY(trash.page->searchField()->isVisible());

        // Escape gives the whole trash back.
        trash.page->searchField()->setFocus();
        QTest::keyClick(trash.page->searchField(), Qt::Key_Escape);
        QTRY_COMPARE(trash.listed(), (QStringList{u"three"_qs, u"two"_qs, u"one"_qs}));
        QVERIFY(!trash.page->noResultsLabel()->isVisible());
    }

    // The search lists only "one", yet both the question and the result speak of 3 entries: with
    // nothing selected, emptying covers the whole trash and not just the matches.
    void emptyingDuringASearchEmptiesTheWholeTrash()
    {
        TrashFixture trash;
        trash.page->searchField()->setText(u"one"_qs);
        QTRY_COMPARE(trash.listed(), QStringList{u"one"_qs});
        trash.dialogs->answerConfirmation(true);
        QTest::mouseClick(trash.page->clearTrashButton(), Qt::LeftButton);
        QTRY_COMPARE(trash.dialogs->confirmationRequests().size(), 1);
        QCOMPARE(trash.dialogs->confirmationRequests().first().message,
                 u"This permanently deletes 3 entries and all linked images, audio, and video files."_qs);
        QTRY_VERIFY(currentAppSnackBar());
        QCOMPARE(currentAppSnackBar()->message(), u"Permanently deleted 3 entries."_qs);
        QTRY_VERIFY(trash.page->findChild<QLabel*>(u"trash-message"_qs)->isVisible());
    }

    // Restores "one" and "three" and follows them to the live list, where their media paths must
    // point to files that exist.
    void restoringTheSelectionBringsThemBack()
    {
        TrashFixture trash;
        QTest::mouseClick(trash.card(u"one"_qs)->selectionMark(), Qt::LeftButton);
        QTest::mouseClick(trash.card(u"three"_qs)->selectionMark(), Qt::LeftButton);
        QTest::mouseClick(trash.page->restoreSelectedButton(), Qt::LeftButton);
        QTRY_COMPARE(trash.listed(), QStringList{u"two"_qs});
        QVERIFY(trash.page->selectedIds().isEmpty());
        QVERIFY(!trash.page->isRestoring());
        QTRY_VERIFY(currentAppSnackBar());
        QCOMPARE(currentAppSnackBar()->message(), u"Restored 2 entries."_qs);
        QCOMPARE(currentAppSnackBar()->tone(), AppSnackBarTone::success);
        auto live = trash.env.container().read(diaryControllerProvider);
        // While the live list has no value yet, value_or supplies an empty one, so the check sees
        // size 0 and tries again until both entries are there.
        QTRY_COMPARE(live->state().value().value_or(DiaryEntryList{}).size(), 2);
        for (const DiaryEntry& entry : *live->state().value()) {
            QVERIFY(QFileInfo::exists(entry.media.first().path));
        }
    }

    void aFailedRestoreKeepsTheSelectionAndSaysWhy()
    {
        TrashFixture trash;
        const QString twoId = trash.page->entries()[1].id;
        // The trigger refuses updates to the row of "two" alone. ABORT undoes the statement and
        // passes on its text, which the test then looks for in the snackbar.
        execRaw(trash.dbPath(), QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON diary_entries WHEN OLD.id = "
                                               "'%1' BEGIN SELECT RAISE(ABORT, 'write refused'); END")
                                    .arg(twoId));
        QTest::mouseClick(trash.card(u"two"_qs)->selectionMark(), Qt::LeftButton);
        QTest::mouseClick(trash.page->restoreSelectedButton(), Qt::LeftButton);
        QTRY_VERIFY(currentAppSnackBar());
        QVERIFY2(currentAppSnackBar()->message().startsWith(u"Restore failed: "_qs),
                 qPrintable(currentAppSnackBar()->message()));
        QVERIFY(currentAppSnackBar()->message().contains(u"write refused"_qs));
        QCOMPARE(currentAppSnackBar()->tone(), AppSnackBarTone::error);
        QVERIFY(!trash.page->isRestoring());
        // The entry is still selected after the failure, so the same restore can be tried again
        // without picking it anew.
        QCOMPARE(trash.page->selectedIds(), QSet<QString>{twoId});
        // The failure shows in place of the list until the trash loads again.
        auto* message = trash.page->findChild<QLabel*>(u"trash-message"_qs);
        QTRY_VERIFY(message->isVisible());
        QVERIFY2(message->text().startsWith(u"Failed to load trash: "_qs), qPrintable(message->text()));
        // The controls are usable again.
        QVERIFY(trash.page->clearTrashButton()->isEnabled());
    }

    // Answers no first and yes second, so one fixture shows both that declining leaves the trash
    // whole and that agreeing removes rows and files.
    void emptyingAsksFirstAndDeletesEverything()
    {
        TrashFixture trash;
        QStringList files;
        for (const DiaryEntry& entry : trash.page->entries()) {
            // The paths are collected now because the entries that hold them are gone once the
            // trash is emptied.
            files.append(entry.media.first().path);
            QVERIFY(QFileInfo::exists(files.last()));
        }
        trash.dialogs->answerConfirmation(false);
        QTest::mouseClick(trash.page->clearTrashButton(), Qt::LeftButton);
        QTRY_COMPARE(trash.dialogs->confirmationRequests().size(), 1);
        const KitConfirmationRequest asked = trash.dialogs->confirmationRequests().first();
        QCOMPARE(asked.title, u"Permanently empty trash?"_qs);
        QCOMPARE(asked.message,
                 u"This permanently deletes 3 entries and all linked images, audio, and video files."_qs);
        // Pending events are handled before counting, so a deletion wrongly begun after the
        // refusal has a chance to show.
        QCoreApplication::processEvents();
        QCOMPARE(trash.listed().size(), 3);

        // Nothing selected: the whole trash goes.
        trash.dialogs->answerConfirmation(true);
        QTest::mouseClick(trash.page->clearTrashButton(), Qt::LeftButton);
        QTRY_VERIFY(trash.listed().isEmpty());
        QTRY_VERIFY(currentAppSnackBar());
        QCOMPARE(currentAppSnackBar()->message(), u"Permanently deleted 3 entries."_qs);
        for (const QString& file : files) {
            QVERIFY2(!QFileInfo::exists(file), qPrintable(file));
        }
        auto* message = trash.page->findChild<QLabel*>(u"trash-message"_qs);
        QTRY_VERIFY(message->isVisible());
        QCOMPARE(message->text(), u"Trash is empty."_qs);
    }

    // The rows went and only files stayed: the trash is empty and says so, names the files that
    // stayed, and the data check lists them.
    void emptyingWhenFilesCannotGoSaysWhichStayed()
    {
        TrashFixture trash;
        QStringList files;
        for (const DiaryEntry& entry : trash.page->entries()) {
            files.append(entry.media.first().path);
        }
        // Sorted because the last comparison with the data check's paths is sensitive to order.
        files.sort();
        // Files in a read-only folder cannot be removed, while the database rows still can. Where
        // the restriction doesn't take hold, the test is skipped, as the deletion would simply
        // succeed.
        ReadOnlyFolder frozen(trash.env.container().read(localStorageServiceProvider)->trashImagesDirectory());
        if (!frozen.isActive()) {
            QSKIP("This machine cannot make a folder read-only.");
        }
        trash.dialogs->answerConfirmation(true);
        QTest::mouseClick(trash.page->clearTrashButton(), Qt::LeftButton);
        QTRY_VERIFY(trash.listed().isEmpty());
        QTRY_VERIFY(currentAppSnackBar());
        const QString message = currentAppSnackBar()->message();
        QVERIFY2(message.startsWith(u"Permanently deleted 3 entries. 3 files could not be removed: "_qs),
                 qPrintable(message));
        for (const QString& file : files) {
            QVERIFY2(message.contains(file), qPrintable(message));
        }
        QCOMPARE(currentAppSnackBar()->tone(), AppSnackBarTone::warning);
        // The folder is made writable again before the data check goes through the data.
        frozen.release();

        auto database = trash.env.container().read(diaryDatabaseProvider);
        const QString root = trash.env.dataRoot();
        // The check runs on the storage worker, like the other file work, and await returns its
        // report here.
        const DataCheckReport report =
            await(trash.env.container().read(storageWorkerProvider)->submit([database, root] {
                return DiaryDataCheck(root).run(*database, false);
            }));
        QStringList unreferenced;
        for (const DataCheckProblem& problem : report.problems) {
            // A problem of another kind, such as one about a row, fails the test: the files left
            // behind must be the only finding.
            QCOMPARE(problem.kind, DataCheckProblem::Kind::unreferencedFile);
            unreferenced.append(problem.path);
        }
        QCOMPARE(unreferenced, files);
    }

    // Restores through the controller and not through the page's buttons, so the page has to
    // notice the change by itself and drop "one" from its selection, leaving "two".
    void anEntryRestoredElsewhereLeavesTheSelection()
    {
        TrashFixture trash;
        QTest::mouseClick(trash.card(u"one"_qs)->selectionMark(), Qt::LeftButton);
        QTest::mouseClick(trash.card(u"two"_qs)->selectionMark(), Qt::LeftButton);
        auto controller = trash.env.container().read(trashDiaryControllerProvider);
        await(controller->restoreEntries({trash.page->entries()[2]})); // "one"
        QTRY_COMPARE(trash.listed(), (QStringList{u"three"_qs, u"two"_qs}));
        QCOMPARE(trash.page->selectedIds().size(), 1);
        QCOMPARE(trash.page->selectedPill()->label(), u"1 selected"_qs);
    }

    void previewOpensTheEntryAndRestoresIt()
    {
        TrashFixture trash;
        AppRouter& router = *trash.env.container().read(appRouterProvider);
        // Starting at the trash route gives the preview a place to return to, which is checked
        // after the restore.
        router.go(QStringLiteral("/trash"));
        QTest::mouseClick(trash.card(u"two"_qs)->previewButton(), Qt::LeftButton);
        QCOMPARE(router.location(), u"/trash/preview"_qs);
        // The pointer form of any_cast gives null when the route carries something other than a
        // DiaryEntry, so the next check fails cleanly and nothing is thrown.
        const auto* entry = std::any_cast<DiaryEntry>(&router.stack().constLast().extra);
        QVERIFY(entry);
        QCOMPARE(entry->title, u"two"_qs);

        TrashPreviewPage preview(trash.env.container(), *entry);
        preview.resize(900, 700);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QVERIFY(preview.restoreButton());
        QTRY_VERIFY(preview.restoreButton()->isVisible());
        QTest::mouseClick(preview.restoreButton(), Qt::LeftButton);
        // Checked right after the click, before the event loop runs again: the restore has to be
        // marked as under way at once, while its result is awaited below.
        QVERIFY(preview.isRestoring());
        QTRY_COMPARE(router.location(), u"/trash"_qs);
        QTRY_COMPARE(trash.listed(), (QStringList{u"three"_qs, u"one"_qs}));

        // Without an entry there is nothing to restore, so the page offers no button and no
        // actions and shows a text in their place.
        TrashPreviewPage empty(trash.env.container(), std::nullopt);
        QVERIFY(!empty.restoreButton());
        QVERIFY(empty.shell()->actions().isEmpty());
        QCOMPARE(empty.findChild<QLabel*>(u"trash-preview-empty"_qs)->text(),
                 u"No entries yet. Start with your first note."_qs);
    }
};

// Supplies a main function with an application object, which widgets need, and runs the private
// slots as tests. The moc output is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(TestTrashPage)
#include "tst_trash_page.moc"
