#pragma once

#include "core/state/provider_container.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <any>
#include <functional>

class QWidget;

/// How a page enters: main sections rise a little, detail pages settle diagonally.
enum class PageTransition { section, detail };

/// One page on the router's stack.
struct RoutePage {
    QString key;             ///< stable while the page stays on the stack
    QString routePath;       ///< the route table's path, for example "/trash/preview"
    QString location;        ///< the full location, with its query
    QMap<QString, QString> query;
    std::any extra;          ///< the in-memory object handed to the page, never encoded in the location
    PageTransition transition = PageTransition::section;
};

/// What a route shows: a factory for its screen and its transition.
struct RouteDefinition {
    QString path;
    PageTransition transition = PageTransition::section;
    std::function<QWidget*(const RoutePage&, ProviderContainer&)> build;
};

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
    /// Puts the location's page on top of the current stack.
    void push(const QString& location, std::any extra = {});
    bool canPop() const { return m_stack.size() > 1; }
    void pop();

Q_SIGNALS:
    void stackChanged();

private:
    RoutePage makePage(const QString& routePath, const QString& location, const QMap<QString, QString>& query,
                       std::any extra);
    QStringList routeChain(const QString& path) const;

    QList<RouteDefinition> m_routes;
    QList<RoutePage> m_stack;
    quint64 m_nextKey = 0;
};

/// Splits a location into its path and query parameters.
QString locationPath(const QString& location);
QMap<QString, QString> locationQuery(const QString& location);

extern const Provider<AppRouter> appRouterProvider;
