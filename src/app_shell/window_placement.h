#pragma once
// Where the main window opens and what of it is stored at close. Position means the top-left corner of
// the window's frame and size the size of its client area, both at storing and at restoring, so a window
// comes back exactly where it was left, with or without a window manager and whatever its frame.

#include <QList>
#include <QObject>
#include <QTimer>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace vireth {

// The frame rectangle moved, and shrunk where it is larger, into one available screen area: the one
// that holds its centre, else the one it overlaps most, else `primary`.
QRect FitFrameOnScreens(const QRect &frame, const QList<QRect> &screens, const QRect &primary);

// Follows a top-level window: remembers its bounds while it is in the normal state (the bounds that a
// maximized window returns to) and keeps it on the screens once the window manager has framed it.
class WindowPlacement : public QObject {
    Q_OBJECT
public:
    explicit WindowPlacement(QWidget *window);

    // Frame top-left and client size of the normal window; invalid before the window was first placed.
    QRect NormalBounds() const { return m_normal; }
    // Places the normal window at a stored frame position and client size, kept on the available screens
    // (the window's frame counted where it is known already).
    void Restore(QPoint framePosition, QSize clientSize);
    // Asks the window manager already for the frame Restore will need, once the window's native window
    // exists, so that its answer comes while the window is still being polished and laid out.
    void AskForFrame();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Remember();
    void KeepOnScreen();
    void waitForFrame();
    QWidget *m_window;
    QRect m_normal;
    bool m_checkedFramed = false;
    // Where Restore put the frame, until the framed window has been checked against it.
    QPoint m_target;
    bool m_hasTarget = false;
    // Looks for the frame after the first show until the window manager has told it.
    QTimer *m_frameWait;
    int m_frameWaitTicks = 0;
};

} // namespace vireth
