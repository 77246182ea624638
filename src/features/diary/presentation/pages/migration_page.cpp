/*
 * Shows where the diary's data lies and moves whole diaries out to a package folder or in from
 * one. Both actions are chains of asynchronous steps: pick a folder, for an import also confirm,
 * then run the job and report its outcome in a snack bar. The two share the flags set by
 * setBusy(), so only one job of this page runs at a time; the flags are checked again after each
 * dialog because the page stays alive while it is open. While a job runs, its reports travel
 * through ProgressRelay to showProgress(), and a request to cancel an export travels the other
 * way. A successful import ends on the home page.
 */
#include "features/diary/presentation/pages/migration_page.h"

#include "app/context_tooltip.h"
#include "app/kit/kit_pressable.h"
#include "app/localization/app_strings.h"
#include "app/modal_dialogs.h"
#include "app/router.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_style.h"
#include "app/theme/diary_theme.h"
#include "app/themed_snackbar.h"
#include "core/state/future_utils.h"
#include "core/storage/storage_worker.h"
#include "features/diary/application/diary_replacement.h"
#include "features/diary/data/diary_repository.h"
#include "features/diary/presentation/localization/migration_strings.h"
#include "features/diary/presentation/localization/settings_strings.h"
#include "features/diary/presentation/localization/snapshot_strings.h"
#include "features/diary/presentation/views/diary_shell.h"
#include "features/diary/presentation/views/page_scroll_area.h"
#include "features/diary/services/migration_service.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include <mutex>

namespace {

/// A card of the page, painted like the settings page's cards.
class MigrationCard final : public QWidget {
public:
    MigrationCard(const QString& name, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(name);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(14);
    }

    // The cast holds because the constructor installs a QVBoxLayout; do not replace the card's
    // layout with another kind.
    QVBoxLayout* column() const { return static_cast<QVBoxLayout*>(layout()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const DiaryTheme& theme = appliedDiaryTheme();
        const auto& style = theme.components.card;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal border = style.border.width;
        // A pen draws half its width to each side of the path, so the box shrinks by that half.
        // With a border of 2 each side moves in by 1 and the stroke ends exactly at the widget's
        // edge.
        const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
        QPainterPath shape;
        shape.addRoundedRect(box, style.radius, style.radius);
        painter.fillPath(shape, theme.cardColor);
        if (border > 0 && style.border.color.alpha() > 0) {
            painter.setPen(QPen(style.border.color, border));
            painter.drawPath(shape);
        }
    }

    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        // Colours and border are read from the theme while painting, so a repaint is all a new
        // style needs.
        if (event->type() == QEvent::StyleChange) {
            update();
        }
    }
};

/// A bold title with an information tooltip after it.
QHBoxLayout* titleRow(QWidget* parent, QLabel*& title, QWidget*& tooltip, const QString& name)
{
    // The row has no parent yet; the caller's addLayout() takes it over. The title and the tooltip
    // are handed back by reference because they are created empty and updateTexts() fills them.
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    title = new QLabel(parent);
    title->setObjectName(name);
    setDiaryTextRole(title, DiaryTextRole::titleMedium);
    row->addWidget(title);
    tooltip = new ContextTooltip(QString(), parent);
    tooltip->setObjectName(name + u"-tooltip");
    row->addWidget(tooltip, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return row;
}

} // namespace

/// Carries the progress of a job on the storage worker to the page. The worker only stores the
/// latest report and asks the UI thread to pick it up when no pick-up is pending yet, so a copy
/// of thousands of small files sends the event loop a few calls per frame, never a flood. It also
/// carries the request to cancel an export back to the worker.
class MigrationPage::ProgressRelay final {
public:
    explicit ProgressRelay(MigrationPage* page)
        : m_page(page)
    {
    }

