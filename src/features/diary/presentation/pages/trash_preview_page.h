#pragma once

#include "features/diary/domain/diary_entry.h"

#include <QWidget>

#include <optional>

class DiaryShell;
class KitActivityIndicator;
class ProviderContainer;
class QAbstractButton;

/// A trashed entry to read, with one action in the title panel that restores it and goes back
/// to the trash. Opened without an entry, it says there is nothing to show.
class TrashPreviewPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrashPreviewPage)

public:
    TrashPreviewPage(ProviderContainer& container, std::optional<DiaryEntry> entry, QWidget* parent = nullptr);

    bool isRestoring() const { return m_restoring; }
    void restoreEntry();

    DiaryShell* shell() const { return m_shell; }
    QAbstractButton* restoreButton() const { return m_restore; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateTexts();
    void updateAction();

    ProviderContainer& m_container;
    std::optional<DiaryEntry> m_entry;
    DiaryShell* m_shell = nullptr;
    QAbstractButton* m_restore = nullptr;
    KitActivityIndicator* m_spinner = nullptr;
    QWidget* m_message = nullptr;
    bool m_restoring = false;
};
