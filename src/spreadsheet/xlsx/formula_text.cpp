#include "spreadsheet/xlsx/formula_text.h"

#include "spreadsheet/workbook.h"

#include <optional>

namespace vireth::xlsx {

namespace {

bool isLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
// Characters of a name, a number or a reference: a run of them is one word of the formula.
bool isWordChar(QChar c) {
    return isLetter(c) || isDigit(c) || c == u'_' || c == u'.' || c == u'$' || c == u'\\' ||
           c.unicode() > 0x7F;
}

// A row as written in a reference: "$7" or "7" (1-based).
struct RowPart {
    bool absolute = false;
    int row = 0; // 0-based
};

std::optional<RowPart> rowPart(QStringView s) {
    RowPart p;
    if (s.startsWith(u'$')) {
        p.absolute = true;
        s = s.mid(1);
    }
    if (s.isEmpty() || s.size() > 7)
        return std::nullopt;
    int row = 0;
    for (QChar c : s) {
        if (!isDigit(c))
            return std::nullopt;
        row = row * 10 + (c.unicode() - u'0');
    }
    if (row < 1 || row > Workbook::MaxRows)
        return std::nullopt;
    p.row = row - 1;
    return p;
}

// Where the row of a cell reference ("$AB$12", "ab12") starts, or -1 when the word is no cell reference.
qsizetype cellReferenceRowAt(QStringView word) {
    qsizetype i = word.startsWith(u'$') ? 1 : 0;
    const qsizetype lettersStart = i;
    int col = 0;
    while (i < word.size() && isLetter(word[i]) && i - lettersStart < 3)
        col = col * 26 + (word[i++].toUpper().unicode() - u'A' + 1);
    if (i == lettersStart || col > Workbook::MaxCols)
        return -1;
    return rowPart(word.mid(i)) ? i : -1;
}

// The row part moved, or nullopt when it leaves the sheet.
std::optional<QString> movedRow(QStringView text, int rowOffset) {
    const RowPart p = *rowPart(text);
    if (p.absolute)
        return text.toString();
    const int row = p.row + rowOffset;
    if (row < 0 || row >= Workbook::MaxRows)
        return std::nullopt;
    return QString::number(row + 1);
}

// The end of a quoted part that starts at i (its quote character doubled inside it).
qsizetype quotedEnd(const QString &f, qsizetype i) {
    const QChar quote = f[i];
    for (++i; i < f.size(); ++i) {
        if (f[i] != quote)
            continue;
        if (i + 1 < f.size() && f[i + 1] == quote)
            ++i;
        else
            return i + 1;
    }
    return f.size();
}

// The end of a bracketed part ("Table1[[#This Row],[Time]]", "[1]Sheet1!A1") that starts at i.
qsizetype bracketEnd(const QString &f, qsizetype i) {
    int depth = 0;
    for (; i < f.size(); ++i) {
        if (f[i] == u'[')
            ++depth;
        else if (f[i] == u']' && --depth == 0)
            return i + 1;
    }
    return f.size();
}

qsizetype wordEnd(const QString &f, qsizetype i) {
    while (i < f.size() && isWordChar(f[i]))
        ++i;
    return i;
}

} // namespace

QString moveRelativeRows(const QString &f, int rowOffset) {
    if (rowOffset == 0)
        return f;
    QString out;
    out.reserve(f.size() + 8);
    // The word to come ends a row range ("5" of "2:5") whose start was moved.
    bool rowRangeEnd = false;
    const auto moved = [&](QStringView rowText) {
        const std::optional<QString> row = movedRow(rowText, rowOffset);
        return row ? *row : QString();
    };
    for (qsizetype i = 0; i < f.size();) {
        const QChar c = f[i];
        if (c == u'"' || c == u'\'' || c == u'[') {
            const qsizetype end = c == u'[' ? bracketEnd(f, i) : quotedEnd(f, i);
            out += QStringView(f).mid(i, end - i);
            i = end;
            rowRangeEnd = false;
            continue;
        }
        if (!isWordChar(c)) {
            out += c;
            rowRangeEnd = rowRangeEnd && c == u':';
            ++i;
            continue;
        }
        const qsizetype end = wordEnd(f, i);
        const QStringView word = QStringView(f).mid(i, end - i);
        const QChar next = end < f.size() ? f[end] : QChar();
        i = end;
        const bool endsRowRange = rowRangeEnd;
        rowRangeEnd = false;
        if (next == u'(' || next == u'!') { // a function or a sheet, never a reference
            out += word;
            continue;
        }
        QString replacement;
        if (const qsizetype rowAt = cellReferenceRowAt(word); rowAt >= 0) {
            const QString row = moved(word.mid(rowAt));
            replacement = row.isEmpty() ? QString() : word.left(rowAt).toString() + row;
        } else if (rowPart(word) &&
                   (endsRowRange ||
                    (next == u':' && rowPart(QStringView(f).mid(end + 1, wordEnd(f, end + 1) - end - 1))))) {
            replacement = moved(word);
            rowRangeEnd = !endsRowRange;
        } else {
            out += word; // a number, a name, a boolean
            continue;
        }
        out += replacement.isEmpty() ? QStringLiteral("#REF!") : replacement;
    }
    return out;
}

} // namespace vireth::xlsx
