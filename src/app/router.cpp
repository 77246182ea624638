#include "app/router.h"

#include "app/routes.h"

#include <QUrl>
#include <QUrlQuery>

const Provider<AppRouter> appRouterProvider("appRouterProvider", [](ProviderContainer&) {
    return std::make_shared<AppRouter>(appRoutes(), QStringLiteral("/"));
});

QString locationPath(const QString& location)
{
    const qsizetype queryStart = location.indexOf(u'?');
    QString path = queryStart < 0 ? location : location.left(queryStart);
    if (const qsizetype fragment = path.indexOf(u'#'); fragment >= 0) {
        path.truncate(fragment);
    }
    if (path.isEmpty()) {
        path = QStringLiteral("/");
    }
    if (path.size() > 1 && path.endsWith(u'/')) {
        path.chop(1);
    }
    return path;
}

QMap<QString, QString> locationQuery(const QString& location)
{
    QMap<QString, QString> query;
    const qsizetype queryStart = location.indexOf(u'?');
    if (queryStart < 0) {
        return query;
    }
    const QUrlQuery parsed(location.mid(queryStart + 1));
    for (const auto& [key, value] : parsed.queryItems(QUrl::FullyDecoded)) {
        query.insert(key, value);
    }
    return query;
}

AppRouter::AppRouter(QList<RouteDefinition> routes, const QString& initialLocation, QObject* parent)
    : QObject(parent)
    , m_routes(std::move(routes))
{
    go(initialLocation);
}

QString AppRouter::location() const
{
    return m_stack.isEmpty() ? QStringLiteral("/") : m_stack.constLast().location;
}

const RouteDefinition* AppRouter::routeFor(const QString& routePath) const
{
    for (const RouteDefinition& route : m_routes) {
        if (route.path == routePath) {
            return &route;
        }
    }
    return nullptr;
}

QStringList AppRouter::routeChain(const QString& path) const
{
    // A child route ("/trash/preview") sits on top of its parent route ("/trash").
    QStringList chain;
    QString prefix;
    const QStringList segments = path.split(u'/', Qt::SkipEmptyParts);
    for (const QString& segment : segments) {
        prefix += QStringLiteral("/") + segment;
        if (routeFor(prefix)) {
            chain.append(prefix);
        }
    }
    if (chain.isEmpty() || chain.constLast() != path) {
        chain.append(path);
    }
    return chain;
}

RoutePage AppRouter::makePage(const QString& routePath, const QString& location, const QMap<QString, QString>& query,
                              std::any extra)
{
    RoutePage page;
    page.routePath = routePath;
    page.location = location;
    page.query = query;
    page.extra = std::move(extra);
    const RouteDefinition* route = routeFor(routePath);
    page.transition = route ? route->transition : PageTransition::section;
    page.key = QStringLiteral("%1#%2").arg(routePath).arg(++m_nextKey);
    return page;
}

void AppRouter::go(const QString& location, std::any extra)
{
    const QString path = locationPath(location);
    const QMap<QString, QString> query = locationQuery(location);
    const QStringList chain = routeChain(path);

    QList<RoutePage> stack;
    for (qsizetype i = 0; i < chain.size(); ++i) {
        const bool leaf = i == chain.size() - 1;
        const QString pageLocation = leaf ? location : chain.at(i);
        // A page already showing the same location stays, with its state, unless the
        // navigation hands it a new extra object.
        if (i < m_stack.size() && m_stack.at(i).location == pageLocation && (!leaf || !extra.has_value())) {
            stack.append(m_stack.at(i));
            continue;
        }
        stack.append(makePage(chain.at(i), pageLocation, leaf ? query : QMap<QString, QString>{},
                              leaf ? std::move(extra) : std::any{}));
    }
    m_stack = std::move(stack);
    Q_EMIT stackChanged();
}

void AppRouter::push(const QString& location, std::any extra)
{
    m_stack.append(makePage(locationPath(location), location, locationQuery(location), std::move(extra)));
    Q_EMIT stackChanged();
}

void AppRouter::pop()
{
    if (!canPop()) {
        return;
    }
    m_stack.removeLast();
    Q_EMIT stackChanged();
}
