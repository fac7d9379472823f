#pragma once
// Requests to end the program from outside the window, reported on the user-interface thread as an
// ordinary Qt signal. On POSIX systems (termination_signals_posix.cpp) these are SIGTERM, SIGINT and
// SIGHUP: the signal handler only writes the signal's number into a socket pair (all it may safely do)
// and the user-interface thread reads it. On Windows (termination_signals_windows.cpp) a desktop program
// is asked to end through the session manager, which the application object reports itself.

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace vireth {

class TerminationWatcher : public QObject {
    Q_OBJECT
public:
    explicit TerminationWatcher(QObject *parent = nullptr);
    ~TerminationWatcher() override;

    // "SIGTERM" for 15 and so on (POSIX numbers; elsewhere "signal N").
    static QString SignalName(int signalNumber);

signals:
    void terminationRequested(const QString &signalName);

private:
    void readSignal();
    QSocketNotifier *FNotifier = nullptr;
};

} // namespace vireth
