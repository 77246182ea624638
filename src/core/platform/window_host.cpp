/*
 * Applies a title, an icon and a dark or light frame to a window, and can read the X11 frame hint
 * back. The steps run in that order and a failure throws at once, so an unreadable icon leaves the
 * new title in place and the frame untouched. An empty icon path skips just the icon step. The
 * frame is set through DWM on Windows and through a window property on X11.
 */
#include "core/platform/window_host.h"

#include "core/errors/app_exception.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QWindow>

#if defined(Q_OS_WIN)
#include <dwmapi.h>
#include <windows.h>
#endif

#if defined(QUENLOW_HAVE_XCB)
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>
#endif

const Provider<WindowHost> windowHostProvider("windowHostProvider",
                                              [](ProviderContainer&) { return std::make_shared<QtWindowHost>(); });

namespace {

#if defined(QUENLOW_HAVE_XCB)
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

// Null unless the app runs on Qt's xcb platform. The connection belongs to Qt, so callers must not
// close it.
xcb_connection_t* x11Connection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QStringLiteral("xcb")) {
        return nullptr;
    }
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The argument 0 lets the server create a missing atom, so XCB_ATOM_NONE here means the request
// itself failed. Waits for the server's reply.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}
#endif

void applyDarkFrame(QWindow* window, bool dark)
{
#if defined(Q_OS_WIN)
    // DWMWA_USE_IMMERSIVE_DARK_MODE: 20 from Windows 10 20H1 on; builds before it knew it as 19.
    const BOOL value = dark ? TRUE : FALSE;
    // winId() creates the native window if there is none yet, so the frame can be set before the
    // window is shown.
    const auto hwnd = reinterpret_cast<HWND>(window->winId());
    if (FAILED(DwmSetWindowAttribute(hwnd, 20, &value, sizeof(value))) &&
        FAILED(DwmSetWindowAttribute(hwnd, 19, &value, sizeof(value)))) {
        throw AppException(QStringLiteral("The window frame cannot be switched to the dark style."));
    }
#elif defined(QUENLOW_HAVE_XCB)
    xcb_connection_t* connection = x11Connection();
    // A build with xcb can still run on another platform, such as Wayland; the frame is then left
    // alone without an error.
    if (!connection) {
        return;
    }
    const xcb_atom_t property = internAtom(connection, "_GTK_THEME_VARIANT");
    const xcb_atom_t utf8 = internAtom(connection, "UTF8_STRING");
    if (property == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) {
        throw AppException(QStringLiteral("The X server does not answer for the window frame's style."));
    }
    const QByteArray variant = dark ? QByteArrayLiteral("dark") : QByteArrayLiteral("light");
    // Format 8 makes the length a count of bytes: 4 for "dark", 5 for "light". Replace mode
    // discards the earlier value, so repeated switches leave just the latest one.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), property, utf8,
                        8, static_cast<uint32_t>(variant.size()), variant.constData());
    // xcb buffers requests; without the flush the change could wait on the client side until
    // something else sends it.
    xcb_flush(connection);
#else
    Q_UNUSED(window);
    Q_UNUSED(dark);
#endif
}

} // namespace

void QtWindowHost::applyWindowIdentity(QWindow* window, const WindowIdentity& identity)
{
    if (!window) {
        throw AppException(QStringLiteral("There is no window to name."));
    }
    window->setTitle(identity.title);
    if (!identity.iconPath.isEmpty()) {
        // Read afresh every time: the file keeps its name when the icon changes. The app writes
        // it as PNG; told so, the reader skips asking every image format plugin about it.
        QImageReader reader(identity.iconPath, "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        // Throwing before setIcon() leaves the window with the icon it had.
        if (image.isNull()) {
            throw AppException(QStringLiteral("The window icon cannot be read: ") + reader.errorString());
        }
        window->setIcon(QIcon(QPixmap::fromImage(image)));
    }
    applyDarkFrame(window, identity.preferDarkFrame);
}

QString QtWindowHost::x11ThemeVariant(QWindow* window)
{
#if defined(QUENLOW_HAVE_XCB)
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window) {
        return {};
    }
    const xcb_atom_t property = internAtom(connection, "_GTK_THEME_VARIANT");
    if (property == XCB_ATOM_NONE) {
        return {};
    }
    // The first 0 keeps the property from being deleted by the read. The limit of 64 counts 32-bit
    // units, so at most 256 bytes come back.
    const std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, static_cast<xcb_window_t>(window->winId()), property,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
                               nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) <= 0) {
        return {};
    }
    // The property data carries no terminating null, so its length must be passed along.
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
#else
    Q_UNUSED(window);
    return {};
#endif
}
