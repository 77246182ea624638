/*
 * Runs exports and imports of migration packages through the migration page, on real files in test
 * environments. A MigrationHost replaces the modal dialogs with a fake, the test hands it the
 * folder and confirmation answers, clicks a button, and then waits for the page's state or for the
 * snack bar that tells how it ended. Answers have to be given before the click that asks for them.
 * The file work runs on the storage worker, so a StorageWorkerGate can stop it halfway while the
 * test looks at the progress display or presses Cancel.
 */
#include "app/kit/kit_pressable.h"
#include "app/router.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "app/themed_snackbar.h"
#include "core/storage/data_root_lock.h"
#include "core/storage/local_storage_service.h"
#include "features/diary/application/diary_controller.h"
#include "features/diary/presentation/pages/migration_page.h"
#include "features/diary/presentation/views/diary_shell.h"
#include "features/diary/services/migration_service.h"
#include "support/fake_modal_dialogs.h"
#include "support/storage_worker_gate.h"
#include "support/test_support.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

using namespace testing;

namespace {

/// The migration page in a shown window, with folders and confirmations answered by the test.
struct MigrationHost {
    explicit MigrationHost(TestEnvironment& env)
        : dialogs(std::make_shared<FakeModalDialogs>())
    {
        // The override comes before the page is built, so that the page finds the fake and not
        // dialogs that would wait for a person.
        env.container().overrideWithValue<ModalDialogs>(modalDialogsProvider, dialogs);
        page = new MigrationPage(env.container());
        page->resize(900, 700);
        page->show();
    }
    // The page has no parent, so it is deleted by hand. The tests declare the host after the
    // environment, which means the page goes while its container still exists.
    ~MigrationHost() { delete page; }

    // Shared with the container. The host keeps its own reference so that a test can give answers
    // and read back what was asked.
    std::shared_ptr<FakeModalDialogs> dialogs;
    MigrationPage* page = nullptr;
};

/// An entry with photo files of the given sizes in the live images folder.
DiaryEntry addEntryWithPhotos(TestEnvironment& env, const QString& title, const QList<int>& sizes)
{
    // The entry takes the same way as a picked photo: a source file is written, copied into the
    // app's storage, and the copy's path goes into the entry. The files are runs of the letter x
    // and not real pictures, since only their size matters here.
    auto storage = env.container().read(localStorageServiceProvider);
    auto worker = env.container().read(storageWorkerProvider);
    DiaryEntryInput input;
    input.title = title;
    input.mood = DiaryMood::fallback();
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        // Title and index make the name, such as "pick/one-0.jpg", so entries with different
        // titles do not write over each other's files.
        const QString source = QDir(env.documentsPath()).filePath(QStringLiteral("pick/%1-%2.jpg").arg(title).arg(i));
        writeFile(source, QByteArray(sizes[i], 'x'));
        // The copy runs on the storage worker. The lambda holds both the service and the path by
        // value, so they stay valid for as long as the job needs them.
        const QString path =
            await(worker->submit([storage, source] { return storage->copyImageToAppStorage(source); }));
        input.media.append(
            DiaryMedia{LocalStorageService::newUuid(), MediaType::image, path, std::nullopt, std::nullopt});
    }
    // One minute per entry, so that entries do not share a creation time.
    env.clock().advance(60000);
    return await(env.container().read(diaryControllerProvider)->addEntry(input));
}

QString shownToast()
{
    // No snack bar reads as an empty text, so a test can wait for a message to appear or check
    // that there is none.
    return currentAppSnackBar() ? currentAppSnackBar()->message() : QString();
}

void dismissToast()
{
    if (currentAppSnackBar()) {
        currentAppSnackBar()->removeNow();
    }
}

