/*
 * Gives a test both ends of a pseudo-terminal in place of a serial line, and a folder that maps
 * port numbers to devices. The test writes and reads at the master, and the slave can be opened by
 * its path. PortMapFolder redirects VIRETH_PORT_DIR for as long as it lives, then restores the
 * earlier state.
 */
#include "support_pty.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace vireth::test {

PtyPair::PtyPair() {
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    // Raw on both sides: no line-ending translation, no echo.
    termios tio{};
    if (tcgetattr(m_slave, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(m_slave, TCSANOW, &tio);
    }
    m_slavePath = QString::fromLocal8Bit(name);
}

PtyPair::~PtyPair() {
    closeMaster();
    if (m_slave >= 0)
        ::close(m_slave);
}

bool PtyPair::write(const QByteArray &bytes) {
    qsizetype done = 0;
    while (m_master >= 0 && done < bytes.size()) {
        const ssize_t n =
            ::write(m_master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                // A full terminal buffer empties only when the other side reads, which may need
                // this thread's event loop.
                QCoreApplication::processEvents();
                continue;
            }
            return false;
        }
        done += n;
    }
    return done == bytes.size();
}

QByteArray PtyPair::read(int timeoutMs) {
    QByteArray out;
    if (m_master < 0)
        return out;
    // The timeout covers only the wait for the first bytes; after that, read takes what is already
    // there and stops at the first gap.
    pollfd p{m_master, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0)
        return out;
    char buffer[4096];
    for (;;) {
        pollfd q{m_master, POLLIN, 0};
        if (::poll(&q, 1, 0) <= 0)
            break;
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        out.append(buffer, n);
    }
    return out;
}

void PtyPair::closeMaster() {
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

PortMapFolder::PortMapFolder() {
    // qgetenv alone cannot tell an unset variable from an empty one.
    m_hadPrevious = qEnvironmentVariableIsSet("VIRETH_PORT_DIR");
    m_previous = qgetenv("VIRETH_PORT_DIR");
    qputenv("VIRETH_PORT_DIR", m_dir.path().toLocal8Bit());
}

PortMapFolder::~PortMapFolder() {
    if (m_hadPrevious)
        qputenv("VIRETH_PORT_DIR", m_previous);
    else
        qunsetenv("VIRETH_PORT_DIR");
}

bool PortMapFolder::map(int number, const QString &target) {
    return QFile::link(target, m_dir.path() + QStringLiteral("/com%1").arg(number));
}

} // namespace vireth::test
