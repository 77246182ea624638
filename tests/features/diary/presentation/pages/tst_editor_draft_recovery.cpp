/*
 * Checks that an unsaved diary entry survives on disk: the round trip through
 * DraftRecoveryStorage, the delayed write and removal by an open editor, a write that fails, and
 * the offer made at the next start. The cases that run an editor install fakes through useFakes
 * before the page is built, then compare the page's state with the draft file. Storage work runs
 * on a worker, so a test drains it or waits before it trusts that a file is absent. The crash test
 * starts this same executable again as a child that kills itself, then continues in the parent
 * over the same documents folder.
 */
#include "app/router.h"
#include "app/themed_snackbar.h"
#include "core/platform/documents_folder.h"
#include "core/storage/storage_worker.h"
#include "features/diary/application/diary_controller.h"
#include "features/diary/presentation/pages/editor_page.h"
#include "features/diary/services/draft_recovery.h"
#include "support/fake_audio_player.h"
#include "support/fake_audio_recorder.h"
#include "support/fake_modal_dialogs.h"
#include "support/file_size_limit.h"
#include "support/log_message_hook.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>
#include <unistd.h>

using namespace testing;
using namespace Qt::StringLiterals;

namespace {

// Carries the documents folder from the crash test to its child process. When it is unset or
// empty, childEditsUntilKilled skips itself, so an ordinary run of the suite does not kill itself.
const char* const childDocumentsVariable = "QUENLOW_EDITOR_CHILD_DOCUMENTS";

// Has to run before an EditorPage is built or a draft is offered, so that the code under test
// finds the fakes in the container. The caller keeps its own share of the dialogs, to queue
// answers and read the requests afterwards.
void useFakes(ProviderContainer& container, const std::shared_ptr<FakeModalDialogs>& dialogs)
{
    container.overrideWithValue<ModalDialogs>(modalDialogsProvider, dialogs);
    container.overrideWithValue<AudioRecorderFactory>(audioRecorderFactoryProvider,
                                                      std::make_shared<FakeAudioRecorderFactory>());
    container.overrideWithValue<AudioPlayerFactory>(audioPlayerFactoryProvider,
                                                    std::make_shared<FakeAudioPlayerFactory>());
}

// Builds a draft whose title, content, location, mood, tags and media all differ from those of its
// stored entry. If the two halves were mixed up on the way to disk or back, the comparison would
// show it. The creation time is the one value they share.
RecoveredEditorDraft sampleDraft()
{
    DiaryEntry stored;
    stored.id = u"e1"_s;
    stored.title = u"Stored"_s;
    stored.content = u"Body"_s;
    stored.mood = DiaryMood{u"custom_3"_s, u"🌧"_s, u"Rainy"_s, false, 7};
    stored.createdAt = QDateTime(QDate(2026, 4, 1), QTime(7, 30));
    stored.location = u"Park"_s;
    stored.tags = {u"#a"_s};
    stored.media = {
        DiaryMedia{u"m1"_s, MediaType::video, u"/d/v.mp4"_s, u"00:04"_s, QDateTime(QDate(2026, 4, 1), QTime(7, 31))}};
    RecoveredEditorDraft draft;
    draft.storedEntry = stored;
    // The outer spaces, the Chinese characters and the line break in the next field have to come
    // back exactly. A store that trimmed or re-encoded text would fail the round trip.
    draft.title = u"  Edited 标题 "_s;
    draft.content = u"line\nline"_s;
    draft.location = QString();
    draft.moodId = u"happy"_s;
    draft.tags = {u"#a"_s, u"#b"_s};
    // This item has a duration but no capture time, while the stored video above has both, so the
    // optional time is covered set and unset.
    draft.media = {DiaryMedia{u"m2"_s, MediaType::audio, u"/d/a.m4a"_s, u"00:59"_s, std::nullopt}};
    draft.aiAnalysis = DiaryEntryAiAnalysis{
        u"Sum"_s, {u"#x"_s}, u"Support"_s, std::nullopt, QDateTime(QDate(2026, 4, 1), QTime(8, 0))};
    draft.createdAt = stored.createdAt;
    return draft;
}

} // namespace

// Lets a list of answers travel as a test data column through addColumn and QFETCH. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(QList<KitConfirmationAnswer>)

