#pragma once
// The disk first, the screen after. The save after a finish is written by a thread of its own, and the
// system wakes that thread on the processor where the window's thread runs; while the window's thread
// repaints the sorted grid and lays out the sort's log lines (milliseconds of work), the writer waits for
// its turn, and the finish reaches the disk several times later than the disk allows. So from before the
// sort (Qt paints what was marked for repainting before the repainting stopped) until the save is on disk,
// the widgets given do not repaint, and the window's thread sleeps until the writer is done; they repaint
// at once when the file is in place, or after MaxHoldMs at the latest, so that a slow disk never leaves
// the screen behind by more than a glance.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace vireth {

class ScreenHold : public QObject {
public:
    static constexpr int MaxHoldMs = 40;

    explicit ScreenHold(int maxHoldMs = MaxHoldMs, QObject *parent = nullptr);
    ~ScreenHold() override;

    // Stops the widgets' repainting (those whose repainting is on) until Release or MaxHoldMs from the
    // first Hold; a further Hold while holding adds its widgets and keeps the time.
    void Hold(const QList<QWidget *> &widgets);
    // Lets the held widgets repaint what changed meanwhile.
    void Release();
    bool Holding() const { return !m_held.isEmpty(); }

private:
    QList<QPointer<QWidget>> m_held;
    QTimer m_limit;
};

} // namespace vireth
