/*
 * Draws one diary entry as a card that can be clicked, and paints the ground that entry cards
 * stand on. The content belongs to an EntryListPreview, which also holds the entry; the card adds
 * the trailing group with place and pencil, the padding, the hover state and the tap. setEntry
 * updates the trailing group first, then the preview, then asks for a new layout, because the
 * card's height depends on the entry. The height, the estimate and the preview's geometry use the
 * same padding and must change together.
 */
#include "features/diary/presentation/views/diary_card.h"

#include "app/kit/kit_control_look.h"
#include "app/kit/kit_lazy_column.h"
#include "app/kit/kit_pressable.h"
#include "app/kit/kit_rounded_patch.h"
#include "app/localization/app_strings.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "features/diary/presentation/views/entry_list_preview.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int trailingSpacing = 8;

} // namespace

void paintEntryCardGround(QPainter& painter, const QWidget* card, bool hovered)
{
    const DiaryTheme& theme = appliedDiaryTheme();
    const auto& style = theme.components.card;
    // A fully transparent colour stands for no hover, and the painter below skips the layer when
    // its alpha is 0.
    const QColor hover = hovered ? colorAt(theme.scheme.primary, 0.04) : QColor(Qt::transparent);
    // Describes how the patch looks. Since cards share patches, a colour or width that the painter
    // below uses has to be in this list or among the other arguments; otherwise a card could get a
    // patch drawn with other values.
    const QList<qreal> look{qreal(theme.cardColor.rgba()), qreal(style.border.color.rgba()), style.border.width,
                            qreal(hover.rgba())};
    // Cards of any height share the patch: a card is its corners, stretched edges and a fill.
    const KitRoundedPatch ground =
        kitRoundedPatch(QStringLiteral("entry-card-ground"), look, card->size(), style.radius,
                        card->devicePixelRatioF(), [&](QPainter& canvas, const QRectF& rect) {
                            const qreal border = style.border.width;
                            // A pen draws half its width on either side of the path. Moving the
                            // path in by half the border keeps the line inside the card: a border
                            // of 2 is drawn on a path 1 pixel in and covers pixels 0 to 2.
                            const QRectF box = rect.adjusted(border / 2, border / 2, -border / 2, -border / 2);
                            QPainterPath shape;
                            shape.addRoundedRect(box, style.radius, style.radius);
                            canvas.fillPath(shape, theme.cardColor);
                            if (hover.alpha() > 0) {
                                canvas.fillPath(shape, hover);
                            }
                            if (border > 0 && style.border.color.alpha() > 0) {
                                canvas.setPen(QPen(style.border.color, border));
                                canvas.setBrush(Qt::NoBrush);
                                canvas.drawPath(shape);
                            }
                        });
    drawKitRoundedPatch(painter, QRectF(card->rect()), ground);
    // The property is read by name, and a card on which it was never set counts as not current.
    // The ring is drawn over the patch and not into it, so the shared patch stays the same for
    // current and other cards.
    if (card->property(KitLazyColumn::currentProperty).toBool()) {
        painter.setRenderHint(QPainter::Antialiasing);
        drawKitFocusRing(painter, card->rect(), theme.components.card.radius, theme.scheme.primary);
    }
}

