#pragma once

#include "features/diary/domain/diary_entry.h"

#include <QDate>
#include <QWidget>

#include <memory>

class DiaryController;
class DiaryShell;
class KitActionButton;
class MoodLibraryController;
class MoodMonthBars;
class MoodYearPixels;
class ProviderContainer;
class QLabel;
class QVBoxLayout;

/// "/insight": what the diary says about its writer's moods and habits. A year in pixels (a
/// day's square opens that day in the home list), the moods of each month of that year, the
/// current and longest writing streaks, and the entries and words of every year. Arrows switch
/// the year, from the oldest entry's year to this one.
class MoodInsightPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MoodInsightPage)

public:
    explicit MoodInsightPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~MoodInsightPage() override;

    int year() const { return m_year; }
    void setYear(int year);

    DiaryShell* shell() const { return m_shell; }
    MoodYearPixels* yearPixels() const { return m_pixels; }
    MoodMonthBars* monthBars() const { return m_bars; }
    KitActionButton* previousYearButton() const { return m_previous; }
    KitActionButton* nextYearButton() const { return m_next; }
    QLabel* yearLabel() const { return m_yearLabel; }
    QLabel* currentStreakLabel() const { return m_currentStreak; }
    QLabel* longestStreakLabel() const { return m_longestStreak; }
    /// One line per year with entries, newest first.
    QStringList yearTotalLines() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void sync();
    void updateTexts();
    void applyTheme();
    QDate today() const;

    ProviderContainer& m_container;
    std::shared_ptr<DiaryController> m_entries;
    std::shared_ptr<MoodLibraryController> m_moods;
    DiaryShell* m_shell = nullptr;
    int m_year = 0;
    /// Until the user picks a year, the page follows the newest entry's year.
    bool m_yearPicked = false;
    QList<QLabel*> m_headings;
    QList<QLabel*> m_hints;
    QLabel* m_yearLabel = nullptr;
    KitActionButton* m_previous = nullptr;
    KitActionButton* m_next = nullptr;
    MoodYearPixels* m_pixels = nullptr;
    QLabel* m_emptyYear = nullptr;
    QLabel* m_legend = nullptr;
    MoodMonthBars* m_bars = nullptr;
    QLabel* m_currentStreak = nullptr;
    QLabel* m_longestStreak = nullptr;
    QLabel* m_currentStreakTitle = nullptr;
    QLabel* m_longestStreakTitle = nullptr;
    QVBoxLayout* m_yearTotals = nullptr;
    QList<QLabel*> m_yearTotalLabels;
};
