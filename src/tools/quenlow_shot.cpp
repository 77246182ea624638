// Renders one screen of the real app into a PNG: the app starts offscreen over the current
// user's data root, shows the given route in the given theme and language (held in memory only;
// nothing is written to the settings folder), waits until transitions and loads have settled and
// grabs the window. For a look at folded or scrolled content, it can open the settings page's
// folding sections and scroll a widget to the top of its scroll area first.

#include "app/app.h"
#include "app/app_display_name.h"
#include "app/app_icon_controller.h"
#include "app/app_icon_storage.h"
#include "app/application_identity.h"
#include "app/localization/app_language_storage.h"
#include "app/router.h"
#include "app/router_outlet.h"
#include "app/theme/app_theme_controller.h"
#include "core/errors/app_exception.h"
#include "core/platform/documents_folder.h"
#include "core/state/provider_container.h"
#include "core/storage/data_root.h"
#include "features/diary/application/diary_controller.h"
#include "features/diary/presentation/pages/settings_page.h"
#include "features/diary/services/password_settings.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

constexpr int settleTimeoutMs = 60000;

struct Options {
    QString out;
    QString route = QStringLiteral("/");
    std::optional<DiaryThemePreset> theme;
    std::optional<AppLanguage> language;
    QSize size{1280, 820};
    /// Keys of the settings sections to open ("all" for every folding one).
    QStringList expand;
    /// Object name of a widget to scroll to the top of its scroll area.
    QString scrollTo;
};

Options parseOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders one screen of quenlow into a PNG file."));
    parser.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The PNG file to write."),
                                 QStringLiteral("file"));
    const QCommandLineOption route(QStringLiteral("route"), QStringLiteral("The location to show (default /)."),
                                   QStringLiteral("path"), QStringLiteral("/"));
    const QCommandLineOption theme(QStringLiteral("theme"), QStringLiteral("A theme preset id, e.g. night."),
                                   QStringLiteral("id"));
    const QCommandLineOption language(QStringLiteral("language"), QStringLiteral("system, english or chinese."),
                                      QStringLiteral("language"));
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Window size (default 1280x820)."),
                                  QStringLiteral("WIDTHxHEIGHT"), QStringLiteral("1280x820"));
    const QCommandLineOption expand(QStringLiteral("expand"),
                                    QStringLiteral("Settings sections to open: all, or keys such as "
                                                   "app-identity,diary-ai (the part after settings-section-)."),
                                    QStringLiteral("keys"));
    const QCommandLineOption scrollTo(QStringLiteral("scroll-to"),
                                      QStringLiteral("Scrolls the widget with this object name to the top of its "
                                                     "scroll area, e.g. settings-section-mood-library."),
                                      QStringLiteral("name"));
    parser.addOptions({out, route, theme, language, size, expand, scrollTo});
    parser.process(arguments);

    if (!parser.positionalArguments().isEmpty()) {
        throw AppException(QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().constFirst()));
    }
    Options options;
    options.out = parser.value(out);
    if (options.out.isEmpty()) {
        throw AppException(QStringLiteral("--out FILE.png is required"));
    }
    options.route = parser.value(route);
    if (!options.route.startsWith(u'/')) {
        throw AppException(QStringLiteral("The route must start with /: %1").arg(options.route));
    }
    if (parser.isSet(theme)) {
        options.theme = themePresetFromId(parser.value(theme));
        if (!options.theme) {
            throw AppException(QStringLiteral("Unknown theme: %1").arg(parser.value(theme)));
        }
    }
    if (parser.isSet(language)) {
        options.language = appLanguageFromId(parser.value(language));
        if (!options.language) {
            throw AppException(QStringLiteral("Unknown language: %1").arg(parser.value(language)));
        }
    }
    static const QRegularExpression sizePattern(QStringLiteral("^(\\d{2,5})x(\\d{2,5})$"));
    const QRegularExpressionMatch match = sizePattern.match(parser.value(size));
    if (!match.hasMatch()) {
        throw AppException(QStringLiteral("The size must look like 1280x820: %1").arg(parser.value(size)));
    }
    options.size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    options.expand = parser.value(expand).split(u',', Qt::SkipEmptyParts);
    options.scrollTo = parser.value(scrollTo);
    return options;
}

/// Opens the folding settings sections named by their keys ("all": every one).
void expandSections(QWidget& window, const QStringList& keys)
{
    const QString prefix = QStringLiteral("settings-section-");
    QStringList unknown = keys;
    unknown.removeAll(QStringLiteral("all"));
    for (SettingsSectionCard* card : window.findChildren<SettingsSectionCard*>()) {
        const QString key = card->objectName().mid(prefix.size());
        if (keys.contains(QStringLiteral("all")) || keys.contains(key)) {
            card->setExpanded(true);
            unknown.removeAll(key);
        }
    }
    if (!unknown.isEmpty()) {
        throw AppException(QStringLiteral("No such settings section: %1").arg(unknown.join(QStringLiteral(", "))));
    }
}

