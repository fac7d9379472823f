/*
 * Scans XML that arrives in chunks and reports start tags, end tags and text to the handler,
 * giving up on what it does not cover. feed() runs scan() over the new bytes, joined to pending_
 * when an earlier token was cut off, and scan() passes each token to declaration(), startTag(),
 * endTag() or text(). A cut token produces no event and is scanned again from its start once more
 * bytes are there. where_ tells which part of the document has been reached, and openNames_ with
 * openStarts_ forms the stack of open elements. finish() has to come last; events sent before
 * giving up are not taken back.
 */
#include "spreadsheet/xlsx/plain_xml_scanner.h"

#include "spreadsheet/xlsx/xml_events.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vireth::xlsx {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Classes of bytes, looked up once per byte in the loops that run over every byte of a sheet.
enum : std::uint8_t {
    NameStart = 1, // names of ASCII letters, digits and . - _ : only; other names are left to expat
    NameChar = 2,
    Plain = 4, // stands for itself in text and attribute values (not '&', '<', ']', a control or non-ASCII)
};

constexpr std::array<std::uint8_t, 256> byteClasses() {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
        const bool name = start || (c >= '0' && c <= '9') || c == '.' || c == '-';
        // Tab, LF and CR are below 0x20 and so not plain: text() treats them one by one, and
        // startTag() gives up on them in a value.
        const bool plain = c >= 0x20 && c < 0x80 && c != '&' && c != '<' && c != ']';
        t[std::size_t(c)] =
            std::uint8_t((start ? NameStart : 0) | (name ? NameChar : 0) | (plain ? Plain : 0));
    }
    return t;
}
constexpr std::array<std::uint8_t, 256> ByteClass = byteClasses();

inline bool is(char c, std::uint8_t cls) {
    // The cast matters where char is signed: a byte from 0x80 up would otherwise become a negative
    // index.
    return ByteClass[static_cast<unsigned char>(c)] & cls;
}
inline bool isNameStart(char c) {
    return is(c, NameStart);
}
inline bool isNameChar(char c) {
    return is(c, NameChar);
}

// The name without its namespace prefix, as the expat reader passes it on.
std::string_view localName(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The length of the well-formed UTF-8 sequence of a character XML allows at p (a lead byte >= 0x80), or 0.
std::size_t utf8Length(const unsigned char *p, const unsigned char *end) {
    // The limits on the second byte keep out overlong forms, surrogates and values above U+10FFFF:
    // E0 80 80 fails, as E0 needs at least A0 next. A sequence cut off by end gives 0 as well,
    // because cont tests the position before reading.
    const unsigned char c = p[0];
    auto cont = [&](std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return p + i < end && p[i] >= lo && p[i] <= hi;
    };
    if (c >= 0xC2 && c <= 0xDF)
        return cont(1) ? 2 : 0;
    if (c == 0xE0)
        return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if (c == 0xED) // no surrogates
        return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    // Has to stand before the general case for E1 to EF, which would accept these two characters.
    if (c == 0xEF && p + 2 < end && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF))
        return 0; // U+FFFE, U+FFFF
    if (c >= 0xE1 && c <= 0xEF)
        return cont(1) && cont(2) ? 3 : 0;
    if (c == 0xF0)
        return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3)
        return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (c == 0xF4)
        return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    // Reached by stray continuation bytes, by C0 and C1, which could only begin overlong forms,
    // and by F5 and above.
    return 0;
}

// Each continuation byte carries six bits, the lead byte the rest: U+20AC becomes E2 82 AC. The
// caller has already checked the value with isXmlChar.
void appendUtf8(std::string &out, std::uint32_t u) {
    if (u < 0x80) {
        out += char(u);
    } else if (u < 0x800) {
        out += char(0xC0 | (u >> 6));
        out += char(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += char(0xE0 | (u >> 12));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    } else {
        out += char(0xF0 | (u >> 18));
        out += char(0x80 | ((u >> 12) & 0x3F));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    }
}

bool isXmlChar(std::uint32_t u) {
    return u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD) ||
           (u >= 0x10000 && u <= 0x10FFFF);
}

