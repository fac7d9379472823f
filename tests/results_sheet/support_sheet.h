#pragma once
// Small start lists for the results-sheet tests, and a look at saved workbooks through an independent
// reader (xlrd).

#include "results_sheet/column_layout.h"

#include <QString>
#include <QStringList>

#include <ostream>
#include <utility>
#include <vector>

class TF1Book;

// Readable texts in the messages of failed checks.
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}

namespace vireth::test {

// One competitor row; without a time and points both cells stay empty, without a state its cell too.
struct Entry {
    Entry(int bib_, double points_ = 0, double time_ = 0, QString state_ = {}, double pointsPhase1_ = 0,
          double timePhase1_ = 0)
        : bib(bib_), points(points_), time(time_), state(std::move(state_)), pointsPhase1(pointsPhase1_),
          timePhase1(timePhase1_) {}

    int bib;
    double points;
    double time;
    QString state;
    double pointsPhase1; // two-phase layouts only
    double timePhase1;
};

// Row 1: headings in the columns of the layout and "Rank" in the rank column.
void PutHeadings(TF1Book &book, const ColumnLayout &layout);
// Rows 2, 3, ...; horse and rider read "Horse <bib>" and "Rider <bib>".
void PutEntries(TF1Book &book, const ColumnLayout &layout, const std::vector<Entry> &entries,
                int firstRow = 2);

// Numbers of one column over rows first..last.
std::vector<double> Numbers(const TF1Book &book, int column, int first, int last);

// The dump of xls_dump.py (xlrd): exit code and the lines without the '#' information lines.
struct XlrdDump {
    int exitCode = -1;
    QStringList lines;
    QStringList info; // the '#' lines, e.g. "# biff=80 codepage=1200 datemode=0"
    // The value of one cell as "type\tvalue", empty when xlrd lists no such cell.
    QString cell(int sheet, int row, int column) const;
};
XlrdDump DumpWithXlrd(const QString &path);

} // namespace vireth::test
