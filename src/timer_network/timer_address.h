#pragma once
// Where the timer's converter is: a host (a name, an IPv4 or an IPv6 literal) and a TCP port, as the
// operator types them on the settings page or a tool takes them on its command line. A mistyped address
// is refused with the reason before anything is connected.

#include <QString>

namespace vireth {

struct TimerAddress {
    QString host;
    int port = 0;
};

// Empty when host and port can be connected to; else why not, as the settings page shows it.
QString TimerAddressProblem(const QString &host, int port);
// The port as typed: a number from 1 to 65535, else the problem (empty text, letters, out of range).
QString TimerPortProblem(const QString &portText, int &port);

// "host:port", with an IPv6 literal in brackets ("[::1]:4001"), as logs and the alert strip name the link.
QString TimerAddressText(const QString &host, int port);

// "HOST:PORT" or "[IPV6]:PORT" (a tool's argument); empty on success, else the problem.
QString ParseTimerAddress(const QString &text, TimerAddress &address);

} // namespace vireth
