/*
 * Converts between the text forms found in spreadsheet XML and the values the program works with:
 * cell references, escaped texts, border names, error texts and colours. Most conversions come in
 * pairs that must agree, so that what the append functions write is what the parse and decode
 * functions read back. Rows and columns are 0-based in the program and 1-based in the text. The
 * functions share no changing state, only constant tables, and the append functions add to the
 * caller's string without clearing it.
 */
#include "spreadsheet/xlsx/ooxml_values.h"

#include "spreadsheet/workbook.h"

#include <array>
#include <limits>

namespace vireth::xlsx {

// At most three letters and seven digits are taken, so neither number can overflow an int; a
// fourth letter meets the digit loop and is refused there. "AB12" gives c = 1 * 26 + 2 = 28 and r
// = 12, hence column 27 and row 11. Lower-case letters and '$' are refused. The outputs are set
// only on success.
bool parseCellRef(std::string_view ref, int *row, int *col) {
    std::size_t i = 0;
    int c = 0;
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && i < 3) {
        c = c * 26 + (ref[i] - 'A' + 1);
        ++i;
    }
    if (i == 0 || i == ref.size())
        return false;
    int r = 0;
    for (std::size_t j = i; j < ref.size(); ++j) {
        if (ref[j] < '0' || ref[j] > '9' || j - i >= 7)
            return false;
        r = r * 10 + (ref[j] - '0');
    }
    // Row 0 has to be refused here, since "A0" passes the digit loop and would become row -1.
    if (r < 1 || r > Workbook::MaxRows || c > Workbook::MaxCols)
        return false;
    *row = r - 1;
    *col = c - 1;
    return true;
}

// Whatever follows the letters is not looked at, so "AB12" and "AB" both give 27. Letters beyond
// the last column also give -1.
int parseColumnLetters(std::string_view ref) {
    int c = 0;
    std::size_t i = 0;
    for (; i < ref.size() && i < 3 && ref[i] >= 'A' && ref[i] <= 'Z'; ++i)
        c = c * 26 + (ref[i] - 'A' + 1);
    return i == 0 || c > Workbook::MaxCols ? -1 : c - 1;
}

// Column letters have no zero digit: A to Z stand for 1 to 26, which is why 1 is taken off before
// each division. Column 27 starts as c = 28, yields 'B', goes on with c = 1 and yields 'A'; the
// letters come out last first and are appended backwards as "AB".
void appendColumnLetters(std::string &out, int col) {
    char letters[4];
    int n = 0;
    for (int c = col + 1; c > 0 && n < 4; c = (c - 1) / 26)
        letters[n++] = char('A' + (c - 1) % 26);
    while (n > 0)
        out += letters[--n];
}

void appendCellRef(std::string &out, int row, int col) {
    appendColumnLetters(out, col);
    char digits[12];
    int n = 0;
    // Adding 1 in unsigned arithmetic cannot overflow for the largest int, and its ten digits fit
    // the buffer.
    for (unsigned r = unsigned(row) + 1; r > 0; r /= 10)
        digits[n++] = char('0' + r % 10);
    while (n > 0)
        out += digits[--n];
}

namespace {

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The value of an escape _xHHHH_ starting at i, or -1.
int escapeAt(const QString &t, qsizetype i) {
    // The length is tested first, as the other tests index up to i + 6. "_x0041_" is seven units
    // long and gives 0x41.
    if (i + 7 > t.size() || t[i] != QLatin1Char('_') || t[i + 1] != QLatin1Char('x') ||
        t[i + 6] != QLatin1Char('_'))
        return -1;
    int v = 0;
    for (int k = 2; k < 6; ++k) {
        const int h = hexValue(t[i + k]);
        if (h < 0)
            return -1;
        v = v * 16 + h;
    }
    return v;
}

} // namespace