// A character reference or one of the five predefined entities at p ('&'), up to end; its character
// appended to out. False for anything else (other entities need a document type: expat's concern).
bool reference(const char *&p, const char *end, std::string &out) {
    const char *semi = static_cast<const char *>(std::memchr(p, ';', std::size_t(end - p)));
    // The run of text is complete when it gets here, so a missing ';' is no reason to wait for
    // more bytes.
    if (!semi || semi - p > 12)
        return false;
    const std::string_view ref(p + 1, std::size_t(semi - p - 1));
    // p moves before the name has been checked, so it means something to the caller only when the
    // result is true.
    p = semi + 1;
    if (ref == "lt")
        return out += '<', true;
    if (ref == "gt")
        return out += '>', true;
    if (ref == "amp")
        return out += '&', true;
    if (ref == "quot")
        return out += '"', true;
    if (ref == "apos")
        return out += '\'', true;
    if (ref.size() < 2 || ref[0] != '#')
        return false;
    // Only a small 'x' marks hexadecimal; with a capital one the 'X' is taken for a digit and
    // refused below.
    const bool hex = ref[1] == 'x';
    const std::string_view digits = ref.substr(hex ? 2 : 1);
    // Eight digits at most keep u within 32 bits, in hexadecimal as in decimal.
    if (digits.empty() || digits.size() > 8)
        return false;
    std::uint32_t u = 0;
    for (char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0)
            return false;
        u = u * (hex ? 16 : 10) + std::uint32_t(d);
    }
    // Refuses references such as &#0; or &#xD800;, whose numbers are readable but name no
    // character XML allows.
    if (!isXmlChar(u))
        return false;
    appendUtf8(out, u);
    return true;
}

} // namespace

bool PlainXmlScanner::feed(const char *data, std::size_t n) {
    // Giving up is final: later calls scan nothing and go on returning false.
    if (gaveUp_)
        return false;
    const char *consumed = nullptr;
    Step step;
    // With nothing left over, the caller's buffer is scanned in place and just the unfinished tail
    // is copied.
    if (pending_.empty()) {
        step = scan(data, data + n, &consumed, false);
        if (step == Step::More)
            pending_.assign(consumed, std::size_t(data + n - consumed));
    } else {
        pending_.append(data, n);
        step = scan(pending_.data(), pending_.data() + pending_.size(), &consumed, false);
        // consumed points into pending_ here, so it is turned into a length before the string
        // changes.
        if (step == Step::More)
            pending_.erase(0, std::size_t(consumed - pending_.data()));
    }
    if (step == Step::GiveUp)
        gaveUp_ = true;
    return !gaveUp_;
}

bool PlainXmlScanner::finish() {
    if (gaveUp_)
        return false;
    // A handler that stopped has what it wanted, so the rest need not be complete.
    if (events_.stop)
        return true;
    const char *consumed = nullptr;
    const Step step = scan(pending_.data(), pending_.data() + pending_.size(), &consumed, true);
    // Ending anywhere but after the closed root counts as incomplete, which covers an empty
    // document and elements left open.
    gaveUp_ = step != Step::Done || where_ != Where::Epilog;
    return !gaveUp_;
}