class TestEditorDraftRecovery final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and data row. The expected messages and dialog labels are
    // English, so the result must not depend on the machine's locale.
    void init() { QLocale::setDefault(QLocale(QLocale::English)); }

    void theFileKeepsEveryPartOfTheDraft()
    {
        TestEnvironment env;
        DraftRecoveryStorage storage(env.documents());
        // Before the first write there is no file, and reading gives an empty optional instead of
        // an error.
        QVERIFY(!storage.read());
        const RecoveredEditorDraft draft = sampleDraft();
        storage.write(draft);
        QCOMPARE(QFileInfo(storage.filePath()).dir().dirName(), u"settings"_s);
        QCOMPARE(storage.read(), draft);

        RecoveredEditorDraft fresh = draft;
        // Without a stored entry and an analysis this is the draft of an entry not saved yet. It
        // is written over the fuller draft, so anything left from the first write would show as a
        // difference.
        fresh.storedEntry.reset();
        fresh.aiAnalysis.reset();
        storage.write(fresh);
        QCOMPARE(storage.read(), fresh);

        storage.remove();
        QVERIFY(!QFileInfo::exists(storage.filePath()));
        QVERIFY(!storage.read());
    }

    void aFileThatIsNoDraftIsNotOffered_data()
    {
        // Each row spoils one thing. The last one has an accepted version and a creation time, so
        // its refusal can come only from the stored entry being a number.
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not JSON") << QByteArray("{ half");
        QTest::newRow("another version") << QByteArray(R"({"version": 9, "created_at": 1})");
        QTest::newRow("no creation time") << QByteArray(R"({"version": 1, "title": "x"})");
        QTest::newRow("a broken stored entry") << QByteArray(R"({"version": 1, "created_at": 1, "stored_entry": 5})");
    }
    void aFileThatIsNoDraftIsNotOffered()
    {
        QFETCH(QByteArray, bytes);
        TestEnvironment env;
        DraftRecoveryStorage storage(env.documents());
        // Puts the bytes straight into the draft's place without going through write(), so read()
        // meets content that write() would not produce.
        writeFile(storage.filePath(), bytes);
        QVERIFY(!storage.read());
    }

    // A draft file edited by hand (or a link planted in a media folder) names a file elsewhere:
    // it is neither offered back as the draft's image nor kept for it by a restore or a check.
    void aDraftNamingFilesOutsideTheDiaryDoesNotOfferThem()
    {
        TestEnvironment env;
        DraftRecoveryStorage storage(env.documents());
        const QString images = QDir(env.dataRoot()).filePath(u"user_data/diary/images"_s);
        const QString own = QDir(images).filePath(u"own.jpg"_s);
        const QString outside = QDir(env.documentsPath()).filePath(u"private/passwd.jpg"_s);
        const QString planted = QDir(images).filePath(u"planted.jpg"_s);
        // This file is not created. It tells a path that is merely missing from one that leads out
        // of the diary.
        const QString missing = QDir(images).filePath(u"gone.jpg"_s);
        writeFile(own, "own");
        writeFile(outside, "secret");
        // The link's own path lies in the images folder while its target does not. Comparing path
        // prefixes would accept it; the link has to be resolved.
        QVERIFY(QFile::link(outside, planted));
        RecoveredEditorDraft draft = sampleDraft();
        const auto image = [](const QString& id, const QString& path) {
            return DiaryMedia{id, MediaType::image, path, std::nullopt, std::nullopt};
        };
        // The climbing path also begins with the images folder, but its four steps up pass diary,
        // user_data and the data root and end in the folder above. Only own.jpg and gone.jpg
        // really belong to the diary.
        draft.media = {image(u"own"_s, own), image(u"outside"_s, outside), image(u"planted"_s, planted),
                       image(u"climbing"_s, images + u"/../../../../private/passwd.jpg"_s),
                       image(u"missing"_s, missing)};
        storage.write(draft);

        const std::optional<RecoveredEditorDraft> read = storage.read();
        QVERIFY(read);
        QList<QString> ids;
        for (const DiaryMedia& media : read->media) {
            ids.append(media.id);
        }
        // The missing image stays in the draft because its path lies inside the diary, even though
        // no file is there. The comparison also fixes the order of what remains.
        QCOMPARE(ids, (QList<QString>{u"own"_s, u"missing"_s}));
        // This list is stricter than the draft itself: gone.jpg is left out as well, since there
        // is no file to keep.
        QCOMPARE(DraftRecoveryStorage::mediaPathsUnder(env.dataRoot()), QStringList{own});
    }

    void theDraftIsWrittenAfterAPauseAndRemovedBySaving()
    {
        TestEnvironment env;
        // Declared after the environment and so destroyed before it, which lets the drain run
        // while the container still exists. The window comes later still and takes its page down
        // first.
        DrainStorageOnExit drain(env.container());
        auto dialogs = std::make_shared<FakeModalDialogs>();
        useFakes(env.container(), dialogs);
        const QString file = DraftRecoveryStorage(env.documents()).filePath();
        QWidget window;
        auto* page = new EditorPage(env.container(), std::nullopt, QString(), &window);
        window.show();
        page->titleField()->setText(u"Draft"_s);
        // The write waits for a pause in typing, so directly after the edit there must be no file
        // yet. An event loop run placed before this line would weaken the check.
        QVERIFY(!QFileInfo::exists(file));
        // The limit is the page's own delay plus three seconds for the worker to write the file.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(file), EditorPage::recoveryDelayMs + 3000);
        page->save();
        QTRY_VERIFY(page->state().isEditMode());
        // Edit mode can be reached while storage work is still queued. Draining makes the check
        // for the removed file independent of timing.
        env.container().read(storageWorkerProvider)->drain();
        QVERIFY(!QFileInfo::exists(file));
        // Typing back to the saved text leaves nothing to recover either.
        page->titleField()->setText(u"Draft2"_s);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(file), EditorPage::recoveryDelayMs + 3000);
        // The title equals the saved one again, so the draft written for "Draft2" is out of date
        // and has to go after the same pause.
        page->titleField()->setText(u"Draft"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(file), EditorPage::recoveryDelayMs + 3000);
    }

    // A full disk: the recovery copy cannot be written, and the user hears of it instead of
    // trusting a copy that is not there.
    void aRecoveryCopyThatCannotBeWrittenIsSaid()
    {
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        auto dialogs = std::make_shared<FakeModalDialogs>();
        useFakes(env.container(), dialogs);
        const QString file = DraftRecoveryStorage(env.documents()).filePath();
        QWidget window;
        auto* page = new EditorPage(env.container(), std::nullopt, QString(), &window);
        window.show();
        // The diary is made before the disk fills up.
        QTRY_VERIFY(env.container().read(moodLibraryControllerProvider)->state().hasData());
        env.container().read(storageWorkerProvider)->drain();
        {
            // The limit lasts for this block. The second half of the test needs to write normally
            // again.
            FileSizeLimit nearlyFull(64);
            if (!nearlyFull.isActive()) {
                QSKIP("This machine does not allow a file size limit.");
            }
            page->titleField()->setText(u"A draft long enough not to fit"_s);
            QTRY_VERIFY_WITH_TIMEOUT(currentAppSnackBar(), EditorPage::recoveryDelayMs + 3000);
            // Finishes the storage work while the limit still holds. A write left in the queue
            // could otherwise succeed after the block and create the very file that must be
            // absent.
            env.container().read(storageWorkerProvider)->drain();
        }
        // Only the beginning is compared, and the full message is printed on failure.
        QVERIFY2(currentAppSnackBar()->message().startsWith(
                     u"The unsaved entry could not be kept for recovery: Exception: Cannot write file"_s),
                 qPrintable(currentAppSnackBar()->message()));
        QCOMPARE(currentAppSnackBar()->tone(), AppSnackBarTone::warning);
        QVERIFY(!QFileInfo::exists(file));
        // Takes the warning away, so that the last check shows whether the successful write raised
        // a new one.
        currentAppSnackBar()->removeNow();
        // With room again, the next change is kept.
        page->titleField()->setText(u"A draft long enough to fit now"_s);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(file), EditorPage::recoveryDelayMs + 3000);
        QVERIFY(!currentAppSnackBar());
    }

    void aRestoredEditOfAStoredEntryUpdatesThatEntry()
    {
        TestEnvironment env;
        DrainStorageOnExit drain(env.container());
        auto dialogs = std::make_shared<FakeModalDialogs>();
        useFakes(env.container(), dialogs);
        auto diary = env.container().read(diaryControllerProvider);
        DiaryEntryInput input;
        input.title = u"Before"_s;
        input.mood = DiaryMood::fallback();
        // The returned entry carries the id it was stored under, which the draft needs in order to
        // lead back to it.
        const DiaryEntry stored = await(diary->addEntry(input));
        RecoveredEditorDraft draft;
        draft.storedEntry = stored;
        draft.title = u"After"_s;
        draft.moodId = stored.mood.id;
        draft.createdAt = stored.createdAt;
        QWidget window;
        auto* page = new EditorPage(env.container(), draft, QString(), &window);
        window.show();
        // A draft with a stored entry opens as an edit of that entry. It counts as unsaved from
        // the start because "After" is compared with the stored "Before".
        QVERIFY(page->state().isEditMode());
        QVERIFY(page->hasUnsavedChanges());
        QCOMPARE(page->titleField()->text(), u"After"_s);
        page->save();
        QTRY_VERIFY(!page->hasUnsavedChanges());
        // Waits for the reload that follows the save. One entry with the same id then proves an
        // update, where an insert would have given two.
        QTRY_VERIFY(diary->state().hasData() && !diary->state().isRefreshing());
        QCOMPARE(diary->state().value()->size(), 1);
        QCOMPARE(diary->state().value()->constFirst().id, stored.id);
        QCOMPARE(diary->state().value()->constFirst().title, u"After"_s);
    }

    /// The child of aKilledEditorOffersItsDraftAtTheNextStart (skipped when run on its own).
    void childEditsUntilKilled()
    {
        const QString documents = qEnvironmentVariable(childDocumentsVariable);
        if (documents.isEmpty()) {
            QSKIP("Runs only as the child process of aKilledEditorOffersItsDraftAtTheNextStart");
        }
        // A container of its own over the parent's documents folder, so the draft lands where the
        // parent looks for it.
        ProviderContainer container;
        container.overrideWithValue<DocumentsFolder>(documentsFolderProvider,
                                                     std::make_shared<FixedDocumentsFolder>(documents));
        auto dialogs = std::make_shared<FakeModalDialogs>();
        useFakes(container, dialogs);
        dialogs->answerFiles({qEnvironmentVariable("QUENLOW_EDITOR_CHILD_PHOTO")});
        // The rule switches on the debug message that announces the written draft, and the hook
        // kills the process on it. SIGKILL cannot be caught, so no destructor or drain runs and
        // only what is on disk remains. If the message text changes, the child is not killed and
        // the parent's check of the exit status fails.
        const LogMessageHook kill("Unsaved editor draft written", u"quenlow.storage.debug=true"_s,
                                  [] { ::kill(::getpid(), SIGKILL); });
        QWidget window;
        auto* page = new EditorPage(container, std::nullopt, QString(), &window);
        window.show();
        page->titleField()->setText(u"Lost evening"_s);
        page->contentField()->setPlainText(u"It rained."_s);
        page->tagInput()->setText(u"rain"_s);
        page->createTagFromInput();
        // The photo has to be in the draft by its first write, because that write ends the process
        // and the parent expects one media item.
        page->pickImages();
        // Keeps the event loop running for the import and the delayed write. Getting past it means
        // a normal exit, which the parent rejects; its own limit of 60 seconds is longer.
        QTest::qWait(20000);
        QFAIL("The draft was never written");
    }

    // At the next start the draft is offered: "Restore" brings it back, "Discard" throws it away
    // once that is confirmed, and anything else (Escape, the window closed, "Keep") keeps it
    // for the start after.
    void aKilledEditorOffersItsDraftAtTheNextStart_data()
    {
        // The answers are given in order, "restore" is the expected result of the offer, and
        // "kept" says whether the file remains when nothing is restored.
        QTest::addColumn<QList<KitConfirmationAnswer>>("answers");
        QTest::addColumn<bool>("restore");
        QTest::addColumn<bool>("kept");
        using A = KitConfirmationAnswer;
        QTest::newRow("restore") << QList<A>{A::confirmed} << true << false;
        // Cancelling the first question chooses "Discard", which leads to a second question where
        // confirming deletes the draft. A dismissed first question ends the matter with the draft
        // kept.
        QTest::newRow("discard, confirmed") << QList<A>{A::cancelled, A::confirmed} << false << false;
        QTest::newRow("discard, then keep") << QList<A>{A::cancelled, A::cancelled} << false << true;
        QTest::newRow("discard, then Escape") << QList<A>{A::cancelled, A::dismissed} << false << true;
        QTest::newRow("Escape") << QList<A>{A::dismissed} << false << true;
    }
    void aKilledEditorOffersItsDraftAtTheNextStart()
    {
        QFETCH(QList<KitConfirmationAnswer>, answers);
        QFETCH(bool, restore);
        QFETCH(bool, kept);
        TestEnvironment env;
        const QString file = DraftRecoveryStorage(env.documents()).filePath();
        const QString photo = QDir(env.documentsPath()).filePath(u"pick/photo.png"_s);
        writeFile(photo, "picture");

        // A child process writes an entry, imports a photo and dies the moment the draft reaches
        // the disk. A process of its own (not a fork of this one, whose threads may hold locks).
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childDocumentsVariable), env.documentsPath());
        environment.insert(u"QUENLOW_EDITOR_CHILD_PHOTO"_s, photo);
        child.setProcessEnvironment(environment);
        // Runs this executable with the name of one test function, so that QTest executes that one
        // alone.
        child.start(QCoreApplication::applicationFilePath(), {u"childEditsUntilKilled"_s});
        QVERIFY(child.waitForFinished(60000));
        // QProcess reports death by a signal as a crash. A child that skipped, or waited in vain,
        // would end with a normal exit.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY(QFileInfo::exists(file));

        // The new container stands for the next start of the app: it has only what the child left
        // on disk.
        env.restartContainer();
        // Drains this container before the test ends or starts the next one.
        auto drain = std::make_unique<DrainStorageOnExit>(env.container());
        auto dialogs = std::make_shared<FakeModalDialogs>();
        useFakes(env.container(), dialogs);
        // The answers are queued before the question comes up. Dismissal needs its own call
        // because a boolean can only say confirmed or cancelled.
        for (const KitConfirmationAnswer answer : answers) {
            if (answer == KitConfirmationAnswer::dismissed) {
                dialogs->dismissConfirmation();
            } else {
                dialogs->answerConfirmation(answer == KitConfirmationAnswer::confirmed);
            }
        }
        QWidget window;
        window.show();
        QCOMPARE(await(offerUnsavedDraft(env.container(), &window)), restore);
        const QList<KitConfirmationRequest> asked = dialogs->confirmationRequests();
        // Equal numbers mean that no question was left out and none came on top.
        QCOMPARE(asked.size(), answers.size());
        QCOMPARE(asked.constFirst().title, u"Restore unsaved entry?"_s);
        QCOMPARE(asked.constFirst().confirmLabel, u"Restore"_s);
        QVERIFY(!asked.constFirst().destructive);
        if (asked.size() > 1) {
            QCOMPARE(asked.at(1).title, u"Discard the unsaved entry?"_s);
            QCOMPARE(asked.at(1).confirmLabel, u"Discard"_s);
            QVERIFY(asked.at(1).destructive);
        }
        auto router = env.container().read(appRouterProvider);
        if (!restore) {
            env.container().read(storageWorkerProvider)->drain();
            QCOMPARE(QFileInfo::exists(file), kept);
            QCOMPARE(router->location(), u"/"_s);
            if (kept) {
                // Offered again at the next start, whole.
                drain.reset();
                // The earlier drain belongs to the container replaced here, so it has to be
                // finished and gone by now.
                env.restartContainer();
                DrainStorageOnExit drainAgain(env.container());
                auto again = std::make_shared<FakeModalDialogs>();
                useFakes(env.container(), again);
                again->answerConfirmation(true);
                QVERIFY(await(offerUnsavedDraft(env.container(), &window)));
                // The pointer form of any_cast gives null for another type instead of throwing, so
                // the check below can report it.
                const auto* draft = std::any_cast<RecoveredEditorDraft>(
                    &env.container().read(appRouterProvider)->stack().constLast().extra);
                QVERIFY(draft);
                QCOMPARE(draft->title, u"Lost evening"_s);
            }
            return;
        }
        QCOMPARE(router->location(), u"/editor"_s);
        // Points into the router's stack, so the draft is copied into the page before anything
        // navigates.
        const auto* draft = std::any_cast<RecoveredEditorDraft>(&router->stack().constLast().extra);
        QVERIFY(draft);
        auto* page = new EditorPage(env.container(), *draft, QString(), &window);
        QCOMPARE(page->titleField()->text(), u"Lost evening"_s);
        QCOMPARE(page->contentField()->toPlainText(), u"It rained."_s);
        QCOMPARE(page->state().tags, QStringList{u"#rain"_s});
        QVERIFY(page->hasUnsavedChanges());
        // The child's entry had not been saved, so the restored page starts as a new entry, and
        // saving is what moves it to edit mode.
        QVERIFY(!page->state().isEditMode());
        // The photo the draft names is where the import put it.
        QCOMPARE(page->state().media.size(), 1);
        QVERIFY(QFileInfo::exists(page->state().media.constFirst().path));
        // The photo was picked outside the data root. A path inside it shows that the import made
        // a copy, which survived the kill together with the draft.
        QVERIFY(page->state().media.constFirst().path.startsWith(env.dataRoot()));
        page->save();
        QTRY_VERIFY(page->state().isEditMode());
        env.container().read(storageWorkerProvider)->drain();
        QVERIFY(!QFileInfo::exists(file));
        // Nothing is offered at the start after that.
        QVERIFY(!await(offerUnsavedDraft(env.container(), &window)));
        // The count is still the one from the restore, so the second offer returned without
        // asking.
        QCOMPARE(dialogs->confirmationRequests().size(), 1);
    }
};

// The generated main() also serves the child process, since it accepts a test function's name as
// an argument.
QTEST_MAIN(TestEditorDraftRecovery)
#include "tst_editor_draft_recovery.moc"
