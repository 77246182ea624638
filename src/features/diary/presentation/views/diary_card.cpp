#include "features/diary/presentation/views/diary_card.h"

#include "app/kit/kit_control_look.h"
#include "app/kit/kit_lazy_column.h"
#include "app/kit/kit_pressable.h"
#include "app/localization/app_strings.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "features/diary/presentation/views/entry_list_preview.h"

#include <QHBoxLayout>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace {

constexpr int trailingSpacing = 8;

} // namespace

namespace {

/// The card's rounded ground drawn once at the smallest size that holds its corners, then
/// stretched: the middle row and column of the picture are plain, so a card of any size is its
/// four corners, four stretched edges and the middle. Filling and stroking a large antialiased
/// rounded shape at every frame of a scrolling list costs more than a frame allows.
struct CardGround {
    QPixmap patch;
    /// The colour of the patch's middle, which fills the middle of a card.
    QColor middle;
};

CardGround cardGroundPatch(const DiaryTheme& theme, bool hovered, qreal devicePixelRatio)
{
    const auto& style = theme.components.card;
    const QString key = QStringLiteral("entry-card-ground-%1-%2-%3-%4-%5-%6")
                            .arg(theme.cardColor.rgba())
                            .arg(style.border.color.rgba())
                            .arg(style.border.width)
                            .arg(style.radius)
                            .arg(devicePixelRatio)
                            .arg(hovered ? colorAt(theme.scheme.primary, 0.04).rgba() : 0u);
    static QHash<QString, CardGround> patches;
    if (const auto found = patches.constFind(key); found != patches.cend()) {
        return *found;
    }
    const int side = 2 * static_cast<int>(std::ceil(style.radius)) + 3;
    QPixmap patch(QSize(side, side) * devicePixelRatio);
    patch.setDevicePixelRatio(devicePixelRatio);
    patch.fill(Qt::transparent);
    QPainter painter(&patch);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal border = style.border.width;
    const QRectF box = QRectF(0, 0, side, side).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, style.radius, style.radius);
    painter.fillPath(shape, theme.cardColor);
    if (hovered) {
        painter.fillPath(shape, colorAt(theme.scheme.primary, 0.04));
    }
    if (border > 0 && style.border.color.alpha() > 0) {
        painter.setPen(QPen(style.border.color, border));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
    painter.end();
    if (patches.size() > 32) {
        patches.clear();
    }
    const CardGround ground{patch, patch.toImage().pixelColor(QPoint(patch.width() / 2, patch.height() / 2))};
    patches.insert(key, ground);
    return ground;
}

/// Draws the patch over target: corners as they are, edges and middle stretched from the
/// patch's middle row and column.
void drawStretchedPatch(QPainter& painter, const QRectF& target, const CardGround& ground)
{
    const QPixmap& patch = ground.patch;
    const qreal ratio = patch.devicePixelRatio();
    const qreal side = patch.width() / ratio;
    const qreal corner = std::floor(side / 2);
    const qreal middle = side - 2 * corner;
    const qreal xs[] = {target.left(), target.left() + corner, target.right() + 1 - corner, target.right() + 1};
    const qreal ys[] = {target.top(), target.top() + corner, target.bottom() + 1 - corner, target.bottom() + 1};
    const qreal sources[] = {0, corner, corner + middle, side};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF to(QPointF(xs[column], ys[row]), QPointF(xs[column + 1], ys[row + 1]));
            if (to.width() <= 0 || to.height() <= 0) {
                continue;
            }
            if (row == 1 && column == 1) {
                // The middle is one colour: a fill is cheaper than stretching a picture over it.
                painter.fillRect(to, ground.middle);
                continue;
            }
            const QRectF from(QPointF(sources[column], sources[row]) * ratio,
                              QPointF(sources[column + 1], sources[row + 1]) * ratio);
            painter.drawPixmap(to, patch, from);
        }
    }
}

} // namespace

void paintEntryCardGround(QPainter& painter, const QWidget* card, bool hovered)
{
    const DiaryTheme& theme = appliedDiaryTheme();
    drawStretchedPatch(painter, QRectF(card->rect()), cardGroundPatch(theme, hovered, card->devicePixelRatioF()));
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
    setAccessibleName(m_preview->accessibleName() + QStringLiteral(", ") +
                      AppStrings(locale()).formatDateTime(entry.createdAt));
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
    return m_preview->heightForWidth(width - 2 * padding) + 2 * padding;
}

QSize DiaryCard::sizeHint() const
{
    const int width = EntryListPreview::wideThreshold + 2 * padding;
    return {width, heightForWidth(width)};
}

void DiaryCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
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
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void DiaryCard::mouseReleaseEvent(QMouseEvent* event)
{
    const bool tapped = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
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
        update();
    }
}

void DiaryCard::updateTexts()
{
    const AppStrings strings(locale());
    m_edit->setAccessibleName(strings.editEntry());
    m_edit->setToolTip(strings.editEntry());
}
