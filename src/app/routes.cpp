#include "app/routes.h"

#include "app/localization/app_strings.h"
#include "features/diary/domain/diary_entry.h"
#include "features/diary/presentation/pages/camera_capture_page.h"
#include "features/diary/presentation/pages/home_page.h"
#include "features/diary/presentation/pages/settings_page.h"
#include "features/diary/presentation/pages/timeline_page.h"
#include "features/diary/presentation/views/diary_shell.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <optional>

namespace {

using TitleOf = std::function<QString(const AppStrings&)>;

/// How a screen that is not built yet sits in the shell: its title and the shell inputs it gives.
struct ShellFrame {
    TitleOf title = {};
    bool showTitle = false;
    std::optional<QMargins> compactInsets = {};
    std::optional<QMargins> wideInsets = {};
};

/// Stands in for a screen that is not built yet: its title in the middle of the shell, or of an
/// empty page for screens that do without the shell.
class PlaceholderScreen final : public QWidget {
public:
    PlaceholderScreen(ProviderContainer& container, const QString& name, ShellFrame frame)
        : m_frame(std::move(frame))
    {
        setObjectName(name);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_caption = new QLabel;
        m_caption->setObjectName(QStringLiteral("placeholder-caption"));
        m_caption->setAlignment(Qt::AlignCenter);
        m_shell = new DiaryShell(container, this);
        m_shell->setShowTitle(m_frame.showTitle);
        if (m_frame.compactInsets) {
            m_shell->setCompactInsets(*m_frame.compactInsets);
        }
        if (m_frame.wideInsets) {
            m_shell->setWideInsets(*m_frame.wideInsets);
        }
        m_shell->setChild(m_caption);
        layout->addWidget(m_shell);
        updateTexts();
    }

    PlaceholderScreen(const QString& name, TitleOf title)
        : m_frame{std::move(title)}
    {
        setObjectName(name);
        setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(this);
        m_caption = new QLabel(this);
        m_caption->setObjectName(QStringLiteral("placeholder-caption"));
        m_caption->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_caption);
        updateTexts();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::LocaleChange) {
            updateTexts();
        }
    }

private:
    void updateTexts()
    {
        const QString title = m_frame.title(AppStrings(locale()));
        m_caption->setText(title);
        if (m_shell) {
            m_shell->setTitle(title);
        }
    }

    ShellFrame m_frame;
    QLabel* m_caption = nullptr;
    DiaryShell* m_shell = nullptr;
};

RouteDefinition shellPlaceholderRoute(const QString& path, PageTransition transition, const QString& name,
                                      ShellFrame frame)
{
    return RouteDefinition{path, transition, [name, frame](const RoutePage&, ProviderContainer& container) {
                               return new PlaceholderScreen(container, name, frame);
                           }};
}

RouteDefinition placeholderRoute(const QString& path, PageTransition transition, const QString& name, TitleOf title)
{
    return RouteDefinition{path, transition, [name, title](const RoutePage&, ProviderContainer&) {
                               return new PlaceholderScreen(name, title);
                           }};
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
        placeholderRoute(QStringLiteral("/video-preview"), PageTransition::detail, QStringLiteral("video-preview-page"),
                         [](const AppStrings& strings) { return strings.videoPreviewPageTitle(); }),
        placeholderRoute(QStringLiteral("/image-preview"), PageTransition::detail, QStringLiteral("image-preview-page"),
                         [](const AppStrings& strings) { return strings.imagePreviewPageTitle(); }),
    };
}
