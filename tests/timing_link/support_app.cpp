/*
 * Turns the Qt event loop by hand, so that sockets, timers and callbacks run on the test's own
 * thread while it waits. The application object has to exist before events are pumped.
 */
#include "support_app.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace vireth::test {

void EnsureApplication() {
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "timing_link_test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

bool WaitFor(const std::function<bool()> &condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        // A condition that came true during the last sleep still counts.
        if (timer.elapsed() > timeoutMs)
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

void PumpFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

} // namespace vireth::test
