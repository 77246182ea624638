#pragma once

#include <optional>

/// Whether top-level windows with a transparent background are blended over what lies behind
/// them. On X11 that needs a running compositing manager; without one the transparent parts of
/// such a window show black. Other platforms always composite windows.
///
/// Asked when a window is about to be shown: a compositor can start or stop at any time.
bool translucentWindowsSupported();

/// Replaces the window system's answer (tests stand in for a desktop without a compositing
/// manager); std::nullopt asks the window system again.
void overrideTranslucentWindowsSupported(std::optional<bool> answer);
