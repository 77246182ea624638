#include "app/kit/kit_date_wheel_picker.h"

#include "app/kit/kit_control_look.h"
#include "app/localization/app_strings.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

/// One notch of an ordinary mouse wheel.
constexpr int wheelNotch = 120;
/// Space between a wheel's widest item and its sides.
constexpr int wheelPadding = 12;
/// The narrowest a wheel gets, so that short items (days) still give a wheel to grab.
constexpr int minWheelWidth = 96;

bool isKeyboardFocusReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

/// The band in the middle of a wheel of the given size, on which the chosen item stands.
QRectF bandRect(const QRectF& area, qreal inset)
{
    return QRectF(area.left() + inset, area.center().y() - KitWheelColumn::itemHeight / 2.0, area.width() - 2 * inset,
                  KitWheelColumn::itemHeight);
}

} // namespace

// KitWheelColumn

KitWheelColumn::KitWheelColumn(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

void KitWheelColumn::setItems(const QStringList& items, int current)
{
    m_items = items;
    m_current = items.isEmpty() ? 0 : std::clamp(current, 0, int(items.size()) - 1);
    if (!m_dragging) {
        m_position = m_current;
    }
    updateDescription();
    updateGeometry();
    update();
}

void KitWheelColumn::setWheelName(const QString& name)
{
    setAccessibleName(name);
}

void KitWheelColumn::setCurrentIndex(int index)
{
    if (m_items.isEmpty()) {
        return;
    }
    index = std::clamp(index, 0, int(m_items.size()) - 1);
    m_position = index;
    update();
    if (index == m_current) {
        return;
    }
    m_current = index;
    updateDescription();
    Q_EMIT currentIndexChanged(index);
}

int KitWheelColumn::widestItem() const
{
    const QFont font = itemFont();
    int widest = 0;
    for (const QString& item : m_items) {
        widest = std::max(widest, kitTextWidth(font, item));
    }
    return widest;
}

QSize KitWheelColumn::sizeHint() const
{
    return {std::max(minWheelWidth, widestItem() + 2 * wheelPadding), KitDateWheelPicker::pickerHeight};
}

QSize KitWheelColumn::minimumSizeHint() const
{
    return {widestItem() + 2 * wheelPadding, 3 * itemHeight};
}

QFont KitWheelColumn::itemFont() const
{
    return appliedDiaryTheme().components.cupertino.datePickerText.font(font());
}

void KitWheelColumn::updateDescription()
{
    setAccessibleDescription(currentText());
}

void KitWheelColumn::paintEvent(QPaintEvent*)
{
    const DiaryTheme& theme = appliedDiaryTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (hasFocus() && m_keyboardFocus) {
        drawKitFocusRing(painter, bandRect(rect(), 2), KitDateWheelPicker::bandRadius, theme.scheme.primary);
    }

    const DiaryTextStyle& style = theme.components.cupertino.datePickerText;
    painter.setFont(itemFont());
    const qreal centre = height() / 2.0;
    // Items fade with their distance from the band, as on a drum seen from the front, and are
    // all but gone where the wheel ends.
    const int reach = static_cast<int>(std::ceil(centre / itemHeight)) + 1;
    const int from = std::max(0, static_cast<int>(std::floor(m_position)) - reach);
    const int to = std::min(int(m_items.size()) - 1, static_cast<int>(std::ceil(m_position)) + reach);
    for (int i = from; i <= to; ++i) {
        const qreal distance = i - m_position;
        const QRectF row(0, centre + distance * itemHeight - itemHeight / 2.0, width(), itemHeight);
        painter.setOpacity(std::max(0.0, 1.0 - 0.32 * std::abs(distance)));
        painter.setPen(style.color);
        painter.drawText(row, Qt::AlignCenter | Qt::TextSingleLine, m_items.at(i));
    }
}

void KitWheelColumn::wheelEvent(QWheelEvent* event)
{
    m_wheelRemainder += event->angleDelta().y();
    const int steps = m_wheelRemainder / wheelNotch;
    m_wheelRemainder -= steps * wheelNotch;
    // Turning the wheel away from the user (a positive delta) brings the earlier items down.
    if (steps != 0) {
        setCurrentIndex(m_current - steps);
    }
    event->accept();
}

void KitWheelColumn::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_dragging = false;
    m_pressY = qRound(event->position().y());
    m_pressPosition = m_position;
    event->accept();
}