// Scans complete tokens; More with *consumed at the first incomplete one.
PlainXmlScanner::Step PlainXmlScanner::scan(const char *begin, const char *end, const char **consumed,
                                            bool final) {
    const char *p = begin;
    if (where_ == Where::Start) {
        // A byte order mark is recognised only with its three bytes together, so a very short
        // first chunk waits, unless no more bytes will come.
        if (end - p < 6 && !final)
            return *consumed = p, Step::More;
        if (end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0)
            p += 3;
        where_ = Where::Prolog;
        if (end - p >= 5 && std::memcmp(p, "<?xml", 5) == 0) {
            const Step s = declaration(p, end);
            if (s == Step::More) {
                // Goes back to the very beginning, byte order mark included, so that the next call
                // meets the declaration whole.
                where_ = Where::Start;
                return *consumed = begin, final ? Step::GiveUp : Step::More;
            }
            if (s == Step::GiveUp)
                return s;
        }
    }
    while (p < end) {
        // Tested between tokens, so an empty element whose start event sets stop still gets its
        // end event.
        if (events_.stop)
            return Step::Done;
        if (*p != '<') {
            const char *lt = static_cast<const char *>(std::memchr(p, '<', std::size_t(end - p)));
            if (!lt) {
                // Text is held back until the next '<' arrives. That way text() does not meet a
                // reference, a UTF-8 sequence or a CR LF pair cut in two by a chunk border.
                if (!final)
                    return *consumed = p, Step::More;
                lt = end;
            }
            if (where_ == Where::Content) {
                if (!text(p, lt))
                    return Step::GiveUp;
            } else {
                // Before and after the root element nothing but white space may stand.
                for (const char *q = p; q < lt; ++q)
                    if (!isSpace(*q))
                        return Step::GiveUp;
            }
            p = lt;
            continue;
        }
        // The second byte decides the kind of token, and startTag() reads it without a check of
        // its own.
        if (end - p < 2)
            return final ? Step::GiveUp : (*consumed = p, Step::More);
        const char *tokenStart = p;
        Step s;
        if (p[1] == '/')
            s = endTag(p, end);
        else if (p[1] == '?' || p[1] == '!')
            return Step::GiveUp; // processing instructions, comments, CDATA, document types
        else
            s = startTag(p, end);
        if (s == Step::More)
            return final ? Step::GiveUp : (*consumed = tokenStart, Step::More);
        if (s == Step::GiveUp)
            return s;
    }
    *consumed = p;
    // Before the end of the document the answer is More even when all bytes were used; consumed
    // then equals end and feed() keeps nothing.
    return final ? Step::Done : Step::More;
}

// The XML declaration: version 1.0, encoding UTF-8 when named, standalone yes or no.
PlainXmlScanner::Step PlainXmlScanner::declaration(const char *&p, const char *end) {
    // Works on q and moves p only at the closing "?>", so a declaration that is cut off can be
    // read again from its start.
    const char *q = p + 5;
    int seen = 0; // 1 version, 2 encoding, 3 standalone: in this order
    for (;;) {
        const char *ws = q;
        while (q < end && isSpace(*q))
            ++q;
        if (q >= end)
            return Step::More;
        if (*q == '?') {
            if (q + 1 >= end)
                return Step::More;
            // A declaration without a version is refused.
            if (q[1] != '>' || seen == 0)
                return Step::GiveUp;
            p = q + 2;
            return Step::Done;
        }
        // White space must come before each attribute; this also turns away a longer name that
        // merely begins with "<?xml".
        if (q == ws)
            return Step::GiveUp;
        const char *name = q;
        while (q < end && isNameChar(*q))
            ++q;
        const std::string_view n(name, std::size_t(q - name));
        while (q < end && isSpace(*q))
            ++q;
        if (q >= end)
            return Step::More;
        if (*q != '=')
            return Step::GiveUp;
        ++q;
        while (q < end && isSpace(*q))
            ++q;
        if (q >= end)
            return Step::More;
        const char quote = *q;
        if (quote != '"' && quote != '\'')
            return Step::GiveUp;
        const char *close = static_cast<const char *>(std::memchr(q + 1, quote, std::size_t(end - q - 1)));
        if (!close)
            return Step::More;
        const std::string_view v(q + 1, std::size_t(close - q - 1));
        q = close + 1;
        // The encoding is compared without regard to case, so "UTF-8" and "utf-8" both pass. Other
        // encodings must be refused, because the rest of the scanner takes the bytes for UTF-8.
        auto lower = [](std::string_view s) {
            std::string out(s);
            for (char &c : out)
                c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
            return out;
        };
        if (n == "version" && seen == 0 && v == "1.0")
            seen = 1;
        else if (n == "encoding" && seen == 1 && lower(v) == "utf-8")
            seen = 2;
        else if (n == "standalone" && seen >= 1 && seen < 3 && (v == "yes" || v == "no"))
            seen = 3;
        else
            return Step::GiveUp;
    }
}

