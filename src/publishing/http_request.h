#pragma once
// One HTTP request read from a connection, parsed by http-parser (the parser of Node.js before llhttp,
// Debian's libhttp-parser-dev): the bytes are fed as they arrive, and the reader says when the request is
// whole, broken or larger than the server takes. Only what the results server needs is kept: the method,
// the path, the query and the Last-Event-ID header.

#include <QByteArray>

#include <memory>

namespace vireth::publishing {

class HttpRequestReader {
public:
    enum class Status {
        Incomplete,     // more bytes are needed
        Complete,       // a whole request was read (bytes after it are ignored)
        Malformed,      // not HTTP: 400
        HeaderTooLarge, // request line and headers above the limit: 431
        BodyTooLarge,   // a body above the limit (the server reads no bodies): 413
    };

    HttpRequestReader(int maxHeaderBytes, int maxBodyBytes);
    ~HttpRequestReader();
    HttpRequestReader(const HttpRequestReader &) = delete;
    HttpRequestReader &operator=(const HttpRequestReader &) = delete;

    // Feeds received bytes; once the status is no longer Incomplete, further bytes change nothing.
    Status Feed(const char *data, qsizetype size);
    Status status() const { return FStatus; }

    QByteArray method() const { return FMethod; } // "GET", "HEAD", ...
    QByteArray path() const { return FPath; }     // the URL's path as sent, "/" for an empty one
    QByteArray query() const { return FQuery; }   // without the '?'
    QByteArray lastEventId() const { return FLastEventId; }

private:
    struct Parser;
    friend struct Parser;
    std::unique_ptr<Parser> d;
    int FMaxHeaderBytes;
    int FMaxBodyBytes;
    qsizetype FHeaderBytes = 0;
    qsizetype FBodyBytes = 0;
    bool FHeadersDone = false;
    Status FStatus = Status::Incomplete;
    QByteArray FMethod, FUrl, FPath, FQuery, FLastEventId;
    QByteArray FHeaderField, FHeaderValue;
    bool FInValue = false;
};

} // namespace vireth::publishing
