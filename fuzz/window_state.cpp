// settings/window_state.json, the main window's place when it last closed, which the user or
// another program may have edited. The input is written as that file into a private data root
// and read the way the app does before it first shows its window.
//
// What is read must come back unchanged when written and read again, and the window must then be
// placed on a screen: the place worked out from the state lies inside the area of one of the
// screens, whatever the file says.
#include "core/errors/app_exception.h"
#include "core/platform/documents_folder.h"
#include "core/storage/data_root.h"
#include "core/storage/window_state_storage.h"
#include "fuzz_support.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

WindowStateStorage* storage = nullptr;

/// A laptop panel with a taskbar as the primary screen, a larger monitor to its right and
/// higher up, and a small one to its left: screens of different sizes, some at negative
/// coordinates.
const WindowScreen primary{QStringLiteral("eDP-1"), QRect(0, 0, 1920, 1032)};
const QList<WindowScreen> screens{
    primary,
    {QStringLiteral("HDMI-1"), QRect(1920, -360, 2560, 1440)},
    {QStringLiteral("DP-2"), QRect(-1024, 300, 1024, 728)},
};
const QSize defaultSize(1280, 860);

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzSupport::silenceQtMessages();
    const auto documents = std::make_shared<FixedDocumentsFolder>(fuzzSupport::scratchFolder());
    storage = new WindowStateStorage(documents);
    QDir().mkpath(dataRoot::settingsDirectory(*documents));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzSupport::writeFile(storage->settingsFile(), fuzzSupport::bytes(data, size));
    // Never throws: a file that cannot be read gives the default place.
    const std::optional<WindowState> saved = storage->read();

    const WindowPlacement placement = windowPlacement::place(saved, screens, primary, defaultSize);
    if (placement.geometry.isEmpty()) {
        fail("The window is placed with an empty geometry");
    }
    const bool onScreen = std::any_of(screens.cbegin(), screens.cend(), [&](const WindowScreen& screen) {
        return screen.availableGeometry.contains(placement.geometry);
    });
    if (!onScreen) {
        std::fprintf(stderr, "The window is placed at %d,%d %dx%d\n", placement.geometry.x(), placement.geometry.y(),
                     placement.geometry.width(), placement.geometry.height());
        fail("The window is placed outside every screen");
    }
    if (placement.maximized && (!saved || !saved->maximized)) {
        fail("The window is maximised though the state did not say so");
    }

    if (saved) {
        try {
            storage->write(*saved);
        } catch (const AppException&) {
            fail("A window state that was read cannot be written again");
        }
        if (storage->read() != saved) {
            fail("The window state changes when written and read again");
        }
    }
    return 0;
}
