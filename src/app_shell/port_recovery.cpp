/*
 * Keeps trying to reopen a lost serial port from a timer on the Qt event loop. PortLost remembers
 * the port, reports the loss and starts the timer; each tick runs retry, which ends the wait on
 * success, while Stop ends it early. The timer being active is itself the waiting state.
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

QString PortRecovery::LostLine(const QString &portName, const QString &reason) {
    return QStringLiteral("Comport %1 lost (%2), reopening it every second").arg(portName, reason);
}

QString PortRecovery::ReopenedLine(const QString &portName) {
    return QStringLiteral("Comport %1 reopened").arg(portName);
}

QString PortRecovery::AlertText(const QString &portName) {
    return QStringLiteral("%1 lost").arg(portName);
}

void PortRecovery::PortLost(TKXComThread &port, const QString &reason) {
    m_port = &port;
    m_portName = QStringLiteral("COM%1").arg(port.Port());
    m_since.start();
    if (m_log)
        m_log(LostLine(m_portName, reason.isEmpty() ? QStringLiteral("no reason given") : reason));
    if (m_alert)
        m_alert(AlertText(m_portName));
    m_timer.start();
}

void PortRecovery::Stop() {
    const bool waiting = m_timer.isActive();
    m_timer.stop();
    m_port = nullptr;
    // The alert is cleared only if a wait was running, so a Stop with nothing lost leaves the
    // page's text alone.
    if (waiting && m_alert)
        m_alert(QString());
}

void PortRecovery::retry() {
    // m_port is a QPointer and turns null when the port object is destroyed; Stop then also takes
    // the alert down.
    if (!m_port) {
        Stop();
        return;
    }
    // A port that is already open again is not opened a second time; it goes straight to the
    // success steps.
    if (!m_port->ok()) {
        try {
            m_port->OpenPort();
        } catch (const std::exception &) {
            // Not back yet (the failure is the silent abort); the next tick tries again.
            return;
        }
    }
    if (!m_port->ok())
        return;
    m_timer.stop();
    m_lastOutageMs = m_since.elapsed();
    m_port = nullptr;
    if (m_log)
        m_log(ReopenedLine(m_portName));
    if (m_alert)
        m_alert(QString());
}

} // namespace vireth
