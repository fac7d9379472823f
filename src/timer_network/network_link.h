#pragma once
// TNetworkLink: the timer's line over TCP, as a client of a serial-to-Ethernet converter in its "TCP
// server" mode (or of a PC that forwards the line). Connecting never waits: Connect() returns at once and
// the answer comes through the events, after at most ConnectTimeoutMs. A refused or failed attempt, and a
// connection that drops or stops answering keep-alive probes, end the same way: the link is closed and
// OnLost tells why, once. Events are raised from the event loop, never from inside the socket's own
// notification, so a handler may wait, close the link or throw.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QTcpSocket;

namespace vireth {

class TNetworkLink : public QObject {
    Q_OBJECT
public:
    using TNotify = std::function<void()>;
    using TLost = std::function<void(const QString &reason)>;

    static constexpr int ConnectTimeoutMs = 3000;

    explicit TNetworkLink(QObject *parent = nullptr);
    ~TNetworkLink() override;

    // Takes effect with the next Connect(); a connection that is open or being made is closed first.
    void SetTarget(const QString &host, int port);
    const QString &Host() const { return m_host; }
    int Port() const { return m_port; }
    // "host:port" (see TimerAddressText).
    QString Name() const;

    // Starts connecting to the target unless the link is connected or connecting. Never blocks.
    void Connect();
    // Closes the link without an OnLost.
    void Close();
    bool Connected() const;
    bool Connecting() const;

    // What has arrived so far, possibly nothing.
    QByteArray ReadAll();
    // Queues the bytes for sending; false when the link is not connected.
    bool Write(const QByteArray &bytes);

    TNotify OnConnected;
    TNotify OnRxChar;
    TNotify OnTxEmpty;
    TLost OnLost;

private:
    void onConnected();
    void onReadyRead();
    void onBytesWritten();
    void onError(int error);
    void fail(const QString &reason);
    // Runs call from the event loop, unless the link was connected again or closed meanwhile.
    void laterForThisConnection(std::function<void()> call);

    QTcpSocket *m_socket;
    QTimer m_connectTimer;
    QString m_host;
    int m_port = 0;
    // An attempt or connection is being reported lost: further errors of the same socket are echoes.
    bool m_failing = false;
    bool m_rxPending = false;
    bool m_txPending = false;
    // Counts Connect() and Close(): events queued for an earlier connection are dropped.
    quint64 m_generation = 0;
};

} // namespace vireth
