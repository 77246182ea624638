#pragma once

#include <QWidget>

#include <atomic>
#include <memory>

class DiaryShell;
class KitActionButton;
class ProviderContainer;
class QLabel;
class QProgressBar;
struct MigrationProgress;

/// The migration screen: in the navigation shell with its title panel ("Migration"), a
/// scrolling column at most 920 wide, centred: where the data root is, the export action and the
/// import action ("migration-export", "migration-import"), and while one runs its progress: a
/// bar ("migration-progress-bar") and the files and megabytes done ("migration-progress-text"),
/// with a button that cancels an export ("migration-cancel-export").
///
/// Both actions run on the storage worker, so the window keeps answering; both buttons wait
/// while either runs. The import goes through DiaryReplacementController, which replaces the data
/// root under the window's instance lock and opens the diary then in place.
class MigrationPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MigrationPage)

public:
    static constexpr int maxContentWidth = 920;
    /// The progress bar counts in thousandths.
    static constexpr int progressSteps = 1000;

    explicit MigrationPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~MigrationPage() override;

    DiaryShell* shell() const { return m_shell; }
    QLabel* dataRootLabel() const { return m_dataRoot; }
    KitActionButton* exportButton() const { return m_export; }
    KitActionButton* importButton() const { return m_import; }
    KitActionButton* cancelButton() const { return m_cancel; }
    QWidget* progressPanel() const { return m_progressPanel; }
    QProgressBar* progressBar() const { return m_progressBar; }
    QLabel* progressText() const { return m_progressText; }
    bool isExporting() const { return m_exporting; }
    bool isImporting() const { return m_importing; }

    void exportPackage();
    void importPackage();
    /// Asks the running export to stop; it removes what it had written.
    void cancelExport();

protected:
    void changeEvent(QEvent* event) override;

private:
    class ProgressRelay;

    void loadDataRootPath();
    void startProgress(bool exporting);
    void showProgress(const MigrationProgress& progress);
    void finishProgress();
    void setBusy(bool exporting, bool importing);
    void updateTexts();

    ProviderContainer& m_container;
    DiaryShell* m_shell = nullptr;
    QLabel* m_locationTitle = nullptr;
    QLabel* m_dataRoot = nullptr;
    QLabel* m_exportTitle = nullptr;
    QWidget* m_exportTooltip = nullptr;
    KitActionButton* m_export = nullptr;
    QLabel* m_importTitle = nullptr;
    QWidget* m_importTooltip = nullptr;
    KitActionButton* m_import = nullptr;
    QWidget* m_progressPanel = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_progressText = nullptr;
    KitActionButton* m_cancel = nullptr;
    std::shared_ptr<ProgressRelay> m_relay;
    bool m_exporting = false;
    bool m_importing = false;
};
