#include "app/routes.h"

#include "features/diary/presentation/pages/settings_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Stands in for a screen that is not built yet.
QWidget* placeholder(const QString& name)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("placeholder-page"));
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(name, page);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return page;
}

RouteDefinition placeholderRoute(const QString& path, PageTransition transition, const QString& name)
{
    return RouteDefinition{path, transition,
                           [name](const RoutePage&, ProviderContainer&) { return placeholder(name); }};
}

} // namespace

QList<RouteDefinition> appRoutes()
{
    return {
        placeholderRoute(QStringLiteral("/"), PageTransition::section, QStringLiteral("Home")),
        placeholderRoute(QStringLiteral("/editor"), PageTransition::section, QStringLiteral("Editor")),
        placeholderRoute(QStringLiteral("/migration"), PageTransition::detail, QStringLiteral("Migration")),
        RouteDefinition{QStringLiteral("/settings"), PageTransition::section,
                        [](const RoutePage&, ProviderContainer& container) {
                            return new SettingsPage(container);
                        }},
        placeholderRoute(QStringLiteral("/camera"), PageTransition::detail, QStringLiteral("Camera")),
        placeholderRoute(QStringLiteral("/timeline"), PageTransition::section, QStringLiteral("Timeline")),
        placeholderRoute(QStringLiteral("/trash"), PageTransition::section, QStringLiteral("Trash")),
        placeholderRoute(QStringLiteral("/trash/preview"), PageTransition::detail, QStringLiteral("Trash preview")),
        placeholderRoute(QStringLiteral("/video-preview"), PageTransition::detail, QStringLiteral("Video preview")),
        placeholderRoute(QStringLiteral("/image-preview"), PageTransition::detail, QStringLiteral("Image preview")),
    };
}
