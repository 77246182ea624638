/*
 * Keeps the stack of open pages and works out how a change of the top page is animated. go()
 * rebuilds the stack from a location, push() puts one page on top and pop() takes one off; all
 * three end in setStack(), which drops the guards of departed pages, finishes their waiting
 * futures and then signals the change. Page keys tie these parts together: guards, futures and the
 * comparison in pageChange() all go by key, not by path.
 */
#include "app/router.h"

#include <QSet>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

const PageTransitionTiming& pageTransitionTiming(PageTransition transition)
{
    // Sections rise a little; pages opened on top settle diagonally and take a bit longer. The
    // opacity never starts at zero, so the incoming page is at once mostly there.
    static const PageTransitionTiming section{180, 140, 0.76, QPointF(0.0, 0.018)};
    static const PageTransitionTiming detail{220, 170, 0.7, QPointF(0.015, 0.02)};
    // Both timings are static, so the returned reference stays valid for the whole run.
    return transition == PageTransition::detail ? detail : section;
}

QEasingCurve pageTransitionCurve(NavigationDirection direction)
{
    // The cubic curves mirror each other: a forward change starts fast and settles, a reverse one
    // starts slowly and speeds up.
    return QEasingCurve(direction == NavigationDirection::reverse ? QEasingCurve::InCubic : QEasingCurve::OutCubic);
}

PageTransitionFrame pageTransitionFrame(PageTransition transition, qreal progress)
{
    const PageTransitionTiming& timing = pageTransitionTiming(transition);
    // Progress outside 0 to 1 is clamped, so a frame never overshoots. For detail at 0.5 the
    // opacity is 0.7 + 0.3 * 0.5 = 0.85 and the slide is half its start, (0.0075, 0.01).
    const qreal t = std::clamp(progress, 0.0, 1.0);
    return PageTransitionFrame{timing.opacityFrom + (1.0 - timing.opacityFrom) * t, timing.slideFrom * (1.0 - t)};
}

// Only the top pages decide. From [A] to [A, B] is forward with B's transition; from [A, B] back
// to [A] is reverse, also with B's. An empty side or an unchanged top gives the default
// PageChange.
PageChange pageChange(const QList<RoutePage>& before, const QList<RoutePage>& after)
{
    if (before.isEmpty() || after.isEmpty() || before.constLast().key == after.constLast().key) {
        return {};
    }
    const QString& newTop = after.constLast().key;
    for (const RoutePage& page : before) {
        if (page.key == newTop) {
            // The new top page was already there, covered: the old top leaves in reverse.
            return PageChange{NavigationDirection::reverse, before.constLast().transition};
        }
    }
    return PageChange{NavigationDirection::forward, after.constLast().transition};
}

// Reduces a location to the form in which routes are compared: "/trash/?a=1" becomes "/trash", and
// "?a=1" becomes "/".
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
    // The size check keeps the root "/" from turning into an empty path.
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
        // Inserting replaces an earlier value, so of "a=1&a=2" only "2" remains.
        query.insert(key, value);
    }
    return query;
}

AppRouter::AppRouter(QList<RouteDefinition> routes, const QString& initialLocation, QObject* parent)
    : QObject(parent)
    , m_routes(std::move(routes))
{
    // This first stackChanged() fires inside the constructor, before anyone can be connected, so
    // users must read the initial stack themselves.
    go(initialLocation);
}

QString AppRouter::location() const
{
    return m_stack.isEmpty() ? QStringLiteral("/") : m_stack.constLast().location;
}

// Exact match, the first definition wins, and null means no such route. The pointer leads into
// m_routes, so it is valid only while that list is unchanged.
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
    // The path itself always ends the chain, even with no route defined for it. "/" has no
    // segments and gives just ["/"], so the chain is never empty and go() always has a leaf.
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
    // The counter makes each key unique, so the same route opened twice gives two pages with
    // separate guards and futures.
    page.key = QStringLiteral("%1#%2").arg(routePath).arg(++m_nextKey);
    return page;
}

// Goes through the chain position by position. From ["/trash"], going to "/trash/preview?id=3"
// keeps the first page with its key and adds one. Pages not taken over leave without their pop
// guards being asked.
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
        // Only the leaf gets the query and the extra; parent pages are made from their bare path.
        stack.append(makePage(chain.at(i), pageLocation, leaf ? query : QMap<QString, QString>{},
                              leaf ? std::move(extra) : std::any{}));
    }
    setStack(std::move(stack));
}

QFuture<std::any> AppRouter::push(const QString& location, std::any extra)
{
    RoutePage page = makePage(locationPath(location), location, locationQuery(location), std::move(extra));
    auto promise = std::make_shared<QPromise<std::any>>();
    promise->start();
    // Registered before setStack(), whose signal may lead a listener to pop the page at once, and
    // before the page is moved away, since its key is needed here.
    m_pushed.insert(page.key, promise);
    QList<RoutePage> stack = m_stack;
    stack.append(std::move(page));
    setStack(std::move(stack));
    return promise->future();
}

void AppRouter::pop(std::any result)
{
    if (!canPop()) {
        return;
    }
    // Copied: the guard may clear itself while it runs.
    if (const PopGuard guard = m_popGuards.value(m_stack.constLast().key); guard && !guard(result)) {
        return;
    }
    QList<RoutePage> stack = m_stack;
    stack.removeLast();
    setStack(std::move(stack), result);
}

// One guard per page: a new one replaces the old, and an empty function removes it.
void AppRouter::setPopGuard(const QString& pageKey, PopGuard guard)
{
    if (guard) {
        m_popGuards.insert(pageKey, std::move(guard));
    } else {
        m_popGuards.remove(pageKey);
    }
}

void AppRouter::setStack(QList<RoutePage> stack, const std::any& popResult)
{
    // Read before the stack is replaced, as it is needed below to tell which page the pop's value
    // belongs to.
    const QString previousTop = m_stack.isEmpty() ? QString() : m_stack.constLast().key;
    m_stack = std::move(stack);

    QSet<QString> live;
    for (const RoutePage& page : std::as_const(m_stack)) {
        live.insert(page.key);
    }
    for (auto it = m_popGuards.begin(); it != m_popGuards.end();) {
        it = live.contains(it.key()) ? std::next(it) : m_popGuards.erase(it);
    }
    // The waits of the pages that left end; only the page that a pop() took off the top receives
    // the pop's value.
    QList<std::pair<QString, std::shared_ptr<QPromise<std::any>>>> left;
    for (auto it = m_pushed.begin(); it != m_pushed.end();) {
        if (live.contains(it.key())) {
            ++it;
            continue;
        }
        // Collected first and finished after the loop: finishing can run continuations that
        // navigate again and change m_pushed while it is being walked.
        left.append({it.key(), it.value()});
        it = m_pushed.erase(it);
    }
    for (const auto& [key, promise] : left) {
        promise->addResult(key == previousTop ? popResult : std::any{});
        promise->finish();
    }
    Q_EMIT stackChanged();
}
