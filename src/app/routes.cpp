#include "app/routes.h"

#include "app/localization/app_strings.h"
#include "features/diary/domain/diary_entry.h"
#include "features/diary/presentation/pages/camera_capture_page.h"
#include "features/diary/presentation/pages/home_page.h"
#include "features/diary/presentation/pages/image_preview_page.h"
#include "features/diary/presentation/pages/placeholder_screen.h"
#include "features/diary/presentation/pages/settings_page.h"
#include "features/diary/presentation/pages/timeline_page.h"
#include "features/diary/presentation/pages/video_preview_page.h"

namespace {

RouteDefinition shellPlaceholderRoute(const QString& path, PageTransition transition, const QString& name,
                                      ShellFrame frame)
{
    return RouteDefinition{path, transition, [name, frame](const RoutePage&, ProviderContainer& container) {
                               return new PlaceholderScreen(container, name, frame);
                           }};
}

/// The medium a preview route was given as its extra value; none when it was given nothing else.
std::optional<DiaryMedia> extraMedia(const RoutePage& page)
{
    if (const auto* media = std::any_cast<DiaryMedia>(&page.extra)) {
        return *media;
    }
    return std::nullopt;
}

} // namespace

QList<RouteDefinition> appRoutes()
{
    return {
        RouteDefinition{QStringLiteral("/"), PageTransition::section,
                        [](const RoutePage&, ProviderContainer& container) {
                            return new HomePage(container);
                        }},
        RouteDefinition{QStringLiteral("/editor"), PageTransition::section,
                        [](const RoutePage& page, ProviderContainer& container) -> QWidget* {
                            // The entry to edit comes as the extra object; none means a new entry.
                            const bool editing = std::any_cast<DiaryEntry>(&page.extra) != nullptr;
                            ShellFrame frame{[editing](const AppStrings& strings) {
                                                 return editing ? strings.editEntry() : strings.newEntry();
                                             },
                                             false, QMargins(12, 8, 12, 8), QMargins(14, 14, 14, 14)};
                            return new PlaceholderScreen(container, QStringLiteral("editor-page"), frame);
                        }},
        shellPlaceholderRoute(QStringLiteral("/migration"), PageTransition::detail, QStringLiteral("migration-page"),
                              {[](const AppStrings& strings) { return strings.migrationTitle(); }, true}),
        RouteDefinition{QStringLiteral("/settings"), PageTransition::section,
                        [](const RoutePage&, ProviderContainer& container) {
                            return new SettingsPage(container);
                        }},
        RouteDefinition{QStringLiteral("/camera"), PageTransition::detail,
                        [](const RoutePage& page, ProviderContainer&) {
                            return new CameraCapturePage(cameraCaptureModeFromQuery(page.query));
                        }},
        RouteDefinition{QStringLiteral("/timeline"), PageTransition::section,
                        [](const RoutePage&, ProviderContainer& container) {
                            return new TimelinePage(container);
                        }},
        shellPlaceholderRoute(QStringLiteral("/trash"), PageTransition::section, QStringLiteral("trash-page"),
                              {[](const AppStrings& strings) {
                                  return strings.trashNav();
                              }}),
        shellPlaceholderRoute(QStringLiteral("/trash/preview"), PageTransition::detail,
                              QStringLiteral("trash-preview-page"), {[](const AppStrings& strings) {
                                  return strings.previewEntry();
                              }}),
        RouteDefinition{QStringLiteral("/video-preview"), PageTransition::detail,
                        [](const RoutePage& page, ProviderContainer& container) {
                            return new VideoPreviewPage(container, extraMedia(page));
                        }},
        RouteDefinition{QStringLiteral("/image-preview"), PageTransition::detail,
                        [](const RoutePage& page, ProviderContainer& container) {
                            return new ImagePreviewPage(container, extraMedia(page));
                        }},
    };
}

// The router lives here, beside the table it is made from, so that the router itself needs no
// screen.
const Provider<AppRouter> appRouterProvider("appRouterProvider", [](ProviderContainer&) {
    return std::make_shared<AppRouter>(appRoutes(), QStringLiteral("/"));
});
