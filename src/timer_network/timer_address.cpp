/*
 * Checks, splits and formats the address of the timer's converter, without touching the network.
 * ParseTimerAddress cuts the text into host and port and hands them to the same two checks that
 * can be called on their own. Each check returns an empty string on success and otherwise the
 * message to show; nothing is kept between calls.
 */
#include "timer_network/timer_address.h"

#include <QHostAddress>

namespace vireth {

namespace {

// A host name as resolvers take it: labels of letters, digits and hyphens (underscores occur on venue
// networks), separated by dots, no label empty or longer than 63, at most 253 characters in all.
bool IsHostName(const QString &host) {
    if (host.size() > 253)
        return false;
    // One trailing dot is dropped, so "timer.local." gives two labels, while "timer.." still
    // leaves an empty one and is refused.
    const QStringList labels = host.endsWith(QLatin1Char('.')) ? host.chopped(1).split(QLatin1Char('.'))
                                                               : host.split(QLatin1Char('.'));
    for (const QString &label : labels) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith(QLatin1Char('-')) ||
            label.endsWith(QLatin1Char('-')))
            return false;
        for (const QChar c : label) {
            // isLetterOrNumber also accepts letters such as é, hence the separate ASCII test.
            const bool ascii = c.unicode() < 128;
            if (!ascii || !(c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')))
                return false;
        }
    }
    return true;
}

} // namespace

QString TimerAddressProblem(const QString &host, int port) {
    if (host.trimmed().isEmpty())
        return QStringLiteral("No host given");
    if (host.contains(QStringLiteral("://")))
        return QStringLiteral("Give the host alone, without \"tcp://\" or another scheme");
    if (host.contains(QLatin1Char(' ')) || host != host.trimmed())
        return QStringLiteral("A host has no spaces");
    QHostAddress literal;
    // An IPv6 literal can pass only through QHostAddress, because IsHostName refuses colons.
    if (!literal.setAddress(host) && !IsHostName(host))
        return QStringLiteral("\"%1\" is not a host name or an IP address").arg(host);
    if (port < 1 || port > 65535)
        return QStringLiteral("The TCP port must be from 1 to 65535");
    return {};
}

QString TimerPortProblem(const QString &portText, int &port) {
    bool ok = false;
    const int value = portText.trimmed().toInt(&ok, 10);
    if (!ok || value < 1 || value > 65535)
        return QStringLiteral("The TCP port must be from 1 to 65535");
    // Written only on success; after a problem the caller's port keeps its old value.
    port = value;
    return {};
}

QString TimerAddressText(const QString &host, int port) {
    const bool ipv6 = host.contains(QLatin1Char(':'));
    return (ipv6 ? QLatin1Char('[') + host + QLatin1Char(']') : host) + QLatin1Char(':') +
           QString::number(port);
}

QString ParseTimerAddress(const QString &text, TimerAddress &address) {
    QString host;
    QString portText;
    if (text.startsWith(QLatin1Char('['))) {
        // For "[::1]:4001" close is 4, so the host is "::1" and the port text starts at 6.
        const qsizetype close = text.indexOf(QStringLiteral("]:"));
        if (close < 0)
            return QStringLiteral("Give an IPv6 address as [ADDRESS]:PORT");
        host = text.mid(1, close - 1);
        portText = text.mid(close + 2);
    } else {
        const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
        // A second colon means an IPv6 literal without brackets, where the start of the port would
        // be ambiguous.
        if (colon < 0 || text.indexOf(QLatin1Char(':')) != colon)
            return QStringLiteral("Give the address as HOST:PORT");
        host = text.left(colon);
        portText = text.mid(colon + 1);
    }
    int port = 0;
    const QString portProblem = TimerPortProblem(portText, port);
    // A bad port goes in as 0, which the range check refuses with the same message. A faulty host
    // is therefore reported first when both are wrong.
    const QString problem = TimerAddressProblem(host, portProblem.isEmpty() ? port : 0);
    if (!problem.isEmpty())
        return problem;
    address = {host, port};
    return {};
}

} // namespace vireth
