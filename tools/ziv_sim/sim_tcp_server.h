#pragma once
// ziv-sim as a serial-to-Ethernet converter in its "TCP server" mode: it listens on a TCP port and
// hands what the device sends to one client at a time, the next client waiting until the first is gone.

#include <QString>

#include <memory>

class QTcpServer;
class QTcpSocket;

namespace vireth::sim {

class SimTcpServer {
public:
    SimTcpServer();
    ~SimTcpServer();
    SimTcpServer(const SimTcpServer &) = delete;
    SimTcpServer &operator=(const SimTcpServer &) = delete;

    // Listens on address (an IP literal) and port (0: any free one); an error text, empty on success.
    QString listen(const QString &address, int port);
    // "address:port" as listened on.
    QString where() const;
    // Waits for the next client until stop becomes set; its peer's "address:port", empty on a stop.
    QString accept(const volatile int &stop);
    // Writes all bytes to the client unless stop becomes set; false when the client is gone or on a stop.
    bool writeAll(const char *data, qsizetype size, const volatile int &stop);
    // Waits (at most timeoutMs) until what was written has left for the client.
    void drain(int timeoutMs, const volatile int &stop);
    // Whether the client is still there (it may have closed its end meanwhile).
    bool clientConnected();
    void closeClient();

private:
    std::unique_ptr<QTcpServer> m_server;
    std::unique_ptr<QTcpSocket> m_client;
};

} // namespace vireth::sim
