#include "timer_network/network_link.h"

#include "timer_network/keep_alive.h"
#include "timer_network/timer_address.h"

#include <QTcpSocket>

namespace vireth {

namespace {

QString ReasonFor(QAbstractSocket::SocketError error, const QString &host, const QString &text) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("connection refused");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("the host name %1 does not resolve").arg(host);
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("the converter closed the connection");
    default:
        return text;
    }
}

} // namespace

TNetworkLink::TNetworkLink(QObject *parent) : QObject(parent), m_socket(new QTcpSocket(this)) {
    m_connectTimer.setSingleShot(true);
    m_connectTimer.setInterval(ConnectTimeoutMs);
    connect(&m_connectTimer, &QTimer::timeout, this,
            [this] { fail(QStringLiteral("no answer within %1 s").arg(ConnectTimeoutMs / 1000)); });
    connect(m_socket, &QTcpSocket::connected, this, &TNetworkLink::onConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &TNetworkLink::onReadyRead);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &TNetworkLink::onBytesWritten);
    connect(m_socket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) { onError(static_cast<int>(error)); });
}

TNetworkLink::~TNetworkLink() {
    // The socket is a child and outlives this part of the object: it must not call back into it.
    disconnect(m_socket, nullptr, this, nullptr);
    m_socket->abort();
}

void TNetworkLink::SetTarget(const QString &host, int port) {
    if (host == m_host && port == m_port)
        return;
    Close();
    m_host = host;
    m_port = port;
}

QString TNetworkLink::Name() const {
    return TimerAddressText(m_host, m_port);
}

void TNetworkLink::Connect() {
    // While a loss is being reported the old connection is not over yet: its last bytes and its OnLost
    // come first.
    if (m_failing || m_socket->state() != QAbstractSocket::UnconnectedState)
        return;
    ++m_generation;
    m_failing = false;
    m_rxPending = false;
    m_txPending = false;
    m_connectTimer.start();
    // Host names are looked up on a thread of Qt's; an address literal is used as it is.
    m_socket->connectToHost(m_host, static_cast<quint16>(m_port));
}

void TNetworkLink::Close() {
    // Aborted first: whatever the socket reports while it closes belongs to the connection being ended.
    m_socket->abort();
    ++m_generation;
    m_connectTimer.stop();
    m_failing = false;
    m_rxPending = false;
    m_txPending = false;
}

bool TNetworkLink::Connected() const {
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

bool TNetworkLink::Connecting() const {
    return m_socket->state() == QAbstractSocket::HostLookupState ||
           m_socket->state() == QAbstractSocket::ConnectingState;
}

QByteArray TNetworkLink::ReadAll() {
    return m_socket->readAll();
}

bool TNetworkLink::Write(const QByteArray &bytes) {
    if (!Connected())
        return false;
    return m_socket->write(bytes) == bytes.size();
}

void TNetworkLink::onConnected() {
    m_connectTimer.stop();
    m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    // A display-board line is a few dozen bytes: each one goes at once, not gathered with the next.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    SetKeepAliveTiming(m_socket->socketDescriptor());
    laterForThisConnection([this] {
        if (Connected() && OnConnected)
            OnConnected();
    });
}

void TNetworkLink::onReadyRead() {
    if (m_rxPending)
        return;
    m_rxPending = true;
    laterForThisConnection([this] {
        m_rxPending = false;
        // The poll of the timing component may have read them since this was queued.
        if (m_socket->bytesAvailable() > 0 && OnRxChar)
            OnRxChar();
    });
}

void TNetworkLink::onBytesWritten() {
    if (m_txPending || m_socket->bytesToWrite() > 0)
        return;
    m_txPending = true;
    laterForThisConnection([this] {
        m_txPending = false;
        if (Connected() && m_socket->bytesToWrite() == 0 && OnTxEmpty)
            OnTxEmpty();
    });
}

void TNetworkLink::onError(int error) {
    const auto code = static_cast<QAbstractSocket::SocketError>(error);
    fail(ReasonFor(code, m_host, m_socket->errorString()));
}

void TNetworkLink::fail(const QString &reason) {
    if (m_failing)
        return;
    m_failing = true;
    m_connectTimer.stop();
    laterForThisConnection([this, reason] {
        const quint64 generation = m_generation;
        // The last bytes before the converter went away are still in the socket: they are read and
        // handled before the link closes, so the line they finish is not lost.
        if (m_socket->bytesAvailable() > 0 && OnRxChar)
            OnRxChar();
        // Handling them may have closed or reopened the link.
        if (generation != m_generation)
            return;
        m_socket->abort();
        ++m_generation;
        m_connectTimer.stop();
        m_failing = false;
        if (OnLost)
            OnLost(reason);
    });
}

void TNetworkLink::laterForThisConnection(std::function<void()> call) {
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation, call = std::move(call)] {
            if (generation == m_generation)
                call();
        },
        Qt::QueuedConnection);
}

} // namespace vireth
