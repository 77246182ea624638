#pragma once

#include "app/kit/kit_date_selection.h"
#include "app/kit/kit_dialog.h"

#include <QImage>

class KitDateWheelPicker;
class KitRangeFieldButton;

/// The kit's picker sheet: a card at the bottom of the window, 12 from its sides and bottom,
/// over a light barrier (black at 0.18), lying on a frosted picture of what it covers. Its first
/// row holds the cancel text button on the left, the title in the middle and the save text
/// button on the right; the content follows 8 below. Save (or Enter) accepts, Cancel (or
/// Escape, or closing the window) rejects; a click on the barrier does nothing. Open it
/// through the modal dialog service (pickDay, pickRange), never with exec().
class KitPickerSheet : public KitDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KitPickerSheet)

public:
    static constexpr qreal sheetBarrierOpacity = 0.18;
    static constexpr qreal cornerRadius = 28;
    static constexpr int margin = 12;
    /// The widest the card gets: on a wide window a date wheel stretched across it reads
    /// poorly, so the sheet keeps the width of a phone-sized sheet and stays in the middle.
    static constexpr int maxSheetWidth = 616;
    static constexpr int contentSpacing = 8;
    static constexpr int paddingHorizontal = 16;
    static constexpr int paddingTop = 8;
    static constexpr int paddingBottom = 16;
    static constexpr qreal backdropBlurSigma = 22;

    QString title() const;
    KitActionButton* cancelButton() const { return m_cancel; }
    KitActionButton* saveButton() const { return m_save; }
    /// What lies behind the card, blurred, as the card shows it; null until shown over a window.
    QImage frostedBackdrop() const { return m_backdrop; }

protected:
    /// A sheet titled title over the window of parent; texts in parent's interface language.
    KitPickerSheet(const QString& title, QWidget* parent);

    /// Puts the content below the first row.
    void setContent(QWidget* content);
    /// The widget that takes the keyboard when the sheet opens.
    virtual QWidget* initialFocus() const = 0;

    int preferredCardWidth() const override;
    void paintCard(QPainter& painter, const QRectF& card) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static Placement sheetPlacement();
    void captureBackdrop();

    QLabel* m_title = nullptr;
    KitActionButton* m_cancel = nullptr;
    KitActionButton* m_save = nullptr;
    QImage m_backdrop;
    QRect m_backdropGeometry;
    bool m_capturing = false;
};

/// The day picker: a wheel date picker starting on the initial day, limited to the bounds.
class KitDayPickerSheet final : public KitPickerSheet {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KitDayPickerSheet)

public:
    KitDayPickerSheet(const QString& title, QDate initial, const DatePickerBounds& bounds, QWidget* parent = nullptr);

    /// The day on the wheel: what Save gives.
    QDate selectedDay() const;
    KitDateWheelPicker* wheel() const { return m_wheel; }

protected:
    QWidget* initialFocus() const override;

private:
    KitDateWheelPicker* m_wheel = nullptr;
};

/// The range picker: the two ends side by side ("Start", "End"; the active one highlighted),
/// and 12 below a wheel on the active end's day. Turning the wheel moves the active end and
/// never inverts the range (KitDateRangeSelection); choosing the other end puts the wheel on
/// its day.
class KitRangePickerSheet final : public KitPickerSheet {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KitRangePickerSheet)

public:
    static constexpr int fieldSpacing = 12;

    KitRangePickerSheet(const QString& title, std::pair<QDate, QDate> initial, const DatePickerBounds& bounds,
                        QWidget* parent = nullptr);

    /// The range as it stands: what Save gives.
    const KitDateRangeSelection& selection() const { return m_selection; }
    KitRangeFieldButton* startField() const { return m_start; }
    KitRangeFieldButton* endField() const { return m_end; }
    KitDateWheelPicker* wheel() const { return m_wheel; }

protected:
    QWidget* initialFocus() const override;
    void changeEvent(QEvent* event) override;

private:
    void activate(KitRangeField field);
    void showSelection();

    KitDateRangeSelection m_selection;
    KitRangeFieldButton* m_start = nullptr;
    KitRangeFieldButton* m_end = nullptr;
    KitDateWheelPicker* m_wheel = nullptr;
};
