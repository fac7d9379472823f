#pragma once
// The sending side of ziv-sim: a serial device opened raw at a baud rate, or a pseudo-terminal pair made
// here (the slave side is what the program under test opens).

#include <QString>

namespace vireth::sim {

class SimDevice {
public:
    SimDevice() = default;
    ~SimDevice();
    SimDevice(const SimDevice &) = delete;
    SimDevice &operator=(const SimDevice &) = delete;

    // Both return an error text, empty on success.
    QString openPort(const QString &device, int baud);
    QString openPty();

    const QString &slavePath() const { return m_slavePath; }
    // Writes all bytes unless stop becomes set; returns false on a write error or a stop.
    bool writeAll(const char *data, qsizetype size, const volatile int &stop);
    // Waits (at most timeoutMs) until the other side has read what was written.
    void drain(int timeoutMs, const volatile int &stop);

private:
    int m_fd = -1;
    int m_slave = -1; // kept open so that writes never meet a side without a reader
    QString m_slavePath;
};

} // namespace vireth::sim
