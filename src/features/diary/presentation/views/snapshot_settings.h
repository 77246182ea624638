#pragma once

#include <QWidget>

#include <memory>

class DailySnapshotsController;
class DiarySnapshotsController;
class KitActionButton;
class KitActivityIndicator;
class ProviderContainer;
class QLabel;
class QVBoxLayout;
class SettingsToggleTile;

/// The settings page's snapshots, in its data section: a heading with a hint, the daily switch
/// ("settings-snapshots-daily"), the count of snapshots and the space they hold alone
/// ("settings-snapshots-space"), a button that takes one now ("settings-snapshot-take"), and the
/// snapshots newest first ("settings-snapshot-{name}"), each with its time, reason and entries
/// and a restore button ("settings-snapshot-restore-{name}") that asks first. After a restore
/// (whether it succeeded or not) the diary's providers are reset, so every screen shows the
/// diary now in place.
class SnapshotSettings final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SnapshotSettings)

public:
    explicit SnapshotSettings(ProviderContainer& container, QWidget* parent = nullptr);

    SettingsToggleTile* dailyTile() const { return m_daily; }
    QLabel* spaceLabel() const { return m_space; }
    KitActionButton* takeButton() const { return m_take; }
    /// The restore button of a snapshot, or null.
    KitActionButton* restoreButton(const QString& name) const;
    /// The row of each listed snapshot, newest first.
    QList<QWidget*> rows() const;
    bool isBusy() const { return m_busy; }

    /// Asks, then restores the snapshot.
    void confirmRestore(const QString& name);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void updateTexts();
    void setBusy(bool busy);
    void takeSnapshot();

    ProviderContainer& m_container;
    std::shared_ptr<DiarySnapshotsController> m_snapshots;
    std::shared_ptr<DailySnapshotsController> m_dailySetting;
    QLabel* m_title = nullptr;
    QLabel* m_hint = nullptr;
    SettingsToggleTile* m_daily = nullptr;
    QLabel* m_space = nullptr;
    KitActionButton* m_take = nullptr;
    KitActivityIndicator* m_loading = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    bool m_busy = false;
};
