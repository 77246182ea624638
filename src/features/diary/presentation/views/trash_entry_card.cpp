/*
 * Builds a reusable card for one trashed entry and places its parts by hand: the mark at the left,
 * the entry in the middle, the preview and restore buttons in a column at the right. setEntry
 * fills the card, and callbacks carry the user's choices back to the page; a click on the mark
 * does not itself change the selection. The height and the layout share their widths:
 * buttonColumnWidth feeds bodyWidth, which feeds both heightForWidth and layoutChildren, so the
 * height asked for fits what is laid out. estimatedHeight is the rough counterpart that works
 * without a card.
 */
#include "features/diary/presentation/views/trash_entry_card.h"

#include "app/icons/material_icons.h"
#include "app/kit/kit_control_look.h"
#include "app/kit/kit_pressable.h"
#include "app/localization/app_strings.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "features/diary/presentation/localization/diary_record_strings.h"
#include "features/diary/presentation/localization/trash_strings.h"
#include "features/diary/presentation/views/diary_card.h"
#include "features/diary/presentation/views/entry_list_preview.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int gap = 16;
constexpr int buttonGap = 8;

/// The selection mark: a filled check circle in the primary colour, or an empty circle.
class SelectionMark final : public QAbstractButton {
public:
    explicit SelectionMark(QWidget* parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("trash-card-select"));
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(TrashEntryCard::markSize, TrashEntryCard::markSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const DiaryTheme& theme = appliedDiaryTheme();
        QPainter painter(this);
        if (isChecked()) {
            painter.drawPixmap(
                0, 0,
                materialIcon(QStringLiteral("check_circle"), theme.scheme.primary, TrashEntryCard::markSize, this));
            return;
        }
        // The empty circle of the same glyph family: a ring of 2 inside a box of 20.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(theme.scheme.outline, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(3, 3, 18, 18));
    }
};

} // namespace

