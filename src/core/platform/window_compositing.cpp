/*
 * Answers whether transparent windows get blended: an override wins, then X11 is asked for a
 * compositing manager, and otherwise the answer is yes. Nothing but the override is remembered, so
 * a later call sees a compositor that has started or stopped since.
 */
#include "core/platform/window_compositing.h"

#include <QGuiApplication>

#if defined(QUENLOW_HAVE_XCB)
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>
#endif

namespace {

std::optional<bool> overriddenAnswer;

#if defined(QUENLOW_HAVE_XCB)
// xcb allocates replies with malloc, so they are released with free, not delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

/// A compositing manager owns the selection _NET_WM_CM_Sn of each screen n it manages.
/// Desktops have a single X screen, 0.
bool x11CompositorRunning(xcb_connection_t* connection)
{
    static constexpr char selection[] = "_NET_WM_CM_S0";
    // The argument 1 means "only if it exists": a name never interned comes back as XCB_ATOM_NONE.
    // The length leaves out the terminating null, giving 13 bytes.
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof(selection) - 1, selection), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE) {
        return false;
    }
    const std::unique_ptr<xcb_get_selection_owner_reply_t, FreeReply> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}
#endif

} // namespace

void overrideTranslucentWindowsSupported(std::optional<bool> answer)
{
    overriddenAnswer = answer;
}

bool translucentWindowsSupported()
{
    if (overriddenAnswer) {
        return *overriddenAnswer;
    }
#if defined(QUENLOW_HAVE_XCB)
    if (qGuiApp && QGuiApplication::platformName() == QStringLiteral("xcb")) {
        const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11 && x11->connection()) {
            return x11CompositorRunning(x11->connection());
        }
    }
#endif
    return true;
}
