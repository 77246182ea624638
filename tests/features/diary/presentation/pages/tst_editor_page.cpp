/*
 * Drives a real EditorPage and checks what the user would notice: field texts, toasts, questions,
 * routes and stored entries. Most cases build an EditorFixture, which puts fakes into the
 * container, then open the page and act on it by key, click or direct call. Answers to dialogs are
 * queued before the action that asks. Storage, dialogs and requests finish later, so results are
 * awaited or polled rather than read at once. The page, the router and the controllers a test
 * reads share the fixture's container, and the AI cases add a small server on loopback.
 */
#include "app/app_exit_guard.h"
#include "app/kit/kit_pressable.h"
#include "app/router.h"
#include "app/themed_snackbar.h"
#include "core/json/json.h"
#include "core/platform/audio_player.h"
#include "core/platform/position_source.h"
#include "core/storage/local_storage_service.h"
#include "core/storage/storage_worker.h"
#include "features/diary/application/diary_controller.h"
#include "features/diary/presentation/models/captured_media_result.h"
#include "features/diary/presentation/pages/editor_page.h"
#include "features/diary/presentation/views/audio_attachment_tile.h"
#include "features/diary/presentation/views/image_media_grid.h"
#include "features/diary/presentation/views/mood_selector.h"
#include "features/diary/services/diary_ai_service.h"
#include "features/diary/services/diary_ai_settings.h"
#include "support/fake_audio_player.h"
#include "support/fake_audio_recorder.h"
#include "support/fake_modal_dialogs.h"
#include "support/fake_position_source.h"
#include "support/test_support.h"

#include <QAbstractHttpServer>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace testing;
using namespace Qt::StringLiterals;

namespace {

/// An editor page in a window, with dialogs, recorder, players and position the test controls.
struct EditorFixture {
    // Sets the overrides here so that they are in place before open() builds the page. The entry
    // may also be assigned to "initial" afterwards, since storing one first needs this fixture's
    // container.
    explicit EditorFixture(std::optional<DiaryEntry> entry = std::nullopt, bool routed = false)
        : drain(env.container())
        , dialogs(std::make_shared<FakeModalDialogs>())
        , recorders(std::make_shared<FakeAudioRecorderFactory>())
        , players(std::make_shared<FakeAudioPlayerFactory>())
        , positions(std::make_shared<FakePositionSource>())
    {
        env.container().overrideWithValue<ModalDialogs>(modalDialogsProvider, dialogs);
        env.container().overrideWithValue<AudioRecorderFactory>(audioRecorderFactoryProvider, recorders);
        env.container().overrideWithValue<AudioPlayerFactory>(audioPlayerFactoryProvider, players);
        env.container().overrideWithValue<PositionSource>(positionSourceProvider, positions);
        // Both values are read by open() and not before, so a test can still change them between
        // construction and opening.
        initial = std::move(entry);
        routedPage = routed;
    }

    // Builds the page and waits until it can be used. A routed page is first pushed on the router
    // and given that route's key, which ties it to the route for the pop and "Write" tests.
    // Otherwise the key is empty and the router stays where it was.
    EditorPage* open(QSize size = {900, 900})
    {
        QString key;
        if (routedPage) {
            // A stored entry travels as the route's extra. A new one sends an empty std::any.
            router()->push(QStringLiteral("/editor"), initial ? std::any(*initial) : std::any());
            key = router()->stack().constLast().key;
        }
        page = new EditorPage(env.container(), initial, key, &window);
        // No layout links the page to the window, so both are given the size. A test that resizes
        // later has to do the same.
        window.resize(size);
        page->resize(size);
        window.show();
        // The mood library loads on the storage worker; the page is ready once it shows.
        ready = QTest::qWaitFor([this] { return page->findChild<MoodSelector*>() != nullptr; });
        return page;
    }

    std::shared_ptr<AppRouter> router() { return env.container().read(appRouterProvider); }

    // Stores an entry with fixed text, mood and one tag, and waits for the result, so the caller
    // gets it with the id it was stored under. Several tests rely on "Stored text" and "#Life".
    DiaryEntry addStoredEntry(const QString& title)
    {
        DiaryEntryInput input;
        input.title = title;
        input.content = QStringLiteral("Stored text");
        input.mood = *DiaryMood::byId(QStringLiteral("happy"));
        input.tags = {QStringLiteral("#Life")};
        return await(env.container().read(diaryControllerProvider)->addEntry(input));
    }

    // Gives an empty string when no toast is on screen, so a test can compare for silence as well
    // as for a message.
    QString toast() const { return currentAppSnackBar() ? currentAppSnackBar()->message() : QString(); }

    template <typename T = QWidget>
    T* child(const QString& name) const
    {
        return page->findChild<T*>(name);
    }

    // Checks that the button is there and enabled, because click() on a disabled button does
    // nothing and would only show up later as a timeout. A failed check leaves this helper but not
    // the test that called it.
    void press(const QString& name) const
    {
        auto* button = child<QAbstractButton>(name);
        QVERIFY2(button, qPrintable(name));
        QVERIFY2(button->isEnabled(), qPrintable(name));
        button->click();
    }

    // Declared first because the drain is built from its container. Destruction runs the other
    // way: the window and its page go first, then the drain finishes the storage work, and the
    // environment goes last.
    TestEnvironment env;
    DrainStorageOnExit drain;
    std::shared_ptr<FakeModalDialogs> dialogs;
    std::shared_ptr<FakeAudioRecorderFactory> recorders;
    std::shared_ptr<FakeAudioPlayerFactory> players;
    std::shared_ptr<FakePositionSource> positions;
    std::optional<DiaryEntry> initial;
    bool routedPage = false;
    QWidget window;
    // Owned by the window through its parent. A test that deletes the page itself must not touch
    // this pointer again.
    EditorPage* page = nullptr;
    bool ready = false;
};

/// A chat-completions endpoint on loopback that gives every request the same answer.
class FixedAnswerServer final : public QAbstractHttpServer {
public:
    FixedAnswerServer(int status, QByteArray body)
        : m_status(status)
        , m_body(std::move(body))
    {
        // Port 0 lets the system choose a free one, so parallel runs do not collide. The chosen
        // port goes into url(), which is valid once the constructor has run.
        m_port = listen(QHostAddress::LocalHost, 0);
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/v1").arg(m_port); }
    int requests = 0;

protected:
    // Answers without looking at the path or the body, so a test fixes the outcome through the
    // status and body given to the constructor. Returning true tells the base class that the
    // request is dealt with.
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        ++requests;
        QHttpServerResponder responder = makeResponder(request, socket);
        responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(m_status));
        responder.writeHeader("Content-Type", "application/json");
        // The length is counted in bytes from the body itself, so the client knows where the
        // answer ends.
        responder.writeHeader("Content-Length", QByteArray::number(m_body.size()));
        responder.writeBody(m_body);
        return true;
    }
    // The base class requires this override. It has nothing to do, because handleRequest accepts
    // each request.
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    int m_status;
    QByteArray m_body;
    quint16 m_port = 0;
};

