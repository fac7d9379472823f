#include "platform/frame_extents.h"

#include <QWindow>

#if defined(VIRETH_HAVE_XCB)
#include <QGuiApplication>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#endif

namespace vireth {

#if defined(VIRETH_HAVE_XCB)

namespace {

struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// An atom of the display, looked up once per display connection (until it exists: a window manager
// started after the program creates its atoms then).
class Atom {
public:
    explicit constexpr Atom(const char *name) : m_name(name) {}
    xcb_atom_t Of(xcb_connection_t *connection) {
        if (connection != m_connection || m_atom == XCB_ATOM_NONE) {
            const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
                connection, xcb_intern_atom(connection, 1, std::strlen(m_name), m_name), nullptr));
            m_atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            m_connection = connection;
        }
        return m_atom;
    }

private:
    const char *m_name;
    xcb_connection_t *m_connection = nullptr;
    xcb_atom_t m_atom = XCB_ATOM_NONE;
};

// Window managers that follow the desktop conventions set _NET_FRAME_EXTENTS on each window they frame
// (left, right, top, bottom), and set it on request for a window not yet shown.
Atom frameExtents("_NET_FRAME_EXTENTS");
Atom requestFrameExtents("_NET_REQUEST_FRAME_EXTENTS");
Atom supported("_NET_SUPPORTED");

xcb_connection_t *Connection(const QWindow *window) {
    // Without a native window there is nothing to ask about (and asking for its id would create one).
    if (!window || !window->handle() || !qGuiApp)
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

std::optional<QMargins> ReadFrameExtents(xcb_connection_t *connection, const QWindow *window) {
    const xcb_atom_t atom = frameExtents.Of(connection);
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

xcb_window_t RootOf(xcb_connection_t *connection, xcb_window_t id) {
    const Reply<xcb_query_tree_reply_t> reply(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr));
    return reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
}

// Whether the running window manager lists `atom` among the conventions it follows.
bool ManagerSupports(xcb_connection_t *connection, xcb_window_t root, xcb_atom_t atom) {
    const xcb_atom_t list = supported.Of(connection);
    if (list == XCB_ATOM_NONE || atom == XCB_ATOM_NONE)
        return false;
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, list, XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + count, atom) != atoms + count;
}

} // namespace

std::optional<QMargins> AnnouncedFrameExtents(const QWindow *window) {
    xcb_connection_t *connection = Connection(window);
    return connection ? ReadFrameExtents(connection, window) : std::nullopt;
}

namespace {

// Asks the window manager for the frame it will give the window (the desktop conventions'
// _NET_REQUEST_FRAME_EXTENTS, sent to the root window where the manager listens); the manager answers by
// setting the property on the window. False where there is no manager that offers it.
bool RequestFrameExtents(xcb_connection_t *connection, const QWindow *window) {
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_window_t root = RootOf(connection, id);
    const xcb_atom_t request = requestFrameExtents.Of(connection);
    if (root == XCB_WINDOW_NONE || !ManagerSupports(connection, root, request))
        return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
    return true;
}

} // namespace

void AskForFrameExtents(const QWindow *window) {
    xcb_connection_t *connection = Connection(window);
    if (connection && !ReadFrameExtents(connection, window))
        RequestFrameExtents(connection, window);
}

std::optional<QMargins> ExpectedFrameExtents(const QWindow *window, int waitMs) {
    xcb_connection_t *connection = Connection(window);
    if (!connection)
        return std::nullopt;
    if (std::optional<QMargins> known = ReadFrameExtents(connection, window))
        return known;
    if (!RequestFrameExtents(connection, window))
        return std::nullopt;
    // Qt reads the display's events on its own, so the answer is looked for rather than waited on.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (std::optional<QMargins> answer = ReadFrameExtents(connection, window))
            return answer;
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

#else

// Built without the X11 client library: no announcement can be read or asked for.
std::optional<QMargins> AnnouncedFrameExtents(const QWindow *) {
    return std::nullopt;
}

void AskForFrameExtents(const QWindow *) {}

std::optional<QMargins> ExpectedFrameExtents(const QWindow *, int) {
    return std::nullopt;
}

#endif

} // namespace vireth
