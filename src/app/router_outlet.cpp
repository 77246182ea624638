/*
 * Turns the router's stack into widgets, one wrapped screen per page key with the top one shown,
 * and plays each change of the top page as two still pictures on an overlay. stackChanged leads to
 * sync(), which ends a running transition, takes a picture of the old page, builds and drops
 * widgets to match the stack, shows the new top and starts the animation. That order matters: the
 * old page has to be captured before it is hidden, the new one after it has its place.
 * m_shownStack keeps the last synced stack, against which the next change is judged.
 */
#include "app/router_outlet.h"

#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QVariantAnimation>

namespace {

const char* const routeKeyProperty = "routeKey";
const char* const routeLocationProperty = "routeLocation";

/// Lays out a page and everything in it, also while it is hidden, so that a snapshot shows it
/// as it will look.
void activateLayouts(QWidget* widget)
{
    // The search covers the whole subtree. Layouts otherwise wait for a posted event, which would
    // come too late for a grab made right after building.
    const QList<QWidget*> children = widget->findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (QLayout* layout = child->layout()) {
            layout->activate();
        }
    }
    if (QLayout* layout = widget->layout()) {
        layout->activate();
    }
}

QPixmap snapshot(QWidget* page)
{
    activateLayouts(page);
    return page->grab();
}

} // namespace

/// Draws a transition: the page that stays still, and over it the animated page at its frame's
/// opacity and offset. The real pages sit underneath, already in their final state.
class PageTransitionOverlay final : public QWidget {
public:
    explicit PageTransitionOverlay(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("page-transition-overlay"));
        // Qt no longer clears the background with this attribute, so paintEvent() has to cover the
        // whole rectangle itself, which its fillRect does.
        setAttribute(Qt::WA_OpaquePaintEvent);
        hide();
    }

    void setPixmaps(QPixmap below, QPixmap animated)
    {
        m_below = std::move(below);
        m_animated = std::move(animated);
        update();
    }

    void setFrame(const PageTransitionFrame& frame)
    {
        m_frame = frame;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        painter.drawPixmap(0, 0, m_below);
        // Set after the lower picture is drawn, so that only the animated page fades.
        painter.setOpacity(m_frame.opacity);
        // Slides are fractions of the size: at a width of 800, a slide.x of 0.05 draws the page 40
        // pixels to the right.
        const QPointF offset(m_frame.slide.x() * width(), m_frame.slide.y() * height());
        painter.drawPixmap(offset, m_animated);
    }

private:
    QPixmap m_below;
    QPixmap m_animated;
    PageTransitionFrame m_frame;
};

RouterOutlet::RouterOutlet(AppRouter& router, ProviderContainer& container, ScreenWrapper wrapper, QWidget* parent)
    : QWidget(parent)
    , m_router(router)
    , m_container(container)
    , m_wrapper(std::move(wrapper))
    , m_overlay(new PageTransitionOverlay(this))
{
    setObjectName(QStringLiteral("router-outlet"));
    // Keys that no page takes (Escape, Back) reach the outlet when nothing inside has focus.
    setFocusPolicy(Qt::ClickFocus);
    connect(&m_router, &AppRouter::stackChanged, this, &RouterOutlet::sync);
    // Shows the pages already on the stack. m_current is still null here, so no leaving picture
    // exists and the first page appears without a transition.
    sync();
}

PageTransitionFrame RouterOutlet::currentFrame() const
{
    if (!m_animation) {
        return {};
    }
    return pageTransitionFrame(m_change.transition, m_animation->currentValue().toReal());
}

std::optional<QString> RouterOutlet::pageLocationOf(const QWidget* widget)
{
    // Walks up from the widget itself; the nearest ancestor marked by buildPage() wins, and a null
    // widget gives nothing.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant location = w->property(routeLocationProperty);
        if (location.isValid()) {
            return location.toString();
        }
    }
    return std::nullopt;
}

QWidget* RouterOutlet::buildPage(const RoutePage& page)
{
    const RouteDefinition* route = m_router.routeFor(page.routePath);
    // Captures locals by reference, so a wrapper has to call it before returning and must not keep
    // it for later.
    const ScreenBuilder buildScreen = [&](QWidget* parent) {
        QWidget* screen = route && route->build ? route->build(page, m_container, parent) : nullptr;
        if (!screen) {
            // No screen for this location: an empty view takes its place.
            screen = new QWidget(parent);
            screen->setObjectName(QStringLiteral("empty-route"));
            screen->setFixedSize(0, 0);
        }
        return screen;
    };
    // Built in place, never moved: see RouteDefinition.
    QWidget* wrapped = m_wrapper ? m_wrapper(buildScreen, this) : buildScreen(this);
    wrapped->setProperty(routeKeyProperty, page.key);
    wrapped->setProperty(routeLocationProperty, page.location);
    wrapped->setGeometry(rect());
    wrapped->hide();
    return wrapped;
}

