/*
 * Overlays a draggable handle on one edge of a scroll area and keeps it in step with the hidden
 * scroll bar, which remains the only holder of the scroll position. A value change on the bar
 * reaches flash, which fades the handle in and starts the hold timer; when that runs out, fadeTo
 * takes the opacity back to zero. Dragging goes the other way, setting the bar's value, which then
 * moves the handle through the same signal. handleRect works out the handle afresh from the bar
 * for both painting and mouse handling, so no handle position is stored.
 */
#include "app/kit/kit_scroll_indicator.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* attachedProperty = "kitScrollIndicatorsAttached";

// The object name doubles as the key by which of() finds an indicator.
QString indicatorName(Qt::Orientation orientation)
{
    return orientation == Qt::Vertical ? QStringLiteral("kit-scroll-indicator-vertical")
                                       : QStringLiteral("kit-scroll-indicator-horizontal");
}

} // namespace

KitScrollIndicator::KitScrollIndicator(QAbstractScrollArea* area, Qt::Orientation orientation)
    : QWidget(area)
    , m_area(area)
    , m_viewport(area->viewport())
    , m_orientation(orientation)
{
    setObjectName(indicatorName(orientation));
    // Opacity starts at zero, so the widget begins transparent to the mouse; setOpacity switches
    // this later.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);

    m_fade.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setOpacity(value.toReal()); });
    m_hold.setSingleShot(true);
    m_hold.setInterval(holdMs);
    connect(&m_hold, &QTimer::timeout, this, [this] {
        // While the pointer is on the strip or dragging, the timer is armed again, so the fade
        // waits for a timeout that finds neither.
        if (m_hovered || m_dragging) {
            m_hold.start();
            return;
        }
        fadeTo(0, fadeMs);
    });

    QScrollBar* scrollBar = bar();
    // Moving content shows the indicator; a change of the range (a page laid out, a list that
    // grows) only moves it.
    connect(scrollBar, &QScrollBar::valueChanged, this, &KitScrollIndicator::flash);
    connect(scrollBar, &QScrollBar::rangeChanged, this, [this] {
        relayout();
        update();
    });
    m_area->installEventFilter(this);
    m_viewport->installEventFilter(this);
    relayout();
    show();
}

void KitScrollIndicator::attach(QAbstractScrollArea* area)
{
    if (!area || area->property(attachedProperty).toBool()) {
        return;
    }
    // The mark is a dynamic property on the area itself, so a second attach stops above and adds
    // no duplicate indicators.
    area->setProperty(attachedProperty, true);
    // The policy is read before it is overwritten: a direction already switched off is taken as
    // one that does not scroll and gets no indicator. The area becomes the parent and deletes the
    // indicator with itself.
    if (area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        new KitScrollIndicator(area, Qt::Vertical);
    }
    if (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        new KitScrollIndicator(area, Qt::Horizontal);
    }
}

KitScrollIndicator* KitScrollIndicator::of(const QAbstractScrollArea* area, Qt::Orientation orientation)
{
    // Searching direct children only keeps the indicator of a scroll area nested inside this one
    // from being returned.
    return area ? area->findChild<KitScrollIndicator*>(indicatorName(orientation), Qt::FindDirectChildrenOnly)
                : nullptr;
}

QScrollBar* KitScrollIndicator::bar() const
{
    return m_orientation == Qt::Vertical ? m_area->verticalScrollBar() : m_area->horizontalScrollBar();
}

void KitScrollIndicator::relayout()
{
    if (!m_viewport) {
        return;
    }
    const QRect viewport = m_viewport->geometry();
    if (m_orientation == Qt::Vertical) {
        // QRect::right() is the last column inside, hence the + 1: a viewport at 0 and 200 wide
        // gives 199 + 1 - 12 = 188, so the strip covers 188 to 199.
        setGeometry(viewport.right() + 1 - stripWidth, viewport.top(), stripWidth, viewport.height());
    } else {
        setGeometry(viewport.left(), viewport.bottom() + 1 - stripWidth, viewport.width(), stripWidth);
    }
    // The viewport is a sibling, so the strip has to be on top of it to be seen.
    raise();
}

QRectF KitScrollIndicator::handleRect() const
{
    const QScrollBar* scrollBar = bar();
    const int range = scrollBar->maximum() - scrollBar->minimum();
    if (range <= 0) {
        return {};
    }
    const qreal track = (m_orientation == Qt::Vertical ? height() : width()) - 2.0 * edgeMargin;
    const qreal page = std::max(1, scrollBar->pageStep());
    // The handle takes the share of the track that a page has of the whole content. A height of
    // 306 leaves a track of 300; with a range of 700 and a page of 300 the length is 300 * 300 /
    // 1000 = 90. The lower bound is itself capped at the track, because std::clamp needs its low
    // end not above its high end.
    const qreal length = std::clamp(track * page / (range + page), std::min<qreal>(minHandleLength, track), track);
    // Continuing that example, a value halfway through the range starts the handle at 3 + 210 / 2
    // = 108.
    const qreal start = edgeMargin + (track - length) * (scrollBar->value() - scrollBar->minimum()) / range;
    const qreal across = (m_hovered || m_dragging) ? activeThickness : thickness;
    if (m_orientation == Qt::Vertical) {
        // The outer edge stays fixed, so a hovered handle grows inwards, towards the content.
        return QRectF(width() - edgeMargin - across, start, across, length);
    }
    return QRectF(start, height() - edgeMargin - across, length, across);
}

