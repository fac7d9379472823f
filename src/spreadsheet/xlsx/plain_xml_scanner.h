#pragma once
// A quick reader of the plain XML that spreadsheet programs write for their sheets and strings: an XML
// declaration of UTF-8, elements, attributes, and text with the predefined and numeric character
// references. It hands the same events to an XmlEvents handler as the expat reader does (names without
// their prefix, text in pieces). Whatever lies outside that subset (comments, processing instructions,
// CDATA sections, a document type, other encodings, entity references in attribute values, anything not
// well-formed) it does not judge: it gives up, and the part is read again by expat, which does.
//
// Sheets are regular: a row, its cells, a value each, millions of times. Expat's generality (a callback
// per element with its attributes copied, tokenising through its encoding tables) costs more than all the
// rest of reading them.

#include <cstddef>
#include <string>
#include <vector>

namespace vireth::xlsx {

class XmlEvents;

class PlainXmlScanner {
public:
    explicit PlainXmlScanner(XmlEvents &events) : events_(events) {}

    // The next bytes of the document. False when it gave up (the document needs a full XML parser); true
    // also when the handler stopped the parse.
    bool feed(const char *data, std::size_t n);
    // The end of the document: false when it gave up or the document is incomplete.
    bool finish();

private:
    enum class Step { Done, More, GiveUp };
    Step scan(const char *begin, const char *end, const char **consumed, bool final);
    Step startTag(const char *&p, const char *end);
    Step endTag(const char *&p, const char *end);
    Step declaration(const char *&p, const char *end);
    bool text(const char *begin, const char *end);

    XmlEvents &events_;
    std::string pending_;   // an incomplete token from the previous bytes
    std::string openNames_; // the names of the open elements, one after the other
    std::vector<std::size_t> openStarts_;
    enum class Where { Start, Prolog, Content, Epilog } where_ = Where::Start;
    bool gaveUp_ = false;
    std::string decoded_;
    std::string attributeText_;
    std::vector<std::size_t> attributeOffsets_;
    std::vector<const char *> attributes_;
};

} // namespace vireth::xlsx