// Checks the whole tag before it sends an event or changes p, where_ or the stack. Until then only
// scratch members are filled, so More can be returned at any point and the tag read afresh.
PlainXmlScanner::Step PlainXmlScanner::startTag(const char *&p, const char *end) {
    const char *q = p + 1;
    if (!isNameStart(*q))
        return Step::GiveUp;
    const char *name = q;
    while (q < end && isNameChar(*q))
        ++q;
    if (q >= end)
        return Step::More;
    const std::string_view tag(name, std::size_t(q - name));
    attributeText_.clear();
    attributeOffsets_.clear();
    // The raw names are kept in fixed arrays for the duplicate test; a tag with a thirty-third
    // attribute makes the scanner give up.
    constexpr std::size_t MaxAttributes = 32;
    const char *rawName[MaxAttributes];
    std::size_t rawLength[MaxAttributes];
    std::size_t count = 0;
    bool empty = false;
    for (;;) {
        const char *ws = q;
        while (q < end && isSpace(*q))
            ++q;
        if (q >= end)
            return Step::More;
        if (*q == '>') {
            ++q;
            break;
        }
        if (*q == '/') {
            if (q + 1 >= end)
                return Step::More;
            if (q[1] != '>')
                return Step::GiveUp;
            q += 2;
            empty = true;
            break;
        }
        if (q == ws || !isNameStart(*q) || count == MaxAttributes)
            return Step::GiveUp;
        const char *an = q;
        while (q < end && isNameChar(*q))
            ++q;
        const std::string_view attr(an, std::size_t(q - an));
        while (q < end && isSpace(*q))
            ++q;
        if (q >= end)
            return Step::More;
        if (*q != '=')
            return Step::GiveUp;
        ++q;
        while (q < end && isSpace(*q))
            ++q;
        if (q >= end)
            return Step::More;
        const char quote = *q;
        if (quote != '"' && quote != '\'')
            return Step::GiveUp;
        const char *value = q + 1;
        // The search is for the matching quote, so a '>' inside a value does not end the tag.
        const char *close = static_cast<const char *>(std::memchr(value, quote, std::size_t(end - value)));
        if (!close)
            return Step::More;
        // Values with references, '<' or white space other than blanks (which XML normalises) go to expat.
        for (const char *v = value; v < close;) {
            // The class leaves out ']' for the sake of "]]>" in text; in an attribute value it is
            // an ordinary character.
            if (is(*v, Plain) || *v == ']') {
                ++v;
                continue;
            }
            if (static_cast<unsigned char>(*v) < 0x80)
                return Step::GiveUp;
            const std::size_t len = utf8Length(reinterpret_cast<const unsigned char *>(v),
                                               reinterpret_cast<const unsigned char *>(close));
            if (!len)
                return Step::GiveUp;
            v += len;
        }
        // Full names are compared, prefix included, so "a:x" and "b:x" are no duplicates although
        // both reach the handler as "x".
        for (std::size_t i = 0; i < count; ++i)
            if (rawLength[i] == attr.size() && std::memcmp(rawName[i], attr.data(), attr.size()) == 0)
                return Step::GiveUp; // a duplicate: not well-formed
        rawName[count] = attr.data();
        rawLength[count++] = attr.size();
        // Namespace declarations keep their whole name ("xmlns:r" must not pass for an attribute "r").
        const std::string_view passed = attr.substr(0, 5) == "xmlns" ? attr : localName(attr);
        // Offsets are stored because attributeText_ may move while it grows. For r="B7" s="3" it
        // holds r, B7, s and 3, each closed by a zero byte, at offsets 0, 2, 5 and 7.
        attributeOffsets_.push_back(attributeText_.size());
        attributeText_.append(passed).push_back('\0');
        attributeOffsets_.push_back(attributeText_.size());
        attributeText_.append(value, std::size_t(close - value)).push_back('\0');
        q = close + 1;
    }
    if (where_ == Where::Epilog)
        return Step::GiveUp; // a second root element
    where_ = Where::Content;
    attributes_.clear();
    // The text has its final size now, so pointers can be taken: names and values in turn, closed
    // by a null pointer. They hold until the next start tag refills these buffers, so a handler
    // must copy what it wants to keep.
    for (std::size_t offset : attributeOffsets_)
        attributes_.push_back(attributeText_.data() + offset);
    attributes_.push_back(nullptr);
    p = q;
    const std::string_view local = localName(tag);
    events_.start(local, attributes_.data());
    // An empty element gets its end event at once and does not enter the stack; when it is the
    // root itself, the document is over.
    if (empty) {
        events_.end(local);
        if (openStarts_.empty())
            where_ = Where::Epilog;
    } else {
        // Names are stacked in one string with the start of each: a "c" inside a "row" makes
        // "rowc" with starts 0 and 3. The prefix stays in, since the end tag must repeat it.
        openStarts_.push_back(openNames_.size());
        openNames_.append(tag);
    }
    return Step::Done;
}

