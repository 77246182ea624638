#pragma once

#include "core/state/provider_container.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

class DocumentsFolder;

/// Where the main window was when it last closed: its normal (not maximised) geometry, whether
/// it was maximised, and the name of the screen it was on.
struct WindowState {
    QRect normalGeometry;
    bool maximized = false;
    QString screenName;

    bool operator==(const WindowState&) const = default;
};

/// A screen as the placement sees it: its name and the area that windows may use.
struct WindowScreen {
    QString name;
    QRect availableGeometry;
};

/// Where to put the main window at start. restoredGeometry is the normal geometry to set before
/// showing; maximized says whether to maximise it on that screen afterwards.
struct WindowPlacement {
    QRect geometry;
    bool maximized = false;

    bool operator==(const WindowPlacement&) const = default;
};

namespace windowPlacement {

/// The smallest part of a window (width and height) that must lie on its screen for the saved
/// place to count: enough to grab its title bar and move it.
inline constexpr int minimumVisibleWidth = 120;
inline constexpr int minimumVisibleHeight = 80;

/// The default: defaultSize (shrunk to fit) centred on the primary screen, not maximised.
WindowPlacement defaultPlacement(const WindowScreen& primary, QSize defaultSize);

/// The saved place when its screen still exists and enough of the window lies on it, shrunk and
/// moved into the screen when the screen got smaller; otherwise the default. A state without a
/// screen name may lie on any screen.
WindowPlacement place(const std::optional<WindowState>& saved, const QList<WindowScreen>& screens,
                      const WindowScreen& primary, QSize defaultSize);

} // namespace windowPlacement

/// "window_state.json" in the settings folder: the main window's place when it last closed.
/// Runs on the storage worker.
class WindowStateStorage final {
public:
    explicit WindowStateStorage(std::shared_ptr<const DocumentsFolder> documents);

    QString settingsFile() const;
    /// The stored state; nothing when the file is missing, not JSON, or any member is missing,
    /// of the wrong type or gives an empty geometry.
    std::optional<WindowState> read() const;
    /// Replaces the file as a whole (written beside it, flushed, renamed over it).
    void write(const WindowState& state) const;

private:
    std::shared_ptr<const DocumentsFolder> m_documents;
};

extern const Provider<WindowStateStorage> windowStateStorageProvider;
