/*
 * Scans the start-number column for doubled numbers and for numbered rows below the end of the
 * sorted list, then words the findings. CheckStartList passes the count from CountSortedBibs to
 * FindRowsLeftOut, so both agree on where the list ends. The log and alert texts are built from
 * the same line functions but in opposite order.
 */
#include "results_sheet/start_list_check.h"

#include "results_sheet/competitor_state.h"
#include "spreadsheet/f1_book.h"

#include <QHash>

namespace vireth {
namespace {

// The alert strip is read from a distance: a list full of doubled numbers shows its first few.
constexpr int kAlertLines = 3;

} // namespace

// Row n + 2 is the next one to test, so numbers in rows 2 to 6 and a 0 in row 7 give 5.
int CountSortedBibs(const TF1Book &book, int startNumberColumn) {
    int n = 0;
    while (n + 2 <= TF1Book::MaxRow && book.NumberRC(n + 2, startNumberColumn) != 0.0)
        ++n;
    return n;
}

RowsLeftOut FindRowsLeftOut(const TF1Book &book, int startNumberColumn, int bibs) {
    RowsLeftOut rows;
    const int last = book.LastRow();
    // Starts at the very row that ended the count. The result is a span and may enclose rows
    // without a number: hits in rows 10 and 12 give 10 to 12.
    for (int row = bibs + 2; row <= last; ++row) {
        if (StartNumberIn(book, row, startNumberColumn) == 0.0)
            continue;
        if (rows.firstRow == 0)
            rows.firstRow = row;
        rows.lastRow = row;
    }
    return rows;
}

StartListCheck CheckStartList(const TF1Book &book, int startNumberColumn) {
    StartListCheck check;
    QHash<double, int> firstRows;
    QHash<double, bool> reported;
    for (int row = 1; row <= kLastLookupRow; ++row) {
        const double number = StartNumberIn(book, row, startNumberColumn);
        // Whole numbers only: a heading row's year or a 12.5 is no start number a competitor line names.
        if (number < 1 || number > kMaxStartNumber || number != double(int(number)))
            continue;
        const auto seen = firstRows.constFind(number);
        if (seen == firstRows.constEnd()) {
            firstRows.insert(number, row);
        } else if (!reported.value(number)) {
            // Number 17 in rows 5, 9 and 12 gives one entry, 5 and 9; the third row adds nothing.
            reported.insert(number, true);
            check.duplicates.push_back({int(number), seen.value(), row});
        }
    }
    // This search runs to the book's last row, whereas the duplicate scan ends at kLastLookupRow.
    check.leftOut = FindRowsLeftOut(book, startNumberColumn, CountSortedBibs(book, startNumberColumn));
    return check;
}

QString DuplicateLine(const DuplicateStartNumber &duplicate) {
    return QStringLiteral("Start number %1 is in rows %2 and %3: its finishes are not written")
        .arg(duplicate.startNumber)
        .arg(duplicate.firstRow)
        .arg(duplicate.secondRow);
}

QString RowsLeftOutLine(const RowsLeftOut &rows) {
    if (rows.firstRow == 0)
        return {};
    if (rows.firstRow == rows.lastRow)
        return QStringLiteral("Row %1 is below a row without a start number: not sorted or ranked")
            .arg(rows.firstRow);
    return QStringLiteral("Rows %1 to %2 are below a row without a start number: not sorted or ranked")
        .arg(rows.firstRow)
        .arg(rows.lastRow);
}

QStringList StartListCheckLines(const StartListCheck &check) {
    QStringList lines;
    for (const DuplicateStartNumber &duplicate : check.duplicates)
        lines << DuplicateLine(duplicate);
    const QString leftOut = RowsLeftOutLine(check.leftOut);
    if (!leftOut.isEmpty())
        lines << leftOut;
    return lines;
}

QString StartListCheckAlert(const StartListCheck &check) {
    // The rows left out first: one line, however many numbers are doubled.
    QStringList lines;
    const QString leftOut = RowsLeftOutLine(check.leftOut);
    if (!leftOut.isEmpty())
        lines << leftOut;
    for (const DuplicateStartNumber &duplicate : check.duplicates)
        lines << DuplicateLine(duplicate);
    // Four lines are shown whole, since a closing line would take the place of the fourth; five
    // become three plus "2 more".
    if (lines.size() > kAlertLines + 1) {
        const qsizetype more = lines.size() - kAlertLines;
        lines = lines.mid(0, kAlertLines);
        lines << QStringLiteral("... and %1 more (see the log)").arg(more);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace vireth
