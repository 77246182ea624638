/*
 * Builds two bottom sheets, one for picking a day and one for picking a date range, on a shared
 * base that lays out the title row, handles Enter and paints the card. The base constructor
 * creates the empty card, and each derived constructor then builds its wheel and hands it over
 * through setContent. The card is painted over a blurred picture of the window behind it, which is
 * retaken when the sheet is shown, when the card moves or resizes and when the theme changes. In
 * the range sheet the selection object holds the state: field clicks and wheel turns write to it,
 * and showSelection copies it back into the two fields.
 */
#include "app/kit/kit_picker_sheet.h"

#include "app/kit/kit_control_look.h"
#include "app/kit/kit_date_wheel_picker.h"
#include "app/kit/kit_pressable.h"
#include "app/kit/kit_range_field_button.h"
#include "app/localization/app_strings.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_style.h"
#include "app/theme/diary_theme.h"
#include "app/theme/image_blur.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

namespace {

// Without a parent the application's default locale is used.
QLocale localeOf(const QWidget* parent)
{
    return parent ? parent->locale() : QLocale();
}

// Today's date is read on every call, so a sheet left open past midnight passes the new day the
// next time its texts are refreshed.
QString selectionLabel(const AppStrings& strings, QDate day)
{
    return strings.formatCalendarSelectionDate(day, QDate::currentDate());
}

} // namespace

// KitPickerSheet

KitDialog::Placement KitPickerSheet::sheetPlacement()
{
    // Static because the result is an argument to the base constructor, which runs before any
    // member of the sheet exists.
    Placement placement;
    placement.barrierOpacity = sheetBarrierOpacity;
    placement.alignment = Qt::AlignHCenter | Qt::AlignBottom;
    placement.insets = QMargins(margin, margin, margin, margin);
    placement.maxCardWidth = maxSheetWidth;
    return placement;
}

