#pragma once

#include "core/state/provider_container.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppDisplayNameController;
class AppIconController;
class AppThemeController;
class QWindow;
class WindowHost;

/// The app's side of the channel to the native window host. It remembers, for the whole run,
/// the last title, icon key and dark-frame wish it sent, and calls the host only when one of
/// them differs; it remembers them before calling, so a failed call is not repeated until a
/// value changes. Failures are ignored: the app inside the window does not depend on its frame.
class WindowIdentityChannel final {
public:
    explicit WindowIdentityChannel(std::shared_ptr<WindowHost> host);

    /// iconKey is the icon selection's cache key (it changes whenever the PNG is rewritten), or
    /// nothing while there is no icon file. Returns whether the host was called.
    bool sync(QWindow* window, const QString& title, const std::optional<QString>& iconKey, const QString& iconPath,
              bool preferDarkFrame);

private:
    std::shared_ptr<WindowHost> m_host;
    std::optional<QString> m_title;
    std::optional<std::optional<QString>> m_iconKey;
    std::optional<bool> m_preferDarkFrame;
};

extern const Provider<WindowIdentityChannel> windowIdentityChannelProvider;

/// Outermost wrapper of every routed screen: shows the screen unchanged and keeps the native
/// window's title, icon and frame style in step with the app's display name, icon and theme.
/// It watches the three and, after each change (and when it is shown or the language changes),
/// syncs once from the event loop, never while a change is being published.
class WindowIdentitySync final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowIdentitySync)

public:
    WindowIdentitySync(ProviderContainer& container, QWidget* child, QWidget* parent = nullptr);
    /// The screen built by buildChild, inside this view.
    WindowIdentitySync(ProviderContainer& container, const std::function<QWidget*(QWidget* sync)>& buildChild,
                       QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    /// Sends the current identity through the channel when it differs from the last one sent;
    /// nothing while this view is not shown.
    void syncWindowIdentity();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void scheduleSync();

    ProviderContainer& m_container;
    QWidget* m_child = nullptr;
    std::shared_ptr<AppDisplayNameController> m_displayName;
    std::shared_ptr<AppIconController> m_icon;
    std::shared_ptr<AppThemeController> m_theme;
    std::shared_ptr<WindowIdentityChannel> m_channel;
    bool m_syncPending = false;
};
