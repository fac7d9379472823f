#pragma once
// A streaming XML reader (expat) for the parts of an Office Open XML package. Element and attribute names
// arrive without their namespace prefix: the parts use one vocabulary, written with or without prefixes.

#include <QString>

#include <cstddef>
#include <string_view>

namespace vireth::xlsx {

class ZipReader;

class XmlEvents {
public:
    virtual ~XmlEvents() = default;
    // attributes: name, value, name, value, ..., nullptr (names without namespace).
    virtual void start(std::string_view name, const char **attributes) = 0;
    virtual void end(std::string_view name) = 0;
    // Character data, in pieces; handlers that want it collect it between start and end.
    virtual void text(const char *, std::size_t) {}
    // A handler may stop the parse early (it found what it needed).
    bool stop = false;
    // A handler that can forget everything it was told and start over has its part read by the quick
    // scanner of plain XML first (PlainXmlScanner); when that gives up, restart() comes before expat
    // reads the part again from its start.
    virtual bool canRestart() const { return false; }
    virtual void restart() {}
};

// The value of an attribute (nullptr when absent).
const char *attribute(const char **attributes, std::string_view name);

// Parses a member of the package; false with a reason (part name and line) when it is missing or not
// well-formed.
bool parsePart(const ZipReader &zip, const QString &part, XmlEvents &events, QString *error);

} // namespace vireth::xlsx