    /// The callback for the service; with cancellable set, it stops the job once cancel() was
    /// called.
    MigrationProgressCallback callback(bool cancellable)
    {
        // Each job starts with a clean flag. Without the reset, an export cancelled earlier would
        // make the next one stop at its first report.
        m_cancelled = false;
        // The callback holds a strong reference, so the relay outlives the page for as long as the
        // service may still report.
        return [relay = shared(), cancellable](const MigrationProgress& progress) {
            if (cancellable && relay->m_cancelled.load()) {
                // Thrown from inside the service's report, on the thread that runs the job. It
                // ends the export and comes out of the future, where exportPackage() tells it
                // apart from a failure. A cancel therefore takes effect at the next report, not at
                // once.
                throw MigrationCancelledException();
            }
            bool post = false;
            {
                // The report and the pending flag change under one lock, so that deliver() sees
                // both together. If three reports arrive before the UI thread gets to run, the
                // first posts a call, the other two only overwrite m_latest, and the page is shown
                // the third.
                const std::lock_guard<std::mutex> guard(relay->m_mutex);
                relay->m_latest = progress;
                post = !relay->m_pending;
                relay->m_pending = true;
            }
            if (post) {
                // Posted to the application object, not to the page, which may be destroyed by the
                // time the call runs. The captured relay keeps itself alive until then.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [relay] { relay->deliver(); }, Qt::QueuedConnection);
            }
        };
    }

    // Called on the UI thread while the worker reads the flag, which is why it is atomic and not
    // under the mutex.
    void cancel() { m_cancelled = true; }
    // A weak reference, since a strong one would make the relay keep itself alive for good. It
    // must be set before callback() is used, or the callback would hold a null relay.
    void setSelf(const std::weak_ptr<ProgressRelay>& self) { m_self = self; }
    /// The page is going away: reports still on their way are dropped.
    void detach() { m_page = nullptr; }

private:
    std::shared_ptr<ProgressRelay> shared() const { return m_self.lock(); }

    /// On the UI thread.
    void deliver()
    {
        MigrationProgress progress;
        {
            // Clearing the flag in the same lock as the copy means that no report is lost: one
            // that comes later finds nothing pending and posts a new call.
            const std::lock_guard<std::mutex> guard(m_mutex);
            progress = m_latest;
            m_pending = false;
        }
        // Null after detach() or once the page is destroyed. The lock is already released here, so
        // drawing the progress does not hold up the worker.
        if (m_page) {
            m_page->showProgress(progress);
        }
    }

