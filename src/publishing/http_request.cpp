/*
 * Reads one HTTP request from pieces of any size by driving http-parser and collecting what its
 * callbacks report. The callbacks run inside Feed: they gather the URL and the headers in the
 * reader's fields and mark the end of the headers and of the message. Feed turns parser errors and
 * exceeded limits into the final status. Method, path and query are filled in when the headers
 * end, so they mean nothing before that.
 */
#include "publishing/http_request.h"

#include <http_parser.h>

namespace vireth::publishing {

struct HttpRequestReader::Parser {
    http_parser parser;
    http_parser_settings settings;
    HttpRequestReader *owner = nullptr;

    // The callbacks are C function pointers and capture nothing, so they find their reader through
    // the parser's data pointer.
    static HttpRequestReader &Of(http_parser *p) { return *static_cast<Parser *>(p->data)->owner; }

    // A name or a value may arrive in several pieces, so a pair is known to be whole only when the
    // next name starts or the headers end. A repeated Last-Event-ID replaces the earlier one.
    static void EndHeader(HttpRequestReader &r) {
        if (r.FHeaderField.compare("last-event-id", Qt::CaseInsensitive) == 0)
            r.FLastEventId = r.FHeaderValue;
        r.FHeaderField.clear();
        r.FHeaderValue.clear();
        r.FInValue = false;
    }
};

HttpRequestReader::HttpRequestReader(int maxHeaderBytes, int maxBodyBytes)
    : d(std::make_unique<Parser>()), FMaxHeaderBytes(maxHeaderBytes), FMaxBodyBytes(maxBodyBytes) {
    // The parser keeps this address, so the reader must not move during its life.
    d->owner = this;
    http_parser_init(&d->parser, HTTP_REQUEST);
    d->parser.data = d.get();
    http_parser_settings_init(&d->settings);
    // Every piece is kept only up to the header limit, which Feed enforces over all bytes before the
    // body: a piece can never grow beyond it.
    d->settings.on_url = [](http_parser *p, const char *at, size_t length) {
        Parser::Of(p).FUrl.append(at, static_cast<qsizetype>(length));
        return 0;
    };
    d->settings.on_header_field = [](http_parser *p, const char *at, size_t length) {
        HttpRequestReader &r = Parser::Of(p);
        if (r.FInValue)
            Parser::EndHeader(r);
        r.FHeaderField.append(at, static_cast<qsizetype>(length));
        return 0;
    };
    d->settings.on_header_value = [](http_parser *p, const char *at, size_t length) {
        HttpRequestReader &r = Parser::Of(p);
        r.FInValue = true;
        r.FHeaderValue.append(at, static_cast<qsizetype>(length));
        return 0;
    };
    d->settings.on_headers_complete = [](http_parser *p) {
        HttpRequestReader &r = Parser::Of(p);
        // No further name follows the last header, so it is finished here.
        if (r.FInValue)
            Parser::EndHeader(r);
        r.FHeadersDone = true;
        r.FMethod = http_method_str(static_cast<http_method>(p->method));
        http_parser_url url;
        http_parser_url_init(&url);
        if (http_parser_parse_url(r.FUrl.constData(), static_cast<size_t>(r.FUrl.size()),
                                  p->method == HTTP_CONNECT, &url) != 0)
            return -1;
        // For "/events?x=1" the path has offset 0 and length 7, the query offset 8 and length 3.
        if (url.field_set & (1 << UF_PATH))
            r.FPath = r.FUrl.mid(url.field_data[UF_PATH].off, url.field_data[UF_PATH].len);
        if (r.FPath.isEmpty())
            r.FPath = "/";
        if (url.field_set & (1 << UF_QUERY))
            r.FQuery = r.FUrl.mid(url.field_data[UF_QUERY].off, url.field_data[UF_QUERY].len);
        return 0;
    };
    d->settings.on_body = [](http_parser *p, const char *, size_t length) {
        HttpRequestReader &r = Parser::Of(p);
        r.FBodyBytes += static_cast<qsizetype>(length);
        // The -1 stops the parser with an error; Feed tells this case from a malformed request by
        // FBodyBytes being above its limit.
        return r.FBodyBytes > r.FMaxBodyBytes ? -1 : 0;
    };
    d->settings.on_message_complete = [](http_parser *p) {
        Parser::Of(p).FStatus = Status::Complete;
        // Stops the parser: a second request on the same bytes is not read.
        http_parser_pause(p, 1);
        return 0;
    };
}

HttpRequestReader::~HttpRequestReader() = default;

HttpRequestReader::Status HttpRequestReader::Feed(const char *data, qsizetype size) {
    if (FStatus != Status::Incomplete || size <= 0)
        return FStatus;
    qsizetype offered = size;
    if (!FHeadersDone) {
        // No more than the header limit is handed to the parser before the headers end.
        const qsizetype room = FMaxHeaderBytes - FHeaderBytes;
        if (room <= 0)
            return FStatus = Status::HeaderTooLarge;
        // With a limit of 8192 and 8000 bytes already read, a piece of 500 is cut to 192. If the
        // headers end within those, the other 308 are fed afterwards as body.
        offered = std::min(size, room);
    }
    const qsizetype before = FHeaderBytes;
    const size_t parsed = http_parser_execute(&d->parser, &d->settings, data, static_cast<size_t>(offered));
    // Tested before the error code, because the pause set at the end of the message also shows up
    // there as an error.
    if (FStatus == Status::Complete)
        return FStatus;
    const auto error = static_cast<http_errno>(d->parser.http_errno);
    if (error != HPE_OK) {
        if (FBodyBytes > FMaxBodyBytes)
            return FStatus = Status::BodyTooLarge;
        return FStatus = Status::Malformed;
    }
    if (!FHeadersDone) {
        FHeaderBytes = before + static_cast<qsizetype>(parsed);
        // Reaching the limit exactly, with the headers still open, already counts as too large.
        if (FHeaderBytes >= FMaxHeaderBytes)
            return FStatus = Status::HeaderTooLarge;
    } else if (offered < size) {
        // The headers ended inside the part offered: the rest is body.
        return Feed(data + offered, size - offered);
    }
    // A declared body above the limit is refused before it is sent.
    if (FHeadersDone && d->parser.content_length != ULLONG_MAX &&
        d->parser.content_length > static_cast<uint64_t>(FMaxBodyBytes) && FStatus == Status::Incomplete)
        return FStatus = Status::BodyTooLarge;
    return FStatus;
}

} // namespace vireth::publishing
