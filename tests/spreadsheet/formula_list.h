#pragma once
// A small start list whose rows carry formulas that refer to their own row, in both of the encodings the
// workbook keeps: .xls tokens (columns F, G) and .xlsx texts (columns H, I). Each formula's cached value
// is what it computes, so that any reader, calculating or not, must show the same.

#include "spreadsheet/f1_book.h"
#include "spreadsheet/workbook.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace formula_list {

// A BIFF8 cell reference token (value class), 0-based row and column.
inline QByteArray ref(int row, int col, bool rowRelative = true, bool colRelative = true) {
    const int field = col | (rowRelative ? 0x8000 : 0) | (colRelative ? 0x4000 : 0);
    QByteArray t;
    t.append(char(0x44)).append(char(row & 0xFF)).append(char(row >> 8));
    t.append(char(field & 0xFF)).append(char(field >> 8));
    return t;
}
inline QByteArray add() {
    return QByteArray(1, char(0x03));
}
inline QByteArray concat() {
    return QByteArray(1, char(0x08));
}
inline QByteArray text(const char *latin1) {
    const QByteArray s(latin1);
    return QByteArray(1, char(0x17)) + char(s.size()) + char(0) + s;
}

struct Entry {
    int bib;
    const char *rider, *horse;
    double time, points;
};
// Bibs 3, 1, 2: sorting by bib moves every row.
constexpr Entry Entries[] = {{3, "Cc", "Hc", 70.5, 4}, {1, "Aa", "Ha", 65.25, 0}, {2, "Bb", "Hb", 80, 8}};
constexpr int Rows = 3, Columns = 9; // list rows 2-4, columns A-I

inline vireth::Formula formula(QByteArray tokens, QString textForm, double number, const QString &label) {
    vireth::Formula f;
    f.tokens = std::move(tokens);
    f.text = std::move(textForm);
    if (label.isEmpty()) {
        f.cached.number = number;
    } else {
        f.cached.type = vireth::CellType::Text;
        f.cached.text = label;
    }
    return f;
}

// A: bib, B: rider, C: horse, D: time, E: points; F: =D+E and G: =C&" / "&B as tokens, H and I the same as
// texts; row 1 holds the headings.
inline void fill(TF1Book &book) {
    vireth::Workbook &wb = book.workbook();
    const char *headings[] = {"Bib", "Rider", "Horse", "Time", "Points", "Total", "Label", "Total", "Label"};
    for (int c = 0; c < Columns; ++c)
        wb.setText(0, 0, c, QString::fromLatin1(headings[c]));
    for (int i = 0; i < Rows; ++i) {
        const Entry &e = Entries[i];
        const int r = i + 1;
        const QString row = QString::number(r + 1);
        const QString label =
            QString::fromLatin1(e.horse) + QStringLiteral(" / ") + QString::fromLatin1(e.rider);
        wb.setNumber(0, r, 0, e.bib);
        wb.setText(0, r, 1, QString::fromLatin1(e.rider));
        wb.setText(0, r, 2, QString::fromLatin1(e.horse));
        wb.setNumber(0, r, 3, e.time);
        wb.setNumber(0, r, 4, e.points);
        wb.setFormula(0, r, 5, formula(ref(r, 3) + ref(r, 4) + add(), {}, e.time + e.points, {}));
        wb.setFormula(0, r, 6,
                      formula(ref(r, 2) + text(" / ") + concat() + ref(r, 1) + concat(), {}, 0, label));
        wb.setFormula(0, r, 7, formula({}, QStringLiteral("D%1+E%1").arg(row), e.time + e.points, {}));
        wb.setFormula(0, r, 8, formula({}, QStringLiteral("C%1&\" / \"&B%1").arg(row), 0, label));
    }
}

// The list sorted by bib, as the timing desk sorts it.
inline void sortByBib(TF1Book &book) {
    book.Sort3(2, 1, Rows + 1, Columns, 1, 1, 0, 0);
}

} // namespace formula_list
