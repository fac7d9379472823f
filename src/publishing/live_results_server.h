#pragma once
// The live results server: the results page (/), the overlay for video mixers (/scoreboard), the JSON
// feeds (/api/results.json, /api/current.json, /api/class.json) and Server-Sent Events (/events), read
// only, from the latest results snapshot.
//
// It runs on a thread of its own with Qt's non-blocking sockets, so hundreds of open /events streams cost
// a socket each and no thread; requests are parsed by http-parser (http_request.h). The feed hands it each
// snapshot through a queued signal: publishing never waits for the server, and a slow or stuck client
// never holds up another one. Nothing in a URL names a file: the pages are built into the program.

#include "publishing/results_feed.h"

#include <QObject>
#include <QString>

#include <memory>

class QThread;

namespace vireth::publishing {

struct ServerLimits {
    int maxConnections = 1024;          // open connections of every kind; beyond them a new one is closed
    int maxHeaderBytes = 8 * 1024;      // request line and headers: 431 above
    int maxBodyBytes = 1024;            // a GET carries none: 413 above
    int requestTimeoutMs = 10'000;      // a request not whole by then: the connection is closed
    qint64 streamBufferBytes = 1 << 20; // unsent bytes of an /events stream above which it is dropped
                                        // (at least three results events are always allowed)
    int keepAliveMs = 15'000;           // a comment line on each stream, so proxies keep it open
    int retryMs = 5'000;                // a port that could not be bound is tried again after this
};

class LiveResultsServer : public QObject {
    Q_OBJECT
public:
    explicit LiveResultsServer(const ResultsFeed &feed, ServerLimits limits = {}, QObject *parent = nullptr);
    ~LiveResultsServer() override;

    // Listens on port: on 127.0.0.1 alone when localOnly, else on every interface. Replaces an earlier
    // Start. A port that cannot be bound is reported by ListenFailed and tried again until it can be.
    void Start(quint16 port, bool localOnly);
    void Stop();

    // Connections open now (for the benchmarks and tests; safe from any thread).
    int ConnectionCount() const;
    int StreamCount() const;

signals:
    // Both are sent from the server's thread; connect with a queued connection to a window.
    void Listening(quint16 port);
    void ListenFailed(const QString &reason);

private:
    class Worker;
    std::unique_ptr<QThread> FThread;
    Worker *FWorker = nullptr; // lives on FThread, deleted there
};

} // namespace vireth::publishing
