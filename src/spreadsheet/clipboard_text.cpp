/*
 * Converts between rows of cell texts and one tab-separated string. Both directions rest on the
 * same rule: a quote has a special meaning only as the first character of a field, so the writer
 * quotes just the fields that the reader would otherwise split or unquote.
 */
#include "spreadsheet/clipboard_text.h"

namespace vireth {

namespace {

// A quote further inside needs no quoting: 5" pipe is written as it stands, while "a" becomes
// """a""".
bool needsQuotes(const QString &field) {
    return field.contains(QLatin1Char('\t')) || field.contains(QLatin1Char('\n')) ||
           field.contains(QLatin1Char('\r')) || field.startsWith(QLatin1Char('"'));
}

} // namespace

QString encodeTabSeparated(const QList<QStringList> &rows) {
    QString out;
    for (const QStringList &row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                out += QLatin1Char('\t');
            const QString &f = row.at(i);
            if (needsQuotes(f)) {
                QString q = f;
                q.replace(QLatin1Char('"'), QLatin1String("\"\""));
                out += QLatin1Char('"') + q + QLatin1Char('"');
            } else {
                out += f;
            }
        }
        // The last row gets its line end too; the decoder does not take that for a further empty
        // row.
        out += QLatin1Char('\n');
    }
    return out;
}

QList<QStringList> decodeTabSeparated(const QString &text) {
    QList<QStringList> rows;
    QStringList row;
    QString field;
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool rowOpen = false;
    while (i < n) {
        rowOpen = true;
        if (text.at(i) == QLatin1Char('"')) {
            // Quoted: up to the closing quote; what follows it up to the next separator is kept as well.
            ++i;
            // Tabs and line ends are plain content here, and a missing closing quote lets the
            // field run to the end of the text.
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text.at(i++);
            }
        }
        while (i < n && text.at(i) != QLatin1Char('\t') && text.at(i) != QLatin1Char('\n') &&
               text.at(i) != QLatin1Char('\r'))
            field += text.at(i++);
        row << field;
        field.clear();
        if (i >= n)
            break;
        const QChar sep = text.at(i++);
        if (sep == QLatin1Char('\t')) {
            if (i >= n)
                row << QString(); // a trailing tab ends with an empty field
            continue;
        }
        // CR LF counts as one line end; left in place, the LF would add a row with one empty
        // field.
        if (sep == QLatin1Char('\r') && i < n && text.at(i) == QLatin1Char('\n'))
            ++i;
        rows << row;
        row.clear();
        rowOpen = false;
    }
    // Keeps a last row that has no line end; empty text gives no rows.
    if (rowOpen)
        rows << row;
    return rows;
}

} // namespace vireth
