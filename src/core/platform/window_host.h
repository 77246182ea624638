#pragma once

#include "core/state/provider_container.h"

#include <QString>

class QWindow;

/// What the app asks of its outer window: the arguments of "applyWindowIdentity" on the channel
/// "quenlow/window_identity".
struct WindowIdentity {
    /// The title bar's text: the resolved display name.
    QString title;
    /// The PNG to show as the window's icon (rewritten in place when the icon changes, so it is
    /// read again on every call); empty when there is none yet.
    QString iconPath;
    /// Whether the frame should be drawn dark (the dark theme presets).
    bool preferDarkFrame = false;

    bool operator==(const WindowIdentity&) const = default;
};

/// The native window host: sets the outer window's title, icon and frame. Throws AppException
/// when the window cannot take them; callers ignore such failures, the app inside the window is
/// not affected by them.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    virtual void applyWindowIdentity(QWindow* window, const WindowIdentity& identity) = 0;
};

/// The Qt host: the window's title; its icon read afresh from the PNG (an empty path or an
/// unreadable file keeps the icon it has); and the frame: on Windows through the desktop window
/// manager's dark-mode attribute, on X11 through the "_GTK_THEME_VARIANT" window property, which
/// GNOME-style window managers read to pick their dark decoration. Elsewhere the frame follows
/// the system.
class QtWindowHost final : public WindowHost {
public:
    void applyWindowIdentity(QWindow* window, const WindowIdentity& identity) override;

    /// The value of "_GTK_THEME_VARIANT" on an X11 window ("dark" or "light"); empty when the
    /// window has none or the platform is not X11.
    static QString x11ThemeVariant(QWindow* window);
};

extern const Provider<WindowHost> windowHostProvider;
