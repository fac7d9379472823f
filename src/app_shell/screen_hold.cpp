#include "app_shell/screen_hold.h"

#include <utility>

namespace vireth {

ScreenHold::ScreenHold(int maxHoldMs, QObject *parent) : QObject(parent) {
    m_limit.setSingleShot(true);
    m_limit.setInterval(maxHoldMs);
    connect(&m_limit, &QTimer::timeout, this, &ScreenHold::Release);
}

ScreenHold::~ScreenHold() {
    Release();
}

void ScreenHold::Hold(const QList<QWidget *> &widgets) {
    for (QWidget *widget : widgets) {
        // A widget whose repainting someone else stopped is theirs to start again.
        if (!widget || !widget->updatesEnabled())
            continue;
        widget->setUpdatesEnabled(false);
        m_held << widget;
    }
    if (!m_held.isEmpty() && !m_limit.isActive())
        m_limit.start();
}

void ScreenHold::Release() {
    m_limit.stop();
    // Turning repainting on again repaints the whole widget: everything that changed while held shows.
    for (const QPointer<QWidget> &widget : std::exchange(m_held, {}))
        if (widget)
            widget->setUpdatesEnabled(true);
}

} // namespace vireth
