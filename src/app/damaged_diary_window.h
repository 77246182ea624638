#pragma once

#include "features/diary/data/local/diary_snapshots.h"

#include <QFuture>
#include <QWidget>

#include <optional>

class KitActionButton;
class ProviderContainer;
class QLabel;

/// What a start found wrong with the diary's database, and the snapshot that can take its place.
struct DamagedDiary {
    QString problem; ///< SQLite's own words, or that the file is missing or empty
    DiarySnapshot snapshot;
};

/// How far a look at the diary's database goes.
enum class DiaryCheck {
    /// A file missing or empty beside the diary's media, or one whose schema cannot be read: a
    /// few milliseconds, on the storage worker, soon enough to wait for before the first screen.
    opening,
    /// Also SQLite's quick check, which reads every page once (damaged pages beyond the schema):
    /// 40 to 70 ms for ten years of entries, so it runs on a thread of its own beside the
    /// storage worker, after the first screen.
    pages,
};

/// Looks at the diary's database: nothing when it is sound (or there is no diary yet), or when
/// no snapshot could take its place.
QFuture<std::optional<DamagedDiary>> findDamagedDiary(ProviderContainer& container,
                                                      DiaryCheck depth = DiaryCheck::opening);

/// The start screen of a diary whose database file cannot be opened: what is wrong, the newest
/// snapshot that can be restored (its time and entries), a button that restores it
/// ("damaged-diary-restore", after which the damaged file is kept as a snapshot of its own) and
/// one that opens the diary as it is ("damaged-diary-open"). Like every screen it lies behind
/// the startup lock gate, so a passcode guards it. It emits finished when the diary may open:
/// after a restore that succeeded, or when asked to open anyway; a failed restore shows its
/// toast and the screen stays.
class DamagedDiaryWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DamagedDiaryWindow)

public:
    DamagedDiaryWindow(ProviderContainer& container, DamagedDiary damaged, QWidget* parent = nullptr);

    QLabel* message() const { return m_message; }
    KitActionButton* restoreButton() const { return m_restore; }
    KitActionButton* openButton() const { return m_open; }
    bool isRestoring() const { return m_restoring; }

Q_SIGNALS:
    void finished();

protected:
    void changeEvent(QEvent* event) override;

private:
    void restore();
    void updateTexts();

    ProviderContainer& m_container;
    DamagedDiary m_damaged;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    KitActionButton* m_restore = nullptr;
    KitActionButton* m_open = nullptr;
    bool m_restoring = false;
};
