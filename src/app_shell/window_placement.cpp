#include "app_shell/window_placement.h"

#include "platform/frame_extents.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace vireth {

namespace {

constexpr int UnknownTitleBarHeight = 32;
constexpr int FrameWaitMs = 50;
// Ten seconds: on a loaded machine the window manager may frame the window well after it was shown.
constexpr int MaxFrameWaitTicks = 200;
// How long a start waits at most for the window manager to tell the frame it will give the window.
constexpr int ExpectedFrameWaitMs = 200;

qint64 Area(const QRect &r) {
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}

QList<QRect> AvailableScreens() {
    QList<QRect> areas;
    for (const QScreen *s : QGuiApplication::screens())
        areas << s->availableGeometry();
    return areas;
}

QRect PrimaryArea() {
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

// A widget learns its window's frame when the window moves. Under a window manager that frames the
// window after its first move, and places the framed window's client area where it was asked to be
// (static gravity), the window does not move again: the widget then keeps a frame taken before there
// was one (none, or one of the wrong size) for good. So the manager's own announcement of the frame
// comes first, and the widget's account only where there is no such announcement.
QMargins FrameMargins(const QWidget *w) {
    if (w->isWindow()) {
        if (const std::optional<QMargins> announced = AnnouncedFrameExtents(w->windowHandle()))
            return *announced;
    }
    const QRect frame = w->frameGeometry();
    const QRect client = w->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

} // namespace

QRect FitFrameOnScreens(const QRect &frame, const QList<QRect> &screens, const QRect &primary) {
    QRect area;
    for (const QRect &s : screens) {
        if (s.contains(frame.center())) {
            area = s;
            break;
        }
    }
    if (area.isNull()) {
        qint64 best = 0;
        for (const QRect &s : screens) {
            const qint64 overlap = Area(s.intersected(frame));
            if (overlap > best) {
                best = overlap;
                area = s;
            }
        }
    }
    if (area.isEmpty())
        area = primary;
    if (area.isEmpty())
        return frame;
    QRect r(frame.topLeft(), frame.size().boundedTo(area.size()));
    r.moveLeft(std::clamp(r.left(), area.left(), area.left() + area.width() - r.width()));
    r.moveTop(std::clamp(r.top(), area.top(), area.top() + area.height() - r.height()));
    return r;
}

WindowPlacement::WindowPlacement(QWidget *window)
    : QObject(window), m_window(window), m_frameWait(new QTimer(this)) {
    window->installEventFilter(this);
    m_frameWait->setInterval(FrameWaitMs);
    connect(m_frameWait, &QTimer::timeout, this, &WindowPlacement::waitForFrame);
}

// A window manager may activate the window before it tells the frame (Qt then takes the frame for the
// client area), and placing the framed window sends the window no event when its client area stays
// where it was asked to be, the frame a title bar higher: so the frame is looked for until it is known,
// for a few seconds at most.
void WindowPlacement::waitForFrame() {
    if (!m_hasTarget || ++m_frameWaitTicks > MaxFrameWaitTicks) {
        m_frameWait->stop();
        return;
    }
    if (m_window->isVisible() && !FrameMargins(m_window).isNull()) {
        m_frameWait->stop();
        KeepOnScreen();
    }
}

void WindowPlacement::AskForFrame() {
    if (m_window->isWindow() && m_window->windowHandle())
        AskForFrameExtents(m_window->windowHandle());
}

void WindowPlacement::Restore(QPoint framePosition, QSize clientSize) {
    // Before the window manager has framed the window its frame is unknown to Qt. The manager is asked
    // for the frame it will give the window, so that the window shows where it belongs from the start;
    // a manager that does not tell it leaves a title bar's height kept free, so that the framed window
    // still fits the screen and the manager need not shrink it.
    QMargins margins = FrameMargins(m_window);
    if (margins.isNull() && m_window->isWindow()) {
        if (const std::optional<QMargins> expected =
                ExpectedFrameExtents(m_window->windowHandle(), ExpectedFrameWaitMs))
            margins = *expected;
    }
    const bool frameKnown = !margins.isNull();
    if (!frameKnown)
        margins = QMargins(0, UnknownTitleBarHeight, 0, 0);
    const QRect frame(framePosition, clientSize.grownBy(margins));
    const QRect fitted = FitFrameOnScreens(frame, AvailableScreens(), PrimaryArea());
    if (frameKnown) {
        // The client area is placed, which every window manager takes as asked.
        m_window->setGeometry(fitted.marginsRemoved(margins));
    } else {
        m_window->resize(fitted.size().shrunkBy(margins));
        // Qt does not know the frame yet, and moving the widget would put its client area where the
        // frame belongs; the native window is told to place its frame instead.
        if (QWindow *native = m_window->windowHandle())
            native->setFramePosition(fitted.topLeft());
        else
            m_window->move(fitted.topLeft());
    }
    m_normal = QRect(fitted.topLeft(), m_window->size());
    m_target = fitted.topLeft();
    m_hasTarget = true;
    m_frameWaitTicks = 0;
    m_frameWait->start();
}

void WindowPlacement::Remember() {
    if (!m_window->isVisible() || m_window->windowState() != Qt::WindowNoState)
        return;
    const QMargins margins = FrameMargins(m_window);
    m_normal =
        QRect(m_window->geometry().topLeft() - QPoint(margins.left(), margins.top()), m_window->size());
}

void WindowPlacement::KeepOnScreen() {
    if (m_window->windowState() != Qt::WindowNoState)
        return;
    const QMargins margins = FrameMargins(m_window);
    const QRect frame = m_window->geometry().marginsAdded(margins);
    // A window manager may take the position asked for before it framed the window as the client's
    // (static gravity): the frame then sits a title bar higher than it was left. Now that the frame is
    // known, the frame goes where it was restored to.
    const QRect wanted = m_hasTarget ? QRect(m_target, frame.size()) : frame;
    if (!margins.isNull())
        m_hasTarget = false;
    const QRect fitted = FitFrameOnScreens(wanted, AvailableScreens(), PrimaryArea());
    if (fitted == frame)
        return;
    // The client area is placed, not the frame: where Qt has not learnt the frame, a frame position
    // would be taken for the client's.
    m_window->setGeometry(fitted.marginsRemoved(margins));
}

bool WindowPlacement::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            Remember();
            break;
        case QEvent::ActivationChange:
            // The window manager activates the window once it has framed it: its frame is known then.
            if (m_hasTarget && m_window->isActiveWindow())
                KeepOnScreen();
            break;
        case QEvent::Show:
            // Once the window manager has framed the window, its real frame is known: the whole frame
            // must be on a screen, not only the client area placed before.
            if (event->spontaneous() && !m_checkedFramed) {
                m_checkedFramed = true;
                QTimer::singleShot(0, this, [this] { KeepOnScreen(); });
            }
            break;
        default:
            break;
        }
    }
    return false;
}

} // namespace vireth