QString decodeEscapes(const QString &text) {
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const int v = escapeAt(text, i);
        if (v >= 0) {
            out += QChar(char16_t(v));
            // Steps over the whole escape, so a decoded underscore is not read again as the start
            // of another: "_x005F_x0041_" becomes the literal text "_x0041_".
            i += 7;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// The apostrophe is left alone, so an attribute value written with this must stand in double
// quotes. UTF-8 bytes above 0x7F pass through unchanged.
void appendXmlEscaped(std::string &out, std::string_view s) {
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
}

void appendEscapedText(std::string &out, const QString &text) {
    // Looks first for a unit that may need treatment; a text without one is converted in a single
    // step. Any surrogate leaves this quick path, because telling a pair from a lone one is left
    // to the loop below.
    bool plain = true;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == '_' || u == '&' || u == '<' || u == '>' || u == '"' || u == 0xFFFE ||
            u == 0xFFFF || QChar::isSurrogate(u)) {
            plain = false;
            break;
        }
    }
    if (plain) {
        const QByteArray utf8 = text.toUtf8();
        out.append(utf8.constData(), std::size_t(utf8.size()));
        return;
    }
    // A CR goes out as a character reference, as LibreOffice writes it: XML keeps it that way, and readers
    // that ignore the _xHHHH_ escapes (Gnumeric) still get the character.
    QString escaped;
    escaped.reserve(text.size() + 16);
    // Text gathered so far must be escaped before "&#13;" is added directly to out; sent through
    // appendXmlEscaped, the reference would turn into "&amp;#13;".
    auto flush = [&] {
        const QByteArray utf8 = escaped.toUtf8();
        appendXmlEscaped(out, std::string_view(utf8.constData(), std::size_t(utf8.size())));
        escaped.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // A lone surrogate has no UTF-8 form and is written as an escape such as _xD800_, while
        // both halves of a pair are kept as they are.
        const bool pairedSurrogate =
            (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
             QChar::isLowSurrogate(text[i + 1].unicode())) ||
            (QChar::isLowSurrogate(u) && i > 0 && QChar::isHighSurrogate(text[i - 1].unicode()));
        if (u == '\r') {
            flush();
            out += "&#13;";
        } else if ((u < 0x20 && u != '\t' && u != '\n') || u == 0xFFFE || u == 0xFFFF ||
                   (QChar::isSurrogate(u) && !pairedSurrogate) || (u == '_' && escapeAt(text, i) >= 0)) {
            // For a literal "_x0041_" only the first underscore is replaced, giving
            // "_x005F_x0041_", which decodeEscapes turns back.
            escaped += QString::asprintf("_x%04X_", unsigned(u));
        } else {
            escaped += QChar(u);
        }
    }
    flush();
}

namespace {
// The position in the array is the code, for both functions below, so the order must not change.
constexpr std::string_view BorderStyleNames[] = {
    "",       "thin",         "medium",        "dashed",     "dotted",           "thick",       "double",
    "hair",   "mediumDashed", "dashDot",       "mediumDashDot", "dashDotDot", "mediumDashDotDot", "slantDashDot"};
} // namespace

std::string_view borderStyleName(int code) {
    return code > 0 && code < int(std::size(BorderStyleNames)) ? BorderStyleNames[code] : std::string_view();
}

std::uint8_t borderStyleCode(std::string_view name) {
    for (std::size_t i = 1; i < std::size(BorderStyleNames); ++i)
        if (BorderStyleNames[i] == name)
            return std::uint8_t(i);
    return 0;
}

// The match is exact, including case, and *code keeps its value when nothing matches.
bool errorCodeOf(std::string_view text, std::uint8_t *code) {
    static constexpr std::pair<std::string_view, ErrorCode> errors[] = {
        {"#NULL!", ErrorCode::Null}, {"#DIV/0!", ErrorCode::Div0}, {"#VALUE!", ErrorCode::Value},
        {"#REF!", ErrorCode::Ref},   {"#NAME?", ErrorCode::Name},  {"#NUM!", ErrorCode::Num},
        {"#N/A", ErrorCode::NA},
    };
    for (const auto &[t, c] : errors)
        if (t == text) {
            *code = std::uint8_t(c);
            return true;
        }
    return false;
}

namespace {

constexpr std::array<std::uint32_t, 64> DefaultPalette = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, // 0-7
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, // 8-15
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, //
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, //
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF, //
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99, //
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, //
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333, //
};

} // namespace

std::uint32_t defaultPaletteColour(int index) {
    // An index out of range gives 0, which is black and looks the same as entry 0.
    return index >= 0 && index < 64 ? DefaultPalette[std::size_t(index)] : 0;
}

// Compares squared distances over red, green and blue. A custom palette must hold 56 colours, its
// first one standing for index 8; null selects the default palette.
int nearestPaletteIndex(std::uint32_t rgb, const std::uint32_t *custom56) {
    int best = 8;
    long bestDistance = std::numeric_limits<long>::max();
    for (int i = 8; i < 64; ++i) {
        const std::uint32_t c = custom56 ? custom56[i - 8] : DefaultPalette[std::size_t(i)];
        // The channels are made signed before subtracting, as an unsigned difference would wrap
        // when rgb is the brighter one.
        const long dr = long((c >> 16) & 0xFF) - long((rgb >> 16) & 0xFF);
        const long dg = long((c >> 8) & 0xFF) - long((rgb >> 8) & 0xFF);
        const long db = long(c & 0xFF) - long(rgb & 0xFF);
        const long distance = dr * dr + dg * dg + db * db;
        // With a strict comparison the lowest index wins a tie: 0x0000FF gives 12, though entry 39
        // holds the same colour.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

} // namespace vireth::xlsx
