#include "app/router_outlet.h"

#include "app/router.h"

#include <QStackedLayout>

RouterOutlet::RouterOutlet(AppRouter& router, ProviderContainer& container, ScreenWrapper wrapper, QWidget* parent)
    : QWidget(parent)
    , m_router(router)
    , m_container(container)
    , m_wrapper(std::move(wrapper))
    , m_layout(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("router-outlet"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_router, &AppRouter::stackChanged, this, &RouterOutlet::sync);
    sync();
}

QWidget* RouterOutlet::currentPage() const
{
    return m_layout->currentWidget();
}

void RouterOutlet::sync()
{
    const QList<RoutePage>& stack = m_router.stack();
    QSet<QString> live;
    for (const RoutePage& page : stack) {
        live.insert(page.key);
        if (m_pages.value(page.key)) {
            continue;
        }
        QWidget* screen = nullptr;
        if (const RouteDefinition* route = m_router.routeFor(page.routePath); route && route->build) {
            screen = route->build(page, m_container);
        }
        if (!screen) {
            // No screen for this location: an empty view takes its place.
            screen = new QWidget;
            screen->setObjectName(QStringLiteral("empty-route"));
            screen->setFixedSize(0, 0);
        }
        QWidget* wrapped = m_wrapper ? m_wrapper(screen) : screen;
        wrapped->setProperty("routeKey", page.key);
        m_pages.insert(page.key, wrapped);
        m_layout->addWidget(wrapped);
    }
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        if (!live.contains(it.key())) {
            if (it.value()) {
                m_layout->removeWidget(it.value());
                it.value()->deleteLater();
            }
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
    if (!stack.isEmpty()) {
        if (QWidget* top = m_pages.value(stack.constLast().key)) {
            m_layout->setCurrentWidget(top);
        }
    }
}
