#include "app/app.h"
#include "app/application_identity.h"
#include "app/command_line.h"
#include "app/damaged_diary_window.h"
#include "app/startup_failure_window.h"
#include "app/startup_warmup.h"
#include "core/errors/app_exception.h"
#include "core/platform/clock.h"
#include "core/platform/documents_folder.h"
#include "core/state/future_utils.h"
#include "core/state/provider_container.h"
#include "core/storage/data_root.h"
#include "core/storage/data_root_lock.h"
#include "core/storage/private_files.h"
#include "features/diary/presentation/pages/editor_page.h"
#include "features/diary/services/migration_service.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

int main(int argc, char* argv[])
{
    pinLocalTimeZone();
    // Everything the app writes, the database and its journals included, is its user's alone.
    privateFiles::restrictNewFiles();
    if (wantsCommandLine(argc, argv)) {
        QCoreApplication application(argc, argv);
        applicationIdentity::describe();
        if (const std::optional<int> exitCode = runCommandLine(QCoreApplication::arguments())) {
            return *exitCode;
        }
    }

    QApplication application(argc, argv);
    warmUpToolkitInBackground();
    applicationIdentity::describeDesktopApp();

    // One window at a time, and no writing command beside it: the lock beside the data root is
    // held for the whole run. An import that a crash or power loss interrupted is finished or
    // undone before anything reads the data root, and only while holding the lock. When the
    // previous diary cannot be put back, the app stops at an error screen that says where it
    // is, and opens nothing.
    std::optional<QString> startupFailure;
    QString root;
    try {
        root = dataRoot::rootPath(SystemDocumentsFolder());
    } catch (...) {
        // Without a Documents folder there is nothing to recover; the app reports that later.
    }
    std::shared_ptr<DataRootLock> lock;
    if (!root.isEmpty()) {
        lock = std::make_shared<DataRootLock>(root);
        if (lock->tryLock() == DataRootLock::Result::heldElsewhere) {
            startupFailure = QStringLiteral("quenlow is already running. Switch to its window, or close it (and "
                                            "any quenlow command that is running) before starting quenlow again.");
        } else {
            try {
                DiaryMigrationService::recoverInterruptedImport(root);
                privateFiles::tighten(root);
            } catch (const AppException& error) {
                startupFailure = error.toString();
            }
        }
    }

    ProviderContainer container;
    if (startupFailure) {
        // Also for whoever started it from a terminal.
        std::fputs(qPrintable(*startupFailure + u'\n'), stderr);
        StartupFailureWindow window(container, *startupFailure);
        window.show();
        return QApplication::exec();
    }
    if (lock) {
        // Handed over, so that the migration import replaces the data root under this lock.
        container.overrideWithValue(dataRootLockProvider, lock);
    }
    // The video player's back end (QtMultimedia over GStreamer) initialises itself on first
    // use within the process; nothing has to be prepared before the first screen.
    // The saved place of the window is asked for first, so that it is read before the first
    // screen's loads that building the window starts.
    QFuture<std::optional<WindowState>> windowState = DiaryApp::readWindowState(container);
    // A diary whose database file is gone or cannot be opened is offered its newest good
    // snapshot first; one with damaged pages as soon as the check that reads every page has
    // found them. That check takes tens of milliseconds on a diary of ten years, so it starts
    // once the first screen and the whole list have had the two cores to themselves.
    std::optional<DamagedDiary> damaged;
    if (lock) {
        try {
            damaged = findDamagedDiary(container).result();
        } catch (const AppException&) {
            // Nothing to offer: the screens report what fails when they load.
        }
    }
    const bool checkPages = lock && !damaged;
    constexpr int pageCheckDelayMs = 1500;
    std::unique_ptr<DiaryApp> window;
    std::unique_ptr<DamagedDiaryWindow> offer;
    const auto offerSnapshot = [&](const DamagedDiary& found, const std::function<void()>& then) {
        offer = std::make_unique<DamagedDiaryWindow>(container, found);
        QObject::connect(offer.get(), &DamagedDiaryWindow::finished, [&offer, then] {
            offer->hide();
            offer.release()->deleteLater();
            then();
        });
        offer->show();
    };
    const auto openDiary = [&] {
        window = std::make_unique<DiaryApp>(container);
        window->restoreWindowState(windowState);
        window->show();
        // A draft that a crash left behind is offered before anything else is done.
        offerUnsavedDraft(container, window.get());
        if (checkPages) {
            QTimer::singleShot(pageCheckDelayMs, window.get(), [&] {
                continueOn(window.get(), findDamagedDiary(container, DiaryCheck::pages),
                           [&](QFuture<std::optional<DamagedDiary>> done) {
                               std::optional<DamagedDiary> found;
                               try {
                                   found = takeResult(done);
                               } catch (const AppException&) {
                                   return;
                               }
                               if (found && !offer) {
                                   // The diary in the window is the damaged one until the offer
                                   // is answered.
                                   window->hide();
                                   offerSnapshot(*found, [&] { window->show(); });
                               }
                           });
            });
        }
    };
    if (damaged) {
        offerSnapshot(*damaged, openDiary);
    } else {
        openDiary();
    }
    return QApplication::exec();
}
