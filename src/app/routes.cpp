/*
 * Maps each route path to a transition and a factory for its page, and makes the app's router from
 * that table. A factory receives the RoutePage of the navigation and picks out what its screen
 * needs: a typed object from extra, the query, or the page key. The new page is created under the
 * given parent, which then owns it. An extra is matched by its exact type, so whoever calls go()
 * or push() has to pass the very type the factory asks for; anything else counts as nothing given.
 */
#include "app/routes.h"

#include "app/localization/app_strings.h"
#include "features/diary/domain/diary_entry.h"
#include "features/diary/presentation/pages/camera_capture_page.h"
#include "features/diary/presentation/pages/editor_page.h"
#include "features/diary/presentation/pages/home_page.h"
#include "features/diary/presentation/pages/image_preview_page.h"
#include "features/diary/presentation/pages/migration_page.h"
#include "features/diary/presentation/pages/mood_insight_page.h"
#include "features/diary/presentation/pages/placeholder_screen.h"
#include "features/diary/presentation/pages/settings_page.h"
#include "features/diary/presentation/pages/timeline_page.h"
#include "features/diary/presentation/pages/trash_page.h"
#include "features/diary/presentation/pages/trash_preview_page.h"
#include "features/diary/presentation/pages/video_preview_page.h"
#include "features/diary/services/draft_recovery.h"

namespace {

/// The medium a preview route was given as its extra value; none when it was given nothing else.
std::optional<DiaryMedia> extraMedia(const RoutePage& page)
{
    // The pointer form of any_cast gives null for an empty or differently typed value instead of
    // throwing. An extra holding std::optional<DiaryMedia>, for example, does not match and ends
    // in nullopt.
    if (const auto* media = std::any_cast<DiaryMedia>(&page.extra)) {
        return *media;
    }
    return std::nullopt;
}

} // namespace

// The transition chosen here decides more than the animation: RouterOutlet lets Escape, Back and
// the mouse's back button pop detail pages only. Changing a route from detail to section therefore
// also takes those ways out of it.
QList<RouteDefinition> appRoutes()
{
    return {
        RouteDefinition{QStringLiteral("/"), PageTransition::section,
                        [](const RoutePage& page, ProviderContainer& container, QWidget* parent) {
                            auto* home = new HomePage(container, parent);
                            // A day given as the extra object (the insight page's year in
                            // pixels) opens the list filtered to it.
                            if (const auto* day = std::any_cast<QDate>(&page.extra)) {
                                // Runs before the page is handed back, and the outlet shows it
                                // only later, so the day is set before the list first appears.
                                home->showDay(*day);
                            }
                            return home;
                        }},
        RouteDefinition{QStringLiteral("/insight"), PageTransition::section,
                        [](const RoutePage&, ProviderContainer& container, QWidget* parent) {
                            return new MoodInsightPage(container, parent);
                        }},
        RouteDefinition{QStringLiteral("/editor"), PageTransition::section,
                        [](const RoutePage& page, ProviderContainer& container, QWidget* parent) -> QWidget* {
                            // The entry to edit comes as the extra object, or a draft recovered
                            // after a crash; none means a new entry.
                            if (const auto* draft = std::any_cast<RecoveredEditorDraft>(&page.extra)) {
                                // The any holds one type at a time, so a draft and an entry can
                                // never both be present. page.key stays the same while the page is
                                // on the stack and is the key that setPopGuard() expects.
                                return new EditorPage(container, *draft, page.key, parent);
                            }
                            const auto* entry = std::any_cast<DiaryEntry>(&page.extra);
                            // Both branches need the same type, hence the explicit optional. The
                            // entry is copied, so the editor does not depend on the RoutePage's
                            // lifetime.
                            return new EditorPage(container, entry ? std::optional<DiaryEntry>(*entry) : std::nullopt,
                                                  page.key, parent);
                        }},
        RouteDefinition{QStringLiteral("/migration"), PageTransition::detail,
                        [](const RoutePage&, ProviderContainer& container, QWidget* parent) {
                            // As a detail page it can be left with Escape when it lies on another
                            // page; alone on the stack it stays, as canPop() needs two pages.
                            return new MigrationPage(container, parent);
                        }},
        RouteDefinition{QStringLiteral("/settings"), PageTransition::section,
                        [](const RoutePage&, ProviderContainer& container, QWidget* parent) {
                            return new SettingsPage(container, parent);
                        }},
        RouteDefinition{QStringLiteral("/camera"), PageTransition::detail,
                        [](const RoutePage& page, ProviderContainer& container, QWidget* parent) {
                            // The mode is read from the query, so unlike an extra it is part of
                            // the location string: the same location gives the same mode.
                            return new CameraCapturePage(container, cameraCaptureModeFromQuery(page.query), parent);
                        }},
        RouteDefinition{QStringLiteral("/timeline"), PageTransition::section,
                        [](const RoutePage&, ProviderContainer& container, QWidget* parent) {
                            return new TimelinePage(container, parent);
                        }},
        RouteDefinition{QStringLiteral("/trash"), PageTransition::section,
                        [](const RoutePage&, ProviderContainer& container, QWidget* parent) {
                            return new TrashPage(container, parent);
                        }},
        RouteDefinition{QStringLiteral("/trash/preview"), PageTransition::detail,
                        [](const RoutePage& page, ProviderContainer& container, QWidget* parent) {
                            // The trashed entry comes as the extra object; it may be missing.
                            const auto* entry = std::any_cast<DiaryEntry>(&page.extra);
                            // The page is built even without an entry and receives nullopt, so
                            // TrashPreviewPage has to cope with an empty optional.
                            return new TrashPreviewPage(
                                container, entry ? std::optional<DiaryEntry>(*entry) : std::nullopt, parent);
                        }},
        RouteDefinition{QStringLiteral("/video-preview"), PageTransition::detail,
                        [](const RoutePage& page, ProviderContainer& container, QWidget* parent) {
                            // An extra that is missing or of another type still opens the page,
                            // with an empty optional.
                            return new VideoPreviewPage(container, extraMedia(page), parent);
                        }},
        RouteDefinition{QStringLiteral("/image-preview"), PageTransition::detail,
                        [](const RoutePage& page, ProviderContainer& container, QWidget* parent) {
                            return new ImagePreviewPage(container, extraMedia(page), parent);
                        }},
    };
}

// The router lives here, beside the table it is made from, so that the router itself needs no
// screen.
const Provider<AppRouter> appRouterProvider("appRouterProvider", [](ProviderContainer&) {
    // The shared pointer owns the router, so it gets no QObject parent, which would delete it a
    // second time. RouterOutlet keeps a plain reference to its router, so the router has to
    // outlive the outlet.
    return std::make_shared<AppRouter>(appRoutes(), QStringLiteral("/"));
});
