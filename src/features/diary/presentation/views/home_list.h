#pragma once

#include "app/kit/kit_lazy_column.h"
#include "features/diary/presentation/models/home_list_filter.h"
#include "features/diary/presentation/views/entry_list_preview.h"

#include <QWidget>

#include <memory>
#include <optional>

class CalendarFilterCard;
class DiaryListVisualMediaVisibilityController;
class EmptyStateCard;
class ProviderContainer;
class SectionHeader;

/// The home screen's list: the filter card, the section header with the number of entries, and
/// a card per entry that passes the filter, newest first (or an empty state). Only the cards in
/// view exist, so a diary of many years opens and scrolls as quickly as a short one. The filter
/// lives here: it survives new lists of the same entries and starts again as "all dates" when
/// the list is built anew (resetFilter).
class HomeList final : public QWidget, private KitLazyColumn::Source {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomeList)

public:
    explicit HomeList(ProviderContainer& container, QWidget* parent = nullptr);
    ~HomeList() override;

    /// Shows these entries (newest first) under the current filter.
    void setEntries(const QList<DiaryEntry>& entries);
    const QList<DiaryEntry>& entries() const { return m_entries; }
    /// Back to all dates, as a list built anew.
    void resetFilter();

    const HomeListState& state() const { return m_state; }
    /// The indexes into entries() of the cards shown, in order.
    const QList<int>& shownIndexes() const { return m_shown; }

    /// Opens the day picker and applies the chosen day; a cancelled picker changes nothing.
    void pickDay();
    /// Opens the range picker and applies the chosen range.
    void pickRange();
    void clearFilter();
    /// Opens the entry in the editor, above the home screen.
    void openEditor(const DiaryEntry& entry);
    /// Asks, then moves the entry to the trash.
    void confirmMoveToTrash(const DiaryEntry& entry);

    KitLazyColumn* column() const { return m_column; }
    CalendarFilterCard* filterCard() const { return m_filterCard; }
    SectionHeader* sectionHeader() const { return m_sectionHeader; }
    EmptyStateCard* emptyState() const { return m_empty; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int itemCount() const override;
    int estimatedHeight(int index, int width) const override;
    QWidget* createItem(QWidget* parent) override;
    void bindItem(QWidget* widget, int index) override;

    void setState(const HomeListState& state);
    void applyFilter();
    void updateTexts();
    bool showsVisualMedia() const;
    /// Measured once per restyle, for the guesses of thousands of cards.
    const EntryListPreview::EstimateMetrics& estimateMetrics() const;
    QDate today() const;

    ProviderContainer& m_container;
    std::shared_ptr<DiaryListVisualMediaVisibilityController> m_visualMedia;
    QList<DiaryEntry> m_entries;
    QList<int> m_shown;
    HomeListState m_state;
    KitLazyColumn* m_column = nullptr;
    CalendarFilterCard* m_filterCard = nullptr;
    SectionHeader* m_sectionHeader = nullptr;
    EmptyStateCard* m_empty = nullptr;
    bool m_picking = false;
    mutable EntryListPreview::EstimateMetricsCache m_estimates;
    bool m_firstPaintReported = false;
};
