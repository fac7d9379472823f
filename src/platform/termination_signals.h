#pragma once
// Requests to end the program from outside the window: SIGTERM, SIGINT and SIGHUP. The signal handler
// only writes the signal's number into a pipe (all it may safely do); the user-interface thread reads it
// and reports it as an ordinary Qt signal.

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace vireth {

class TerminationWatcher : public QObject {
    Q_OBJECT
public:
    explicit TerminationWatcher(QObject *parent = nullptr);
    ~TerminationWatcher() override;

    // "SIGTERM" for 15 and so on.
    static QString SignalName(int signalNumber);

signals:
    void terminationRequested(const QString &signalName);

private:
    void readSignal();
    QSocketNotifier *FNotifier = nullptr;
};

} // namespace vireth