// Sends a shortcut straight to a widget, with Control unless a test names another modifier.
void command(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
{
    QTest::keyClick(widget, key, modifiers);
}

} // namespace

class TestEditorPage final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The toasts, labels and dialog texts compared below are English, so the locale is fixed
    // before each test and data row.
    void init() { QLocale::setDefault(QLocale(QLocale::English)); }

    void openingAnEntryAndLeavingAsksNothing()
    {
        EditorFixture fixture;
        // Stored before the page is opened, so the page starts with exactly what the database
        // holds and has nothing to save.
        const DiaryEntry stored = fixture.addStoredEntry(QStringLiteral("Walk"));
        fixture.initial = stored;
        EditorPage* page = fixture.open();
        QCOMPARE(page->titleField()->text(), QStringLiteral("Walk"));
        QVERIFY(!page->hasUnsavedChanges());
        // Leaving and quitting are both allowed at once. The empty request list below proves that
        // they did not ask and get a lucky answer.
        QVERIFY(await(page->confirmLeaveEditor()));
        QVERIFY(await(page->didRequestAppExit()));
        QVERIFY(fixture.dialogs->confirmationRequests().isEmpty());
        // The chip stays in the page and is hidden, so its visibility is checked rather than its
        // absence.
        QVERIFY(!fixture.child(QStringLiteral("editor-unsaved-chip"))->isVisible());
        QVERIFY(fixture.child(QStringLiteral("editor-delete"))->isVisible());
        QCOMPARE(fixture.child<KitActionButton>(QStringLiteral("editor-save"))->label(), u"Update entry"_s);
    }

    void whiteSpaceAndRetypedTextAreNoChange()
    {
        EditorFixture fixture;
        EditorPage* page = fixture.open();
        page->contentField()->setFocus();
        QTest::keyClicks(page->contentField(), QStringLiteral("x"));
        QVERIFY(page->hasUnsavedChanges());
        QVERIFY(fixture.child(QStringLiteral("editor-unsaved-chip"))->isVisible());
        // Deleting the one typed letter brings the empty text back. Unsaved changes are found by
        // comparing values, so the mere fact of having typed does not count.
        QTest::keyClick(page->contentField(), Qt::Key_Backspace);
        QVERIFY(!page->hasUnsavedChanges());
        // Blanks in an otherwise empty field compare equal to no text.
        QTest::keyClicks(page->contentField(), QStringLiteral("   "));
        QVERIFY(!page->hasUnsavedChanges());
        QVERIFY(!fixture.child(QStringLiteral("editor-unsaved-chip"))->isVisible());
    }

    void undoWalksBackOneFieldsStates_data()
    {
        // Each modifier on its own has to trigger undo, whichever of the two the keyboard's
        // platform uses for shortcuts.
        QTest::addColumn<Qt::KeyboardModifier>("modifier");
        QTest::newRow("Control") << Qt::ControlModifier;
        QTest::newRow("Meta") << Qt::MetaModifier;
    }
    void undoWalksBackOneFieldsStates()
    {
        QFETCH(Qt::KeyboardModifier, modifier);
        EditorFixture fixture;
        EditorPage* page = fixture.open();
        QPlainTextEdit* content = page->contentField();
        content->setFocus();
        // Each key makes a state of its own: empty, "a", "ab". Two undo steps therefore reach the
        // empty text by way of "a", and the third finds nothing earlier.
        QTest::keyClicks(content, QStringLiteral("ab"));
        command(content, Qt::Key_Z, modifier);
        QCOMPARE(content->toPlainText(), QStringLiteral("a"));
        command(content, Qt::Key_Z, modifier);
        QCOMPARE(content->toPlainText(), QString());
        // The first state reached: nothing more to undo.
        command(content, Qt::Key_Z, modifier);
        QCOMPARE(content->toPlainText(), QString());
        // Shift held is not the undo shortcut.
        QTest::keyClicks(content, QStringLiteral("q"));
        // Only the start of the text is checked: the "q" must not be undone, while anything else
        // the key combination does is left open.
        command(content, Qt::Key_Z, modifier | Qt::ShiftModifier);
        QVERIFY(content->toPlainText().startsWith(u'q'));
    }

    void caretMovesAreStepsAndUndoIsNotRecorded()
    {
        EditorFixture fixture;
        EditorPage* page = fixture.open();
        QLineEdit* title = page->titleField();
        title->setFocus();
        QTest::keyClicks(title, QStringLiteral("abc"));
        QTest::keyClick(title, Qt::Key_Left);
        // Five states: the empty field, "a", "ab", "abc", and "abc" again with the caret moved
        // from 3 to 2.
        QCOMPARE(page->state().history(EditorField::title).size(), 5);
        // The first step back changes the caret alone: the text stays "abc" and the caret returns
        // to 3.
        command(title, Qt::Key_Z);
        QCOMPARE(title->text(), QStringLiteral("abc"));
        QCOMPARE(title->cursorPosition(), 3);
        // Two more steps go through "ab" to "a". That leaves the empty state and "a" in the
        // history.
        command(title, Qt::Key_Z);
        command(title, Qt::Key_Z);
        QCOMPARE(title->text(), QStringLiteral("a"));
        // Typing after three undo steps drops the undone states.
        QTest::keyClicks(title, QStringLiteral("z"));
        QCOMPARE(title->text(), QStringLiteral("az"));
        // The empty state, "a" and "az". Had the undo steps been recorded as states, or the undone
        // ones kept, the count would be higher.
        QCOMPARE(page->state().history(EditorField::title).size(), 3);
        command(title, Qt::Key_Z);
        QCOMPARE(title->text(), QStringLiteral("a"));
    }

    // Typing right after "New Entry" lands in the title; the save shortcut is the page's and
    // works wherever the focus is inside it: the page as it opens, a mood chip, a button.
    void saveShortcutWorksFromAnywhereInThePage_data()
    {
        // An empty target means the page itself, "mood" means a chip inside the mood selector, and
        // anything else is an object name.
        QTest::addColumn<QString>("target");
        QTest::newRow("the page") << QString();
        QTest::newRow("a mood chip") << QStringLiteral("mood");
        QTest::newRow("the import button") << QStringLiteral("editor-import-image");
    }
    void saveShortcutWorksFromAnywhereInThePage()
    {
        QFETCH(QString, target);
        EditorFixture fixture;
        EditorPage* page = fixture.open();
        QVERIFY(fixture.ready);
        // Widgets get the keyboard focus only in an active window, and it may arrive with a later
        // event, so the next line polls for it.
        QApplication::setActiveWindow(&fixture.window);
        QTRY_VERIFY(page->titleField()->hasFocus());
        // Types into whatever has the focus instead of naming the title field. This is what proves
        // that a new entry is ready for typing.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Morning"));
        QCOMPARE(page->titleField()->text(), QStringLiteral("Morning"));

        QWidget* receiver = page;
        if (target == u"mood") {
            // Takes the first pressable found inside the selector; which mood it stands for does
            // not matter, as it is focused and not clicked.
            receiver = fixture.child<MoodSelector>(QStringLiteral("editor-mood-selector"))->findChild<KitPressable*>();
        } else if (!target.isEmpty()) {
            receiver = fixture.child(target);
        }
        QVERIFY(receiver);
        receiver->setFocus();
        command(receiver, Qt::Key_S);
        QTRY_COMPARE(fixture.toast(), u"Entry saved to local SQLite."_s);
        QVERIFY(page->state().isEditMode());
        // A toast alone could come too early. The page must also have become an edit of the stored
        // entry with nothing left to save.
        QVERIFY(!page->hasUnsavedChanges());
    }

    // An opened entry is ready to go on writing: the caret at the end of its text.
    void anOpenedEntryFocusesTheEndOfItsText()
    {
        EditorFixture fixture;
        fixture.initial = fixture.addStoredEntry(QStringLiteral("Walk"));
        EditorPage* page = fixture.open();
        QApplication::setActiveWindow(&fixture.window);
        QTRY_VERIFY(page->contentField()->hasFocus());
        // The text goes to the focused widget without a click before it, so " more" ends up behind
        // the stored text only if the caret was already there.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" more"));
        QCOMPARE(page->contentField()->toPlainText(), QStringLiteral("Stored text more"));
    }

    void undoWithoutAFocusedFieldDoesNothing()
    {
        EditorFixture fixture;
        EditorPage* page = fixture.open();
        page->titleField()->setText(QStringLiteral("kept"));
        // Moves the focus to the page itself, so there is no field whose history the shortcut
        // could walk back.
        page->setFocus();
        QVERIFY(!page->titleField()->hasFocus());
        command(page, Qt::Key_Z);
        QCOMPARE(page->titleField()->text(), QStringLiteral("kept"));
    }

    void savingTwiceStoresOneEntry()
    {
        EditorFixture fixture;
        EditorPage* page = fixture.open();
        auto diary = fixture.env.container().read(diaryControllerProvider);
        // The list has to be loaded before its value is read further down.
        QTRY_VERIFY(diary->state().hasData());
        page->titleField()->setFocus();
        QTest::keyClicks(page->titleField(), QStringLiteral("  First  "));
        // The first save goes through the shortcut and the second through the button, so both ways
        // have to lead to the same stored entry.
        command(page->titleField(), Qt::Key_S);
        QTRY_COMPARE(fixture.toast(), u"Entry saved to local SQLite."_s);
        QVERIFY(page->state().isEditMode());
        QVERIFY(!page->hasUnsavedChanges());
        // The field keeps the text as typed; the stored title is trimmed.
        QCOMPARE(page->titleField()->text(), u"  First  "_s);
        // The controller's list catches up after the save, so it is polled instead of read once.
        QTRY_COMPARE(diary->state().value()->size(), 1);
        QCOMPARE(diary->state().value()->constFirst().title, u"First"_s);
        QCOMPARE(fixture.child<KitActionButton>(QStringLiteral("editor-save"))->label(), u"Update entry"_s);
        QVERIFY(fixture.child(QStringLiteral("editor-delete"))->isVisible());

        QTest::keyClicks(page->contentField(), QStringLiteral("more"));
        fixture.press(QStringLiteral("editor-save"));
        QTRY_COMPARE(fixture.toast(), u"Entry updated."_s);
        // The size was 1 already, so this passes at once unless a second entry appears. The line
        // after it is the one that waits for the updated content.
        QTRY_COMPARE(diary->state().value()->size(), 1);
        QTRY_COMPARE(diary->state().value()->constFirst().content, u"more"_s);
    }

    void trashingABlankTitleKeepsTheStoredOne()
    {
        EditorFixture fixture;
        fixture.initial = fixture.addStoredEntry(QStringLiteral("Keep me"));
        EditorPage* page = fixture.open();
        // Clears the title and changes the text without saving. The two edits are meant to fare
        // differently: the blank title is ignored, the new text is kept.
        page->titleField()->clear();
        page->contentField()->setPlainText(QStringLiteral("unsaved edit"));
        fixture.dialogs->answerConfirmation(true);
        fixture.press(QStringLiteral("editor-delete"));
        QTRY_COMPARE(fixture.toast(), u"Entry moved to trash."_s);
        // The question has to name the entry by its stored title, because the field is empty by
        // now.
        QCOMPARE(fixture.dialogs->confirmationRequests().constFirst().message,
                 u"You can restore it later from trash: Keep me"_s);
        QCOMPARE(fixture.router()->location(), u"/trash"_s);
        auto trash = fixture.env.container().read(trashDiaryControllerProvider);
        // The trash list loads on its own, so its value is looked at only once it has data.
        QTRY_VERIFY(trash->state().hasData() && trash->state().value()->size() == 1);
        QCOMPARE(trash->state().value()->constFirst().title, u"Keep me"_s);
        // The unsaved text goes to the trash with the entry, so restoring it later does not lose
        // the edit.
        QCOMPARE(trash->state().value()->constFirst().content, u"unsaved edit"_s);
    }

    void declinedTrashChangesNothing()
    {
        EditorFixture fixture;
        fixture.initial = fixture.addStoredEntry(QStringLiteral("Stay"));
        EditorPage* page = fixture.open();
        fixture.dialogs->answerConfirmation(false);
        page->confirmDelete();
        // The question comes up asynchronously. Without this wait the checks below could pass
        // before anything had been asked.
        QTRY_COMPARE(fixture.dialogs->confirmationRequests().size(), 1);
        QVERIFY(!page->state().isDeleting);
        QCOMPARE(fixture.router()->location(), u"/"_s);
    }

    void sectionChangesAskOnlyWhenLeavingTheEditor()
    {
        EditorFixture fixture;
        EditorPage* page = fixture.open();
        page->titleField()->setText(QStringLiteral("draft"));
        // The target is the editor itself and the draft is a new entry, so the request is allowed
        // and nothing is asked, although there are unsaved changes.
        QVERIFY(await(page->handleNavigationRequest(QStringLiteral("/editor"))));
        QVERIFY(fixture.dialogs->confirmationRequests().isEmpty());
        fixture.dialogs->answerConfirmation(false);
        // False tells the caller to stay. The request list keeps earlier questions, and this is
        // the first one asked in this test.
        QVERIFY(!await(page->handleNavigationRequest(QStringLiteral("/trash"))));
        const KitConfirmationRequest asked = fixture.dialogs->confirmationRequests().constFirst();
        QCOMPARE(asked.title, u"Unsaved changes"_s);
        QCOMPARE(asked.confirmLabel, u"Leave without saving"_s);
        QCOMPARE(asked.cancelLabel, u"Keep editing"_s);
        fixture.dialogs->answerConfirmation(true);
        QVERIFY(await(page->handleNavigationRequest(QStringLiteral("/"))));
        // The confirmed answer is also kept in the page's state, not just returned to the caller.
        QVERIFY(page->state().leaveConfirmed);
    }

    // "Write" on an editor of a stored entry starts a fresh entry: at once when nothing is
    // unsaved (a new entry just saved), after asking when an edit is (opened from the list).
    void writeOnAStoredEntryStartsAFreshOne_data()
    {
        // "edited" decides whether a question comes up at all. "leave" is the answer to it and is
        // not used when nothing was edited.
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("leave");
        QTest::newRow("saved, nothing changed since") << false << false;
        QTest::newRow("an unsaved edit, kept") << true << false;
        QTest::newRow("an unsaved edit, dropped") << true << true;
    }
    void writeOnAStoredEntryStartsAFreshOne()
    {
        QFETCH(bool, edited);
        QFETCH(bool, leave);
        EditorFixture fixture;
        fixture.initial = fixture.addStoredEntry(QStringLiteral("Walk"));
        // The test looks at the route afterwards, so the page has to stand on a pushed route with
        // the entry as its extra.
        fixture.routedPage = true;
        EditorPage* page = fixture.open();
        if (edited) {
            page->contentField()->setPlainText(QStringLiteral("an edit not saved"));
            fixture.dialogs->answerConfirmation(leave);
        }
        // False in every row, even when the fresh entry is started: the page changes the route
        // itself, and the caller must not navigate as well.
        QVERIFY(!await(page->handleNavigationRequest(QStringLiteral("/editor"))));
        QCOMPARE(fixture.dialogs->confirmationRequests().size(), edited ? 1 : 0);
        const RoutePage& top = fixture.router()->stack().constLast();
        if (edited && !leave) {
            // The route still carries the stored entry, so declining replaced neither the route
            // nor the text in the field.
            QVERIFY(std::any_cast<DiaryEntry>(&top.extra));
            QCOMPARE(page->contentField()->toPlainText(), QStringLiteral("an edit not saved"));
            return;
        }
        // A routed editor starts with two routes on the stack. Here a single one is left, so the
        // fresh editor has replaced both.
        QCOMPARE(fixture.router()->stack().size(), 1);
        QCOMPARE(top.location, u"/editor"_s);
        // The type of the extra tells a requested new entry from a stored one, which travels as a
        // DiaryEntry.
        QVERIFY(std::any_cast<NewEntryRequest>(&top.extra));
    }

    // Scrolled to the end, no card lies under the floating save button, in one column or two.
    void theSaveButtonNeverCoversACard_data()
    {
        // The widths are chosen to cover the different arrangements of the cards, since each one
        // can place the button over different content.
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1280, 820);
        QTest::newRow("one column") << QSize(900, 700);
        QTest::newRow("compact") << QSize(420, 700);
    }
    void theSaveButtonNeverCoversACard()
    {
        QFETCH(QSize, size);
        EditorFixture fixture;
        EditorPage* page = fixture.open(size);
        QVERIFY(fixture.ready);
        auto* save = fixture.child(QStringLiteral("editor-save"));
        QVERIFY(save && save->isVisible());
        // The button and the cards have different parents. Mapping both to the page gives
        // rectangles that can be compared.
        const QRect button(save->mapTo(page, QPoint(0, 0)), save->size());
        int checked = 0;
        // There can be several scroll areas, and each one is scrolled to its own end. Other
        // scrollable widgets are sorted out by the object name.
        for (QScrollArea* scroll : page->findChildren<QScrollArea*>()) {
            if (!scroll->objectName().startsWith(u"editor-") || !scroll->isVisible()) {
                continue;
            }
            // The cards settle their heights over a few layout passes.
            QScrollBar* bar = scroll->verticalScrollBar();
            // Each round lets the layout run and then goes to the end again, because growing cards
            // raise the maximum. After one round the bar could stop short of the real end.
            for (int pass = 0; pass < 10; ++pass) {
                QCoreApplication::processEvents();
                bar->setValue(bar->maximum());
            }
            QCOMPARE(bar->value(), bar->maximum());
            // Cards are direct children of the scrolled widget, so widgets nested inside a card
            // are not measured on their own.
            for (QWidget* card : scroll->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (!card->objectName().endsWith(u"-card") || !card->isVisible()) {
                    continue;
                }
                // Cuts the card down to what its viewport shows. A card 400 high with 100 in view
                // counts with those 100, and one scrolled out of view gives an empty rectangle
                // that meets nothing.
                const QRect shown =
                    QRect(card->mapTo(page, QPoint(0, 0)), card->size())
                        .intersected(QRect(scroll->viewport()->mapTo(page, QPoint(0, 0)), scroll->viewport()->size()));
                QVERIFY2(!shown.intersects(button),
                         qPrintable(QStringLiteral("%1 at %2,%3 %4x%5, the button at %6,%7 %8x%9, scrolled %10 of %11")
                                        .arg(card->objectName())
                                        .arg(shown.x())
                                        .arg(shown.y())
                                        .arg(shown.width())
                                        .arg(shown.height())
                                        .arg(button.x())
                                        .arg(button.y())
                                        .arg(button.width())
                                        .arg(button.height())
                                        .arg(scroll->verticalScrollBar()->value())
                                        .arg(scroll->verticalScrollBar()->maximum())));
                ++checked;
            }
        }
        // Without a minimum the test would pass when renamed or hidden cards left the loop with
        // nothing to check.
        QVERIFY(checked >= 4);
    }

    void closingTheWindowWithUnsavedChanges()
    {
        EditorFixture fixture;
        EditorPage* page = fixture.open();
        page->titleField()->setText(QStringLiteral("draft"));
        auto guard = fixture.env.container().read(appExitGuardProvider);
        // The open page has registered itself with the guard, which is how closing the window gets
        // to ask about its changes.
        QVERIFY(!guard->isEmpty());
        fixture.dialogs->answerConfirmation(false);
        // Declining stops the exit and leaves the page registered, so the second request asks
        // again and this time goes through.
        QVERIFY(!await(guard->requestExit()));
        fixture.dialogs->answerConfirmation(true);
        QVERIFY(await(guard->requestExit()));
        // Deleting a child removes it from its parent, so the window does not free it twice. The
        // guard must forget the page as well, or a later exit would call into a deleted one.
        delete page;
        QVERIFY(guard->isEmpty());
    }

    void poppingTheEditorIsGuarded()
    {
        // Pushed as a route because the guard on leaving is found through the route's key. The
        // base route and the editor make the two entries checked below.
        EditorFixture fixture(std::nullopt, true);
        EditorPage* page = fixture.open();
        QCOMPARE(fixture.router()->stack().size(), 2);
        page->titleField()->setText(QStringLiteral("draft"));
        fixture.dialogs->answerConfirmation(false);
        // The pop asks first and finishes later. The stack is therefore checked after the question
        // has come up, and it must still hold both routes.
        fixture.router()->pop();
        QTRY_COMPARE(fixture.dialogs->confirmationRequests().size(), 1);
        QCOMPARE(fixture.router()->stack().size(), 2);
        fixture.dialogs->answerConfirmation(true);
        fixture.router()->pop();
        QTRY_COMPARE(fixture.router()->stack().size(), 1);
    }

    void importedImagesArriveInPickedOrder()
    {
        EditorFixture fixture;
        EditorPage* page = fixture.open();
        QStringList picked;
        // The names are out of alphabetical order on purpose of the check: a sorted import would
        // give a, b, c instead of c, a, b.
        for (const QString& name : {u"c.png"_s, u"a.jpg"_s, u"b.webp"_s}) {
            const QString path = QDir(fixture.env.documentsPath()).filePath(u"pick/"_s + name);
            // Each file contains its own name, so a copy can be matched with its original even
            // when the import gives it another name.
            writeFile(path, name.toUtf8());
            picked.append(path);
        }
        fixture.dialogs->answerFiles(picked);
        fixture.press(QStringLiteral("editor-import-image"));
        QTRY_COMPARE(page->state().media.size(), 3);
        QCOMPARE(fixture.toast(), u"Imported 3 image file(s)."_s);
        for (int i = 0; i < 3; ++i) {
            const DiaryMedia& item = page->state().media.at(i);
            QCOMPARE(item.type, MediaType::image);
            QVERIFY(item.path.startsWith(fixture.env.dataRoot()));
            // Comparing contents at the same index checks the copy and its position together.
            QCOMPARE(readFile(item.path), QFileInfo(picked.at(i)).fileName().toUtf8());
        }
        QCOMPARE(fixture.child<KitPill>(QStringLiteral("editor-media-chip"))->label(), u"3"_s);
        auto* grid = fixture.child<ImageMediaGrid>(QStringLiteral("editor-visual-media"));
        QVERIFY(grid);
        QCOMPARE(grid->media().size(), 3);

        // Removing one takes it out of the draft only; its file stays.
        const DiaryMedia removed = page->state().media.at(1);
        page->removeMedia(removed.id);
        QCOMPARE(page->state().media.size(), 2);
        QVERIFY(QFileInfo::exists(removed.path));
        QCOMPARE(grid->media().size(), 2);
    }

    void cancelledOrFailedImportsAddNothing()
    {
        EditorFixture fixture;
        EditorPage* page = fixture.open();
        // An empty list is how the fake reports a cancelled picker.
        fixture.dialogs->answerFiles({});
        page->pickImages();
        const QString good = QDir(fixture.env.documentsPath()).filePath(u"pick/ok.png"_s);
        writeFile(good, "ok");
        // One file is good and one does not exist. The good one must not be added by itself
        // either: the import succeeds as a whole or adds nothing.
        fixture.dialogs->answerFiles({good, QDir(fixture.env.documentsPath()).filePath(u"pick/missing.png"_s)});
        page->pickImages();
        QTRY_COMPARE(fixture.dialogs->pickerCalls().size(), 2);
        // To show that nothing arrives, the storage work is finished and the event loop gets
        // another 50 ms to deliver late results before the checks.
        drainStorage(fixture.env.container());
        QTest::qWait(50);
        QVERIFY(page->state().media.isEmpty());
        QCOMPARE(fixture.toast(), QString());
    }

    void mediaCardShowsGridAndVoiceNotes()
    {
        // The temporary fixture serves to get a complete entry and is gone after this line. The
        // entry is not in the second fixture's storage, which does not matter, as the page takes
        // it directly.
        DiaryEntry entry = EditorFixture().addStoredEntry(QStringLiteral("unused"));
        entry.media = {
            DiaryMedia{u"i1"_s, MediaType::image, u"/nowhere/1.jpg"_s, std::nullopt, std::nullopt},
            DiaryMedia{u"a1"_s, MediaType::audio, u"/nowhere/1.m4a"_s, u"00:09"_s, std::nullopt},
            DiaryMedia{u"v1"_s, MediaType::video, u"/nowhere/1.mp4"_s, u"00:03"_s, std::nullopt},
            DiaryMedia{u"i2"_s, MediaType::image, u"/nowhere/2.jpg"_s, std::nullopt, std::nullopt},
        };
        EditorFixture fixture(entry);
        fixture.open();
        // The chip counts all four items. The grid shows the two images and the video, and the
        // voice note gets a tile of its own, hence 3 and 1 below.
        QCOMPARE(fixture.child<KitPill>(QStringLiteral("editor-media-chip"))->label(), u"4"_s);
        QCOMPARE(fixture.child<ImageMediaGrid>(QStringLiteral("editor-visual-media"))->media().size(), 3);
        QCOMPARE(fixture.page->findChildren<AudioAttachmentTile*>().size(), 1);
        QCOMPARE(fixture.child<KitPill>(QStringLiteral("editor-tag-chip"))->label(), u"#1"_s);
    }

    void recordingAVoiceNote()
    {
        EditorFixture fixture;
        EditorPage* page = fixture.open();
        // The same button starts and stops the recording, and its label tells which of the two
        // comes next.
        fixture.press(QStringLiteral("editor-record-audio"));
        QTRY_VERIFY(page->state().isRecording);
        FakeAudioRecorder* recorder = fixture.recorders->last();
        // The fake keeps the arguments of each start, so the path and settings the page chose can
        // be checked without a microphone.
        QCOMPARE(recorder->starts.size(), 1);
        const auto& [path, settings] = recorder->starts.constFirst();
        QCOMPARE(settings, (AudioRecordingSettings{128000, 44100, 2}));
        QVERIFY(path.endsWith(u".m4a"_s));
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(fixture.env.dataRoot()).filePath(u"user_data/diary/audio"_s));
        QCOMPARE(fixture.child<KitActionButton>(QStringLiteral("editor-record-audio"))->label(), u"Stop recording"_s);
        recorder->reportLevel(0.5);
        QCOMPARE(fixture.child(QStringLiteral("editor-recording-level"))->property("level").toReal(), 0.5);

        // Moves the test clock instead of waiting. It has to happen before the stop, since the
        // duration is the time between the two presses: 59.6 seconds become "00:59", so the
        // fraction is dropped and not rounded up.
        fixture.env.clock().advance(59600);
        fixture.press(QStringLiteral("editor-record-audio"));
        QTRY_COMPARE(page->state().media.size(), 1);
        QVERIFY(!page->state().isRecording);
        QCOMPARE(page->state().media.constFirst().durationLabel, u"00:59"_s);
        QCOMPARE(page->state().media.constFirst().type, MediaType::audio);
        QCOMPARE(fixture.toast(), u"Audio recording saved."_s);
    }

    void recordingWithoutMicrophoneOrFile()
    {
        EditorFixture fixture;
        // Set on the factory before the page opens, because the recorder does not exist yet.
        fixture.recorders->permission = false;
        EditorPage* page = fixture.open();
        page->startRecording();
        QTRY_COMPARE(fixture.toast(), u"Microphone permission denied."_s);
        QVERIFY(!page->state().isRecording);
        // The refusal has to come before the start, so the recorder must not have been asked to
        // record.
        QVERIFY(fixture.recorders->last()->starts.isEmpty());

        // The recorder exists by now, so its own switch is changed. The test expects the page to
        // go on using this same recorder.
        fixture.recorders->last()->permission = true;
        fixture.recorders->last()->writeNoFile = true;
        page->startRecording();
        QTRY_VERIFY(page->state().isRecording);
        page->stopRecording();
        QTRY_VERIFY(!page->state().isRecording);
        // A recording that ends without a file must not leave an attachment that points nowhere.
        QVERIFY(page->state().media.isEmpty());
    }

    void cameraResultsJoinTheDraft_data()
    {
        QTest::addColumn<bool>("video");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("message");
        QTest::newRow("photo") << false << u"/camera"_s << u"Photo added to the entry."_s;
        QTest::newRow("video") << true << u"/camera?mode=video"_s << u"Video added to the entry."_s;
    }
    void cameraResultsJoinTheDraft()
    {
        QFETCH(bool, video);
        QFETCH(QString, location);
        QFETCH(QString, message);
        EditorFixture fixture;
        EditorPage* page = fixture.open();
        fixture.press(video ? QStringLiteral("editor-record-video") : QStringLiteral("editor-take-photo"));
        QCOMPARE(fixture.router()->location(), location);
        // The photo has neither duration nor capture time and the video has both, so the optional
        // values are checked empty and filled.
        const CapturedMediaResult result{video ? MediaType::video : MediaType::image, u"/data/captured"_s,
                                         video ? std::optional<QString>(u"00:07"_s) : std::nullopt,
                                         video ? std::optional<QDateTime>(QDateTime(QDate(2026, 1, 2), QTime(3, 4)))
                                               : std::nullopt};
        // Popping with a result stands in for the camera page, and the editor receives the value
        // from the route it had pushed.
        fixture.router()->pop(result);
        QTRY_COMPARE(page->state().media.size(), 1);
        const DiaryMedia& added = page->state().media.constFirst();
        QCOMPARE(added.type, result.type);
        QCOMPARE(added.path, result.path);
        QCOMPARE(added.durationLabel, result.durationLabel);
        QCOMPARE(added.capturedAt, result.capturedAt);
        QCOMPARE(fixture.toast(), message);

        // Backing out adds nothing and says nothing: the toast on screen is still the one before.
        const QPointer<KitToastOverlay> shown = currentAppSnackBar();
        page->takePhoto();
        fixture.router()->pop();
        // Gives a late reaction time to show up before the test states that there was none.
        QTest::qWait(20);
        QCOMPARE(page->state().media.size(), 1);
        // Compares the toast object and not its text, because a repeated message would read the
        // same. The QPointer turns null if the old overlay is deleted.
        QCOMPARE(currentAppSnackBar(), shown.data());
    }

    void tagInputRules()
    {
        EditorFixture fixture;
        EditorPage* page = fixture.open();
        QLineEdit* input = page->tagInput();
        QCOMPARE(input->objectName(), u"editor-tag-input"_s);
        QVERIFY(fixture.child(QStringLiteral("editor-tags-empty")));
        input->setFocus();
        // The blanks around the word are removed and the missing "#" is put in front, so "  travel
        // " becomes "#travel".
        QTest::keyClicks(input, QStringLiteral("  travel "));
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(page->state().tags, QStringList{u"#travel"_s});
        QCOMPARE(input->text(), QString());
        // Differs from the existing tag in case alone, so it counts as a duplicate and the first
        // spelling stays.
        QTest::keyClicks(input, QStringLiteral("#TRAVEL"));
        QTest::keyClick(input, Qt::Key_Return);
        QTest::keyClicks(input, QStringLiteral("   "));
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(page->state().tags, QStringList{u"#travel"_s});
        // The field is emptied after a refused tag too, so the next one is not appended to
        // leftovers.
        QCOMPARE(input->text(), QString());
        QVERIFY(page->hasUnsavedChanges());
        // A tap on the pill takes the tag off.
        auto* pill = fixture.child<KitPill>(QStringLiteral("editor-tag-#travel"));
        QVERIFY(pill);
        pill->click();
        QVERIFY(page->state().tags.isEmpty());
        // With its only tag gone the draft equals its starting state again, and leaving would not
        // ask.
        QVERIFY(!page->hasUnsavedChanges());
    }

    void moodChoiceChangesTheDraft()
    {
        EditorFixture fixture;
        EditorPage* page = fixture.open();
        QCOMPARE(page->state().moodId, u"calm"_s);
        auto* selector = page->findChild<MoodSelector*>();
        QCOMPARE(selector->selectedMoodId(), u"calm"_s);
        // Choosing the mood that is already set must not count as a change.
        page->selectMood(u"calm"_s);
        QVERIFY(!page->hasUnsavedChanges());
        page->selectMood(u"happy"_s);
        QVERIFY(page->hasUnsavedChanges());
        QCOMPARE(selector->selectedMoodId(), u"happy"_s);
        QVERIFY(fixture.child<KitPill>(QStringLiteral("editor-mood-chip"))->label().startsWith(u"Mood: "_s));
    }

    void aiCardShowsSuggestionsAndHonoursTheSwitches()
    {
        DiaryEntry entry = EditorFixture().addStoredEntry(QStringLiteral("unused"));
        DiaryEntryAiAnalysis analysis;
        analysis.overviewText = u"A rainy day"_s;
        // After trimming, adding "#" and ignoring case, the first two are the same tag and the
        // last one is empty. Two suggestions remain: "#life" and "#rain".
        analysis.suggestedTags = {u"life"_s, u" #Life"_s, u"rain"_s, u""_s};
        analysis.emotionalSupportText = u"You did well."_s;
        analysis.questionSuggestionText = u"Rest early."_s;
        analysis.analyzedAt = QDateTime(QDate(2026, 3, 3), QTime(10, 20));
        entry.aiAnalysis = analysis;
        EditorFixture fixture(entry);
        // Switched off before the page opens, so the support text is hidden from the beginning
        // while the tips stay.
        await(fixture.env.container().read(emotionalCompanionVisibilityControllerProvider)->setEnabled(false));
        EditorPage* page = fixture.open();
        // A page that opens with an analysis shows the section unfolded without a click.
        QVERIFY(page->state().isAiSectionExpanded);
        QCOMPARE(fixture.child<QLabel>(QStringLiteral("editor-ai-analyzed-at"))->text(),
                 u"Last analyzed: 2026-03-03 10:20"_s);
        QVERIFY(fixture.child(QStringLiteral("editor-ai-overview")));
        QVERIFY(!fixture.child(QStringLiteral("editor-ai-support")));
        QVERIFY(fixture.child(QStringLiteral("editor-ai-tips")));
        QCOMPARE(fixture.child<KitActionButton>(QStringLiteral("editor-ai-analyze"))->label(), u"Reanalyze"_s);
        // The stored "#Life" is what "life" suggests: one chip, selected; a tap takes it off.
        auto* life = fixture.child<KitPill>(QStringLiteral("editor-ai-tag-#life"));
        QVERIFY(life);
        QVERIFY(life->isSelected());
        QVERIFY(fixture.child<KitPill>(QStringLiteral("editor-ai-tag-#rain")));
        QCOMPARE(fixture.page->findChild<QWidget*>(QStringLiteral("editor-ai-tags"))->findChildren<KitPill*>().size(),
                 2);
        life->click();
        QVERIFY(page->state().tags.isEmpty());
        // Looks the chip up again instead of using the earlier pointer, since the suggestions may
        // have been rebuilt after the tag was removed.
        QTRY_VERIFY(!fixture.child<KitPill>(QStringLiteral("editor-ai-tag-#life"))->isSelected());
        fixture.child<KitPill>(QStringLiteral("editor-ai-tag-#life"))->click();
        // The tag returns in the chip's spelling, "#life", and not as the "#Life" that was stored.
        QCOMPARE(page->state().tags, QStringList{u"#life"_s});
        // The hidden support text is still in the draft.
        QCOMPARE(page->state().aiAnalysis->emotionalSupportText, u"You did well."_s);

        page->setAiSectionExpanded(false);
        QVERIFY(!fixture.child(QStringLiteral("editor-ai-body"))->isVisible());
    }

    void aiCardFollowsTheVisibilitySetting()
    {
        EditorFixture fixture;
        // Wide enough for two columns, which the last check needs: hiding the AI card must not
        // collapse the layout.
        EditorPage* page = fixture.open({1400, 900});
        QVERIFY(fixture.child(QStringLiteral("editor-ai-card"))->isVisible());
        // The setting changes while the page is open, so the page has to follow it without being
        // opened again.
        await(fixture.env.container().read(diaryAiVisibilityControllerProvider)->setEnabled(false));
        QTRY_VERIFY(!fixture.child(QStringLiteral("editor-ai-card"))->isVisible());
        QVERIFY(fixture.child(QStringLiteral("editor-tag-card"))->isVisible());
        QVERIFY(page->currentLayout().twoColumns);
    }

    void aiFailureKeepsThePreviousAnalysis()
    {
        EditorFixture fixture;
        EditorPage* page = fixture.open();
        // No key is configured: the service refuses before any request.
        fixture.press(QStringLiteral("editor-ai-analyze"));
        QTRY_COMPARE(fixture.toast(), u"No diary AI API key configured. Cannot run diary AI analysis."_s);
        QVERIFY(currentAppSnackBar()->tone() == AppSnackBarTone::error);
        QVERIFY(!page->state().isAnalyzingAi);
        // There was no analysis before the attempt, and a refused one must not leave an empty
        // analysis behind.
        QVERIFY(!page->state().aiAnalysis);
    }

    void aiAnalysisAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("baseUrl"); // empty: the fake server
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        // A chat-completions answer whose message is the analysis as JSON text.
        Json analysis = Json::object();
        analysis["overview_text"] = "Quiet walk";
        analysis["tags"] = Json::array({"walk", "#Walk"});
        Json message = Json::object();
        message["role"] = "assistant";
        // The analysis is put into the message as a string of JSON, not as a nested object, so the
        // service has to parse twice: the answer, then its content.
        message["content"] = json::dumpCompact(analysis).toStdString();
        Json choice = Json::object();
        choice["index"] = 0;
        choice["message"] = std::move(message);
        Json answer = Json::object();
        answer["choices"] = Json::array({std::move(choice)});
        const QByteArray good = json::dumpCompact(answer);
        QTest::newRow("analysis") << 200 << good << QString() << u"Walk"_s << u"AI suggestions are ready."_s;
        QTest::newRow("refused") << 500 << QByteArray("{}") << QString() << u"Walk"_s
                                 << u"Diary AI request failed (500)."_s;
        // Valid JSON with a success status but without a choice, so the failure lies in reading
        // the answer and not in the request.
        QTest::newRow("unreadable") << 200 << QByteArray("{\"choices\": []}") << QString() << u"Walk"_s
                                    << u"The AI response could not be understood. Please try again."_s;
        // The server would give a good answer here. The error can therefore come only from the
        // page having no title, text, location or tags.
        QTest::newRow("nothing to analyse") << 200 << good << QString() << QString()
                                            << u"Please enter at least a title, content, location, or tags first."_s;
        // Again with a good answer at hand: the address is refused for its scheme, and the message
        // asks for a valid base URL.
        QTest::newRow("unusable address") << 200 << good << u"ftp://example.invalid"_s << u"Walk"_s
                                          << u"Please configure a valid base URL and model ID first."_s;
    }
    void aiAnalysisAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, baseUrl);
        QFETCH(QString, title);
        QFETCH(QString, message);
        FixedAnswerServer server(status, body);
        EditorFixture fixture;
        // Supplies a key, so the service gets past the refusal seen in
        // aiFailureKeepsThePreviousAnalysis. It has to be in place before the page first uses the
        // service.
        fixture.env.container().overrideWith(diaryAiServiceProvider, [](ProviderContainer& container) {
            return std::make_shared<DiaryAiService>(container, DiaryAiFallbackKeys{u"test-key"_s, QString()});
        });
        DiaryAiProviderConfig config = DiaryAiProviderConfig::forPreset(DiaryAiProviderPreset::custom);
        // A row without an address of its own uses the local server, whose port is known only at
        // run time and so cannot be written in the data table.
        config = config.copyWith({}, baseUrl.isEmpty() ? server.url() : baseUrl, u"model-1"_s);
        await(fixture.env.container().read(diaryAiConfigControllerProvider)->save(config));
        EditorPage* page = fixture.open();
        page->titleField()->setText(title);
        const std::optional<DiaryEntryAiAnalysis> before = page->state().aiAnalysis;
        fixture.press(QStringLiteral("editor-ai-analyze"));
        // Some rows are refused without a request and may be finished by now, so a toast is
        // accepted in place of the running state.
        QVERIFY(page->state().isAnalyzingAi || !fixture.toast().isEmpty());
        QTRY_COMPARE(fixture.toast(), message);
        QVERIFY(!page->state().isAnalyzingAi);
        if (message != u"AI suggestions are ready."_s) {
            // Every failing row has to leave the analysis as it was, whether the request was
            // refused early or answered badly.
            QCOMPARE(page->state().aiAnalysis, before);
            QCOMPARE(currentAppSnackBar()->tone(), AppSnackBarTone::error);
            return;
        }
        QCOMPARE(page->state().aiAnalysis->overviewText, u"Quiet walk"_s);
        // The test clock stands still here, so the time of the analysis can be compared exactly.
        QCOMPARE(page->state().aiAnalysis->analyzedAt, fixture.env.clock().now());
        QVERIFY(page->state().isAiSectionExpanded);
        QVERIFY(page->hasUnsavedChanges());
        // "walk" and "#Walk" make one chip.
        QCOMPARE(page->findChild<QWidget*>(QStringLiteral("editor-ai-tags"))->findChildren<KitPill*>().size(), 1);
        // The draft changed: leaving asks first.
        fixture.dialogs->answerConfirmation(false);
        QVERIFY(!await(page->confirmLeaveEditor()));
    }

    void layoutSwitchesAtTheContentWidth()
    {
        EditorFixture fixture;
        EditorPage* page = fixture.open({1500, 900});
        QVERIFY(page->currentLayout().twoColumns);
        auto* sidebar = fixture.child<QScrollArea>(QStringLiteral("editor-sidebar"));
        QVERIFY(sidebar);
        // The width is compared with the page's own layout values, so a changed measure does not
        // need to be repeated in the test.
        QCOMPARE(sidebar->width(), page->currentLayout().sidebarWidth);
        QVERIFY(fixture.child(QStringLiteral("editor-tag-card"))
                    ->parentWidget()
                    ->isAncestorOf(fixture.child(QStringLiteral("editor-tag-card"))));
        QVERIFY(sidebar->isAncestorOf(fixture.child(QStringLiteral("editor-tag-card"))));

        // The window does not resize the page, so both are set. The switch to one column may
        // follow with a later event and is polled.
        fixture.window.resize(900, 900);
        page->resize(900, 900);
        QTRY_VERIFY(!page->currentLayout().twoColumns);
        auto* column = fixture.child<QScrollArea>(QStringLiteral("editor-single-column"));
        QVERIFY(column);
        // The three cards now lie in one column, so their y positions can be compared directly:
        // media first, then header, then title.
        QTRY_VERIFY(fixture.child(QStringLiteral("editor-media-card"))->y() <
                    fixture.child(QStringLiteral("editor-header-card"))->y());
        QVERIFY(fixture.child(QStringLiteral("editor-header-card"))->y() <
                fixture.child(QStringLiteral("editor-title-card"))->y());
        // In one column the sidebar is gone and not just hidden; its cards have moved to the other
        // scroll area before that.
        QVERIFY(!fixture.child<QScrollArea>(QStringLiteral("editor-sidebar")));
    }

    void exportAsksForAFolder()
    {
        EditorFixture fixture;
        EditorPage* page = fixture.open();
        // No folder stands for a cancelled picker. The page says so and must not stay in its
        // exporting state.
        fixture.dialogs->answerFolder(std::nullopt);
        fixture.press(QStringLiteral("editor-export"));
        QTRY_COMPARE(fixture.toast(), u"No export folder selected."_s);
        QVERIFY(!page->state().isExporting);
        QCOMPARE(fixture.dialogs->pickerCalls().constFirst().title, u"Select export folder"_s);

        // A never-saved draft exported twice gives two folders.
        page->titleField()->setText(u"Trip"_s);
        const QString target = QDir(fixture.env.documentsPath()).filePath(u"exports"_s);
        QVERIFY(QDir().mkpath(target));
        // One answer for each of the two exports below, both naming the same folder.
        fixture.dialogs->answerFolder(target);
        fixture.dialogs->answerFolder(target);
        page->exportEntry();
        QTRY_VERIFY(fixture.toast().startsWith(u"Entry exported to: "_s));
        // The toast can appear before the export has ended. The second export starts only when the
        // page is free again.
        QTRY_VERIFY(!page->state().isExporting);
        page->exportEntry();
        // Both exports have the same title and target, so a count of two shows that the second did
        // not overwrite the first.
        QTRY_COMPARE(QDir(target).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
        // Exporting is not saving: the title is still an unsaved change afterwards.
        QVERIFY(page->hasUnsavedChanges());
    }

    void locationFailureKeepsTheField()
    {
        EditorFixture fixture;
        // Location services are off before the button is pressed, so the attempt ends before there
        // is a position.
        fixture.positions->enabled = false;
        EditorPage* page = fixture.open();
        page->locationField()->setText(u"Office"_s);
        fixture.press(QStringLiteral("editor-locate"));
        QTRY_COMPARE(fixture.toast(), u"Please turn on location services first."_s);
        QVERIFY(!page->state().isLocating);
        // The typed place must survive the failed lookup; it is not cleared in advance to make
        // room for a result.
        QCOMPARE(page->locationField()->text(), u"Office"_s);
    }
};

// Q_OBJECT stands in a .cpp file here, so the generated moc code has to be included below, after
// the class is complete.
QTEST_MAIN(TestEditorPage)
#include "tst_editor_page.moc"