void KitWheelColumn::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed || m_items.isEmpty()) {
        return;
    }
    const int moved = qRound(event->position().y()) - m_pressY;
    if (!m_dragging && std::abs(moved) >= QApplication::startDragDistance()) {
        m_dragging = true;
        setCursor(Qt::ClosedHandCursor);
    }
    if (m_dragging) {
        // The items follow the pointer: dragging down brings earlier items onto the band.
        m_position = std::clamp(m_pressPosition - qreal(moved) / itemHeight, 0.0, qreal(m_items.size() - 1));
        update();
    }
    event->accept();
}

void KitWheelColumn::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    if (m_dragging) {
        m_dragging = false;
        setCursor(Qt::OpenHandCursor);
        setCurrentIndex(static_cast<int>(std::lround(m_position)));
    } else {
        // A click on an item above or below the band brings it onto the band.
        const qreal offset = (event->position().y() - height() / 2.0) / itemHeight;
        setCurrentIndex(m_current + static_cast<int>(std::lround(offset)));
    }
    event->accept();
}

void KitWheelColumn::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        setCurrentIndex(m_current - 1);
        break;
    case Qt::Key_Down:
        setCurrentIndex(m_current + 1);
        break;
    case Qt::Key_PageUp:
        setCurrentIndex(m_current - pageStep);
        break;
    case Qt::Key_PageDown:
        setCurrentIndex(m_current + pageStep);
        break;
    case Qt::Key_Home:
        setCurrentIndex(0);
        break;
    case Qt::Key_End:
        setCurrentIndex(int(m_items.size()) - 1);
        break;
    default:
        // Enter, Escape and the rest belong to the sheet around.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void KitWheelColumn::focusInEvent(QFocusEvent* event)
{
    m_keyboardFocus = isKeyboardFocusReason(event->reason());
    QWidget::focusInEvent(event);
    update();
}

void KitWheelColumn::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void KitWheelColumn::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (isKitThemeChange(event->type())) {
        updateGeometry();
        update();
    }
}

// KitDateWheelPicker

KitDateWheelPicker::KitDateWheelPicker(QWidget* parent)
    : QWidget(parent)
    , m_bounds{QDate(1900, 1, 1), QDate(2100, 12, 31)}
    , m_date(m_bounds.clamp(QDate::currentDate()))
{
    setObjectName(QStringLiteral("kit-date-wheel-picker"));
    setFixedHeight(pickerHeight);
    m_year = new KitWheelColumn(this);
    m_year->setObjectName(QStringLiteral("kit-date-wheel-year"));
    m_month = new KitWheelColumn(this);
    m_month->setObjectName(QStringLiteral("kit-date-wheel-month"));
    m_day = new KitWheelColumn(this);
    m_day->setObjectName(QStringLiteral("kit-date-wheel-day"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (KitWheelColumn* wheel : {m_year, m_month, m_day}) {
        connect(wheel, &KitWheelColumn::currentIndexChanged, this, &KitDateWheelPicker::wheelTurned);
    }
    arrangeWheels();
    rebuildWheels();
}

void KitDateWheelPicker::setBounds(const DatePickerBounds& bounds)
{
    m_bounds = bounds;
    setDate(m_date);
}

void KitDateWheelPicker::setDate(QDate date)
{
    const QDate kept = m_bounds.clamp(date);
    const bool changed = kept != m_date;
    m_date = kept;
    // Rebuilt even when the date stays: a wheel that tried to leave the bounds goes back.
    rebuildWheels();
    if (changed) {
        Q_EMIT dateChanged(m_date);
    }
}

QList<KitWheelColumn*> KitDateWheelPicker::wheelsInOrder() const
{
    if (m_chineseOrder) {
        return {m_year, m_month, m_day};
    }
    return {m_month, m_day, m_year};
}

void KitDateWheelPicker::paintEvent(QPaintEvent*)
{
    const DiaryTheme& theme = appliedDiaryTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorAt(theme.scheme.onSurface, theme.pick(0.1, 0.06)));
    painter.drawRoundedRect(bandRect(rect(), 0), bandRadius, bandRadius);
}

void KitDateWheelPicker::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        arrangeWheels();
        rebuildWheels();
    } else if (isKitThemeChange(event->type())) {
        update();
    }
}

