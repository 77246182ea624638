#pragma once

#include "app/kit/kit_lazy_column.h"
#include "features/diary/domain/diary_entry.h"
#include "features/diary/presentation/views/entry_list_preview.h"

#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

class ContextTooltip;
class DiaryListVisualMediaVisibilityController;
class DiaryShell;
class KitActionButton;
class KitActivityIndicator;
class KitPill;
class ProviderContainer;
class QLabel;
class QLineEdit;
class QStackedWidget;
class TrashDiaryController;

/// The trash: the trashed entries, most recently trashed first, each restorable or previewable,
/// a selection to restore several at once, and emptying the whole trash after a confirmation.
/// Only one restore or emptying runs at a time from here; while one runs every such control is
/// disabled. Only the cards in view exist, so a large trash stays quick.
class TrashPage final : public QWidget, private KitLazyColumn::Source {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrashPage)

public:
    explicit TrashPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~TrashPage() override;

    const QSet<QString>& selectedIds() const { return m_selected; }
    bool isRestoring() const { return m_restoring; }
    bool isClearing() const { return m_clearing; }
    /// The entries listed: the whole trash, or those the search found.
    const QList<DiaryEntry>& entries() const { return m_entries; }
    QLineEdit* searchField() const { return m_search; }
    /// Shown under the toolbar when a search finds nothing.
    QLabel* noResultsLabel() const { return m_noResults; }

    void setSelected(const QString& id, bool selected);
    /// Selects every listed entry, or clears the selection when all are selected.
    void toggleSelectAll();
    /// Restores the entries (in list order), then reports how many came back.
    void restore(const QList<DiaryEntry>& entries);
    void restoreSelected();
    /// Asks, then deletes every listed entry and its files for good.
    void confirmAndClearTrash();
    void openPreview(const DiaryEntry& entry);

    DiaryShell* shell() const { return m_shell; }
    KitLazyColumn* column() const { return m_column; }
    KitActionButton* restoreSelectedButton() const { return m_restoreSelected; }
    KitActionButton* selectionToggle() const { return m_toggle; }
    KitActionButton* clearTrashButton() const { return m_clear; }
    KitPill* selectedPill() const { return m_selectedPill; }

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int itemCount() const override;
    int estimatedHeight(int index, int width) const override;
    QWidget* createItem(QWidget* parent) override;
    void bindItem(QWidget* widget, int index) override;

    void sync();
    void updateToolbar();
    void updateTexts();
    bool busy() const { return m_restoring || m_clearing; }
    /// Searches the trash for the field's text (one search at a time, the newest text wins), or
    /// lists the whole trash again when the field is blank.
    void runSearch();
    /// Lists the trashed entries the search let through; the selection keeps only those.
    void applySearch();
    bool showsVisualMedia() const;
    /// Measured once per restyle, for the guesses of thousands of cards.
    const EntryListPreview::EstimateMetrics& estimateMetrics() const;

    ProviderContainer& m_container;
    std::shared_ptr<TrashDiaryController> m_trash;
    std::shared_ptr<DiaryListVisualMediaVisibilityController> m_visualMedia;
    QList<DiaryEntry> m_entries;
    /// The whole trash, as the controller lists it.
    QList<DiaryEntry> m_all;
    std::optional<QSet<QString>> m_matches;
    bool m_searchRunning = false;
    bool m_searchAgain = false;
    QSet<QString> m_selected;
    bool m_restoring = false;
    mutable EntryListPreview::EstimateMetricsCache m_estimates;
    bool m_clearing = false;

    DiaryShell* m_shell = nullptr;
    QStackedWidget* m_views = nullptr;
    KitActivityIndicator* m_loading = nullptr;
    QLabel* m_message = nullptr;
    KitLazyColumn* m_column = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_noResults = nullptr;
    QLabel* m_title = nullptr;
    KitPill* m_selectedPill = nullptr;
    KitActionButton* m_restoreSelected = nullptr;
    KitActionButton* m_toggle = nullptr;
    KitActionButton* m_clear = nullptr;
    ContextTooltip* m_hint = nullptr;
};