QStringList packagesIn(const QString& folder)
{
    // Finds packages by their folder name. A folder that does not exist gives an empty list, so
    // the check after a cancelled export also passes if the target was never created.
    return QDir(folder).entryList({QStringLiteral("diary_migration_*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

class TestMigrationPage final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every test starts from the same theme, whatever ran before it.
    void init() { applyDiaryTheme(buildDiaryTheme(DiaryThemePreset::daylight)); }
    // The snack bar is not part of the page and can outlast it. Left standing, it could satisfy
    // the next wait too early: both rows of the test without a folder expect the very same
    // message.
    void cleanup() { dismissToast(); }

    void showsWhereTheDataLives()
    {
        TestEnvironment env;
        MigrationHost host(env);
        QCOMPARE(host.page->shell()->title(), QStringLiteral("Migration"));
        // The path is waited for, because the label need not be filled when the page has just been
        // shown.
        QTRY_COMPARE(host.page->dataRootLabel()->text(), env.dataRoot());
        QCOMPARE(host.page->exportButton()->label(), QStringLiteral("Export migration package"));
        QCOMPARE(host.page->importButton()->label(), QStringLiteral("Import migration package"));
        QVERIFY(host.page->importButton()->isDanger());
        QVERIFY(!host.page->progressPanel()->isVisible());
    }

    void withoutAFolderNothingHappens_data()
    {
        QTest::addColumn<bool>("importing");
        QTest::newRow("export") << false;
        QTest::newRow("import") << true;
    }

    void withoutAFolderNothingHappens()
    {
        QFETCH(bool, importing);
        TestEnvironment env;
        MigrationHost host(env);
        // No value stands for a picker that was closed without a choice.
        host.dialogs->answerFolder(std::nullopt);
        (importing ? host.page->importButton() : host.page->exportButton())->click();
        QTRY_COMPARE(shownToast(), QStringLiteral("No migration folder selected."));
        QCOMPARE(currentAppSnackBar()->tone(), AppSnackBarTone::warning);
        QCOMPARE(host.dialogs->pickerCalls().first().title,
                 importing ? QStringLiteral("Select migration package") : QStringLiteral("Select export location"));
        // An import has to stop before it asks for confirmation, as there is no folder to confirm.
        QVERIFY(host.dialogs->confirmationRequests().isEmpty());
        QVERIFY(!host.page->isExporting() && !host.page->isImporting());
    }

    void exportShowsItsProgressInFilesAndBytes()
    {
        TestEnvironment env;
        // The three files add up to 300,000 + 200,000 + 500,000 = 1,000,000 bytes, which is the "3
        // of 3 files" and "1.0 MB" expected at the end.
        addEntryWithPhotos(env, QStringLiteral("one"), {300'000, 200'000});
        addEntryWithPhotos(env, QStringLiteral("two"), {500'000});
        MigrationHost host(env);
        QList<int> values;
        // Connected before the click, so that the first step is recorded too.
        connect(host.page->progressBar(), &QProgressBar::valueChanged, host.page,
                [&](int value) { values.append(value); });

        const QString target = QDir(env.documentsPath()).filePath(QStringLiteral("out"));
        host.dialogs->answerFolder(target);
        {
            // Holds the job back so that the running state can be looked at. An export this small
            // might otherwise be over before the checks. The end of the block lets it go on.
            StorageWorkerGate worker(env.container());
            host.page->exportButton()->click();
            QTRY_VERIFY(host.page->isExporting());
            QVERIFY(host.page->progressPanel()->isVisible());
            QVERIFY(host.page->cancelButton()->isVisible());
            QCOMPARE(host.page->exportButton()->label(), QStringLiteral("Exporting package..."));
            QVERIFY(host.page->exportButton()->isLoading());
            // Importing is shut off during an export, so the two cannot be started on top of each
            // other.
            QVERIFY(!host.page->importButton()->isEnabled());
        }
        QTRY_VERIFY(!host.page->isExporting());
        QCOMPARE(packagesIn(target).size(), 1);
        // The name of the package is not known in advance, so it is looked up in the target and
        // then expected in the message.
        const QString package = QDir(target).filePath(packagesIn(target).first());
        QCOMPARE(shownToast(), QStringLiteral("Exported 2 entries to: ") + package);
        QCOMPARE(currentAppSnackBar()->tone(), AppSnackBarTone::success);
        QVERIFY(!host.page->progressPanel()->isVisible());
        QCOMPARE(host.page->exportButton()->label(), QStringLiteral("Export migration package"));

        // The bar moved forward to the end, and the text counted the files and megabytes.
        QVERIFY2(!values.isEmpty(), "no progress was shown");
        // Equal neighbours would pass as well, but a step backwards would not.
        QVERIFY(std::is_sorted(values.cbegin(), values.cend()));
        // progressSteps is the full bar, so the export must report its completion and not stop
        // just short of it.
        QCOMPARE(values.last(), MigrationPage::progressSteps);
        // The panel is hidden by now, but its text still holds the last report. Only the start is
        // compared, as more may follow the counts.
        const QString text = host.page->progressText()->text();
        QVERIFY2(text.startsWith(QStringLiteral("3 of 3 files · 1.0 of 1.0 MB")), qPrintable(text));
    }

    void aCancelledExportLeavesNoPackage()
    {
        TestEnvironment env;
        addEntryWithPhotos(env, QStringLiteral("one"), {100'000});
        MigrationHost host(env);
        const QString target = QDir(env.documentsPath()).filePath(QStringLiteral("out"));
        host.dialogs->answerFolder(target);
        {
            // Cancelled before the job starts: its first report stops it.
            StorageWorkerGate worker(env.container());
            host.page->exportButton()->click();
            // The export need not have begun when the click returns, so the test waits for it
            // before using the cancel button.
            QTRY_VERIFY(host.page->isExporting());
            QCOMPARE(host.page->cancelButton()->label(), QStringLiteral("Cancel export"));
            host.page->cancelButton()->click();
        }
        QTRY_VERIFY(!host.page->isExporting());
        QCOMPARE(shownToast(), QStringLiteral("Export cancelled. No package was left behind."));
        QCOMPARE(currentAppSnackBar()->tone(), AppSnackBarTone::warning);
        // The message promises that nothing was left behind, and this checks the folder itself.
        QVERIFY(packagesIn(target).isEmpty());
    }

    void anImportReplacesTheDataAndEveryListShowsIt()
    {
        // A package of two entries, one of them in the trash, made on another "computer".
        QString package;
        {
            // The source environment lives only in this block. When the import starts, the package
            // is all that is left of it.
            TestEnvironment source;
            addEntryWithPhotos(source, QStringLiteral("kept"), {1000});
            const DiaryEntry trashed = addEntryWithPhotos(source, QStringLiteral("binned"), {2000});
            await(source.container().read(diaryControllerProvider)->moveEntryToTrash(trashed));
            auto repository = source.container().read(diaryRepositoryProvider);
            auto migration = source.container().read(diaryMigrationServiceProvider);
            const QString target = QDir(source.documentsPath()).filePath(QStringLiteral("out"));
            // Exports through the service directly, without a page, and on the storage worker,
            // where the repository is read as well. Trashed entries are passed as a list of their
            // own.
            const MigrationExportResult result =
                await(source.container().read(storageWorkerProvider)->submit([repository, migration, target] {
                    return migration->exportPackage(repository->listEntries(), target, repository->listMoodLibrary(),
                                                    repository->listTagLibrary(), repository->listTrashedEntries());
                }));
            package = QDir(QDir::tempPath()).filePath(QStringLiteral("tst_migration_page_package"));
            // Clears what an interrupted run may have left behind, because the rename fails if the
            // target already exists.
            QDir(package).removeRecursively();
            // Moves the package out of the source's documents folder, so that it does not depend
            // on that environment any more.
            QVERIFY(QDir().rename(result.packagePath, package));
            // Lets outstanding storage work finish before the environment it belongs to is
            // destroyed.
            drainStorage(source.container());
        }
        TestEnvironment env;
        addEntryWithPhotos(env, QStringLiteral("old local entry"), {10});
        auto entries = env.container().read(diaryControllerProvider);
        auto trash = env.container().read(trashDiaryControllerProvider);
        QTRY_COMPARE(entries->state().value()->size(), 1);
        // Both lists are loaded before the import, so the checks at the end prove that lists
        // already in use were refreshed, and not merely read for the first time.
        QTRY_VERIFY(trash->state().hasData());
        QCOMPARE(trash->state().value()->size(), 0);
        auto router = env.container().read(appRouterProvider);
        // Puts the router on the migration route, so that the return to "/" after the import is a
        // visible change.
        router->push(QStringLiteral("/migration"));

        MigrationHost host(env);
        host.dialogs->answerFolder(package);
        host.dialogs->answerConfirmation(true);
        host.page->importButton()->click();
        QTRY_VERIFY(!host.dialogs->confirmationRequests().isEmpty());
        QCOMPARE(host.dialogs->confirmationRequests().first().title, QStringLiteral("Import this migration package?"));
        // The count covers the trash too: one kept entry and one binned entry make 2.
        QTRY_COMPARE(shownToast(), QStringLiteral("Imported 2 entries."));
        QCOMPARE(currentAppSnackBar()->tone(), AppSnackBarTone::success);
        QCOMPARE(router->location(), QStringLiteral("/"));
        // The same list objects now hold the imported diary.
        QTRY_VERIFY(entries->state().hasData() && entries->state().value()->size() == 1);
        QCOMPARE(entries->state().value()->first().title, QStringLiteral("kept"));
        QTRY_VERIFY(trash->state().hasData() && trash->state().value()->size() == 1);
        QCOMPARE(trash->state().value()->first().title, QStringLiteral("binned"));
        // The window's lock was taken for the import and is still held.
        QVERIFY(env.container().read(dataRootLockProvider)->isLocked());
        // The package lies outside both environments, so nothing else removes it. If a check above
        // fails first, the removal before the rename does so on the next run.
        QDir(package).removeRecursively();
    }

    void aFailedImportKeepsTheDiaryAndReopensIt()
    {
        TestEnvironment env;
        addEntryWithPhotos(env, QStringLiteral("still here"), {10});
        auto entries = env.container().read(diaryControllerProvider);
        QTRY_COMPARE(entries->state().value()->size(), 1);
        MigrationHost host(env);
        // The folder exists but is empty, so the import fails on the manifest and not on a missing
        // folder.
        const QString notAPackage = QDir(env.documentsPath()).filePath(QStringLiteral("empty"));
        QVERIFY(QDir().mkpath(notAPackage));
        host.dialogs->answerFolder(notAPackage);
        host.dialogs->answerConfirmation(true);
        host.page->importButton()->click();
        // The message is a fixed beginning followed by the error's own text, and the next line
        // checks the part that names the cause.
        QTRY_VERIFY(shownToast().startsWith(QStringLiteral("Failed to import migration package: Exception: ")));
        QVERIFY(shownToast().contains(QStringLiteral("manifest.json was not found")));
        QCOMPARE(currentAppSnackBar()->tone(), AppSnackBarTone::error);
        QVERIFY(!host.page->isImporting());
        // The list may still be loading again after the failure, so its data is waited for before
        // the entry is read.
        QTRY_VERIFY(entries->state().hasData());
        QCOMPARE(entries->state().value()->first().title, QStringLiteral("still here"));
    }

    void aDeclinedImportChangesNothing()
    {
        TestEnvironment env;
        MigrationHost host(env);
        host.dialogs->answerFolder(env.documentsPath());
        host.dialogs->answerConfirmation(false);
        host.page->importButton()->click();
        QTRY_VERIFY(!host.dialogs->confirmationRequests().isEmpty());
        // Gives the page time to act on the refusal. Without it the checks below could pass simply
        // because nothing had been handled yet.
        QCoreApplication::processEvents();
        QVERIFY(!host.page->isImporting());
        QVERIFY(shownToast().isEmpty());
        // The lock must not be taken before the import is confirmed, or a mere question would
        // block other writers.
        QVERIFY(!env.container().read(dataRootLockProvider)->isLocked());
    }

    // With the lock held elsewhere, the import ends with an error message and leaves the diary as
    // it was. It does not block until the lock is free.
    void anImportWaitsForAnotherHolderOfTheLock()
    {
        TestEnvironment env;
        addEntryWithPhotos(env, QStringLiteral("untouched"), {10});
        // A second lock object on the same data root plays the other program. It is held until the
        // end of the test, so the import cannot get the lock at any point.
        DataRootLock command(env.dataRoot());
        QCOMPARE(command.tryLock(), DataRootLock::Result::acquired);
        MigrationHost host(env);
        // This folder was not made as a package, yet the expected message is about the lock, so
        // the lock is tried before the folder's content can cause an error.
        host.dialogs->answerFolder(env.documentsPath());
        host.dialogs->answerConfirmation(true);
        host.page->importButton()->click();
        QTRY_COMPARE(shownToast(), QStringLiteral("Failed to import migration package: Another quenlow is writing the "
                                                  "diary (a command that is still running). Wait for it to end, then "
                                                  "try again."));
        QVERIFY(!host.page->isImporting());
        auto repository = env.container().read(diaryRepositoryProvider);
        // Reads the entries from the repository on the storage worker, so the check covers what is
        // stored and not what a list happens to have in memory.
        const auto listed = await(
            env.container().read(storageWorkerProvider)->submit([repository] { return repository->listEntries(); }));
        QCOMPARE(listed.size(), 1);
    }
};

// Starts the tests with an application object, which the page and its snack bar need as widgets.
QTEST_MAIN(TestMigrationPage)
#include "tst_migration_page.moc"
