#pragma once
// What in a start list keeps results from their riders, found when the list is opened and at every sort:
//   - a start number in two rows: a finish for it could belong to either rider, so it is not written;
//   - rows below the first row without a start number (a group heading such as "--- Group B ---", a
//     number typed as text): the sort counts the list only down to that row, so the riders below it are
//     never sorted or ranked.
// Nothing here changes the sheet; the texts are the log lines and the alert the operator sees.

#include <QString>
#include <QStringList>

#include <vector>

class TF1Book;

namespace vireth {

struct DuplicateStartNumber {
    int startNumber = 0;
    int firstRow = 0;
    int secondRow = 0;
};

// Rows firstRow..lastRow hold start numbers but stand below the end of the sorted list; none when
// firstRow is 0.
struct RowsLeftOut {
    int firstRow = 0;
    int lastRow = 0;
};

struct StartListCheck {
    std::vector<DuplicateStartNumber> duplicates; // in the order of their second rows
    RowsLeftOut leftOut;
};

// The rows that hold a start number (StartNumberIn) below row bibs + 1, the end of the list that the sort
// counts (bibs start numbers from row 2 on).
RowsLeftOut FindRowsLeftOut(const TF1Book &book, int startNumberColumn, int bibs);
// The bibs count of the sort: consecutive rows from row 2 whose start-number cell holds a number.
int CountSortedBibs(const TF1Book &book, int startNumberColumn);

StartListCheck CheckStartList(const TF1Book &book, int startNumberColumn);

// "Start number 17 is in rows 5 and 9: its finishes are not written"
QString DuplicateLine(const DuplicateStartNumber &duplicate);
// "Rows 9 to 31 are below a row without a start number: not sorted or ranked" (one row: "Row 9 is ...");
// empty when no row is left out.
QString RowsLeftOutLine(const RowsLeftOut &rows);
// Every finding, one line each, for the log.
QStringList StartListCheckLines(const StartListCheck &check);
// The same for the alert strip: the first few lines and how many more there are; empty when the list is
// sound.
QString StartListCheckAlert(const StartListCheck &check);

} // namespace vireth