void RouterOutlet::sync()
{
    const QList<RoutePage> stack = m_router.stack();
    const PageChange change = pageChange(m_shownStack, stack);
    // A transition still playing ends at once; the new one starts from the pages as they are.
    finishTransition();

    QPixmap leaving;
    if (change.direction != NavigationDirection::none && m_current) {
        // Must come before the loops below, which may hide this page or schedule it for deletion.
        leaving = snapshot(m_current);
    }

    QSet<QString> live;
    for (const RoutePage& page : stack) {
        live.insert(page.key);
        // Null both for a new key and for a widget that was destroyed elsewhere, as the map holds
        // QPointers; either way the page is built anew.
        if (!m_pages.value(page.key)) {
            m_pages.insert(page.key, buildPage(page));
        }
    }
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        if (live.contains(it.key())) {
            ++it;
            continue;
        }
        if (QWidget* page = it.value()) {
            page->hide();
            // Deferred, because the pop may have been triggered from an event handler inside this
            // very page.
            page->deleteLater();
        }
        it = m_pages.erase(it);
    }

    QWidget* top = stack.isEmpty() ? nullptr : m_pages.value(stack.constLast().key).data();
    for (const QPointer<QWidget>& page : std::as_const(m_pages)) {
        if (page && page != top) {
            page->hide();
        }
    }
    m_shownStack = stack;
    m_current = top;
    if (!top) {
        return;
    }
    top->setGeometry(rect());
    top->show();
    top->raise();
    // Focus stays where it is if the new top page already holds it. Otherwise the outlet takes it,
    // so that Escape and Back still arrive in keyPressEvent().
    if (QWidget* focus = focusWidget(); !focus || !top->isAncestorOf(focus)) {
        setFocus(Qt::OtherFocusReason);
    }

    if (change.direction == NavigationDirection::none || leaving.isNull()) {
        return;
    }
    const QPixmap arriving = snapshot(top);
    // The second picture is the one that moves: the arriving page over the old one going forward,
    // the leaving page over the uncovered one in reverse.
    if (change.direction == NavigationDirection::forward) {
        startTransition(change, leaving, arriving);
    } else {
        startTransition(change, arriving, leaving);
    }
}

void RouterOutlet::startTransition(const PageChange& change, const QPixmap& below, const QPixmap& animated)
{
    const PageTransitionTiming& timing = pageTransitionTiming(change.transition);
    const bool reverse = change.direction == NavigationDirection::reverse;
    m_change = change;

    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(reverse ? timing.reverseMs : timing.forwardMs);
    m_animation->setEasingCurve(pageTransitionCurve(change.direction));
    // In reverse the leaving page runs its entrance backwards, from in place to where it came from.
    m_animation->setDirection(reverse ? QAbstractAnimation::Backward : QAbstractAnimation::Forward);
    connect(m_animation, &QVariantAnimation::valueChanged, m_overlay, [this](const QVariant& value) {
        m_overlay->setFrame(pageTransitionFrame(m_change.transition, value.toReal()));
    });
    connect(m_animation, &QAbstractAnimation::finished, this, &RouterOutlet::finishTransition);

    m_overlay->setPixmaps(below, animated);
    // Sets the first frame by hand before the overlay is shown, so it cannot paint the frame left
    // by an earlier transition.
    m_overlay->setFrame(pageTransitionFrame(change.transition, reverse ? 1.0 : 0.0));
    m_overlay->setGeometry(rect());
    m_overlay->raise();
    m_overlay->show();
    m_animation->start();
}

void RouterOutlet::finishTransition()
{
    if (!m_animation) {
        return;
    }
    // Cleared before anything else, so a nested call returns at once and isTransitionRunning() is
    // already false for listeners.
    QVariantAnimation* animation = std::exchange(m_animation, nullptr);
    animation->disconnect(this);
    animation->disconnect(m_overlay);
    animation->stop();
    // This may be running inside the animation's own finished signal, where a direct delete would
    // destroy the sender.
    animation->deleteLater();
    m_overlay->hide();
    // Empty pixmaps let go of the two snapshots.
    m_overlay->setPixmaps({}, {});
    m_change = {};
    // When sync() cut the transition short, listeners run before the widgets are brought in line
    // with the new stack.
    Q_EMIT transitionFinished();
}

bool RouterOutlet::popDetailPage()
{
    const QList<RoutePage>& stack = m_router.stack();
    if (!m_router.canPop() || stack.constLast().transition != PageTransition::detail) {
        return false;
    }
    // pop() reports nothing back, so true is returned, and the key or click consumed, even when a
    // pop guard keeps the page.
    m_router.pop();
    return true;
}

void RouterOutlet::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Hidden pages are resized too, since no layout manages them and they have to fit when
    // uncovered.
    for (const QPointer<QWidget>& page : std::as_const(m_pages)) {
        if (page) {
            page->setGeometry(rect());
        }
    }
    m_overlay->setGeometry(rect());
}

void RouterOutlet::keyPressEvent(QKeyEvent* event)
{
    const bool back =
        event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back || event->matches(QKeySequence::Back);
    if (back && popDetailPage()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RouterOutlet::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::BackButton && popDetailPage()) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}
