#pragma once

#include <QString>

/// The names the system knows the app by.
namespace applicationIdentity {

/// The reverse-DNS id that names the desktop entry, the AppStream metainfo and the icon in the
/// icon theme. Set by the build, which installs those files under this name.
QString appId();

/// Application and organisation name ("quenlow" both) and the version. Qt derives per-app
/// folders and the X11 window class (which the desktop entry's StartupWMClass names) from the
/// names, so they stay as they are.
void describe();

/// Also tells the desktop shell which entry the windows belong to (the Wayland app id and the
/// X11 window property come from it), so that it shows the entry's name and icon for them.
/// Needs a QGuiApplication.
void describeDesktopApp();

} // namespace applicationIdentity
