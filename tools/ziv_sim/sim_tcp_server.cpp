/*
 * Serves one TCP client at a time through blocking waits, so no Qt event loop has to run. listen
 * comes first and once; then each round goes through accept, writeAll, drain and closeClient, all
 * working on the client that accept stored. Without a client, writeAll returns false and drain
 * returns at once. Waits for clients and for writing run in short steps, with the caller's stop
 * flag checked in between.
 */
#include "sim_tcp_server.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace vireth::sim {

namespace {
// The steps in which the waits below look at the stop flag.
constexpr int kStepMs = 50;
} // namespace

SimTcpServer::SimTcpServer() : m_server(std::make_unique<QTcpServer>()) {}

SimTcpServer::~SimTcpServer() {
    closeClient();
}

QString SimTcpServer::listen(const QString &address, int port) {
    QHostAddress host;
    if (!host.setAddress(address))
        return QStringLiteral("%1 is not an IP address").arg(address);
    // One client at a time: the next one waits in the queue of the listening socket.
    m_server->setMaxPendingConnections(1);
    // The cast relies on the caller for a port from 0 to 65535.
    if (!m_server->listen(host, static_cast<quint16>(port)))
        return QStringLiteral("cannot listen on %1:%2: %3")
            .arg(address)
            .arg(port)
            .arg(m_server->errorString());
    return {};
}

QString SimTcpServer::where() const {
    const QHostAddress address = m_server->serverAddress();
    // An IPv6 address has colons itself, so it is put in brackets: [::1]:4001.
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
                             : address.toString();
    return host + QLatin1Char(':') + QString::number(m_server->serverPort());
}

QString SimTcpServer::accept(const volatile int &stop) {
    closeClient();
    while (!stop) {
        if (!m_server->waitForNewConnection(kStepMs))
            continue;
        m_client.reset(m_server->nextPendingConnection());
        if (!m_client)
            continue;
        // QTcpServer makes itself the parent of the socket; without this both it and m_client
        // would own it.
        m_client->setParent(nullptr);
        m_client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return m_client->peerAddress().toString() + QLatin1Char(':') + QString::number(m_client->peerPort());
    }
    return {};
}

bool SimTcpServer::writeAll(const char *data, qsizetype size, const volatile int &stop) {
    if (!clientConnected() || stop)
        return false;
    if (m_client->write(data, size) != size)
        return false;
    while (m_client->bytesToWrite() > 0) {
        if (stop || !clientConnected())
            return false;
        m_client->waitForBytesWritten(kStepMs);
    }
    // The last bytes may have gone out just as the client closed, so the connection is checked
    // once more.
    return clientConnected();
}

void SimTcpServer::drain(int timeoutMs, const volatile int &stop) {
    QElapsedTimer timer;
    timer.start();
    while (m_client && m_client->bytesToWrite() > 0 && !stop && timer.elapsed() < timeoutMs)
        m_client->waitForBytesWritten(kStepMs);
}

bool SimTcpServer::clientConnected() {
    if (!m_client)
        return false;
    // Reads (and drops) whatever the client sent, so that its closing is noticed.
    m_client->waitForReadyRead(0);
    m_client->readAll();
    return m_client->state() == QAbstractSocket::ConnectedState;
}

void SimTcpServer::closeClient() {
    if (!m_client)
        return;
    m_client->disconnectFromHost();
    // The socket may already be unconnected here, and waiting for a disconnect is only valid
    // before that.
    if (m_client->state() != QAbstractSocket::UnconnectedState)
        m_client->waitForDisconnected(500);
    m_client.reset();
}

} // namespace vireth::sim
