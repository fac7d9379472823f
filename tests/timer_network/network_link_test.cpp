// TNetworkLink on the loopback against a listening socket of the test's own: connecting never waits,
// each way of failing ends in one OnLost with the reason, and the bytes a converter sent just before it
// closed are not lost.

#include "timer_network/network_link.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#ifndef Q_OS_WIN
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif
#include <memory>

namespace vireth {
namespace {

void EnsureApplication() {
    static int argc = 1;
    static char name[] = "timer_network_test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

bool WaitFor(const std::function<bool()> &done, int timeoutMs = 8000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A port on the loopback where nothing listens (it was free a moment ago).
int ClosedPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const int port = probe.serverPort();
    probe.close();
    return port;
}

class NetworkLink : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        link.OnConnected = [this] { ++connected; };
        link.OnRxChar = [this] { received += link.ReadAll(); };
        link.OnLost = [this](const QString &reason) { lost << reason; };
    }
    // The converter's side: listens, and hands over the connection of the link.
    void Listen() {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        link.SetTarget(QStringLiteral("127.0.0.1"), server.serverPort());
    }
    QTcpSocket *Accept() {
        if (!WaitFor([&] { return server.hasPendingConnections(); }))
            return nullptr;
        return server.nextPendingConnection();
    }

    QTcpServer server;
    TNetworkLink link;
    int connected = 0;
    QByteArray received;
    QStringList lost;
};

TEST_F(NetworkLink, ConnectsWithoutWaitingAndCarriesBytesBothWays) {
    Listen();
    link.Connect();
    // Nothing is known yet when Connect returns: the answer comes through the event loop.
    EXPECT_EQ(connected, 0);
    EXPECT_TRUE(link.Connecting() || link.Connected());
    QTcpSocket *converter = Accept();
    ASSERT_NE(converter, nullptr);
    ASSERT_TRUE(WaitFor([&] { return connected == 1; }));
    EXPECT_TRUE(link.Connected());
    EXPECT_EQ(link.Name(), QStringLiteral("127.0.0.1:%1").arg(server.serverPort()));

    converter->write(" 42C    12:34:");
    converter->flush();
    ASSERT_TRUE(WaitFor([&] { return received.size() == 14; }));
    converter->write("56.789 7\r");
    ASSERT_TRUE(WaitFor([&] { return received == " 42C    12:34:56.789 7\r"; }));

    EXPECT_TRUE(link.Write("ACK\r"));
    ASSERT_TRUE(WaitFor([&] { return converter->bytesAvailable() >= 4; }));
    EXPECT_EQ(converter->readAll(), QByteArray("ACK\r"));

    // Closing is the program's own doing: no loss to report.
    link.Close();
    EXPECT_FALSE(link.Connected());
    ASSERT_TRUE(WaitFor([&] { return converter->state() == QAbstractSocket::UnconnectedState; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(lost.isEmpty());
    EXPECT_FALSE(link.Write("x"));
}

TEST_F(NetworkLink, EachFailedAttemptIsReportedOnceWithItsReasonAndCanBeRetried) {
    const struct {
        const char *what;
        QString host;
        int port;
        const char *reason;
    } cases[] = {
        {"nothing listens", QStringLiteral("127.0.0.1"), ClosedPort(), "connection refused"},
        {"the name never resolves", QStringLiteral("converter.invalid"), 4001,
         "the host name converter.invalid does not resolve"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        lost.clear();
        link.SetTarget(c.host, c.port);
        for (int attempt = 1; attempt <= 2; ++attempt) {
            link.Connect();
            ASSERT_TRUE(WaitFor([&] { return lost.size() == attempt; }));
            EXPECT_EQ(lost.last(), QString::fromUtf8(c.reason));
            EXPECT_FALSE(link.Connected());
            EXPECT_FALSE(link.Connecting());
        }
        // Nothing more comes of those attempts.
        QElapsedTimer quiet;
        quiet.start();
        WaitFor([&] { return quiet.elapsed() > 200; });
        EXPECT_EQ(lost.size(), 2);
        EXPECT_EQ(connected, 0);
    }
}

TEST_F(NetworkLink, TheLastBytesBeforeTheConverterClosesAreReadBeforeTheLoss) {
    Listen();
    link.Connect();
    QTcpSocket *converter = Accept();
    ASSERT_NE(converter, nullptr);
    ASSERT_TRUE(WaitFor([&] { return connected == 1; }));
    const QByteArray last(" 42C    12:34:56.789 7\r");
    converter->write(last);
    converter->disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] { return !lost.isEmpty(); }));
    EXPECT_EQ(received, last);
    EXPECT_EQ(lost, QStringList{QStringLiteral("the converter closed the connection")});
    EXPECT_FALSE(link.Connected());

    // The converter is back: the same link connects again.
    link.Connect();
    QTcpSocket *again = Accept();
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(WaitFor([&] { return connected == 2; }));
    again->write("A  1     00:00:00.000 1\r");
    ASSERT_TRUE(WaitFor([&] { return received.endsWith("00:00:00.000 1\r"); }));
    EXPECT_EQ(lost.size(), 1);
}

#ifndef Q_OS_WIN
// A listening socket on the loopback whose queue is full and that accepts nobody: the kernel drops further
// connection requests unanswered, as for a converter that vanished from the network.
class Unanswering {
public:
    Unanswering() {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), size) != 0 ||
            ::listen(m_listener, 0) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
        for (int &filler : m_fillers) {
            filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr *>(&address), size);
        }
    }
    ~Unanswering() {
        for (const int fd : m_fillers)
            if (fd >= 0)
                ::close(fd);
        if (m_listener >= 0)
            ::close(m_listener);
    }
    int port() const { return m_port; }

private:
    int m_listener = -1;
    int m_fillers[3] = {-1, -1, -1};
    int m_port = 0;
};

TEST_F(NetworkLink, AnAttemptNobodyAnswersEndsAfterThreeSecondsWhileTheEventLoopTurns) {
    Unanswering converter;
    ASSERT_NE(converter.port(), 0);
    QElapsedTimer settle;
    settle.start();
    WaitFor([&] { return settle.elapsed() > 200; });

    link.SetTarget(QStringLiteral("127.0.0.1"), converter.port());
    int ticks = 0;
    qint64 longestGapMs = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGapMs = std::max(longestGapMs, sinceTick.restart());
        ++ticks;
    });
    QElapsedTimer attempt;
    attempt.start();
    sinceTick.start();
    ticker.start(10);
    link.Connect();
    ASSERT_TRUE(WaitFor([&] { return !lost.isEmpty(); }, 10000));
    const qint64 tookMs = attempt.elapsed();
    ticker.stop();
    EXPECT_EQ(lost, QStringList{QStringLiteral("no answer within 3 s")});
    // (A coarse timer may fire up to 5 % early.)
    EXPECT_GE(tookMs, TNetworkLink::ConnectTimeoutMs * 9 / 10);
    EXPECT_LT(tookMs, TNetworkLink::ConnectTimeoutMs + 3000);
    // The attempt never held up the event loop (a blocking connect would stop it for the whole 3 s;
    // the bound leaves room for a loaded machine).
    EXPECT_GT(ticks, 50);
    EXPECT_LT(longestGapMs, 500);
    EXPECT_EQ(connected, 0);
}
#endif

} // namespace
} // namespace vireth
