#pragma once

#include "features/diary/application/diary_replacement.h"

#include <QWidget>

#include <optional>

class KitActionButton;
class ProviderContainer;
class QLabel;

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