void KitDateWheelPicker::arrangeWheels()
{
    const AppStrings strings(locale());
    m_chineseOrder = strings.isChinese();
    m_year->setWheelName(strings.datePickerYear());
    m_month->setWheelName(strings.datePickerMonth());
    m_day->setWheelName(strings.datePickerDay());
    auto* row = static_cast<QHBoxLayout*>(layout());
    while (QLayoutItem* item = row->takeAt(0)) {
        delete item; // the wheels stay; only their places go
    }
    // The wheels keep together in the middle of a wide sheet, where the eye reads them as one
    // date, and share the width of a narrow one.
    row->addStretch(1);
    for (KitWheelColumn* wheel : wheelsInOrder()) {
        row->addWidget(wheel);
    }
    row->addStretch(1);
    applyTabOrder();
}

void KitDateWheelPicker::applyTabOrder()
{
    // Tab walks the wheels in the order they are read.
    const QList<KitWheelColumn*> order = wheelsInOrder();
    setTabOrder(order.at(0), order.at(1));
    setTabOrder(order.at(1), order.at(2));
}

void KitDateWheelPicker::showEvent(QShowEvent* event)
{
    // Again once in its window: moving into another window can keep the order of creation.
    applyTabOrder();
    QWidget::showEvent(event);
}

void KitDateWheelPicker::rebuildWheels()
{
    const AppStrings strings(locale());
    const int year = m_date.year();
    const int month = m_date.month();

    QStringList years;
    for (int y = m_bounds.first.year(); y <= m_bounds.last.year(); ++y) {
        years.append(strings.datePickerYearItem(y));
    }
    m_year->setItems(years, year - m_bounds.first.year());

    m_firstMonth = year == m_bounds.first.year() ? m_bounds.first.month() : 1;
    const int lastMonth = year == m_bounds.last.year() ? m_bounds.last.month() : 12;
    QStringList months;
    for (int m = m_firstMonth; m <= lastMonth; ++m) {
        months.append(strings.datePickerMonthItem(m));
    }
    m_month->setItems(months, month - m_firstMonth);

    const bool firstMonth = year == m_bounds.first.year() && month == m_bounds.first.month();
    const bool lastMonthOfBounds = year == m_bounds.last.year() && month == m_bounds.last.month();
    m_firstDay = firstMonth ? m_bounds.first.day() : 1;
    const int lastDay = lastMonthOfBounds ? m_bounds.last.day() : m_date.daysInMonth();
    QStringList days;
    for (int d = m_firstDay; d <= lastDay; ++d) {
        days.append(strings.datePickerDayItem(d));
    }
    m_day->setItems(days, m_date.day() - m_firstDay);
}

void KitDateWheelPicker::wheelTurned()
{
    const int year = m_bounds.first.year() + m_year->currentIndex();
    const int month = m_firstMonth + m_month->currentIndex();
    // The day stays where it was as far as the new month has it (31 March to February gives
    // the month's last day).
    const int day = std::min(m_firstDay + m_day->currentIndex(), QDate(year, month, 1).daysInMonth());
    setDate(QDate(year, month, day));
}
