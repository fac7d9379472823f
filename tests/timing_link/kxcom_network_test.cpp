// TKXComThread over the network link, on the loopback against a listening socket of the test's own: the
// connection's bytes take the serial port's road (journal, capture file, framers), the file sender writes
// to the connection, and a converter that goes away is a lost port that the same component connects to
// again.

#include "support_events.h"
#include "support_pty.h"

#include "timing_link/KXCom.h"
#include "timing_link/timing_event_format.h"
#include "timing_link/timing_journal.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace vireth;
using vireth::test::EventLog;
using vireth::test::PumpFor;
using vireth::test::WaitFor;

namespace {

// 23 bytes with the closing carriage return; left(9) and mid(9) below cut it inside the time,
// after " 42C    1".
const QByteArray kLine(" 42C    12:34:56.789 7\r");
// The time becomes 452967890 in units of 1/10000 s: 45296 seconds times 10000, plus 789 ms times
// 10. kLine must stay defined above this line, since its bytes are used during static
// initialisation.
const QByteArray kLineEvent =
    FormatZIVEvent(' ', 42, 'C', vireth::test::clockTime(12, 34, 56, 789), 7, kLine.constData());

class KXComNetwork : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureApplication();
        // Port 0 lets the system pick a free port, so the target can be set only once the server
        // is listening.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        port.SetNetworkTarget(QStringLiteral("127.0.0.1"), server.serverPort());
        port.OnLinkOpened = [this](QObject *) { ++opened; };
        port.OnPortLost = [this](QObject *, const QString &reason) { lost << reason; };
    }
    // Opens the link and returns the converter's end of the connection.
    QTcpSocket *Open() {
        // The count taken beforehand lets a test open twice: on the second call opened is already
        // 1, and the wait ends only when it reaches 2.
        const int before = opened;
        EXPECT_NO_THROW(port.OpenPort());
        // Both ends live on this thread and may report the connection in either order, so the wait
        // asks for both.
        if (!WaitFor([&] { return server.hasPendingConnections() && opened > before; }))
            return nullptr;
        // The server stays the owner of the returned socket, so tests never delete it.
        return server.nextPendingConnection();
    }

    QTcpServer server;
    TKXComThread port{nullptr};
    EventLog log;
    int opened = 0;
    QStringList lost;
};

} // namespace

TEST_F(KXComNetwork, TheConnectionsBytesReachJournalCaptureAndFramersAsAPortsDo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TimingJournal journal(dir.path());
    ASSERT_TRUE(journal.Open());
    port.SetJournal(&journal);
    const QString capture = dir.filePath("raw.cap");
    port.SetDebugFile(capture);
    // Only the third kind of event is recorded, which is the one kLineEvent is formatted as.
    log.hook(port, false, false, true, false);

    QTcpSocket *converter = Open();
    ASSERT_NE(converter, nullptr);
    EXPECT_TRUE(port.ok());
    EXPECT_TRUE(port.PollTimerActive());
    EXPECT_EQ(port.LinkName(), QStringLiteral("127.0.0.1:%1").arg(server.serverPort()));

    // Every byte value once, among them zero, line ends and 0xff, shows that nothing on the way to
    // the two files translates or drops a byte. Values 14 to 255 run straight into kLine with no
    // carriage return between, and the line must still give its normal event.
    QByteArray sent;
    for (int i = 0; i < 256; ++i)
        sent.append(static_cast<char>(i));
    // One whole line and the first nine bytes of a second: exactly one event may come until the
    // other 14 bytes follow.
    sent += kLine + kLine.left(9);
    converter->write(sent);
    ASSERT_TRUE(WaitFor([&] { return log.lines.size() == 1; }));
    // Lets the partial line be taken in by itself, so that the framer has to keep it between two
    // reads.
    PumpFor(30);
    converter->write(kLine.mid(9));
    sent += kLine.mid(9);
    ASSERT_TRUE(WaitFor([&] { return log.lines.size() == 2; }));
    EXPECT_EQ(log.lines, (QList<QByteArray>{kLineEvent, kLineEvent}));
    EXPECT_EQ(log.senders.value(0), &port);

    port.SetDebugFile(QString());
    QFile raw(capture);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_EQ(raw.readAll(), sent);
    QFile journalled(journal.FilePath());
    ASSERT_TRUE(journalled.open(QIODevice::ReadOnly));
    // The capture file is compared as it stands, the journal only after ReadJournal and
    // JournalBytes have taken the bytes out of its records.
    EXPECT_EQ(JournalBytes(ReadJournal(journalled.readAll())), sent);
}

TEST_F(KXComNetwork, TheFileSenderWritesToTheConnection) {
    QTcpSocket *converter = Open();
    ASSERT_NE(converter, nullptr);
    QTemporaryDir dir;
    const QString file = dir.filePath("send.bin");
    QByteArray content;
    // The running alphabet makes a lost or repeated byte shift all that follows, so the comparison
    // shows it.
    for (int i = 0; i < 1000; ++i)
        content.append(static_cast<char>('a' + i % 26));
    {
        // The inner scope closes the file, which flushes the buffered content to disk before
        // SendFile reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QList<int> percents;
    port.OnSendFileComplete = [&](QObject *, int percent, int) { percents << percent; };
    port.SendFile(file);
    QByteArray received;
    // The end of sending does not mean that the bytes have arrived, so each round drains the
    // socket and the wait asks for both.
    ASSERT_TRUE(WaitFor([&] {
        received += converter->readAll();
        return !port.SendFileInProgress() && received.size() >= content.size();
    }));
    EXPECT_EQ(received, content);
    ASSERT_FALSE(percents.isEmpty());
    EXPECT_EQ(percents.first(), 0);
    EXPECT_EQ(percents.last(), 100);
}

TEST_F(KXComNetwork, AConverterThatGoesAwayIsALostPortAndConnectsAgain) {
    log.hook(port, false, false, true, false);
    QTcpSocket *converter = Open();
    ASSERT_NE(converter, nullptr);
    converter->write(kLine);
    // Qt sends what is still waiting to be written before it closes, so the line travels ahead of
    // the end of the connection.
    converter->disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] { return !lost.isEmpty(); }));
    // Gives a second loss report or a repeated line time to appear; the comparisons below are with
    // whole lists and would show it.
    PumpFor(50);
    EXPECT_EQ(lost, QStringList{QStringLiteral("the converter closed the connection")});
    EXPECT_EQ(log.lines, QList<QByteArray>{kLineEvent});
    EXPECT_FALSE(port.ok());
    EXPECT_FALSE(port.PollTimerActive());

    // The converter is back: opening again connects again, and the next line is handled.
    QTcpSocket *back = Open();
    ASSERT_NE(back, nullptr);
    back->write(kLine);
    ASSERT_TRUE(WaitFor([&] { return log.lines.size() == 2; }));
    EXPECT_EQ(lost.size(), 1);
}

TEST_F(KXComNetwork, ChoosingTheSerialPortClosesTheConnection) {
    QTcpSocket *converter = Open();
    ASSERT_NE(converter, nullptr);
    port.UseSerialPort();
    EXPECT_FALSE(port.NetworkLink());
    EXPECT_FALSE(port.ok());
    // Seen from the far end, the connection is really closed and not just forgotten by the port.
    ASSERT_TRUE(WaitFor([&] { return converter->state() == QAbstractSocket::UnconnectedState; }));
    // A loss reported late would arrive during this pause.
    PumpFor(30);
    EXPECT_TRUE(lost.isEmpty()) << "closing is the program's own doing";
    EXPECT_EQ(port.LinkName(), QStringLiteral("COM%1").arg(port.Port()));
}