DiaryCard::DiaryCard(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_preview(new EntryListPreview(container, this))
{
    setObjectName(QStringLiteral("diary-card"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);

    // Made without a parent, filled here, and then given to the preview, which places it in its
    // header.
    m_trailing = new QWidget;
    auto* trailingLayout = new QHBoxLayout(m_trailing);
    trailingLayout->setContentsMargins(0, 0, 0, 0);
    trailingLayout->setSpacing(trailingSpacing);
    m_location = new KitPill(QString());
    m_location->setObjectName(QStringLiteral("diary-card-location"));
    m_location->setIconName(QStringLiteral("place"));
    m_location->setMaximumWidth(220);
    trailingLayout->addWidget(m_location, 0, Qt::AlignVCenter);
    m_edit = new KitActionButton(QString(), KitActionButtonVariant::plain);
    m_edit->setObjectName(QStringLiteral("diary-card-edit"));
    m_edit->setIconName(QStringLiteral("edit"));
    m_edit->setMinHeight(0);
    m_edit->setInsets(QMargins(10, 10, 10, 10));
    // Looks up m_onEdit at the time of the press, so the action may be set or replaced after
    // construction, and an empty one does nothing.
    m_edit->setOnPressed([this] {
        if (m_onEdit) {
            m_onEdit();
        }
    });
    trailingLayout->addWidget(m_edit, 0, Qt::AlignVCenter);
    m_preview->setTrailing(m_trailing);
    updateTexts();
}

const DiaryEntry& DiaryCard::entry() const
{
    return m_preview->entry();
}

void DiaryCard::setEntry(const DiaryEntry& entry, bool showVisualMedia)
{
    // The place pill first: the preview lays out its header around the trailing group's size.
    m_location->setVisible(entry.location.has_value());
    m_location->setLabel(entry.location.value_or(QString()));
    m_trailing->adjustSize();
    m_preview->setLeadingEmoji(entry.mood.emoji);
    m_preview->setEntry(entry, showVisualMedia);
    // Comes after the preview has received the entry, since the name begins with the preview's own
    // accessible name.
    setAccessibleName(m_preview->accessibleName() + QStringLiteral(", ") +
                      AppStrings(locale()).formatDateTime(entry.createdAt));
    // Another entry can need another height, so the parent layout has to ask again.
    updateGeometry();
}

int DiaryCard::estimatedHeight(const DiaryEntry& entry, bool showVisualMedia, int width,
                               const EntryListPreview::EstimateMetrics& metrics)
{
    // The pencil alone, or with a place pill of middling width.
    const int trailing = entry.location ? 180 : 40;
    return 2 * padding +
           EntryListPreview::estimatedHeight(entry, showVisualMedia, true, trailing, width - 2 * padding, metrics);
}

int DiaryCard::heightForWidth(int width) const
{
    // The preview gets the width between the paddings, and its height gets them added back: for a
    // card 400 wide it is asked about 360, and 40 is added to the answer.
    return m_preview->heightForWidth(width - 2 * padding) + 2 * padding;
}

QSize DiaryCard::sizeHint() const
{
    // The height depends on the width, so the hint is taken at the width where the preview reaches
    // its wide threshold.
    const int width = EntryListPreview::wideThreshold + 2 * padding;
    return {width, heightForWidth(width)};
}

void DiaryCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // There is no layout, so the preview is placed by hand; the inset has to match the one in
    // heightForWidth, or the content would be cut or leave a gap.
    m_preview->setGeometry(rect().adjusted(padding, padding, -padding, -padding));
}

void DiaryCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintEntryCardGround(painter, this, m_hovered);
}

void DiaryCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        // Accepting the press makes this card receive the release that belongs to it, and keeps
        // the press from going on to the parent.
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void DiaryCard::mouseReleaseEvent(QMouseEvent* event)
{
    // A tap needs a left press that began on the card and a release inside it, so dragging off the
    // card before letting go cancels it.
    const bool tapped = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared before the action runs, so no press is left over whatever the action does. After the
    // action the method returns without using the card again.
    m_pressed = false;
    if (tapped && m_onTap) {
        m_onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void DiaryCard::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
}

void DiaryCard::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}

void DiaryCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        updateTexts();
    }
    if (isKitThemeChange(event->type())) {
        // The colours are read from the applied theme during painting, so a repaint is enough.
        update();
    }
}

void DiaryCard::updateTexts()
{
    // The pencil shows an icon without words, so its accessible name and tooltip are what tells
    // the user its purpose.
    const AppStrings strings(locale());
    m_edit->setAccessibleName(strings.editEntry());
    m_edit->setToolTip(strings.editEntry());
}
