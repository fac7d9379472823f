/*
 * Drives the live results server over real loopback sockets with hand-written HTTP requests.
 * RunningServer publishes a first snapshot, starts the server on a port the system chooses and
 * waits for the Listening signal. Exchange serves requests that end with the server closing the
 * connection, while ReadFor and EventsIn serve event streams, which stay open. Tests publish
 * further snapshots to the feed and check what arrives, or tighten ServerLimits so that timeouts,
 * drops and retries happen within a short test.
 */
#include "publishing/live_results_server.h"

#include "publishing/results_json.h"
#include "support_publishing.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

using namespace vireth::publishing;
using vireth::publishing::test::EnsureApplication;
using vireth::publishing::test::MakeSnapshot;
using vireth::publishing::test::WaitUntil;

namespace {

// A server on a free port of 127.0.0.1.
struct RunningServer {
    // The spy is attached before Start, so the Listening signal cannot be missed.
    explicit RunningServer(ServerLimits limits = {})
        : server(feed, limits), listening(&server, &LiveResultsServer::Listening) {
        feed.Publish(MakeSnapshot(6));
        // Port 0 leaves the choice to the system; the real number comes as the signal's argument
        // and is stored in port, which stays 0 if the signal never came.
        server.Start(0, true);
        EXPECT_TRUE(WaitUntil([this] { return listening.count() > 0; }));
        port = listening.isEmpty() ? 0 : listening.first().first().value<quint16>();
    }
    // Members are built in the order they are declared, so this one comes first: the application
    // exists before the server and the spy, and outlives them.
    struct Application {
        Application() { EnsureApplication(); }
    } application;
    ResultsFeed feed;
    LiveResultsServer server;
    QSignalSpy listening;
    quint16 port = 0;
};

std::unique_ptr<QTcpSocket> Connect(quint16 port) {
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    // A failed connection is recorded, but the socket is still returned; later reads then simply
    // give nothing.
    EXPECT_TRUE(socket->waitForConnected(3000));
    return socket;
}

// Sends request and reads until the server closes the connection.
QByteArray Exchange(quint16 port, const QByteArray &request) {
    auto socket = Connect(port);
    socket->write(request);
    socket->waitForBytesWritten(3000);
    QByteArray answer;
    const QDeadlineTimer deadline(5000);
    // The end of the answer is the closing of the connection, not Content-Length, so a connection
    // closed without a reply gives an empty result. The deadline ends the loop if the server keeps
    // the connection open.
    while (socket->state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket->waitForReadyRead(100);
        answer += socket->readAll();
    }
    // Picks up bytes that arrived together with the close, after the last read in the loop.
    answer += socket->readAll();
    return answer;
}

QByteArray StatusLine(const QByteArray &answer) {
    return answer.left(answer.indexOf("\r\n"));
}

QByteArray Body(const QByteArray &answer) {
    const qsizetype end = answer.indexOf("\r\n\r\n");
    // Skips the four bytes of the blank line. An answer whose headers never ended has no body.
    return end < 0 ? QByteArray() : answer.mid(end + 4);
}

TEST(LiveResultsServer, AnswersOnlyItsOwnPathsAndOnlyToReading) {
    RunningServer s;
    ASSERT_NE(s.port, 0);
    // Nothing is published while the cases run, so the feed must return exactly these bytes.
    const QByteArray results = ResultsJson(*s.feed.Latest());
    // Paths are matched as written: "/api/../api/results.json" would resolve to a served path and
    // still gets 404. The 413 case announces 100000 bytes but sends 3000, so the server has to
    // answer without waiting for the rest.
    const struct {
        QByteArray request;
        QByteArray status;
        QByteArray inAnswer; // expected somewhere in the answer
    } cases[] = {
        {"GET / HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK", "new EventSource(\"/events\")"},
        {"GET /?x=1 HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK", "text/html"},
        {"GET /scoreboard?top=3 HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK", "background: transparent"},
        {"GET /api/results.json HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK", results},
        {"GET /api/current.json HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK", "\"startNumber\":1"},
        {"GET /api/class.json HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK", "\"title\":\"Grand Prix\""},
        {"POST /api/results.json HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}",
         "HTTP/1.1 405 Method Not Allowed", "Allow: GET, HEAD\r\n"},
        {"DELETE / HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 405 Method Not Allowed", "Allow: GET, HEAD"},
        {"OPTIONS * HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 405 Method Not Allowed", "Allow: GET, HEAD"},
        {"GET /../ HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 404 Not Found", ""},
        {"GET /../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 404 Not Found", ""},
        {"GET /%2e%2e/%2e%2e/etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 404 Not Found", ""},
        {"GET /api/../api/results.json HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 404 Not Found", ""},
        {"GET /index.html HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 404 Not Found", ""},
        {"GET /publishing/live.html HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 404 Not Found", ""},
        {"GET http://x/api/class.json HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK", "\"title\""},
        {"GET / HTTP/1.1\r\nX-Big: " + QByteArray(9000, 'a') + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large", ""},
        {"GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n" + QByteArray(3000, 'b'),
         "HTTP/1.1 413 Content Too Large", ""},
        {"HELLO\r\n\r\n", "HTTP/1.1 400 Bad Request", ""},
    };
    for (const auto &c : cases) {
        const QByteArray answer = Exchange(s.port, c.request);
        // Only the first 60 bytes of a request go into the message, since one of them carries a
        // header of 9000 bytes.
        EXPECT_EQ(StatusLine(answer), c.status) << c.request.left(60).constData();
        EXPECT_TRUE(answer.contains(c.inAnswer)) << c.request.left(60).constData() << "\n"
                                                 << answer.left(400).constData();
    }
}

TEST(LiveResultsServer, HeadSendsTheHeadersAlone) {
    RunningServer s;
    const QByteArray get = Exchange(s.port, "GET /api/results.json HTTP/1.1\r\nHost: x\r\n\r\n");
    const QByteArray head = Exchange(s.port, "HEAD /api/results.json HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(StatusLine(head), "HTTP/1.1 200 OK");
    EXPECT_TRUE(head.endsWith("\r\n\r\n"));
    // The slice of the GET answer runs up to and including the blank line, so a body or a
    // differing header in the HEAD answer fails here.
    EXPECT_EQ(head, get.left(get.indexOf("\r\n\r\n") + 4)) << "the same headers, Content-Length included";
    EXPECT_TRUE(head.contains("Content-Length: " + QByteArray::number(Body(get).size())));
}

// The events of a stream, as a browser parses them: (event, id, data).
struct StreamEvent {
    QByteArray name, id, data;
};

// Splits the stream at blank lines and drops an unfinished block at the end. The offsets are the
// lengths of the prefixes: "event: current" gives "current" from position 7. Body cuts the HTTP
// headers off first, so a later piece of a stream needs an empty header end put in front of it.
QList<StreamEvent> EventsIn(const QByteArray &stream) {
    QList<StreamEvent> events;
    const QList<QByteArray> blocks = [&] {
        QList<QByteArray> out;
        QByteArray rest = Body(stream);
        qsizetype at;
        while ((at = rest.indexOf("\n\n")) >= 0) {
            out << rest.left(at);
            rest = rest.mid(at + 2);
        }
        return out;
    }();
    for (const QByteArray &block : blocks) {
        StreamEvent e;
        for (const QByteArray &line : block.split('\n')) {
            if (line.startsWith("event: "))
                e.name = line.mid(7);
            else if (line.startsWith("id: "))
                e.id = line.mid(4);
            else if (line.startsWith("data: "))
                e.data = line.mid(6);
        }
        // Blocks without an event name, such as keep-alive comments, are no events.
        if (!e.name.isEmpty())
            events << e;
    }
    return events;
}

// Returns as soon as enough accepts the bytes gathered so far, or at the deadline with whatever
// has come. A timeout is not reported, so callers must check the content themselves.
QByteArray ReadFor(QTcpSocket &socket, int ms, const std::function<bool(const QByteArray &)> &enough) {
    QByteArray got;
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired() && !enough(got)) {
        socket.waitForReadyRead(50);
        got += socket.readAll();
    }
    return got;
}

TEST(LiveResultsServer, EventsGiveTheLatestStateAtOnceThenEachChange) {
    RunningServer s;
    // No id, an old one and one ahead of the feed must all give the same three events: a
    // reconnecting client gets the current state, not a replay.
    for (const QByteArray &lastId :
         {QByteArray(), QByteArray("Last-Event-ID: 1\r\n"), QByteArray("Last-Event-ID: 99\r\n")}) {
        auto socket = Connect(s.port);
        socket->write("GET /events HTTP/1.1\r\nHost: x\r\n" + lastId + "\r\n");
        const QByteArray opened =
            ReadFor(*socket, 3000, [](const QByteArray &got) { return got.contains("event: results"); });
        EXPECT_TRUE(opened.startsWith("HTTP/1.1 200 OK\r\n"));
        EXPECT_TRUE(opened.contains("Content-Type: text/event-stream"));
        const QList<StreamEvent> events = EventsIn(opened);
        ASSERT_EQ(events.size(), 3) << opened.constData();
        EXPECT_EQ(events[0].name, "class");
        EXPECT_EQ(events[1].name, "current");
        EXPECT_EQ(events[1].data, CurrentJson(*s.feed.Latest()));
        EXPECT_EQ(events[2].name, "results");
        EXPECT_EQ(events[2].data, ResultsJson(*s.feed.Latest()));
        // The event id is the snapshot's sequence number, which is what a browser sends back as
        // Last-Event-ID.
        EXPECT_EQ(events[2].id, QByteArray::number(s.feed.Latest()->sequence));
    }

    auto socket = Connect(s.port);
    socket->write("GET /events HTTP/1.1\r\nHost: x\r\n\r\n");
    // Takes the opening events off the socket, so that the reads below see changes alone.
    ReadFor(*socket, 3000, [](const QByteArray &got) { return got.contains("event: results"); });
    // A running time changes the competitor on course alone: only that event goes out.
    auto running = std::make_shared<ResultsSnapshot>(*s.feed.Latest());
    // The change is made on a copy, because the published snapshot is shared through the feed.
    running->sequence = 2;
    running->current.timeText = QStringLiteral("3.5");
    s.feed.Publish(running);
    QByteArray got = ReadFor(*socket, 3000, [](const QByteArray &g) { return g.contains("\n\n"); });
    // This piece has no HTTP headers, and Body would return nothing without the blank line added
    // here.
    QList<StreamEvent> events = EventsIn("\r\n\r\n" + got);
    ASSERT_EQ(events.size(), 1) << got.constData();
    EXPECT_EQ(events[0].name, "current");
    EXPECT_EQ(events[0].id, "2");
    EXPECT_TRUE(events[0].data.contains("\"timeText\":\"3.5\""));

    auto finished = std::make_shared<ResultsSnapshot>(*running);
    finished->sequence = 3;
    // The sixth of six competitors gets a time, which changes the results list and the class
    // counts but leaves the current competitor as it was. Two events are therefore expected, with
    // the results second.
    finished->competitors[5].time = 70.5;
    s.feed.Publish(finished);
    got = ReadFor(*socket, 3000, [](const QByteArray &g) { return g.contains("event: results"); });
    events = EventsIn("\r\n\r\n" + got);
    ASSERT_EQ(events.size(), 2) << got.constData(); // the counts of class.json changed too
    EXPECT_EQ(events[1].name, "results");
    EXPECT_EQ(events[1].id, "3");
    const QJsonArray list = QJsonDocument::fromJson(events[1].data).array();
    EXPECT_DOUBLE_EQ(list[5].toObject()["time"].toDouble(), 70.5);
}

TEST(LiveResultsServer, KeepAliveCommentsWhileNothingChanges) {
    ServerLimits limits;
    // A comment is due every 200 ms, so the 4 s allowed below leave ample room on a slow machine.
    limits.keepAliveMs = 200;
    RunningServer s(limits);
    auto socket = Connect(s.port);
    socket->write("GET /events HTTP/1.1\r\nHost: x\r\n\r\n");
    const QByteArray got =
        ReadFor(*socket, 4000, [](const QByteArray &g) { return g.contains(": keep-alive\n\n"); });
    EXPECT_TRUE(got.contains(": keep-alive\n\n"));
}

TEST(LiveResultsServer, AStreamThatIsNotReadIsDroppedAndTheOthersGoOn) {
    ServerLimits limits;
    // A small limit, so that a client that does not read passes it after a moderate amount of
    // data.
    limits.streamBufferBytes = 64 * 1024;
    RunningServer s(limits);
    auto stuck = Connect(s.port);
    stuck->write("GET /events HTTP/1.1\r\nHost: x\r\n\r\n");
    // write() only queues the request, and nothing later drives this socket, so it is sent here.
    stuck->waitForBytesWritten(1000);
    auto reader = Connect(s.port);
    reader->write("GET /events HTTP/1.1\r\nHost: x\r\n\r\n");
    // Both streams have to be counted first; otherwise a count of 1 in the loop could mean one not
    // yet opened instead of one dropped.
    ASSERT_TRUE(WaitUntil([&] { return s.server.StreamCount() == 2; }));

    // Results of 2,000 competitors change again and again; the reader takes each one, the stuck client
    // never reads a byte.
    quint64 sequence = 10;
    bool dropped = false;
    bool readerKeptUp = true;
    // The system's socket buffers fill before the server's own backlog grows, so the round of the
    // drop is not fixed. 400 is just the upper bound.
    for (int round = 0; round < 400 && !dropped && readerKeptUp; ++round) {
        auto snapshot = MakeSnapshot(2000, ++sequence);
        // A new time in each round makes the results differ from the last ones; unchanged data
        // would send no results event.
        snapshot->competitors[0].time = round;
        s.feed.Publish(snapshot);
        // The id ties the event to this round, so results left over from an earlier round do not
        // count.
        const QByteArray mark = "id: " + QByteArray::number(sequence) + "\nevent: results";
        QByteArray tail;
        readerKeptUp = !ReadFor(*reader, 5000,
                                [&](const QByteArray &g) {
                                    // Searching the last 300 KiB keeps the repeated checks short.
                                    // The tail is kept outside the lambda because ReadFor also
                                    // returns data on a timeout: the mark has to be looked for
                                    // once more afterwards.
                                    tail = g.right(300 * 1024);
                                    return tail.contains(mark);
                                })
                            .isEmpty() &&
                       tail.contains(mark);
        dropped = s.server.StreamCount() == 1;
    }
    EXPECT_TRUE(readerKeptUp) << "the reading client no longer received the results";
    EXPECT_TRUE(dropped) << "the stuck stream stays";
    EXPECT_EQ(reader->state(), QAbstractSocket::ConnectedState);
}

TEST(LiveResultsServer, LimitsConnectionsAndEndsUnfinishedRequests) {
    ServerLimits limits;
    limits.maxConnections = 2;
    limits.requestTimeoutMs = 300;
    RunningServer s(limits);
    auto a = Connect(s.port);
    auto b = Connect(s.port);
    // One client stops in the middle of its headers and the other sends nothing at all; the 300 ms
    // limit must end both.
    a->write("GET / HTTP/1.1\r\n"); // never finished
    // Both places have to be taken before the third client connects, or it could be let in.
    ASSERT_TRUE(WaitUntil([&] { return s.server.ConnectionCount() == 2; }));
    // A third connection is closed without an answer.
    EXPECT_EQ(Exchange(s.port, "GET /api/class.json HTTP/1.1\r\n\r\n"), QByteArray());
    // The unfinished ones end after their time.
    EXPECT_TRUE(a->state() == QAbstractSocket::UnconnectedState || a->waitForDisconnected(4000));
    // Waits for the server's own count, which need not fall at the moment the client sees the
    // close.
    EXPECT_TRUE(WaitUntil([&] { return s.server.ConnectionCount() == 0; }));
    // Then there is room again.
    EXPECT_EQ(StatusLine(Exchange(s.port, "GET /api/class.json HTTP/1.1\r\n\r\n")), "HTTP/1.1 200 OK");
}

TEST(LiveResultsServer, APortInUseIsReportedAndTriedAgain) {
    // This test builds its server without RunningServer, so it has to set up the application
    // itself.
    EnsureApplication();
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::LocalHost, 0));
    const quint16 port = occupant.serverPort();
    ResultsFeed feed;
    ServerLimits limits;
    limits.retryMs = 100;
    LiveResultsServer server(feed, limits);
    QSignalSpy failed(&server, &LiveResultsServer::ListenFailed);
    QSignalSpy listening(&server, &LiveResultsServer::Listening);
    server.Start(port, true);
    // One failure would show the report alone; a second one shows that the server tried again by
    // itself after the 100 ms.
    ASSERT_TRUE(WaitUntil([&] { return failed.count() >= 2; })) << "reported, and tried again";
    EXPECT_FALSE(failed.first().first().toString().isEmpty());
    EXPECT_TRUE(listening.isEmpty());
    // Frees the port. The next retry must succeed without another call of Start.
    occupant.close();
    ASSERT_TRUE(WaitUntil([&] { return listening.count() == 1; }));
    EXPECT_EQ(listening.first().first().value<quint16>(), port);
    // Before the first snapshot the feeds are empty, not broken.
    const QByteArray empty = Exchange(port, "GET /api/results.json HTTP/1.1\r\n\r\n");
    EXPECT_EQ(StatusLine(empty), "HTTP/1.1 200 OK");
    // No snapshot was published to this feed, so the list is an empty JSON array that a client can
    // still parse.
    EXPECT_EQ(Body(empty), "[]");
}

} // namespace