PlainXmlScanner::Step PlainXmlScanner::endTag(const char *&p, const char *end) {
    const char *gt = static_cast<const char *>(std::memchr(p, '>', std::size_t(end - p)));
    if (!gt)
        return Step::More;
    const char *name = p + 2;
    const char *q = name;
    while (q < gt && isNameChar(*q))
        ++q;
    const std::string_view tag(name, std::size_t(q - name));
    while (q < gt && isSpace(*q))
        ++q;
    // The innermost open name runs from the last start to the end of openNames_. Anything but
    // white space after the name, an end tag with nothing open, or a different name makes the
    // scanner give up.
    if (q != gt || openStarts_.empty() || std::string_view(openNames_).substr(openStarts_.back()) != tag)
        return Step::GiveUp;
    p = gt + 1;
    events_.end(localName(tag));
    openNames_.resize(openStarts_.back());
    openStarts_.pop_back();
    if (openStarts_.empty())
        where_ = Where::Epilog;
    return Step::Done;
}

// Character data between tags: passed on as it is when it is plain, else with its references resolved
// and line ends made LF, as XML reads them.
bool PlainXmlScanner::text(const char *begin, const char *end) {
    // This first pass only checks. If it reaches the end, the handler gets the input bytes
    // directly, without a copy.
    const char *p = begin;
    while (p < end) {
        if (is(*p, Plain)) {
            ++p;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\t' || c == '\n') {
            ++p;
            continue;
        }
        if (c == ']') {
            if (end - p >= 3 && p[1] == ']' && p[2] == '>')
                return false; // "]]>" outside a CDATA section: not well-formed
            ++p;
            continue;
        }
        if (c >= 0x80) {
            const std::size_t len = utf8Length(reinterpret_cast<const unsigned char *>(p),
                                               reinterpret_cast<const unsigned char *>(end));
            if (!len)
                return false;
            p += len;
            continue;
        }
        break; // '&', CR, other control characters
    }
    if (p == end) {
        events_.text(begin, std::size_t(end - begin));
        return true;
    }
    // The part already checked is copied in one go and decoding continues from p: "a&amp;b" starts
    // with "a" and ends as "a&b".
    decoded_.assign(begin, std::size_t(p - begin));
    while (p < end) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '&') {
            if (!reference(p, end, decoded_))
                return false;
        } else if (c == '\r') {
            decoded_ += '\n';
            // CR LF counts as one line end and a lone CR as another. A CR written as &#13; takes
            // the branch above and stays a CR.
            p += end - p >= 2 && p[1] == '\n' ? 2 : 1;
        } else if (c < 0x20 && c != '\t' && c != '\n') {
            return false;
        } else if (c == ']' && end - p >= 3 && p[1] == ']' && p[2] == '>') {
            return false;
        } else if (c >= 0x80) {
            const std::size_t len = utf8Length(reinterpret_cast<const unsigned char *>(p),
                                               reinterpret_cast<const unsigned char *>(end));
            if (!len)
                return false;
            decoded_.append(p, len);
            p += len;
        } else {
            decoded_ += char(c);
            ++p;
        }
    }
    // decoded_ is filled again by later texts, so these bytes are good only for the duration of
    // the call.
    events_.text(decoded_.data(), decoded_.size());
    return true;
}

} // namespace vireth::xlsx