KitPickerSheet::KitPickerSheet(const QString& title, QWidget* parent)
    : KitDialog(parent, sheetPlacement())
{
    setObjectName(QStringLiteral("kit-picker-sheet"));
    setWindowTitle(title);
    // A window does not take its parent's locale by itself; the sheet speaks the language of
    // the screen that opened it.
    setLocale(localeOf(parent));
    // Must follow setLocale, since the button labels are taken from the sheet's own locale.
    const AppStrings strings(locale());
    card()->setObjectName(QStringLiteral("kit-picker-sheet-card"));
    card()->installEventFilter(this);

    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(paddingHorizontal, paddingTop, paddingHorizontal, paddingBottom);
    column->setSpacing(0);

    m_cancel = new KitActionButton(strings.cancelAction(), KitActionButtonVariant::plain, card());
    m_cancel->setObjectName(QStringLiteral("kit-picker-cancel"));
    m_cancel->setOnPressed([this] { reject(); });
    m_save = new KitActionButton(strings.saveAction(), KitActionButtonVariant::plain, card());
    m_save->setObjectName(QStringLiteral("kit-picker-save"));
    m_save->setOnPressed([this] { accept(); });
    m_title = new QLabel(title, card());
    m_title->setObjectName(QStringLiteral("kit-picker-title"));
    // A title containing markup characters is shown literally.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    setDiaryTextRole(m_title, DiaryTextRole::titleMedium);

    // The two buttons' columns are as wide as the wider of them, so the title sits in the
    // middle of the card whatever the two labels' lengths.
    auto* header = new QGridLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setHorizontalSpacing(8);
    header->addWidget(m_cancel, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    header->addWidget(m_title, 0, 1);
    header->addWidget(m_save, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    const int sideWidth = std::max(m_cancel->sizeHint().width(), m_save->sizeHint().width());
    header->setColumnMinimumWidth(0, sideWidth);
    header->setColumnMinimumWidth(2, sideWidth);
    // Only the middle column takes spare width. With 584 inside the paddings (616 - 2 * 16) and
    // side columns of 74, the title gets 584 - 148 - 16 = 420, and its middle lies at 74 + 8 + 210
    // = 292, half of 584.
    header->setColumnStretch(1, 1);
    column->addLayout(header);
    column->addSpacing(contentSpacing);
}

QString KitPickerSheet::title() const
{
    return m_title->text();
}

// Content must not be null. It becomes a child of the card, which then owns it, and is appended
// below the title row, so a second call would add to the first content instead of replacing it.
// The cast relies on the constructor having given the card a QVBoxLayout.
void KitPickerSheet::setContent(QWidget* content)
{
    content->setParent(card());
    static_cast<QVBoxLayout*>(card()->layout())->addWidget(content);
    coverParentWindow();
}

int KitPickerSheet::preferredCardWidth() const
{
    return maxSheetWidth;
}

void KitPickerSheet::paintCard(QPainter& painter, const QRectF& card)
{
    const DiaryTheme& theme = appliedDiaryTheme();
    QPainterPath shape;
    // The half-pixel inset keeps the 1-wide outline, which is centred on the path, inside the
    // card's rectangle.
    shape.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    if (!m_backdrop.isNull()) {
        painter.save();
        painter.setClipPath(shape);
        painter.drawImage(QPointF(m_backdropGeometry.topLeft()), m_backdrop);
        painter.restore();
    }
    // Painted over the blurred picture, so the picture shows through only as far as this colour is
    // translucent.
    painter.fillPath(shape, theme.cardColor.isValid() ? theme.cardColor : theme.scheme.surface);
    painter.setPen(QPen(colorAt(theme.scheme.outlineVariant, 0.32), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

void KitPickerSheet::keyPressEvent(QKeyEvent* event)
{
    // Enter saves from anywhere in the sheet except a button, which takes Enter as its own click.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        // Auto-repeat is excluded above, so an Enter key still held down from opening the sheet
        // does not save at once.
        accept();
        event->accept();
        return;
    }
    KitDialog::keyPressEvent(event);
}

void KitPickerSheet::showEvent(QShowEvent* event)
{
    KitDialog::showEvent(event);
    // Asked for here and not in the constructor, because initialFocus is pure virtual and needs
    // the wheel that the derived constructor creates.
    if (QWidget* focus = initialFocus()) {
        focus->setFocus(Qt::OtherFocusReason);
    }
    captureBackdrop();
}

void KitPickerSheet::changeEvent(QEvent* event)
{
    KitDialog::changeEvent(event);
    if (isKitThemeChange(event->type())) {
        // The window behind was restyled too.
        m_backdropGeometry = QRect();
        // With the stored rectangle cleared, the same card position no longer counts as already
        // captured. If the sheet is hidden, this call returns early and the next show takes the
        // picture.
        captureBackdrop();
    }
}

// Watches the card only to follow its geometry; the event itself goes on to the base class's
// filter.
bool KitPickerSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == card() && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        captureBackdrop();
    }
    return KitDialog::eventFilter(watched, event);
}

void KitPickerSheet::captureBackdrop()
{
    QWidget* window = parentWindow();
    // Rendering the window delivers pending moves and resizes, the card's among them, which
    // would ask for the picture again while it is being taken.
    if (!window || !isVisible() || m_capturing) {
        return;
    }
    // The card's place (the dialog lies exactly over the window) with a margin of three
    // deviations, so that the edges blur against what really surrounds them.
    const int blurMargin = qCeil(3 * backdropBlurSigma);
    // The margin is ceil(3 * 22) = 66. A card from x 92 to 708 in a window 800 wide gives an area
    // from 26 to 774; below the card the window's edge cuts the margin short.
    const QRect area =
        card()->geometry().adjusted(-blurMargin, -blurMargin, blurMargin, blurMargin).intersected(window->rect());
    if (area.isEmpty() || area == m_backdropGeometry) {
        return;
    }
    // The image is allocated in device pixels but drawn in logical units, so the blur is scaled as
    // well: at a ratio of 2 the deviation is 44 image pixels, which still looks like 22.
    const qreal ratio = devicePixelRatioF();
    QImage behind(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    behind.setDevicePixelRatio(ratio);
    behind.fill(Qt::transparent);
    m_capturing = true;
    window->render(&behind, QPoint(), QRegion(area), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    m_capturing = false;
    m_backdrop = blurredImage(behind, backdropBlurSigma * ratio);
    // Kept in window coordinates: it tells paintCard where to draw the picture and lets the next
    // call recognise an unchanged area.
    m_backdropGeometry = area;
    update();
}

// KitDayPickerSheet

KitDayPickerSheet::KitDayPickerSheet(const QString& title, QDate initial, const DatePickerBounds& bounds,
                                     QWidget* parent)
    : KitPickerSheet(title, parent)
{
    setObjectName(QStringLiteral("kit-day-picker-sheet"));
    m_wheel = new KitDateWheelPicker;
    m_wheel->setLocale(locale());
    // The bounds go in before the date, so the initial day is set against this sheet's limits.
    m_wheel->setBounds(bounds);
    m_wheel->setDate(initial);
    setContent(m_wheel);
}

QDate KitDayPickerSheet::selectedDay() const
{
    // The sheet keeps no copy of the day; the wheel is the only place it is stored.
    return m_wheel->date();
}

QWidget* KitDayPickerSheet::initialFocus() const
{
    return m_wheel->wheelsInOrder().constFirst();
}

// KitRangePickerSheet

KitRangePickerSheet::KitRangePickerSheet(const QString& title, std::pair<QDate, QDate> initial,
                                         const DatePickerBounds& bounds, QWidget* parent)
    : KitPickerSheet(title, parent)
    , m_selection(bounds.clamp(initial.first), bounds.clamp(initial.second))
{
    setObjectName(QStringLiteral("kit-range-picker-sheet"));
    const AppStrings strings(locale());
    auto* content = new QWidget;
    // Set before the fields and the wheel are created, so that they inherit it as children.
    content->setLocale(locale());
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(fieldSpacing);
    auto* fields = new QHBoxLayout;
    fields->setSpacing(fieldSpacing);
    m_start = new KitRangeFieldButton(strings.rangeStartLabel(), content);
    m_start->setObjectName(QStringLiteral("kit-range-field-start"));
    m_end = new KitRangeFieldButton(strings.rangeEndLabel(), content);
    m_end->setObjectName(QStringLiteral("kit-range-field-end"));
    fields->addWidget(m_start, 1);
    fields->addWidget(m_end, 1);
    column->addLayout(fields);
    m_wheel = new KitDateWheelPicker(content);
    m_wheel->setBounds(bounds);
    m_wheel->setDate(m_selection.activeDay());
    column->addWidget(m_wheel);
    setContent(content);

    connect(m_start, &QAbstractButton::clicked, this, [this] { activate(KitRangeField::start); });
    connect(m_end, &QAbstractButton::clicked, this, [this] { activate(KitRangeField::end); });
    // Connected after the wheel's first setDate, so construction does not write back into the
    // selection; the direct showSelection call below fills the fields instead.
    connect(m_wheel, &KitDateWheelPicker::dateChanged, this, [this](QDate day) {
        m_selection.setActiveDay(day);
        showSelection();
    });
    showSelection();
}

QWidget* KitRangePickerSheet::initialFocus() const
{
    return m_wheel->wheelsInOrder().constFirst();
}

void KitRangePickerSheet::changeEvent(QEvent* event)
{
    KitPickerSheet::changeEvent(event);
    // The check on m_start covers a locale change that arrives before the fields are built.
    if (event->type() == QEvent::LocaleChange && m_start) {
        const AppStrings strings(locale());
        m_start->setCaption(strings.rangeStartLabel());
        m_end->setCaption(strings.rangeEndLabel());
        showSelection();
    }
}

void KitRangePickerSheet::activate(KitRangeField field)
{
    // The selection switches ends before the wheel moves, because a dateChanged from setDate
    // writes to whichever end is active. With 3 to 9 March and the end field clicked, the wheel
    // goes to the 9th and any report of it lands on the end; in the opposite order it would
    // overwrite the start.
    if (m_selection.setActiveField(field)) {
        // The wheel starts afresh on the other end's day.
        m_wheel->setDate(m_selection.activeDay());
    }
    showSelection();
}

// Both fields are rewritten every time, so callers need not know which end or highlight changed.
void KitRangePickerSheet::showSelection()
{
    const AppStrings strings(locale());
    m_start->setDateText(selectionLabel(strings, m_selection.first()));
    m_end->setDateText(selectionLabel(strings, m_selection.last()));
    m_start->setHighlighted(m_selection.activeField() == KitRangeField::start);
    m_end->setHighlighted(m_selection.activeField() == KitRangeField::end);
}
