/*
 * Keeps the title, icon and frame shade of the native window in step with the display name, the
 * chosen icon and the theme. A wrapper widget around the screen listens to the three states and to
 * show and locale events, and each of these leads to one queued pass that reads the states afresh.
 * The channel compares the result with what it last sent and calls the window host only when
 * something differs.
 */
#include "app/window_identity.h"

#include "app/app_display_name.h"
#include "app/app_icon_controller.h"
#include "app/theme/app_theme_controller.h"
#include "app/theme/diary_theme.h"
#include "core/errors/app_exception.h"
#include "core/platform/window_host.h"

#include <QEvent>
#include <QVBoxLayout>

const Provider<WindowIdentityChannel>
    windowIdentityChannelProvider("windowIdentityChannelProvider", [](ProviderContainer& container) {
        return std::make_shared<WindowIdentityChannel>(container.read(windowHostProvider));
    });

WindowIdentityChannel::WindowIdentityChannel(std::shared_ptr<WindowHost> host)
    : m_host(std::move(host))
{
}

// Returns true when the host was called, even if it refused. The path is not compared, only the
// icon key, so a new image has to come with a new key to be sent.
bool WindowIdentityChannel::sync(QWindow* window, const QString& title, const std::optional<QString>& iconKey,
                                 const QString& iconPath, bool preferDarkFrame)
{
    if (m_title == title && m_iconKey == iconKey && m_preferDarkFrame == preferDarkFrame) {
        return false;
    }
    // Remembered before the call, so an identity the host refused is not tried again until title,
    // key or frame shade changes.
    m_title = title;
    m_iconKey = iconKey;
    m_preferDarkFrame = preferDarkFrame;
    try {
        m_host->applyWindowIdentity(window, WindowIdentity{title, iconPath, preferDarkFrame});
    } catch (...) {
        // No host, or one that refused: the title bar stays as it was, nothing else depends on it.
    }
    return true;
}

WindowIdentitySync::WindowIdentitySync(ProviderContainer& container, QWidget* child, QWidget* parent)
    : WindowIdentitySync(
          container, [child](QWidget*) { return child; }, parent)
{
}

WindowIdentitySync::WindowIdentitySync(ProviderContainer& container,
                                       const std::function<QWidget*(QWidget* sync)>& buildChild, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_displayName(container.read(appDisplayNameControllerProvider))
    , m_icon(container.read(appIconControllerProvider))
    , m_theme(container.read(appThemeControllerProvider))
    , m_channel(container.read(windowIdentityChannelProvider))
{
    setObjectName(QStringLiteral("window-identity-sync"));
    m_child = buildChild(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The layout makes the child a child of this widget, also when it was passed in ready-made.
    layout->addWidget(m_child);
    for (AsyncStateHolderBase* holder :
         std::initializer_list<AsyncStateHolderBase*>{m_displayName.get(), m_icon.get(), m_theme.get()}) {
        connect(holder, &AsyncStateHolderBase::changed, this, &WindowIdentitySync::scheduleSync);
    }
}

void WindowIdentitySync::scheduleSync()
{
    // Several changes before the event loop runs again share one pass: a new name, icon and theme
    // together cause a single sync.
    if (m_syncPending) {
        return;
    }
    m_syncPending = true;
    // After the change has been published and drawn, from the event loop: the build of the
    // screen never waits for the window host.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the sync, so a change that happens during it queues another pass
            // instead of being lost.
            m_syncPending = false;
            syncWindowIdentity();
        },
        Qt::QueuedConnection);
}

void WindowIdentitySync::syncWindowIdentity()
{
    // Changes made while hidden are not lost, as showEvent() schedules a fresh pass.
    if (!isVisible()) {
        return;
    }
    const AppIconSelection selection = resolveAppIconSelection(m_icon->state());
    const QString iconPath = selection.iconFilePath.trimmed();
    // A blank path gives no key, so all selections without an icon file compare as equal.
    const std::optional<QString> iconKey = iconPath.isEmpty() ? std::nullopt : std::optional(selection.cacheKey());
    const bool dark = themePalette(resolveThemePreset(m_theme->state())).scheme.isDark();
    m_channel->sync(window()->windowHandle(), resolveAppDisplayName(m_displayName->state()), iconKey, iconPath, dark);
}

void WindowIdentitySync::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    scheduleSync();
}

void WindowIdentitySync::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The display name is resolved again on the next pass, as it may read differently in the new
    // locale.
    if (event->type() == QEvent::LocaleChange) {
        scheduleSync();
    }
}
