/*
 * Serves HTTP and Server-Sent Events from a worker object on its own thread; the outer class posts
 * calls to it and reads two atomic counters. Accept registers a socket in FConnections, Read feeds
 * its bytes to the request reader, and Route sends one answer or turns the connection into a
 * stream. Take makes JSON and event texts from a new snapshot; later requests are answered from
 * these, and Broadcast sends the changes to the open streams. Once the thread runs, the worker's
 * other state is used on that thread alone and needs no locks.
 */
#include "publishing/live_results_server.h"

#include "publishing/http_request.h"
#include "publishing/results_json.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <unordered_map>

namespace vireth::publishing {
namespace {

// A page that cannot be opened in the program's resources comes back as an empty array.
QByteArray BuiltInPage(const QString &name) {
    QFile file(QStringLiteral(":/publishing/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Reply {
    int status = 200;
    QByteArray reason = "OK";
    QByteArray type;
    QByteArray body;
    QByteArray extraHeaders; // whole lines, each ending in CRLF
};

// With head set the body is left out, but Content-Length still gives its full size, as HTTP
// expects of an answer to HEAD. The body of a 404 is "404 Not Found" and a line feed, so its
// length is 14.
QByteArray Serialize(const Reply &reply, bool head) {
    QByteArray out;
    out.reserve(reply.body.size() + 300);
    out += "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
    if (!reply.type.isEmpty())
        out += "Content-Type: " + reply.type + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n";
    out += reply.extraHeaders;
    out += "\r\n";
    if (!head)
        out += reply.body;
    return out;
}

Reply Error(int status, const QByteArray &reason, const QByteArray &extraHeaders = {}) {
    return {status, reason, "text/plain; charset=utf-8", QByteArray::number(status) + ' ' + reason + '\n',
            extraHeaders};
}

// The blank line ends the event. Sequence 7 with the name "current" and the JSON "{}" gives the
// lines "id: 7", "event: current" and "data: {}". Events made from one snapshot share its sequence
// as their id.
QByteArray Event(const char *name, quint64 id, const QByteArray &json) {
    // Compact JSON has no line breaks (those in texts are escaped), so the data is one line.
    return "id: " + QByteArray::number(id) + "\nevent: " + name + "\ndata: " + json + "\n\n";
}

// The pages may run their own inline script and talk to this server, and nothing else.
const QByteArray kPageHeaders = "Content-Security-Policy: default-src 'none'; script-src 'unsafe-inline'; "
                                "style-src 'unsafe-inline'; connect-src 'self'; img-src 'self'\r\n"
                                "Referrer-Policy: no-referrer\r\n";
// Overlays and data sources on other machines or origins read the feeds.
const QByteArray kFeedHeaders = "Access-Control-Allow-Origin: *\r\n";

} // namespace

class LiveResultsServer::Worker : public QObject {
public:
    Worker(LiveResultsServer &owner, const ResultsFeed &feed, ServerLimits limits)
        : FOwner(owner), FFeed(feed), FLimits(limits) {}

    // Both counters change on the worker's thread and are read from others, hence atomic.
    std::atomic<int> connections{0};
    std::atomic<int> streams{0};

    // Runs on the worker's thread, so that the server, the timers and later the sockets belong to
    // it. Created in the constructor, they would belong to the calling thread.
    void Init() {
        FLivePage = BuiltInPage(QStringLiteral("live.html"));
        FScoreboard = BuiltInPage(QStringLiteral("scoreboard.html"));
        FServer = new QTcpServer(this);
        FServer->setMaxPendingConnections(64);
        QObject::connect(FServer, &QTcpServer::newConnection, this, [this] { Accept(); });
        FRetry = new QTimer(this);
        FRetry->setSingleShot(true);
        QObject::connect(FRetry, &QTimer::timeout, this, [this] { Listen(); });
        FSweep = new QTimer(this);
        FSweep->setInterval(1000);
        QObject::connect(FSweep, &QTimer::timeout, this, [this] { Sweep(); });
        // Connected before Latest is read, so a snapshot published between the two still arrives
        // through the signal. With the worker as context, the call runs on the worker's thread.
        QObject::connect(&FFeed, &ResultsFeed::SnapshotPublished, this,
                         [this](const SnapshotPtr &snapshot) { Take(snapshot); });
        FClock.start();
        // Before the first snapshot the feeds say that there is nothing yet, in their own shape.
        FJson = MakeSnapshotJson(ResultsSnapshot{});
        // Without a snapshot Take returns at once, and the placeholder JSON stays.
        Take(FFeed.Latest());
    }

    // Stopping first also ends the open connections and streams, so a new port or address begins
    // with none. FWanted must be set before Listen, which otherwise does nothing.
    void Start(quint16 port, bool localOnly) {
        Stop();
        FPort = port;
        FLocalOnly = localOnly;
        FWanted = true;
        Listen();
        FSweep->start();
    }

    void Stop() {
        FWanted = false;
        FRetry->stop();
        FSweep->stop();
        FServer->close();
        for (auto &[socket, connection] : FConnections) {
            // The signals are cut before abort, because a disconnected signal would run Drop,
            // which erases from the map being walked here.
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
        }
        FConnections.clear();
        connections = 0;
        streams = 0;
    }

private:
    struct Connection {
        // Held by pointer, since the reader's parser points back at the reader, which therefore
        // cannot be moved.
        std::unique_ptr<HttpRequestReader> reader;
        qint64 openedMs = 0;
        qint64 lastWriteMs = 0;
        // Set once a reply or a stream has begun; input that arrives later is read and discarded.
        bool answered = false;
        bool stream = false;
    };

    void Listen() {
        if (!FWanted)
            return;
        const QHostAddress address = FLocalOnly ? QHostAddress(QHostAddress::LocalHost) : QHostAddress::Any;
        // Port 0 lets the system choose, so the signal carries the port actually bound and not
        // FPort.
        if (FServer->listen(address, FPort)) {
            emit FOwner.Listening(FServer->serverPort());
            return;
        }
        emit FOwner.ListenFailed(FServer->errorString());
        FServer->close();
        // The timer is single-shot: each failure starts it anew, until listening succeeds or Stop
        // ends the attempts.
        FRetry->start(FLimits.retryMs);
    }

    void Accept() {
        while (FServer->hasPendingConnections()) {
            QTcpSocket *socket = FServer->nextPendingConnection();
            if (!socket)
                break;
            if (static_cast<int>(FConnections.size()) >= FLimits.maxConnections) {
                // Full: no answer costs anything more; the client may try again later.
                socket->abort();
                socket->deleteLater();
                continue;
            }
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            // Unread input never grows beyond a request's limits.
            socket->setReadBufferSize(FLimits.maxHeaderBytes + FLimits.maxBodyBytes + 4096);
            Connection connection;
            connection.reader =
                std::make_unique<HttpRequestReader>(FLimits.maxHeaderBytes, FLimits.maxBodyBytes);
            connection.openedMs = FClock.elapsed();
            FConnections.emplace(socket, std::move(connection));
            ++connections;
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, this,
                             [this, socket] { Drop(socket, false); });
            QObject::connect(socket, &QTcpSocket::errorOccurred, this,
                             [this, socket] { Drop(socket, true); });
            // Bytes that came before readyRead was connected may raise no further signal, so they
            // are read here.
            if (socket->bytesAvailable() > 0)
                Read(socket);
        }
    }

    // An ending connection can be reported more than once, by an error and by the disconnect. The
    // second call finds no entry and returns, so the counters fall once. Cutting the signals
    // before abort keeps abort from calling back in here.
    void Drop(QTcpSocket *socket, bool abort) {
        const auto it = FConnections.find(socket);
        if (it == FConnections.end())
            return;
        if (it->second.stream)
            --streams;
        --connections;
        FConnections.erase(it);
        socket->disconnect(this);
        if (abort)
            socket->abort();
        // Deleted later, since this can run inside one of the socket's own signals.
        socket->deleteLater();
    }

    void Read(QTcpSocket *socket) {
        const auto it = FConnections.find(socket);
        if (it == FConnections.end())
            return;
        Connection &connection = it->second;
        // Reading even what will be dropped keeps the limited read buffer from filling up.
        const QByteArray bytes = socket->readAll();
        if (connection.answered)
            return; // a stream's client has nothing more to say; what it sends is dropped
        // A request may need several reads; the reader keeps the part received so far between
        // them.
        switch (connection.reader->Feed(bytes.constData(), bytes.size())) {
        case HttpRequestReader::Status::Incomplete:
            return;
        case HttpRequestReader::Status::Malformed:
            return Answer(socket, connection, Error(400, "Bad Request"), false);
        case HttpRequestReader::Status::HeaderTooLarge:
            return Answer(socket, connection, Error(431, "Request Header Fields Too Large"), false);
        case HttpRequestReader::Status::BodyTooLarge:
            return Answer(socket, connection, Error(413, "Content Too Large"), false);
        case HttpRequestReader::Status::Complete:
            return Route(socket, connection);
        }
    }

    // Paths are compared whole and with their case, and the query is ignored: "/?x=1" gives the
    // live page, "/events/" a 404.
    void Route(QTcpSocket *socket, Connection &connection) {
        const HttpRequestReader &request = *connection.reader;
        const bool head = request.method() == "HEAD";
        if (!head && request.method() != "GET")
            return Answer(socket, connection, Error(405, "Method Not Allowed", "Allow: GET, HEAD\r\n"),
                          false);
        const QByteArray path = request.path();
        if (path == "/events")
            return OpenStream(socket, connection, head);
        Reply reply;
        if (path == "/") {
            reply = {200, "OK", "text/html; charset=utf-8", FLivePage, kPageHeaders};
        } else if (path == "/scoreboard") {
            reply = {200, "OK", "text/html; charset=utf-8", FScoreboard, kPageHeaders};
        } else if (path == "/api/results.json") {
            // The JSON was made in Take, so a request costs a copy and no conversion.
            reply = {200, "OK", "application/json", FJson.results, kFeedHeaders};
        } else if (path == "/api/current.json") {
            reply = {200, "OK", "application/json", FJson.current, kFeedHeaders};
        } else if (path == "/api/class.json") {
            reply = {200, "OK", "application/json", FJson.classInfo, kFeedHeaders};
        } else {
            reply = Error(404, "Not Found");
        }
        Answer(socket, connection, reply, head);
    }

    void Answer(QTcpSocket *socket, Connection &connection, const Reply &reply, bool head) {
        // Set first, because closing can lead to Drop, which frees the Connection; it is not used
        // after the socket calls.
        connection.answered = true;
        socket->write(Serialize(reply, head));
        // Closes once the answer is sent; the sweep ends it if the client never takes it.
        socket->disconnectFromHost();
    }

    void OpenStream(QTcpSocket *socket, Connection &connection, bool head) {
        connection.answered = true;
        // There is no Content-Length, as the stream has no end of its own. X-Accel-Buffering asks
        // a reverse proxy to pass events on without collecting them.
        QByteArray out = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream; charset=utf-8\r\n"
                         "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n"
                         "X-Accel-Buffering: no\r\n" +
                         kFeedHeaders + "\r\n";
        if (head) {
            socket->write(out);
            socket->disconnectFromHost();
            return;
        }
        // Whether the client names the last event it saw or not, the latest state comes at once: every
        // event carries the whole state, so nothing between is missing.
        out += "retry: 2000\n\n" + FClassEvent + FCurrentEvent + FResultsEvent;
        // From here on Broadcast and the sweep treat the connection as a stream. Before the first
        // snapshot the stored events are empty, and only the retry line goes out, which sets the
        // browser's reconnection delay to 2000 ms.
        connection.stream = true;
        connection.lastWriteMs = FClock.elapsed();
        ++streams;
        socket->write(out);
    }

    // Makes the JSON of a snapshot, renews the stored events that changed and sends those
    // together, in the order class, current, results.
    void Take(const SnapshotPtr &snapshot) {
        if (!snapshot)
            return;
        // A running time changes the competitor on course alone; the list is the last snapshot's, shared,
        // and its JSON need not be made again.
        SnapshotJson json;
        json.current = CurrentJson(*snapshot);
        // Equal addresses mean the same shared list: FSnapshot still holds the old one, so its
        // memory cannot have been reused for another. FSnapshot must therefore be replaced only
        // after this test.
        const bool sameList = FSnapshot &&
                              FSnapshot->competitors.constData() == snapshot->competitors.constData() &&
                              FSnapshot->competitors.size() == snapshot->competitors.size() &&
                              FSnapshot->twoPhases == snapshot->twoPhases;
        json.results = sameList ? FJson.results : ResultsJson(*snapshot);
        json.classInfo = ClassJson(*snapshot);
        FSnapshot = snapshot;
        QByteArray events;
        // The class event carries the counts and the title: it goes out with the results it counts or
        // with a new title, not with every running time.
        const bool classChanged = json.results != FJson.results || snapshot->title != FTitle ||
                                  snapshot->twoPhases != FTwoPhases || FClassEvent.isEmpty();
        // Kept apart from FSnapshot, which already points at the new snapshot when the titles are
        // compared.
        FTitle = snapshot->title;
        FTwoPhases = snapshot->twoPhases;
        if (classChanged) {
            // Only the event waits for such a change; /api/class.json is served from FJson and is
            // renewed with every snapshot.
            FClassEvent = Event("class", snapshot->sequence, json.classInfo);
            events += FClassEvent;
        }
        if (json.current != FJson.current) {
            FCurrentEvent = Event("current", snapshot->sequence, json.current);
            events += FCurrentEvent;
        }
        if (json.results != FJson.results) {
            FResultsEvent = Event("results", snapshot->sequence, json.results);
            events += FResultsEvent;
        }
        // Stored after the comparisons, which need the former texts.
        FJson = std::move(json);
        if (!events.isEmpty())
            Broadcast(events);
    }

    qint64 StreamBufferLimit() const {
        // The limit grows with the results, so that a long list can still be sent: with the
        // default of 1,048,576 bytes, a results event of 500,000 bytes raises it to 1,500,000.
        return std::max<qint64>(FLimits.streamBufferBytes, 3 * qint64(FResultsEvent.size()));
    }

    void Broadcast(const QByteArray &bytes) {
        const qint64 now = FClock.elapsed();
        const qint64 limit = StreamBufferLimit();
        // Drop erases from FConnections, so the sockets are collected here and dropped after the
        // loop.
        std::vector<QTcpSocket *> stuck;
        for (auto &[socket, connection] : FConnections) {
            if (!connection.stream)
                continue;
            if (socket->bytesToWrite() + bytes.size() > limit) {
                // It does not read: dropped, so that it holds no memory and its browser reconnects.
                stuck.push_back(socket);
                continue;
            }
            socket->write(bytes);
            connection.lastWriteMs = now;
        }
        for (QTcpSocket *socket : stuck)
            Drop(socket, true);
    }

    // Runs every second, so a time limit is noticed up to about a second late. A stream gets a
    // comment line, which clients ignore, only after keepAliveMs without a write. Other
    // connections are timed from their opening, and arriving bytes do not extend that: by default
    // 10 s for the request, 30 s in all once answered.
    void Sweep() {
        const qint64 now = FClock.elapsed();
        std::vector<QTcpSocket *> expired;
        for (auto &[socket, connection] : FConnections) {
            if (connection.stream) {
                if (now - connection.lastWriteMs >= FLimits.keepAliveMs) {
                    socket->write(": keep-alive\n\n");
                    connection.lastWriteMs = now;
                }
            } else if (now - connection.openedMs >=
                       FLimits.requestTimeoutMs * (connection.answered ? 3 : 1)) {
                // A request that never ended, or an answer the client never took.
                expired.push_back(socket);
            }
        }
        for (QTcpSocket *socket : expired)
            Drop(socket, true);
    }

    LiveResultsServer &FOwner;
    const ResultsFeed &FFeed;
    const ServerLimits FLimits;
    QTcpServer *FServer = nullptr;
    QTimer *FRetry = nullptr;
    QTimer *FSweep = nullptr;
    QElapsedTimer FClock;
    quint16 FPort = 0;
    bool FLocalOnly = true;
    // True from Start to Stop, also while a port that could not be bound is being retried.
    bool FWanted = false;
    std::unordered_map<QTcpSocket *, Connection> FConnections;
    QByteArray FLivePage, FScoreboard;
    SnapshotJson FJson;
    // Holding the last snapshot keeps its competitor list alive for the address comparison in
    // Take.
    SnapshotPtr FSnapshot;
    // The latest event of each kind, ready for a stream that opens later.
    QByteArray FClassEvent, FCurrentEvent, FResultsEvent;
    QString FTitle;
    bool FTwoPhases = false;
};

LiveResultsServer::LiveResultsServer(const ResultsFeed &feed, ServerLimits limits, QObject *parent)
    : QObject(parent), FThread(std::make_unique<QThread>()) {
    FThread->setObjectName(QStringLiteral("live results server"));
    FWorker = new Worker(*this, feed, limits);
    FWorker->moveToThread(FThread.get());
    // The worker has no parent, which moving it to the thread requires; it is deleted when the
    // thread finishes.
    QObject::connect(FThread.get(), &QThread::finished, FWorker, &QObject::deleteLater);
    FThread->start();
    // Waits for Init, so that later calls find the server and the timers in place.
    QMetaObject::invokeMethod(
        FWorker, [worker = FWorker] { worker->Init(); }, Qt::BlockingQueuedConnection);
}

// Must not run on the worker's thread, where the blocking call would wait for itself. The sockets
// are closed on their own thread before it quits. The wait is needed because the worker holds a
// reference to this object, and a QThread must not be destroyed while running.
LiveResultsServer::~LiveResultsServer() {
    QMetaObject::invokeMethod(
        FWorker, [worker = FWorker] { worker->Stop(); }, Qt::BlockingQueuedConnection);
    FThread->quit();
    FThread->wait();
}

// The call is queued to the worker's thread, so the outcome comes later through Listening or
// ListenFailed. Calls made from one thread keep their order.
void LiveResultsServer::Start(quint16 port, bool localOnly) {
    QMetaObject::invokeMethod(FWorker,
                              [worker = FWorker, port, localOnly] { worker->Start(port, localOnly); });
}

// Queued as well, so connections may still be open for a moment after this returns.
void LiveResultsServer::Stop() {
    QMetaObject::invokeMethod(FWorker, [worker = FWorker] { worker->Stop(); });
}

// Reads the counter without waiting for the worker, so a Stop still in the queue does not show
// yet.
int LiveResultsServer::ConnectionCount() const {
    return FWorker->connections.load();
}

// Streams are also included in ConnectionCount.
int LiveResultsServer::StreamCount() const {
    return FWorker->streams.load();
}

} // namespace vireth::publishing
