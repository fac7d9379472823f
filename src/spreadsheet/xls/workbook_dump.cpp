/*
 * Turns a read result into plain text, one line per shown cell. dumpWorkbook walks the worksheets
 * row by row and hands each cell's value, or the cached value of a formula, to one helper that
 * writes a type word, a tab and the value. Numbers pass through shortestNumber and text through
 * escapeText, so a cell's text cannot bring a raw tab or line end into the output. A failed read
 * stops after a single error line.
 */
#include "spreadsheet/xls/workbook_dump.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace vireth::xls {

QByteArray shortestNumber(double v) {
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v < 0 ? "-inf" : "inf";
    char buf[64];
    // Without a precision, to_chars gives the fewest digits that read back to the same double. The
    // scientific layout puts digits and exponent in fixed places: 1234.5 comes out as
    // "1.2345e+03", which gives the digits "12345" and exponent 3.
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const std::string sci(buf, res.ptr);
    // sci is "[-]D[.DDD]e[+-]XX": split into sign, digits and decimal exponent.
    const bool negative = sci[0] == '-';
    const std::size_t e = sci.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < e; ++i)
        if (sci[i] != '.')
            digits += sci[i];
    const int exponent = std::atoi(sci.c_str() + e + 1);
    const int n = int(digits.size());
    std::string out = negative ? "-" : "";
    // Plain notation covers exponents -4 to 15: 0.0001 stays as it is, 0.00001 becomes "1e-05",
    // and 1e16 becomes "1e+16".
    if (exponent >= -4 && exponent < 16) {
        if (exponent >= 0) {
            // 1200 has the digits "12" and exponent 3, so two zeros are added to give "1200.0";
            // 1234.5 has more digits than its integer part needs and is cut after the fourth.
            if (n <= exponent + 1)
                out += digits + std::string(std::size_t(exponent + 1 - n), '0') + ".0";
            else
                out += digits.substr(0, std::size_t(exponent + 1)) + "." +
                       digits.substr(std::size_t(exponent + 1));
        } else {
            // 0.00123 has the digits "123" and exponent -3, so two zeros go between the point and
            // the digits.
            out += "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
        }
    } else {
        out += digits.substr(0, 1);
        if (n > 1)
            out += "." + digits.substr(1);
        char exp[24];
        std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += exp;
    }
    return QByteArray::fromStdString(out);
}

QByteArray escapeText(const QString &s) {
    QByteArray out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        // A valid pair is converted as a unit; taken singly, each half would reach the lone
        // surrogate branch below and be escaped.
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) {
            out += s.mid(i, 2).toUtf8();
            ++i;
            continue;
        }
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c < 0x20 || c == 0x7F)
            out += QString::asprintf("\\x%02X", unsigned(c)).toLatin1();
        else if (QChar::isSurrogate(c))
            out += QString::asprintf("\\u%04X", unsigned(c)).toLatin1();
        else
            out += QString(QChar(c)).toUtf8();
    }
    return out;
}

namespace {

// The type decides which of the other arguments is read; small serves both as the truth value and
// as the error code.
void appendValue(QByteArray &out, CellType type, double number, const QString &text, std::uint8_t small) {
    switch (type) {
    case CellType::Number:
        out += "number\t" + shortestNumber(number);
        break;
    case CellType::Text:
        out += "text\t" + escapeText(text);
        break;
    case CellType::Empty: // a formula whose result is the empty string
        out += "text\t";
        break;
    case CellType::Boolean:
        out += small ? "bool\tTRUE" : "bool\tFALSE";
        break;
    case CellType::Error:
        out += "error\t" + errorText(small).toUtf8();
        break;
    case CellType::Formula:
        break;
    }
}

} // namespace

QByteArray dumpWorkbook(const ReadResult &result) {
    QByteArray out = "# xls_dump 1\n";
    if (!result.ok) {
        out += "error\t" + escapeText(result.error.simplified()) + "\n";
        return out;
    }
    const Workbook &wb = result.workbook;
    out += "# biff=" + QByteArray::number(result.biffVersion) +
           " codepage=" + (result.codepage < 0 ? QByteArray("None") : QByteArray::number(result.codepage)) +
           " datemode=" + QByteArray::number(wb.date1904 ? 1 : 0) + "\n";
    int index = 0;
    for (int si = 0; si < wb.sheetCount(); ++si) {
        const Sheet &s = wb.sheet(si);
        if (s.kind != Sheet::Kind::Worksheet)
            continue;
        out += "sheet\t" + QByteArray::number(++index) + "\t" + escapeText(s.name) + "\n";
        for (std::size_t r = 0; r < s.rows.size(); ++r) {
            for (const Cell &c : s.rows[r].cells) {
                // This tests the cell's own type. A formula whose cached result is Empty passes it
                // and gets a text line with nothing after the tab.
                if (c.type == CellType::Empty)
                    continue;
                if (c.type == CellType::Formula && s.formulas[c.formula].noValue)
                    continue; // nothing to show: the file holds the formula without its result
                out += QByteArray::number(qulonglong(r + 1)) + "\t" + QByteArray::number(c.col + 1) + "\t";
                if (c.type == CellType::Formula) {
                    const CachedValue &v = s.formulas[c.formula].cached;
                    appendValue(out, v.type, v.number, v.text, v.small);
                } else {
                    appendValue(out, c.type, c.number, c.type == CellType::Text ? wb.text(c) : QString(),
                                c.small);
                }
                out += "\n";
            }
        }
    }
    return out;
}

} // namespace vireth::xls
