/*
 * Opens a serial device or a pseudo-terminal pair, puts it in raw mode and sends bytes through it,
 * waiting when the reader is slow. One of the two open calls has to succeed before writeAll and
 * drain, which work on the descriptors it stored. m_slave stays -1 for a serial device, and drain
 * chooses its way of waiting by that.
 */
#include "sim_device.h"

#include <QElapsedTimer>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace vireth::sim {

namespace {

speed_t speedFor(int baud) {
    static const std::array<std::pair<int, speed_t>, 19> table{{
        {50, B50},         {75, B75},         {110, B110},       {150, B150},         {300, B300},
        {600, B600},       {1200, B1200},     {1800, B1800},     {2400, B2400},       {4800, B4800},
        {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},     {115200, B115200},
        {230400, B230400}, {460800, B460800}, {921600, B921600}, {1000000, B1000000},
    }};
    for (const auto &[value, speed] : table)
        if (value == baud)
            return speed;
    // B0 doubles as "not in the table": openPort refuses it, while makeRaw takes it as "leave the
    // speed alone".
    return B0;
}

bool makeRaw(int fd, speed_t speed) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return false;
    cfmakeraw(&tio);
    // CLOCAL ignores the modem control lines, so a cable without carrier detect still works.
    tio.c_cflag |= CLOCAL | CREAD;
    if (speed != B0) {
        cfsetispeed(&tio, speed);
        cfsetospeed(&tio, speed);
    }
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

} // namespace

SimDevice::~SimDevice() {
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_slave >= 0)
        ::close(m_slave);
}

QString SimDevice::openPort(const QString &device, int baud) {
    const speed_t speed = speedFor(baud);
    if (speed == B0)
        return QStringLiteral("unsupported baud rate %1").arg(baud);
    // O_NONBLOCK keeps a full output buffer from blocking write, so writeAll can go on checking
    // stop.
    m_fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return QStringLiteral("cannot open %1: %2").arg(device, QString::fromLocal8Bit(std::strerror(errno)));
    if (!makeRaw(m_fd, speed))
        return QStringLiteral("cannot set up %1: %2")
            .arg(device, QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

QString SimDevice::openPty() {
    char name[256] = {};
    if (openpty(&m_fd, &m_slave, name, nullptr, nullptr) != 0)
        return QStringLiteral("cannot make a pseudo-terminal: %1")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    // Without raw mode the terminal layer would echo the bytes back and turn carriage returns into
    // line feeds.
    makeRaw(m_slave, B0);
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    m_slavePath = QString::fromLocal8Bit(name);
    return {};
}

bool SimDevice::writeAll(const char *data, qsizetype size, const volatile int &stop) {
    qsizetype done = 0;
    while (done < size) {
        if (stop)
            return false;
        // A write may take only part: if 10 of 23 bytes go out, the next round sends 13 from
        // offset 10.
        const ssize_t n = ::write(m_fd, data + done, static_cast<size_t>(size - done));
        if (n > 0) {
            done += n;
            continue;
        }
        // A full buffer or an interrupted call falls through to the poll, whose 100 ms limit lets
        // stop be noticed.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        // The reader is behind: wait for room rather than drop anything.
        pollfd p{m_fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
    }
    return true;
}

void SimDevice::drain(int timeoutMs, const volatile int &stop) {
    QElapsedTimer timer;
    timer.start();
    if (m_slave < 0) {
        ::tcdrain(m_fd);
        return;
    }
    // What the slave side still holds has not been read by the program under test.
    while (!stop && timer.elapsed() < timeoutMs) {
        int pending = 0;
        if (::ioctl(m_slave, FIONREAD, &pending) != 0 || pending == 0)
            return;
        ::usleep(5000);
    }
}

} // namespace vireth::sim
