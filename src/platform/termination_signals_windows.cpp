#include "platform/termination_signals.h"

namespace vireth {

// A Windows desktop program gets no POSIX signals: the end of the session reaches it as the application's
// commitDataRequest, which the program entry handles. So nothing is installed and nothing is reported.
TerminationWatcher::TerminationWatcher(QObject *parent) : QObject(parent) {}

TerminationWatcher::~TerminationWatcher() = default;

QString TerminationWatcher::SignalName(int signalNumber) {
    return QStringLiteral("signal %1").arg(signalNumber);
}

void TerminationWatcher::readSignal() {}

} // namespace vireth
