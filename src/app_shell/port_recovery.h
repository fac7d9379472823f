#pragma once
// The timing port comes back by itself. When its device vanishes (a USB adapter pulled, a cable
// unplugged) the port has closed itself; from then on the same COM port is opened again once a second,
// with the settings it had, until it opens or the operator chooses another port. Losing and regaining it
// are logged once each and shown on the main page for as long as the port is missing, because results
// stop while it is. A network link (a serial-to-Ethernet converter) is treated alike: a connection that
// failed or dropped is made again once a second, and the attempts that fail meanwhile are not logged again.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

namespace vireth {

class TKXComThread;

class PortRecovery : public QObject {
    Q_OBJECT
public:
    using LogLine = std::function<void(const QString &line)>;
    // Shows text on the main page until the next call; an empty text removes it.
    using ShowAlert = std::function<void(const QString &text)>;

    static constexpr int RetryIntervalMs = 1000;

    PortRecovery(LogLine log, ShowAlert alert, QObject *parent = nullptr);

    // The device behind port went away (its OnPortLost): start opening it again. Another loss of the
    // same link while waiting for it (a reconnect that failed) changes nothing.
    void PortLost(TKXComThread &port, const QString &reason);
    // The network link's connection was made (its OnLinkOpened): when it is the one waited for, it is back.
    void LinkOpened(TKXComThread &port);
    // The operator chose a port (or none), or the port is going away: stop waiting for the lost one.
    void Stop();

    bool Waiting() const { return m_timer.isActive(); }
    // How long the last reopening took after the loss, in milliseconds (-1 before the first).
    qint64 LastOutageMs() const { return m_lastOutageMs; }

    // The texts, as the log and the main page show them; linkName is "COM5" or "192.168.1.50:4001".
    static QString LostLine(const QString &linkName, bool network, const QString &reason);
    static QString ReopenedLine(const QString &linkName, bool network);
    static QString AlertText(const QString &linkName);

private:
    void retry();
    void reopened();

    LogLine m_log;
    ShowAlert m_alert;
    QPointer<TKXComThread> m_port;
    QString m_portName;
    bool m_network = false;
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_lastOutageMs = -1;
};

} // namespace vireth
