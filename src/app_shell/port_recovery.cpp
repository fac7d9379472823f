/*
 * Keeps trying to reopen a lost port on a timer and reports the loss and the return through two
 * callbacks. PortLost remembers the port and starts the timer, and each tick has retry() call
 * OpenPort. Success arrives either there, when the port is ok at once, or later through
 * LinkOpened; both end in reopened(). The running timer is itself the waiting state, so stopping
 * it ends the wait.
 */
#include "app_shell/port_recovery.h"

#include "timing_link/KXCom.h"

#include <exception>

namespace vireth {

PortRecovery::PortRecovery(LogLine log, ShowAlert alert, QObject *parent)
    : QObject(parent), m_log(std::move(log)), m_alert(std::move(alert)) {
    m_timer.setInterval(RetryIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &PortRecovery::retry);
}

QString PortRecovery::LostLine(const QString &linkName, bool network, const QString &reason) {
    if (network)
        return QStringLiteral("Timer connection %1 lost (%2), reconnecting every second")
            .arg(linkName, reason);
    return QStringLiteral("Comport %1 lost (%2), reopening it every second").arg(linkName, reason);
}

QString PortRecovery::ReopenedLine(const QString &linkName, bool network) {
    return (network ? QStringLiteral("Timer connection %1 reopened") : QStringLiteral("Comport %1 reopened"))
        .arg(linkName);
}

QString PortRecovery::AlertText(const QString &portName) {
    return QStringLiteral("%1 lost").arg(portName);
}

void PortRecovery::PortLost(TKXComThread &port, const QString &reason) {
    // A repeated loss must not restart m_since: lost at 0 s, failing at 1 s and 2 s, back at 3 s
    // counts as about 3000 ms. Another port or link name replaces the one waited for.
    if (Waiting() && m_port == &port && m_portName == port.LinkName())
        return;
    m_port = &port;
    m_portName = port.LinkName();
    m_network = port.NetworkLink();
    m_since.start();
    if (m_log)
        m_log(LostLine(m_portName, m_network, reason.isEmpty() ? QStringLiteral("no reason given") : reason));
    if (m_alert)
        m_alert(AlertText(m_portName));
    m_timer.start();
}

void PortRecovery::Stop() {
    // Read before the timer stops, so that the alert is cleared only if a loss was being shown.
    const bool waiting = m_timer.isActive();
    m_timer.stop();
    m_port = nullptr;
    if (waiting && m_alert)
        m_alert(QString());
}

void PortRecovery::retry() {
    // The QPointer turns null when the port object is destroyed; there is then nothing left to
    // reopen.
    if (!m_port) {
        Stop();
        return;
    }
    // A network attempt still under way (at most its connect timeout) is left to finish.
    if (!m_port->ok() && !m_port->Connecting()) {
        try {
            m_port->OpenPort();
        } catch (const std::exception &) {
            // Not back yet (the failure is the silent abort); the next tick tries again.
            return;
        }
    }
    if (m_port->ok())
        reopened();
}

void PortRecovery::LinkOpened(TKXComThread &port) {
    if (Waiting() && m_port == &port)
        reopened();
}

void PortRecovery::reopened() {
    m_timer.stop();
    m_lastOutageMs = m_since.elapsed();
    m_port = nullptr;
    if (m_log)
        m_log(ReopenedLine(m_portName, m_network));
    if (m_alert)
        m_alert(QString());
}

} // namespace vireth
