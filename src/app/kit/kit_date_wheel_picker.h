#pragma once

#include "app/kit/kit_date_selection.h"

#include <QStringList>
#include <QWidget>

/// One wheel of a wheel picker: a column of items that turns under a band in its middle, the
/// item on the band being the chosen one. It turns with the mouse wheel, by dragging, by a click
/// on an item above or below the band, and with the keys Up and Down (one item), Page Up and
/// Page Down (five items), Home and End. It reports a new item once the wheel has come to rest,
/// not while it is dragged.
class KitWheelColumn final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KitWheelColumn)

public:
    static constexpr int itemHeight = 36;
    static constexpr int pageStep = 5;

    explicit KitWheelColumn(QWidget* parent = nullptr);

    /// Replaces the items and puts current on the band, without reporting it.
    void setItems(const QStringList& items, int current);
    QStringList items() const { return m_items; }
    int currentIndex() const { return m_current; }
    QString currentText() const { return m_items.value(m_current); }
    /// The wheel's name for assistive technology ("Month"); the item on the band is its
    /// description.
    void setWheelName(const QString& name);

    /// Turns the wheel to index (kept within the items) and reports it when it changed.
    void setCurrentIndex(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    /// The user (or setCurrentIndex) put another item on the band.
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont itemFont() const;
    int widestItem() const;
    void updateDescription();

    QStringList m_items;
    int m_current = 0;
    /// Where the wheel stands, in items; fractional while it is dragged.
    qreal m_position = 0;
    bool m_pressed = false;
    bool m_dragging = false;
    int m_pressY = 0;
    qreal m_pressPosition = 0;
    /// Mouse-wheel turns not yet worth a whole item (fine-grained wheels and touchpads).
    int m_wheelRemainder = 0;
    bool m_keyboardFocus = false;
};

/// A wheel date picker 216 high: a wheel each for the year, the month and the day, in the order
/// the interface language writes dates (year, month, day in Chinese; month, day, year in
/// English). Only days within the bounds are offered: the month and day wheels hold just the
/// months and days of the shown year and month that lie within them, so no day outside can be
/// chosen, and a wheel change that would leave them (31 March to February, 29 February to a
/// year without it) lands on the nearest day that exists and is allowed.
class KitDateWheelPicker final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KitDateWheelPicker)

public:
    static constexpr int pickerHeight = 216;
    /// The band behind the chosen items.
    static constexpr qreal bandRadius = 12;

    explicit KitDateWheelPicker(QWidget* parent = nullptr);

    void setBounds(const DatePickerBounds& bounds);
    DatePickerBounds bounds() const { return m_bounds; }
    /// Shows date, kept within the bounds; reports it when the shown date changed.
    void setDate(QDate date);
    QDate date() const { return m_date; }

    KitWheelColumn* yearWheel() const { return m_year; }
    KitWheelColumn* monthWheel() const { return m_month; }
    KitWheelColumn* dayWheel() const { return m_day; }
    /// The wheels from left to right.
    QList<KitWheelColumn*> wheelsInOrder() const;

Q_SIGNALS:
    void dateChanged(QDate date);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuildWheels();
    void arrangeWheels();
    void applyTabOrder();
    void wheelTurned();

    DatePickerBounds m_bounds;
    QDate m_date;
    KitWheelColumn* m_year = nullptr;
    KitWheelColumn* m_month = nullptr;
    KitWheelColumn* m_day = nullptr;
    /// The months and days the wheels hold now start here.
    int m_firstMonth = 1;
    int m_firstDay = 1;
    bool m_chineseOrder = false;
};