void KitScrollIndicator::paintEvent(QPaintEvent*)
{
    const QRectF handle = handleRect();
    if (m_opacity <= 0 || handle.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = palette().color(QPalette::WindowText);
    color.setAlphaF((m_hovered || m_dragging ? 0.55 : 0.38) * m_opacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const qreal radius = std::min(handle.width(), handle.height()) / 2.0;
    painter.drawRoundedRect(handle, radius, radius);
}

void KitScrollIndicator::flash()
{
    if (bar()->maximum() <= bar()->minimum()) {
        return;
    }
    // Scrolling sends many value changes. A fade towards 1 that is already running is left alone,
    // since restarting it each time would keep stretching it out, while a running fade-out is
    // turned round.
    if (m_opacity < 1 && (m_fade.state() != QAbstractAnimation::Running || m_fade.endValue().toReal() < 1)) {
        fadeTo(1, appearMs);
    }
    // Starting a running timer restarts it, so the hold counts from the latest movement.
    m_hold.start();
    update();
}

void KitScrollIndicator::fadeTo(qreal opacity, int duration)
{
    m_fade.stop();
    // Starting from the current opacity lets a fade be reversed midway without a jump.
    m_fade.setStartValue(m_opacity);
    m_fade.setEndValue(opacity);
    m_fade.setDuration(duration);
    m_fade.start();
}

void KitScrollIndicator::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    // Only a shown indicator takes the pointer; at rest clicks reach the content below.
    setAttribute(Qt::WA_TransparentForMouseEvents, m_opacity <= 0);
    update();
}

int KitScrollIndicator::position(const QPoint& point) const
{
    return m_orientation == Qt::Vertical ? point.y() : point.x();
}

void KitScrollIndicator::mousePressEvent(QMouseEvent* event)
{
    const QRectF handle = handleRect();
    if (event->button() != Qt::LeftButton || handle.isEmpty()) {
        QWidget::mousePressEvent(event);
        return;
    }
    const qreal at = position(event->position().toPoint());
    const qreal handleStart = m_orientation == Qt::Vertical ? handle.top() : handle.left();
    const qreal handleLength = m_orientation == Qt::Vertical ? handle.height() : handle.width();
    // Grabbed on the handle: it follows the pointer from where it was taken. On the track: it
    // jumps so that its middle is under the pointer.
    m_grabOffset = (at >= handleStart && at <= handleStart + handleLength) ? at - handleStart : handleLength / 2.0;
    // Set before the call below, which ignores moves while no drag is on. Passing the press on as
    // a move makes a click on the track scroll at once.
    m_dragging = true;
    mouseMoveEvent(event);
    event->accept();
}

void KitScrollIndicator::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    QScrollBar* scrollBar = bar();
    const QRectF handle = handleRect();
    const qreal handleLength = m_orientation == Qt::Vertical ? handle.height() : handle.width();
    const qreal track = (m_orientation == Qt::Vertical ? height() : width()) - 2.0 * edgeMargin;
    const qreal free = track - handleLength;
    // The handle fills the track, so there is nowhere to drag it and the division below would have
    // no valid divisor.
    if (free <= 0) {
        return;
    }
    // This is handleRect's formula turned round. With a track of 300 and a handle of 90, a track
    // click at 200 has a grab offset of 45, giving (200 - 45 - 3) / 210 = 0.724, which is value
    // 507 in a range of 0 to 700.
    const qreal fraction =
        std::clamp((position(event->position().toPoint()) - m_grabOffset - edgeMargin) / free, 0.0, 1.0);
    scrollBar->setValue(scrollBar->minimum() +
                        int(std::lround(fraction * (scrollBar->maximum() - scrollBar->minimum()))));
    event->accept();
}

void KitScrollIndicator::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        // Gives the handle a full hold after the release, however long the drag took.
        m_hold.start();
        update();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void KitScrollIndicator::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void KitScrollIndicator::leaveEvent(QEvent* event)
{
    m_hovered = false;
    m_hold.start();
    update();
    QWidget::leaveEvent(event);
}

bool KitScrollIndicator::eventFilter(QObject* watched, QEvent* event)
{
    // The type first, and no call into the area: while the area is being destroyed it still
    // sends events (children removed) but is no scroll area any more.
    const QEvent::Type type = event->type();
    // The events are only observed: the area and its viewport still handle them after the strip
    // has been moved.
    if ((type == QEvent::Resize || type == QEvent::Move || type == QEvent::LayoutRequest) &&
        (watched == m_area || watched == m_viewport)) {
        relayout();
    }
    return QWidget::eventFilter(watched, event);
}
