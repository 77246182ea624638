#include "app/app.h"

#include "app/app_exit_guard.h"
#include "app/localization/app_locale.h"
#include "app/router.h"
#include "app/router_outlet.h"
#include "app/startup_lock_gate.h"
#include "app/theme/application_theme.h"
#include "app/theme/language_fonts.h"
#include "app/window_identity.h"
#include "core/state/future_utils.h"
#include "core/state/provider_container.h"
#include "core/storage/storage_worker.h"
#include "core/storage/window_state_storage.h"
#include "features/diary/services/snapshot_service.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

DiaryApp::DiaryApp(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
{
    setObjectName(QStringLiteral("diary-app"));
    // The default display name, in both languages; WindowIdentitySync sets the window's own title.
    setWindowTitle(QStringLiteral("日记"));
    setMinimumSize(400, 560);
    resize(defaultSize);

    // Before the first screen is built, so that it starts in the right language.
    m_locale = m_container.read(appLocaleProvider);
    connect(m_locale.get(), &AppLocale::changed, this, &DiaryApp::applyLocale);
    applyLocale();

    // The whole application follows the chosen theme preset, from before the first screen on.
    m_container.read(applicationThemeProvider);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_outlet = new RouterOutlet(
        *m_container.read(appRouterProvider), m_container,
        [this](const RouterOutlet::ScreenBuilder& buildScreen, QWidget* parent) {
            return wrapScreen(m_container, buildScreen, parent);
        },
        this);
    layout->addWidget(m_outlet);

    // The day's snapshot goes to the storage worker after the first screen's loads, which were
    // submitted above, and a moment after the window has painted.
    QTimer::singleShot(dailySnapshotDelayMs, this, [this] { takeDailySnapshotInBackground(m_container); });
}

void DiaryApp::applyLocale()
{
    // Qt's own texts first, so that screens redrawing on the locale change already see them.
    m_locale->applyToolkitTexts();
    const QLocale locale = m_locale->effectiveLocale();
    // Chinese text in the Simplified Chinese face when the app speaks Chinese, or the system does
    // (entries may be written in it while the app is in English).
    applyLanguageFont(locale.language() == QLocale::Chinese || QLocale::system().language() == QLocale::Chinese);
    // Before the event loop runs, a new application font reaches no existing widget: resolve
    // this one (and so everything inside it) from it again.
    setFont(QFont());
    QLocale::setDefault(locale);
    // Every widget below inherits it and receives QEvent::LocaleChange to redo its texts.
    setLocale(locale);
}

QWidget* DiaryApp::wrapScreen(ProviderContainer& container, const std::function<QWidget*(QWidget*)>& buildScreen,
                              QWidget* parent)
{
    return new WindowIdentitySync(
        container, [&](QWidget* sync) { return new AppStartupLockGate(container, buildScreen, sync); }, parent);
}

QWidget* DiaryApp::wrapScreen(ProviderContainer& container, QWidget* screen)
{
    return wrapScreen(container, [screen](QWidget*) { return screen; });
}

QFuture<std::optional<WindowState>> DiaryApp::readWindowState(ProviderContainer& container)
{
    auto storage = container.read(windowStateStorageProvider);
    return container.read(storageWorkerProvider)->submit([storage] { return storage->read(); });
}

void DiaryApp::restoreWindowState()
{
    restoreWindowState(readWindowState(m_container));
}

void DiaryApp::restoreWindowState(QFuture<std::optional<WindowState>> read)
{
    std::optional<WindowState> saved;
    try {
        // Read on the storage worker like every settings file; the window waits for it, as it must
        // not be shown in one place and then jump to another.
        saved = read.result();
    } catch (...) {
        saved.reset();
    }
    QList<WindowScreen> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens.append(WindowScreen{screen->name(), screen->availableGeometry()});
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    const WindowScreen primaryScreen = primary ? WindowScreen{primary->name(), primary->availableGeometry()}
                                               : WindowScreen{{}, QRect(QPoint(0, 0), defaultSize)};
    const WindowPlacement placement = windowPlacement::place(saved, screens, primaryScreen, defaultSize);
    setGeometry(placement.geometry);
    // Set before the first show, so that the window opens maximised on the screen of its
    // geometry and returns to that geometry when it is restored.
    setWindowState(placement.maximized ? (windowState() | Qt::WindowMaximized)
                                       : (windowState() & ~Qt::WindowMaximized));
}

void DiaryApp::closeEvent(QCloseEvent* event)
{
    // A screen with work to lose (the editor's unsaved draft) may ask first; the window closes
    // again by itself once every screen agreed.
    if (!m_exitConfirmed) {
        const std::shared_ptr<AppExitGuard> guard = m_container.read(appExitGuardProvider);
        if (!guard->isEmpty()) {
            event->ignore();
            if (!m_askingExit) {
                m_askingExit = true;
                continueOn(this, guard->requestExit(), [this](QFuture<bool> answer) {
                    m_askingExit = false;
                    if (takeResult(answer)) {
                        m_exitConfirmed = true;
                        // From the event loop: an answer given at once arrives inside this close
                        // event, where a second close() is ignored.
                        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
                    }
                });
            }
            return;
        }
    }
    QWidget::closeEvent(event);
    if (!event->isAccepted()) {
        return;
    }
    const WindowState state{normalGeometry(), isMaximized(), screen() ? screen()->name() : QString()};
    auto storage = m_container.read(windowStateStorageProvider);
    // The worker finishes every job before the app ends, so the write is not lost at exit.
    m_container.read(storageWorkerProvider)->post([storage, state] { storage->write(state); });
}
