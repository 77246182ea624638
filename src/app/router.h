#pragma once

#include "core/state/provider_container.h"

#include <QEasingCurve>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QPromise>
#include <QString>

#include <any>
#include <functional>
#include <memory>

class QWidget;

/// How a page enters: main sections rise a little, detail pages settle diagonally.
enum class PageTransition { section, detail };

/// The timing and geometry of one transition. The incoming page fades from opacityFrom to 1 and
/// slides from slideFrom (fractions of its own width and height) to its place, both at once.
struct PageTransitionTiming {
    int forwardMs = 0;
    int reverseMs = 0;
    qreal opacityFrom = 1;
    QPointF slideFrom;
};

const PageTransitionTiming& pageTransitionTiming(PageTransition transition);

/// Which way the top page changed: a new page came on top, or the top page left and uncovered
/// one that was already on the stack.
enum class NavigationDirection { none, forward, reverse };

/// The curve of a direction: ease-out-cubic forward, ease-in-cubic in reverse. In reverse the
/// animation runs backwards (progress from 1 to 0), so the curve is read from its end.
QEasingCurve pageTransitionCurve(NavigationDirection direction);

/// Where the animated page is at a progress between 0 (entering) and 1 (in place).
struct PageTransitionFrame {
    qreal opacity = 1;
    QPointF slide; ///< fractions of the page's width and height
};
PageTransitionFrame pageTransitionFrame(PageTransition transition, qreal progress);

/// One page on the router's stack.
struct RoutePage {
    QString key;       ///< stable while the page stays on the stack
    QString routePath; ///< the route table's path, for example "/trash/preview"
    QString location;  ///< the full location, with its query
    QMap<QString, QString> query;
    std::any extra; ///< the in-memory object handed to the page, never encoded in the location
    PageTransition transition = PageTransition::section;
};

/// What a route shows: a factory for its screen and its transition. The screen is built inside
/// the parent it is given, where it stays: a widget tree moved into another parent later is
/// polished again, all of it, under the application's style sheet.
struct RouteDefinition {
    QString path;
    PageTransition transition = PageTransition::section;
    std::function<QWidget*(const RoutePage&, ProviderContainer&, QWidget* parent)> build;
};

/// How the top page changed from one stack to the next, and which page's transition plays: the
/// new top page's when it comes on top, the leaving page's when it uncovers one below it.
struct PageChange {
    NavigationDirection direction = NavigationDirection::none;
    PageTransition transition = PageTransition::section;
};
PageChange pageChange(const QList<RoutePage>& before, const QList<RoutePage>& after);

/// The app's router: a location string, go (replace the stack) and push (add on top), an extra
/// value per navigation, query parameters. Pages below the top keep their state.
class AppRouter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppRouter)

public:
    explicit AppRouter(QList<RouteDefinition> routes, const QString& initialLocation = QStringLiteral("/"),
                       QObject* parent = nullptr);

    const QList<RoutePage>& stack() const { return m_stack; }
    /// The location of the page on top.
    QString location() const;
    const RouteDefinition* routeFor(const QString& routePath) const;

    /// Replaces the stack with the pages of the location (a child route keeps its parent below it).
    void go(const QString& location, std::any extra = {});
    /// Puts the location's page on top of the current stack. The future completes when that
    /// page leaves the stack: with the value given to pop(), or empty when it was popped without
    /// one or replaced by a go().
    QFuture<std::any> push(const QString& location, std::any extra = {});
    bool canPop() const { return m_stack.size() > 1; }
    /// Removes the top page (never the last one), handing result to whoever pushed it. A page
    /// with a pop guard that answers false stays; the guard may pop it itself later.
    void pop(std::any result = {});

    /// Asked with the pop's result before the page with this key is popped; true lets the pop
    /// go on. Kept until the page leaves the stack or the guard is cleared (an empty function).
    using PopGuard = std::function<bool(const std::any& result)>;
    void setPopGuard(const QString& pageKey, PopGuard guard);

Q_SIGNALS:
    void stackChanged();

private:
    RoutePage makePage(const QString& routePath, const QString& location, const QMap<QString, QString>& query,
                       std::any extra);
    QStringList routeChain(const QString& path) const;
    /// Replaces the stack, completes the waits of the pages that left it and announces the change.
    void setStack(QList<RoutePage> stack, const std::any& popResult = {});

    QList<RouteDefinition> m_routes;
    QList<RoutePage> m_stack;
    quint64 m_nextKey = 0;
    /// Pages pushed with push() whose caller may wait for them to leave, by page key.
    QHash<QString, std::shared_ptr<QPromise<std::any>>> m_pushed;
    QHash<QString, PopGuard> m_popGuards;
};

/// Splits a location into its path and query parameters.
QString locationPath(const QString& location);
QMap<QString, QString> locationQuery(const QString& location);

extern const Provider<AppRouter> appRouterProvider;