    QPointer<MigrationPage> m_page;
    std::weak_ptr<ProgressRelay> m_self;
    std::mutex m_mutex;
    MigrationProgress m_latest;
    // True from the moment a call to deliver() is due until that call has copied the report.
    // Guarded by m_mutex, as is m_latest.
    bool m_pending = false;
    std::atomic<bool> m_cancelled = false;
};

MigrationPage::MigrationPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_relay(std::make_shared<ProgressRelay>(this))
{
    // The relay cannot get a weak reference to itself in its own constructor, because the shared
    // pointer exists only after make_shared returns.
    m_relay->setSelf(m_relay);
    setObjectName(QStringLiteral("migration-page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_shell = new DiaryShell(container, this);
    m_shell->setShowTitle(true);
    layout->addWidget(m_shell);

    QScrollArea* scroll = makePageScrollArea(QStringLiteral("migration-scroll"));
    auto* viewport = new QWidget;
    auto* centring = new QHBoxLayout(viewport);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(viewport);
    content->setObjectName(QStringLiteral("migration-content"));
    // On a wide window the content stops growing here, and the row around it keeps it in the
    // middle.
    content->setMaximumWidth(maxContentWidth);
    centring->addWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    scroll->setWidget(viewport);

    auto* location = new MigrationCard(QStringLiteral("migration-location"), content);
    m_locationTitle = new QLabel(location);
    setDiaryTextRole(m_locationTitle, DiaryTextRole::titleMedium);
    location->column()->addWidget(m_locationTitle);
    // Stands in until loadDataRootPath() has its answer, and stays if that fails.
    m_dataRoot = new QLabel(QStringLiteral("..."), location);
    m_dataRoot->setObjectName(QStringLiteral("migration-data-root"));
    m_dataRoot->setTextFormat(Qt::PlainText);
    m_dataRoot->setWordWrap(true);
    m_dataRoot->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setDiaryTextRole(m_dataRoot, DiaryTextRole::bodyMedium);
    location->column()->addWidget(m_dataRoot);
    column->addWidget(location);

    auto* exportCard = new MigrationCard(QStringLiteral("migration-export-card"), content);
    exportCard->column()->addLayout(
        titleRow(exportCard, m_exportTitle, m_exportTooltip, QStringLiteral("migration-export-title")));
    m_export = new KitActionButton(QString(), KitActionButtonVariant::filled, exportCard);
    m_export->setObjectName(QStringLiteral("migration-export"));
    m_export->setIconName(QStringLiteral("upload"));
    exportCard->column()->addWidget(m_export, 0, Qt::AlignLeft);
    column->addWidget(exportCard);

    auto* importCard = new MigrationCard(QStringLiteral("migration-import-card"), content);
    importCard->column()->addLayout(
        titleRow(importCard, m_importTitle, m_importTooltip, QStringLiteral("migration-import-title")));
    m_import = new KitActionButton(QString(), KitActionButtonVariant::tinted, importCard);
    m_import->setObjectName(QStringLiteral("migration-import"));
    m_import->setIconName(QStringLiteral("download"));
    m_import->setDanger(true);
    importCard->column()->addWidget(m_import, 0, Qt::AlignLeft);
    column->addWidget(importCard);

    auto* progressCard = new MigrationCard(QStringLiteral("migration-progress"), content);
    m_progressPanel = progressCard;
    m_progressBar = new QProgressBar(progressCard);
    m_progressBar->setObjectName(QStringLiteral("migration-progress-bar"));
    // A fixed number of steps, independent of the size of the job: showProgress() scales bytes or
    // files to it. Byte counts are 64 bits wide and might not fit the bar's int range.
    m_progressBar->setRange(0, progressSteps);
    m_progressBar->setTextVisible(false);
    progressCard->column()->addWidget(m_progressBar);
    auto* progressRow = new QHBoxLayout;
    progressRow->setSpacing(12);
    m_progressText = new QLabel(progressCard);
    m_progressText->setObjectName(QStringLiteral("migration-progress-text"));
    setDiaryTextRole(m_progressText, DiaryTextRole::bodyMedium);
    progressRow->addWidget(m_progressText, 1);
    m_cancel = new KitActionButton(QString(), KitActionButtonVariant::outline, progressCard);
    m_cancel->setObjectName(QStringLiteral("migration-cancel-export"));
    m_cancel->setIconName(QStringLiteral("close"));
    m_cancel->setOnPressed([this] { cancelExport(); });
    progressRow->addWidget(m_cancel);
    progressCard->column()->addLayout(progressRow);
    progressCard->setVisible(false);
    column->addWidget(progressCard);
    column->addStretch(1);
    m_shell->setChild(scroll);

    // Also gives the export and import buttons their handlers, which were not set where the
    // buttons were created.
    setBusy(false, false);
    updateTexts();
    loadDataRootPath();
}

MigrationPage::~MigrationPage()
{
    // An import is left to run to its end, since its callback was made without cancellation; only
    // its reports stop reaching the page.
    m_relay->detach();
    // A running export has nobody left to watch it: let it stop.
    if (m_exporting) {
        m_relay->cancel();
    }
}

void MigrationPage::loadDataRootPath()
{
    auto migration = m_container.read(diaryMigrationServiceProvider);
    // The path is looked up on the storage worker so that the page can appear without waiting for
    // it.
    continueOn(this,
               m_container.read(storageWorkerProvider)->submit([migration] { return migration->appDataRootPath(); }),
               [this](QFuture<QString> done) {
                   try {
                       m_dataRoot->setText(takeResult(done));
                   } catch (const AppException&) {
                       // No Documents folder: the dots stay, and the actions say what failed.
                   }
               });
}

void MigrationPage::exportPackage()
{
    if (m_exporting || m_importing) {
        return;
    }
    const MigrationStrings strings(locale());
    continueOn(
        this, m_container.read(modalDialogsProvider)->pickFolder(strings.selectMigrationExportFolder()),
        [this](QFuture<std::optional<QString>> answer) {
            std::optional<QString> folder;
            try {
                folder = takeResult(answer);
            } catch (const AppException&) {
                // A picker that went away counts as cancelled.
            }
            // A cancelled picker gives no folder, and a blank path is treated the same way.
            if (!folder || folder->trimmed().isEmpty()) {
                showAppSnackBar(this, MigrationStrings(locale()).migrationFolderNotSelected(),
                                AppSnackBarTone::warning);
                return;
            }
            // The picker is asynchronous, so the other action may have started a job since the
            // check at the top.
            if (m_exporting || m_importing) {
                return;
            }
            // The flags go first: showProgress() drops reports while neither is set.
            setBusy(true, false);
            startProgress(true);
            auto repository = m_container.read(diaryRepositoryProvider);
            auto migration = m_container.read(diaryMigrationServiceProvider);
            // Made before the job is submitted, so the reset of the cancel flag inside callback()
            // cannot wipe out a cancel meant for this export.
            const MigrationProgressCallback progress = m_relay->callback(true);
            const QString target = *folder;
            QFuture<MigrationExportResult> exported =
                m_container.read(storageWorkerProvider)->submit([repository, migration, target, progress] {
                    // The entries and libraries are read within the job, on the worker, rather
                    // than on the UI thread. The job captures what it needs by value and not the
                    // page, which may close before it ends.
                    return migration->exportPackage(repository->listEntries(), target, repository->listMoodLibrary(),
                                                    repository->listTagLibrary(), repository->listTrashedEntries(),
                                                    progress);
                });
            continueOn(this, exported, [this](QFuture<MigrationExportResult> done) {
                // Done before the result is looked at, so that the page is usable again on each of
                // the paths below, including the early returns.
                setBusy(false, false);
                finishProgress();
                MigrationExportResult result;
                try {
                    result = takeResult(done);
                } catch (const MigrationCancelledException&) {
                    // Caught ahead of the general failure: stopping on request is a warning, not
                    // an error.
                    showAppSnackBar(this, MigrationStrings(locale()).exportCancelled(), AppSnackBarTone::warning);
                    return;
                } catch (const AppException& error) {
                    showAppSnackBar(this, AppStrings(locale()).migrationExportFailed(error.toString()),
                                    AppSnackBarTone::error);
                    return;
                }
                showAppSnackBar(this, AppStrings(locale()).migrationExported(result.packagePath, result.entryCount),
                                AppSnackBarTone::success);
            });
        });
}

void MigrationPage::cancelExport()
{
    if (m_exporting) {
        // Only raises the flag. The export ends at its next report, and if none follows it
        // completes and is announced as a success. Until then the button shows that the request
        // was taken.
        m_relay->cancel();
        m_cancel->setLoading(true);
    }
}

void MigrationPage::importPackage()
{
    if (m_exporting || m_importing) {
        return;
    }
    const MigrationStrings strings(locale());
    continueOn(this, m_container.read(modalDialogsProvider)->pickFolder(strings.selectMigrationImportFolder()),
               [this](QFuture<std::optional<QString>> answer) {
                   std::optional<QString> folder;
                   try {
                       folder = takeResult(answer);
                   } catch (const AppException&) {
                       // A picker that went away counts as cancelled.
                   }
                   // Built again rather than captured, as the language may have changed while the
                   // picker was open.
                   const MigrationStrings strings(locale());
                   if (!folder || folder->trimmed().isEmpty()) {
                       showAppSnackBar(this, strings.migrationFolderNotSelected(), AppSnackBarTone::warning);
                       return;
                   }
                   QFuture<bool> confirmed =
                       showKitConfirmationDialog(m_container, this, strings.importMigrationConfirmTitle(),
                                                 strings.importMigrationConfirmMessage(),
                                                 strings.confirmImportMigration(), AppStrings(locale()).cancelAction());
                   const QString package = *folder;
                   // The confirmation is a second asynchronous step, so the chosen path is copied
                   // into its continuation.
                   continueOn(this, confirmed, [this, package](QFuture<bool> confirmation) {
                       bool yes = false;
                       try {
                           yes = takeResult(confirmation);
                       } catch (const AppException&) {
                           // Dismissed: the same as cancelled.
                       }
                       // Two dialogs have been open since the first check, so the flags are looked
                       // at once more before the diary is replaced.
                       if (!yes || m_exporting || m_importing) {
                           return;
                       }
                       // As with the export, the flags are set before the first report can arrive.
                       setBusy(false, true);
                       startProgress(false);
                       // The holder opens the diary now in place whatever the outcome, also when this
                       // page has been closed meanwhile.
                       QFuture<MigrationImportResult> imported = m_container.read(diaryReplacementControllerProvider)
                                                                     ->importPackage(package, m_relay->callback(false));
                       continueOn(this, imported, [this](QFuture<MigrationImportResult> done) {
                           setBusy(false, false);
                           finishProgress();
                           MigrationImportResult result;
                           try {
                               result = takeResult(done);
                           } catch (const AppException& error) {
                               // Replacement failures have wording of their own, which is set into
                               // the general import message.
                               showAppSnackBar(this,
                                               AppStrings(locale()).migrationImportFailed(
                                                   SnapshotStrings(locale()).replacementFailure(error)),
                                               AppSnackBarTone::error);
                               return;
                           }
                           showAppSnackBar(this, AppStrings(locale()).migrationImported(result.entryCount),
                                           AppSnackBarTone::success);
                           // Reached only on success; after a failure the user stays here with the
                           // message and can try again.
                           m_container.read(appRouterProvider)->go(QStringLiteral("/"));
                       });
                   });
               });
}

void MigrationPage::startProgress(bool exporting)
{
    // Clears what the last job left behind: its final value and counts, and the loading state that
    // cancelExport() put on the button. Only an export offers the cancel button, because an import
    // ignores the flag behind it.
    m_progressBar->setValue(0);
    m_progressText->setText(MigrationStrings(locale()).migrationProgress(0, 0, 0, 0));
    m_cancel->setVisible(exporting);
    m_cancel->setLoading(false);
    m_progressPanel->setVisible(true);
}

void MigrationPage::showProgress(const MigrationProgress& progress)
{
    // A queued report can arrive after the job's end has already been handled, and is then
    // dropped.
    if (!m_exporting && !m_importing) {
        return;
    }
    const MigrationStrings strings(locale());
    // Bytes measure the work best and are used when their total is known; files come next, for
    // instance when all of them are empty. With neither total, the bar is empty while media is
    // being copied and full in any other stage. With 30 of 120 bytes done the value is a quarter
    // of progressSteps; multiplying before dividing matters, as 30 / 120 alone is 0 in whole
    // numbers.
    qint64 value = progressSteps;
    if (progress.bytesTotal > 0) {
        value = progress.bytesDone * progressSteps / progress.bytesTotal;
    } else if (progress.filesTotal > 0) {
        value = progress.filesDone * progressSteps / progress.filesTotal;
    } else if (progress.stage == MigrationProgress::Stage::copyingMedia) {
        value = 0;
    }
    // Keeps the bar in its range if more is reported as done than the total said, and makes the
    // narrowing to int harmless.
    m_progressBar->setValue(int(std::clamp<qint64>(value, 0, progressSteps)));
    const QString counts =
        strings.migrationProgress(progress.filesDone, progress.filesTotal, progress.bytesDone, progress.bytesTotal);
    // Past the copying stage the counts stand still, so a note that the data is being written
    // follows them.
    m_progressText->setText(progress.stage == MigrationProgress::Stage::copyingMedia
                                ? counts
                                : counts + QStringLiteral(" · ") + strings.migrationWritingData());
}

void MigrationPage::finishProgress()
{
    m_progressPanel->setVisible(false);
}

void MigrationPage::setBusy(bool exporting, bool importing)
{
    m_exporting = exporting;
    m_importing = importing;
    const bool busy = exporting || importing;
    // Each button shows the loading state for its own job only, while both lose their handler as
    // long as either job runs.
    m_export->setLoading(exporting);
    m_import->setLoading(importing);
    m_export->setOnPressed(busy ? std::function<void()>() : [this] { exportPackage(); });
    m_import->setOnPressed(busy ? std::function<void()>() : [this] { importPackage(); });
    // Needed after the flags change, because the labels of both buttons depend on them.
    updateTexts();
}

void MigrationPage::updateTexts()
{
    const MigrationStrings strings(locale());
    m_shell->setTitle(AppStrings(locale()).migrationTitle());
    m_locationTitle->setText(SettingsStrings(locale()).currentDataLocation());
    m_exportTitle->setText(strings.exportMigrationPackage());
    // The member is a plain QWidget pointer; the cast holds because titleRow() creates a
    // ContextTooltip for it.
    static_cast<ContextTooltip*>(m_exportTooltip)->setHelpText(strings.exportMigrationHint());
    m_export->setLabel(m_exporting ? strings.exportingMigrationPackage() : strings.exportMigrationPackage());
    m_importTitle->setText(strings.importMigrationPackage());
    static_cast<ContextTooltip*>(m_importTooltip)->setHelpText(strings.importMigrationHint());
    m_import->setLabel(m_importing ? strings.importingMigrationPackage() : strings.importMigrationPackage());
    m_cancel->setLabel(strings.cancelExport());
}

void MigrationPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        // The progress line is not among these texts: in a running job it takes the new language
        // with the next report.
        updateTexts();
    }
}
