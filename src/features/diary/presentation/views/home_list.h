#pragma once

#include "app/kit/kit_lazy_column.h"
#include "features/diary/presentation/models/home_first_screen.h"
#include "features/diary/presentation/models/home_list_filter.h"
#include "features/diary/presentation/views/entry_list_preview.h"

#include <QWidget>

#include <memory>
#include <optional>

class CalendarFilterCard;
class DiaryListOnThisDayController;
class DiaryListVisualMediaVisibilityController;
class EmptyStateCard;
class OnThisDayCard;
class ProviderContainer;
class QLineEdit;
class SectionHeader;

/// The home screen's list: the filter card, the section header with the number of entries, and
/// a card per entry that passes the filter, newest first (or an empty state). Only the cards in
/// view exist, so a diary of many years opens and scrolls as quickly as a short one. The filter
/// lives here: it survives new lists of the same entries and starts again as "all dates" when
/// the list is built anew (resetFilter). The search field above the filter narrows the list to
/// the entries that contain every word typed; it combines with the filter and stays through
/// new lists (which it searches again).
class HomeList final : public QWidget, private KitLazyColumn::Source {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomeList)

public:
    explicit HomeList(ProviderContainer& container, QWidget* parent = nullptr);
    ~HomeList() override;

    /// Shows these entries (newest first) under the current filter.
    void setEntries(const QList<DiaryEntry>& entries);
    /// Shows the first screen read at start until setEntries gives the whole list: its rows, its
    /// "on this day" card, and the whole diary's count while all dates are shown.
    void showFirstScreen(const HomeFirstScreen& screen);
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
    /// Shows one day, as if it had been picked.
    void showDay(QDate day);
    /// Puts the keyboard in the search field (Ctrl+F, Cmd+F on macOS).
    void focusSearch();
    /// Empties the search field: the list shows every entry that passes the filter.
    void clearSearch();
    /// The ids the search found for the field's text; nothing while the field is empty.
    const std::optional<QSet<QString>>& searchMatches() const { return m_searchMatches; }
    /// Whether a search runs on the storage worker for the field's current text.
    bool isSearching() const { return m_searchRunning; }
    /// Opens the entry in the editor, above the home screen.
    void openEditor(const DiaryEntry& entry);
    /// Asks, then moves the entry to the trash.
    void confirmMoveToTrash(const DiaryEntry& entry);

    KitLazyColumn* column() const { return m_column; }
    CalendarFilterCard* filterCard() const { return m_filterCard; }
    QLineEdit* searchField() const { return m_search; }
    /// Shown above the cards while every entry is listed, when the setting is on and earlier
    /// years have entries of today's calendar day.
    OnThisDayCard* onThisDayCard() const { return m_onThisDay; }
    SectionHeader* sectionHeader() const { return m_sectionHeader; }
    EmptyStateCard* emptyState() const { return m_empty; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    int itemCount() const override;
    int estimatedHeight(int index, int width) const override;
    QWidget* createItem(QWidget* parent) override;
    void bindItem(QWidget* widget, int index) override;

    void setState(const HomeListState& state);
    /// Searches for the field's text, or clears the search when it is blank. One search runs at
    /// a time: text typed meanwhile is searched for when it ends, and the result for text that
    /// has changed since is dropped.
    void runSearch();
    void updateSearchIcon();
    void updateOnThisDay();
    void applyFilter();
    void updateTexts();
    bool showsVisualMedia() const;
    /// Measured once per restyle, for the guesses of thousands of cards.
    const EntryListPreview::EstimateMetrics& estimateMetrics() const;
    QDate today() const;

    ProviderContainer& m_container;
    std::shared_ptr<DiaryListVisualMediaVisibilityController> m_visualMedia;
    std::shared_ptr<DiaryListOnThisDayController> m_onThisDaySetting;
    QList<DiaryEntry> m_entries;
    /// The whole diary's count while the first screen stands in for it.
    std::optional<qsizetype> m_firstScreenTotal;
    QList<int> m_shown;
    HomeListState m_state;
    KitLazyColumn* m_column = nullptr;
    CalendarFilterCard* m_filterCard = nullptr;
    SectionHeader* m_sectionHeader = nullptr;
    EmptyStateCard* m_empty = nullptr;
    QLineEdit* m_search = nullptr;
    OnThisDayCard* m_onThisDay = nullptr;
    QWidget* m_onThisDayRoom = nullptr;
    std::optional<QSet<QString>> m_searchMatches;
    /// The words the shown matches were found for, marked in the cards.
    QStringList m_highlightTerms;
    bool m_searchRunning = false;
    bool m_searchAgain = false;
    bool m_picking = false;
    mutable EntryListPreview::EstimateMetricsCache m_estimates;
    bool m_firstPaintReported = false;
};