/// Scrolls the named widget to the top of the scroll area around it.
void scrollToWidget(QWidget& window, const QString& name)
{
    auto* target = window.findChild<QWidget*>(name);
    if (!target) {
        throw AppException(QStringLiteral("No widget named %1").arg(name));
    }
    for (QWidget* parent = target->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(parent)) {
            area->widget()->adjustSize();
            const QPoint at = target->mapTo(area->widget(), QPoint(0, 0));
            area->verticalScrollBar()->setValue(at.y());
            return;
        }
    }
    throw AppException(QStringLiteral("%1 is not inside a scroll area").arg(name));
}

/// Reading the app icon draws its PNG into the settings folder. The icon is read from a copy of
/// the user's two icon files instead, so the settings folder stays untouched.
std::shared_ptr<DocumentsFolder> iconScratchFolder(const QTemporaryDir& scratch, const DocumentsFolder& documents)
{
    auto folder = std::make_shared<FixedDocumentsFolder>(scratch.path());
    const QString target = dataRoot::settingsDirectory(*folder);
    QDir().mkpath(target);
    const QString source = dataRoot::settingsDirectory(documents);
    for (const QString& name : {QStringLiteral("app_icon_settings.json"), QStringLiteral("app_icon_window.png")}) {
        QFile::copy(QDir(source).filePath(name), QDir(target).filePath(name));
    }
    return folder;
}

template <typename Holder>
bool quiet(ProviderContainer& container, const Provider<Holder>& provider)
{
    if (!container.exists(provider)) {
        return true;
    }
    const auto& state = container.read(provider)->state();
    return !state.isLoading() && !state.isRefreshing();
}

/// Nothing left to move: no page transition, no state holder loading (the passcode state
/// included, which decides whether the lock screen covers the page), no image decoding.
bool settled(ProviderContainer& container, const RouterOutlet& outlet)
{
    return !outlet.isTransitionRunning() && quiet(container, appThemeControllerProvider) &&
           quiet(container, appLanguageProvider) && quiet(container, appDisplayNameControllerProvider) &&
           quiet(container, appIconControllerProvider) && quiet(container, diaryControllerProvider) &&
           quiet(container, trashDiaryControllerProvider) && quiet(container, moodLibraryControllerProvider) &&
           quiet(container, passwordSettingsControllerProvider) &&
           quiet(container, startupUnlockSessionControllerProvider) &&
           QThreadPool::globalInstance()->activeThreadCount() == 0;
}

void waitUntilSettled(ProviderContainer& container, const RouterOutlet& outlet)
{
    const QDeadlineTimer deadline(settleTimeoutMs);
    // Settled over a few turns of the event loop in a row, so that what the last change posted
    // (a locale announcement, a layout, a decoded picture) has been handled too.
    int calmTurns = 0;
    while (calmTurns < 3) {
        if (deadline.hasExpired()) {
            throw AppException(QStringLiteral("The screen did not settle within %1 s").arg(settleTimeoutMs / 1000));
        }
        QEventLoop turn;
        QTimer::singleShot(10, &turn, &QEventLoop::quit);
        turn.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        calmTurns = settled(container, outlet) ? calmTurns + 1 : 0;
    }
}

int run(const Options& options)
{
    const SystemDocumentsFolder documents;
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        throw AppException(QStringLiteral("Could not create a temporary folder"));
    }

    ProviderContainer container;
    const std::shared_ptr<DocumentsFolder> iconFolder = iconScratchFolder(scratch, documents);
    container.overrideWith(appIconStorageProvider,
                           [iconFolder](ProviderContainer&) { return std::make_shared<AppIconStorage>(iconFolder); });
    if (options.theme) {
        container.read(appThemeControllerProvider)->showWithoutSaving(*options.theme);
    }
    if (options.language) {
        container.read(appLanguageProvider)->showWithoutSaving(*options.language);
    }

    const std::shared_ptr<AppRouter> router = container.read(appRouterProvider);
    if (!router->routeFor(locationPath(options.route))) {
        throw AppException(QStringLiteral("Unknown route: %1").arg(options.route));
    }

    DiaryApp window(container);
    window.setMinimumSize(0, 0);
    window.resize(options.size);
    window.show();
    router->go(options.route);
    waitUntilSettled(container, *window.outlet());
    if (!options.expand.isEmpty()) {
        expandSections(window, options.expand);
        waitUntilSettled(container, *window.outlet());
    }
    if (!options.scrollTo.isEmpty()) {
        scrollToWidget(window, options.scrollTo);
        waitUntilSettled(container, *window.outlet());
    }

    const QImage image = window.grab().toImage();
    if (image.isNull() || !image.save(options.out, "PNG")) {
        throw AppException(QStringLiteral("Could not write %1").arg(options.out));
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // Rendering needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    applicationIdentity::describe();

    QTextStream err(stderr);
    try {
        return run(parseOptions(QCoreApplication::arguments()));
    } catch (const AppException& error) {
        err << "quenlow-shot: " << error.message() << '\n';
        return 1;
    }
}