TrashEntryCard::TrashEntryCard(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
{
    setObjectName(QStringLiteral("trash-entry-card"));
    setCursor(Qt::PointingHandCursor);
    m_mark = new SelectionMark(this);
    // A checkable button has already toggled itself when clicked arrives, so the handler first
    // puts the old state back and then reports the wanted one. On an unselected card the click
    // checks the mark, setChecked(false) undoes that, and the callback gets true. setChecked does
    // not emit clicked, so this cannot loop.
    connect(m_mark, &QAbstractButton::clicked, this, [this] {
        // The card's state changes when the page says so (after onSelectedChanged).
        m_mark->setChecked(m_selected);
        if (m_onSelectedChanged) {
            m_onSelectedChanged(!m_selected);
        }
    });
    m_body = new EntryListPreview(container, this);
    m_preview = new KitActionButton(QString(), KitActionButtonVariant::outline, this);
    m_preview->setObjectName(QStringLiteral("trash-card-preview"));
    m_preview->setIconName(QStringLiteral("visibility"));
    m_preview->setExpand(true);
    // The column is narrow: small insets leave the label as much room as they can.
    m_preview->setInsets(QMargins(6, 12, 6, 12));
    m_restore = new KitActionButton(QString(), KitActionButtonVariant::filled, this);
    m_restore->setObjectName(QStringLiteral("trash-card-restore"));
    m_restore->setIconName(QStringLiteral("restore"));
    m_restore->setExpand(true);
    m_restore->setInsets(QMargins(6, 12, 6, 12));
    // Has to come last: it sets the labels of both buttons and runs layoutChildren, which uses the
    // children made above.
    updateTexts();
}

const DiaryEntry& TrashEntryCard::entry() const
{
    return m_body->entry();
}

void TrashEntryCard::setEntry(const DiaryEntry& entry, bool showVisualMedia, bool selected)
{
    m_selected = selected;
    m_mark->setChecked(selected);
    const DiaryRecordStrings records(locale());
    auto* mood = new KitPill(records.moodLabel(entry.mood));
    mood->setLeading(entry.mood.emoji);
    QList<QWidget*> pills{mood};
    if (entry.trashedAt) {
        auto* trashed = new KitPill(TrashStrings(locale()).trashedAtLabel(*entry.trashedAt));
        trashed->setIconName(QStringLiteral("delete_outline"));
        pills.append(trashed);
    }
    m_body->setMetaPills(pills);
    m_body->setEntry(entry, showVisualMedia);
    // Read back from the body once it holds the new entry. The mark carries the same name, so a
    // screen reader can tell which entry it selects.
    setAccessibleName(m_body->accessibleName());
    m_mark->setAccessibleName(m_body->accessibleName());
    updateGeometry();
}

void TrashEntryCard::setOnPreview(std::function<void()> action)
{
    // Copied before the move below: the card needs the action for taps on its own surface, the
    // button for its presses.
    m_onPreview = action;
    m_preview->setOnPressed(std::move(action));
}

void TrashEntryCard::setOnRestore(std::function<void()> action)
{
    m_restore->setOnPressed(std::move(action));
}

int TrashEntryCard::buttonColumnWidth() const
{
    // 136 holds both labels in the usual interface fonts; where a font is wider the column grows
    // rather than cutting "Restore entry" short.
    return std::max({buttonWidth, m_preview->sizeHint().width(), m_restore->sizeHint().width()});
}

int TrashEntryCard::bodyWidth(int width) const
{
    // At 760 wide with the usual column of 136 the body gets 760 - 36 - 24 - 32 - 136 = 532. Below
    // 308 the floor of 80 takes over and the parts no longer fit side by side.
    return std::max(80, width - 2 * padding - markSize - gap - gap - buttonColumnWidth());
}

int TrashEntryCard::estimatedHeight(const DiaryEntry& entry, bool showVisualMedia, int width,
                                    const EntryListPreview::EstimateMetrics& metrics)
{
    // The same sum as bodyWidth, but a static method has no buttons to measure, so it assumes the
    // column at its minimum of 136. With wider labels the real body is narrower than this.
    const int body = std::max(80, width - 2 * padding - markSize - 2 * gap - buttonWidth);
    // The mood and trash-time pills: one row, sometimes two.
    const int pills = 14 + 36;
    return 2 * padding +
           std::max(EntryListPreview::estimatedHeight(entry, showVisualMedia, false, 0, body, metrics) + pills,
                    2 * KitActionButton::defaultMinHeight + buttonGap);
}

int TrashEntryCard::heightForWidth(int width) const
{
    const int buttons = m_preview->sizeHint().height() + buttonGap + m_restore->sizeHint().height();
    // The taller of body and button column decides, so a short entry still leaves room for both
    // buttons.
    return 2 * padding + std::max(m_body->heightForWidth(bodyWidth(width)), buttons);
}

QSize TrashEntryCard::sizeHint() const
{
    return {760, heightForWidth(760)};
}

void TrashEntryCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void TrashEntryCard::layoutChildren()
{
    // For a card 760 wide with a column of 136: mark at 18, body from 58 to 590, buttons from 606
    // to 742, which leaves the gap of 16 on both sides of the body.
    const int body = bodyWidth(width());
    m_mark->move(padding, padding);
    const int bodyLeft = padding + markSize + gap;
    m_body->setGeometry(bodyLeft, padding, body, m_body->heightForWidth(body));
    const int columnWidth = buttonColumnWidth();
    const int buttonsLeft = width() - padding - columnWidth;
    const int previewHeight = m_preview->sizeHint().height();
    m_preview->setGeometry(buttonsLeft, padding, columnWidth, previewHeight);
    m_restore->setGeometry(buttonsLeft, padding + previewHeight + buttonGap, columnWidth,
                           m_restore->sizeHint().height());
}

void TrashEntryCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintEntryCardGround(painter, this, underMouse());
}

void TrashEntryCard::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press makes Qt send the matching release here too, where the tap is decided.
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TrashEntryCard::mouseReleaseEvent(QMouseEvent* event)
{
    // A tap needs a left press that began on the card and a release still inside it; dragging off
    // before letting go cancels it. The flag is cleared on any release, so an old press cannot
    // count later.
    const bool tapped = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (tapped && m_onPreview) {
        m_onPreview();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void TrashEntryCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        updateTexts();
    }
    if (isKitThemeChange(event->type())) {
        update();
    }
}

void TrashEntryCard::updateTexts()
{
    const AppStrings strings(locale());
    const TrashStrings trash(locale());
    m_preview->setLabel(strings.previewEntry());
    m_preview->setAccessibleName(strings.previewEntry());
    m_restore->setLabel(trash.restoreEntry());
    m_restore->setAccessibleName(trash.restoreEntry());
    // The labels decide the width of the button column.
    layoutChildren();
    updateGeometry();
}
