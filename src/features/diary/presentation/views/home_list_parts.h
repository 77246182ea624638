#pragma once

#include "app/kit/kit_pressable.h"

#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class KitActionButton;
class KitFlowLayout;
class QLabel;

/// A stadium-shaped choice of the home list's filter card. Selected, it takes the primary colour
/// faintly with a bold label; otherwise a faint surface with a muted label. The change fades
/// over 180 ms. Without an action it is a plain label (the count pill).
class FilterActionPill : public KitPressable {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FilterActionPill)

public:
    explicit FilterActionPill(const QString& label, QWidget* parent = nullptr);

    void setOnPressed(std::function<void()> action);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    KitControlLook look() const override;

protected:
    QFont labelFont() const override;
    Leading leading() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected = false;
    /// 0 for the plain look, 1 for the selected one.
    qreal m_selection = 0;
    QVariantAnimation m_fade;
};

/// The number of entries in the list, in a plain pill.
class CountPill final : public FilterActionPill {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CountPill)

public:
    using FilterActionPill::FilterActionPill;
};

/// The home list's filter card: the selection as a large heading, how many entries match, and
/// the three choices: all entries, one day, a range of days.
class CalendarFilterCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CalendarFilterCard)

public:
    explicit CalendarFilterCard(QWidget* parent = nullptr);

    void setTexts(const QString& selection, const QString& matched);
    QLabel* selectionLabel() const { return m_selection; }
    QLabel* matchedLabel() const { return m_matched; }
    FilterActionPill* viewAll() const { return m_viewAll; }
    FilterActionPill* pickDay() const { return m_pickDay; }
    FilterActionPill* pickRange() const { return m_pickRange; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyTheme();

    QLabel* m_selection = nullptr;
    QLabel* m_matched = nullptr;
    FilterActionPill* m_viewAll = nullptr;
    FilterActionPill* m_pickDay = nullptr;
    FilterActionPill* m_pickRange = nullptr;
};

/// The title above the cards (only while a filter is set) with the count pill at its right end.
class SectionHeader final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SectionHeader)

public:
    explicit SectionHeader(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setCount(const QString& count);
    /// The title is a little larger in wide windows.
    void setWide(bool wide);
    QLabel* titleLabel() const { return m_title; }
    CountPill* countPill() const { return m_count; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTheme();

    QLabel* m_title = nullptr;
    CountPill* m_count = nullptr;
    bool m_wide = true;
};

/// What the home list shows when no card passes: a book, a title, a hint and one action.
class EmptyStateCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EmptyStateCard)

public:
    explicit EmptyStateCard(QWidget* parent = nullptr);

    void setContent(const QString& title, const QString& hint, const QString& iconName, const QString& action);
    void setOnAction(std::function<void()> action);
    QLabel* titleLabel() const { return m_title; }
    QLabel* hintLabel() const { return m_hint; }
    KitActionButton* actionButton() const { return m_action; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyTheme();

    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_hint = nullptr;
    KitActionButton* m_action = nullptr;
};

/// The entries written on this calendar day in earlier years, above the home list's cards: a
/// heading and one pill per entry ("3 years ago · Title") that opens it.
class OnThisDayCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OnThisDayCard)

public:
    struct Item {
        QString label;
        std::function<void()> open;
    };

    explicit OnThisDayCard(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setItems(const QList<Item>& items);
    QLabel* titleLabel() const { return m_title; }
    const QList<FilterActionPill*>& pills() const { return m_pills; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyTheme();

    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    KitFlowLayout* m_flow = nullptr;
    QList<FilterActionPill*> m_pills;
};
