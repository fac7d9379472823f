#include "spreadsheet/xlsx/xml_events.h"

#include "spreadsheet/xlsx/plain_xml_scanner.h"
#include "spreadsheet/xlsx/zip_package.h"

#include <expat.h>

#include <cstring>
#include <memory>

namespace vireth::xlsx {

namespace {

// No real part comes near this; it bounds the time a crafted archive (a "zip bomb") can cost.
constexpr std::size_t PartLimit = std::size_t(4) << 30;

// Names arrive as written ("x:c", "r:id", "c"): the prefix is dropped, not resolved. Namespace
// processing in the parser would build a "uri name" string for every element and attribute, which costs
// more than the rest of reading a sheet.
const char *localName(const char *name) {
    const char *local = name;
    for (const char *p = name; *p; ++p)
        if (*p == ':')
            local = p + 1;
    return local;
}

struct ParserDeleter {
    void operator()(XML_Parser p) const { XML_ParserFree(p); }
};

struct Context {
    XmlEvents *events;
    XML_Parser parser;
    bool doctype = false;
};

void XMLCALL onStart(void *user, const XML_Char *name, const XML_Char **attrs) {
    auto *c = static_cast<Context *>(user);
    // Attribute names lose their namespace in place: the array belongs to expat for this call only.
    // Namespace declarations keep their whole name: "xmlns:r" must not pass for an attribute "r".
    for (const XML_Char **a = attrs; *a; a += 2)
        if (std::strncmp(*a, "xmlns", 5) != 0)
            *a = localName(*a);
    c->events->start(localName(name), attrs);
    if (c->events->stop)
        XML_StopParser(c->parser, XML_FALSE);
}

void XMLCALL onEnd(void *user, const XML_Char *name) {
    auto *c = static_cast<Context *>(user);
    c->events->end(localName(name));
    if (c->events->stop)
        XML_StopParser(c->parser, XML_FALSE);
}

void XMLCALL onText(void *user, const XML_Char *s, int len) {
    static_cast<Context *>(user)->events->text(s, std::size_t(len));
}

// A document type declaration has no place in a package part; refusing it keeps entity tricks out.
void XMLCALL onDoctype(void *user, const XML_Char *, const XML_Char *, const XML_Char *, int) {
    auto *c = static_cast<Context *>(user);
    c->doctype = true;
    XML_StopParser(c->parser, XML_FALSE);
}

} // namespace

const char *attribute(const char **attributes, std::string_view name) {
    // Compared in place: measuring each attribute's name first shows in the time of reading a sheet.
    for (const char **a = attributes; *a; a += 2) {
        const char *n = *a;
        std::size_t i = 0;
        while (i < name.size() && n[i] == name[i])
            ++i;
        if (i == name.size() && n[i] == '\0')
            return a[1];
    }
    return nullptr;
}

bool parsePart(const ZipReader &zip, const QString &part, XmlEvents &events, QString *error) {
    if (events.canRestart()) {
        PlainXmlScanner scanner(events);
        bool plain = true;
        if (!zip.read(
                part,
                [&](const char *data, std::size_t n) {
                    plain = scanner.feed(data, n);
                    return plain && !events.stop;
                },
                error, PartLimit))
            return false;
        if (plain && scanner.finish())
            return true;
        events.restart();
        events.stop = false;
    }
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate(nullptr));
    if (!parser) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    Context ctx{&events, parser.get()};
    XML_SetUserData(parser.get(), &ctx);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onText);
    XML_SetStartDoctypeDeclHandler(parser.get(), onDoctype);
    QString xmlError;
    auto fail = [&] {
        if (XML_GetErrorCode(parser.get()) == XML_ERROR_ABORTED)
            return; // stopped by a handler, or by a document type declaration
        xmlError = QStringLiteral("%1, line %2: %3")
                       .arg(part)
                       .arg(qulonglong(XML_GetCurrentLineNumber(parser.get())))
                       .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(parser.get()))));
    };
    bool stopped = false;
    const bool ok = zip.read(
        part,
        [&](const char *data, std::size_t n) {
            while (n > 0) {
                const int piece = int(std::min<std::size_t>(n, 1 << 20));
                if (XML_Parse(parser.get(), data, piece, XML_FALSE) != XML_STATUS_OK) {
                    fail();
                    stopped = true;
                    return false;
                }
                data += piece;
                n -= std::size_t(piece);
            }
            return true;
        },
        error, PartLimit);
    if (!ok)
        return false;
    if (!stopped && XML_Parse(parser.get(), "", 0, XML_TRUE) != XML_STATUS_OK)
        fail();
    if (!xmlError.isEmpty()) {
        *error = QStringLiteral("damaged package part ") + xmlError;
        return false;
    }
    if (ctx.doctype) {
        *error = QStringLiteral("%1 holds a document type declaration").arg(part);
        return false;
    }
    return true;
}

} // namespace vireth::xlsx
