#include "platform/frame_extents.h"

#include <QWindow>

#if defined(VIRETH_HAVE_XCB)
#include <QGuiApplication>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#endif

namespace vireth {

#if defined(VIRETH_HAVE_XCB)

namespace {

struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// Window managers that follow the desktop conventions set _NET_FRAME_EXTENTS on each window they frame
// (left, right, top, bottom). The atom is looked up once per display connection.
xcb_atom_t FrameExtentsAtom(xcb_connection_t *connection) {
    static xcb_connection_t *cachedFor = nullptr;
    static xcb_atom_t cached = XCB_ATOM_NONE;
    if (connection != cachedFor) {
        static const char name[] = "_NET_FRAME_EXTENTS";
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr));
        cached = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        cachedFor = connection;
    }
    return cached;
}

} // namespace

std::optional<QMargins> AnnouncedFrameExtents(const QWindow *window) {
    // Without a native window there is nothing to ask about (and asking for its id would create one).
    if (!window || !window->handle() || !qGuiApp)
        return std::nullopt;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    const xcb_atom_t atom = FrameExtentsAtom(connection);
    if (atom == XCB_ATOM_NONE)
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, atom, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) != 4 * 4)
        return std::nullopt;
    const auto *v = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    // The manager counts in the display's pixels; the window's geometry is in scaled ones.
    const qreal ratio = window->devicePixelRatio() > 0 ? window->devicePixelRatio() : 1.0;
    const auto scaled = [ratio](quint32 n) { return int(std::lround(n / ratio)); };
    return QMargins(scaled(v[0]), scaled(v[2]), scaled(v[1]), scaled(v[3]));
}

#else

// Built without the X11 client library: no announcement can be read.
std::optional<QMargins> AnnouncedFrameExtents(const QWindow *) {
    return std::nullopt;
}

#endif

} // namespace vireth
