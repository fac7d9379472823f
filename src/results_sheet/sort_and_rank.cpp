#include "results_sheet/sort_and_rank.h"

#include "results_sheet/competitor_state.h"
#include "results_sheet/start_list_check.h"
#include "spreadsheet/f1_book.h"

#include <algorithm>
#include <vector>

namespace vireth {
namespace {

constexpr short kSortRows = 1;
constexpr short kClearCells = 3;

bool IsOk(const TF1Book &book, int row, int stateColumn) {
    const QString state = book.EntryRC(row, stateColumn);
    return state.size() == 2 && state.toUpper() == QLatin1String("OK");
}

// A text where a number belongs (an operator's "RET" in the time column) is no result: it reads 0.
bool HoldsText(const TF1Book &book, int row, int column) {
    if (book.NumberRC(row, column) != 0.0)
        return false;
    const QString entry = book.EntryRC(row, column);
    return !entry.isEmpty() && entry != QLatin1String("0");
}

bool HasTimeOrPoints(const TF1Book &book, int row, int timeColumn, int pointsColumn) {
    return (book.NumberRC(row, timeColumn) != 0.0 || book.NumberRC(row, pointsColumn) != 0.0) &&
           !HoldsText(book, row, timeColumn) && !HoldsText(book, row, pointsColumn);
}

// One sort over the competitor rows first..last (nothing to do for an empty range).
void SortRows(TF1Book &book, int first, int last, int lastColumn, int key1, int key2, int key3) {
    if (last > first) {
        book.Sort3(first, 1, last, lastColumn, kSortRows, key1, key2, key3);
    }
}

// Sorts the result rows first..last with the valid ("OK") results in front, each group by its own keys
// (the others by state descending first). A descending sort by state alone puts "OK" before the English
// and German codes only: a French "Élim.", a Dutch "Uitgesl." or "OPG", or a state the operator types
// ("RT") sorts before it, and the rank loop would stop at that rider in row 2. Returns the last row of
// the "OK" group (first - 1 when it is empty).
int SortResultRows(TF1Book &book, int first, int last, int lastColumn, int stateColumn, int key1, int key2) {
    if (last < first)
        return first - 1;
    std::vector<int> order;
    order.reserve(std::size_t(last - first + 1));
    for (int row = first; row <= last; ++row) {
        if (IsOk(book, row, stateColumn))
            order.push_back(row);
    }
    const int okEnd = first + int(order.size()) - 1;
    for (int row = first; row <= last; ++row) {
        if (!IsOk(book, row, stateColumn))
            order.push_back(row);
    }
    book.ReorderRows(first, 1, last, lastColumn, order);
    SortRows(book, first, okEnd, lastColumn, key1, key2, 0);
    SortRows(book, okEnd + 1, last, lastColumn, -stateColumn, key1, key2);
    return okEnd;
}

void FormatColumn(TF1Book &book, int column, int lastRow, const QString &format) {
    book.SetSelection(2, column, lastRow, column);
    book.SetNumberFormat(format);
}

} // namespace

SortSummary SortAndRank(TF1Book &book, const ColumnLayout &layout, const SortFormats &formats,
                        const LogSink &log) {
    SortSummary summary;
    log(QStringLiteral("Sort1 Started"));

    // N: the list ends at the first row without a start number. It is not cut at a fixed length: a
    // competitor below such a cut would keep an unsorted, unranked result among ranked ones.
    const int n = summary.bibs = CountSortedBibs(book, layout.startNumber);
    log(QStringLiteral("Amount of Bibs:") + QString::number(n));
    // The count ends at a row without a start number as it always has; the riders below it are not
    // sorted or ranked, and the operator must be told, not left to wonder at their missing ranks.
    summary.leftOut = FindRowsLeftOut(book, layout.startNumber, n);
    if (summary.leftOut.firstRow > 0)
        log(RowsLeftOutLine(summary.leftOut));
    // Without a single start number there is no list: nothing to format, sort or rank, and a sheet that
    // was not changed must not become changed (a close would then save an empty workbook).
    if (n == 0)
        return summary;

    const int lastListRow = n + 1;
    const int lastFormattedRow = std::max(kSortRowFloor, lastListRow);
    FormatColumn(book, layout.time, lastFormattedRow, formats.time);
    FormatColumn(book, layout.points, lastFormattedRow, formats.points);
    if (layout.twoPhase) {
        FormatColumn(book, layout.timePhase1, lastFormattedRow, formats.time);
        FormatColumn(book, layout.pointsPhase1, lastFormattedRow, formats.points);
    }
    book.SetSelection(1, 1, 1, 1);
    log(QStringLiteral("Time Format set, start sorting"));

    // Every column a record uses moves with it, also a layout column beyond the usual 24.
    const int lastColumn = std::max({kSortColumnFloor, book.LastCol(), layout.startNumber, layout.horse,
                                     layout.rider, layout.time, layout.points, layout.state,
                                     layout.twoPhase ? std::max(layout.timePhase1, layout.pointsPhase1) : 0});

    // Rows with a time first (descending), so that the results stand together from row 2.
    const int presortTime = layout.twoPhase ? layout.timePhase1 : layout.time;
    SortRows(book, 2, lastListRow, lastColumn, -presortTime, 0, 0);

    // R: the results from row 2 on, a result being a time or any state. A text in the time column (an
    // operator's "RET") sorts before the numbers in descending order; such a row is passed over, not
    // counted: the sorts below put it after the results, and the ranks stop before it.
    int &r = summary.results;
    int range = 0;
    while (range < n) {
        const int row = range + 2;
        const bool result =
            book.NumberRC(row, presortTime) != 0.0 || !book.EntryRC(row, layout.state).isEmpty();
        if (!result && !HoldsText(book, row, presortTime))
            break;
        ++range;
        if (result)
            ++r;
    }
    log(QStringLiteral("Amount of Results:") + QString::number(r));

    if (r == 0) {
        SortRows(book, 2, lastListRow, lastColumn, layout.startNumber, 0, 0);
        summary.sortedByBib = true;
        log(QStringLiteral("Too less results: sorted by bib"));
    } else if (!layout.twoPhase) {
        SortResultRows(book, 2, range + 1, lastColumn, layout.state, layout.points, layout.time);
        log(QStringLiteral("Finished sorting"));
    } else {
        // Valid results with a second-phase time first, then find where the second-phase finishers end.
        SortResultRows(book, 2, range + 1, lastColumn, layout.state, -layout.time, 0);
        int k = 1;
        while (k <= range && HasTimeOrPoints(book, k + 1, layout.time, layout.points) &&
               IsOk(book, k + 1, layout.state)) {
            ++k;
        }
        summary.secondPhaseEnd = k;
        if (k > 1) {
            SortResultRows(book, 2, k, lastColumn, layout.state, layout.points, layout.time);
        }
        if (k <= range) {
            SortResultRows(book, k + 1, range + 1, lastColumn, layout.state, layout.pointsPhase1,
                           layout.timePhase1);
        }
        log(QStringLiteral("Finished sorting"));
    }

    log(QStringLiteral("Adding Ranks:"));
    const QString rankLine =
        layout.twoPhase ? QStringLiteral("Adding Rank Two Phase:") : QStringLiteral("Adding Rank one Phase:");
    const int stopTime = layout.twoPhase ? layout.timePhase1 : layout.time;
    const int stopPoints = layout.twoPhase ? layout.pointsPhase1 : layout.points;
    const int blockEnd = summary.secondPhaseEnd;
    int row = 2;
    for (; row <= lastListRow; ++row) {
        if (!HasTimeOrPoints(book, row, stopTime, stopPoints) || !IsOk(book, row, layout.state)) {
            break;
        }
        // A tie needs the same result in the same phase: second-phase finishers are compared by their
        // second phase, the others by the first, and the two groups never tie with each other.
        const bool inSecondPhase = layout.twoPhase && row <= blockEnd;
        const bool aboveInSamePhase = row > 2 && (!layout.twoPhase || (row - 1 <= blockEnd) == inSecondPhase);
        const int tieTime = layout.twoPhase && !inSecondPhase ? layout.timePhase1 : layout.time;
        const int tiePoints = layout.twoPhase && !inSecondPhase ? layout.pointsPhase1 : layout.points;
        const bool tied = aboveInSamePhase &&
                          book.NumberRC(row, tieTime) == book.NumberRC(row - 1, tieTime) &&
                          book.NumberRC(row, tiePoints) == book.NumberRC(row - 1, tiePoints);
        const double rank = tied ? book.NumberRC(row - 1, kRankColumn) : double(row - 1);
        book.SetNumberRC(row, kRankColumn, rank);
        ++summary.ranked;
        log(rankLine + book.EntryRC(row, kRankColumn));
    }
    // Ranks of an earlier run would otherwise stay beside rows that no longer rank.
    if (row <= lastListRow) {
        book.ClearRange(row, kRankColumn, lastFormattedRow, kRankColumn, kClearCells);
    }
    return summary;
}

SelectedCompetitor SelectedCompetitorOf(const TF1Book &book, int startNumberColumn) {
    SelectedCompetitor s;
    book.Selection(s.row1, s.col1, s.row2, s.col2);
    if (s.row1 >= 2) {
        const double number = book.NumberRC(s.row1, startNumberColumn);
        if (number >= 1 && number == double(int(number)))
            s.startNumber = int(number);
    }
    return s;
}

void Reselect(TF1Book &book, int startNumberColumn, const SelectedCompetitor &selected) {
    const int row =
        selected.startNumber > 0 ? FindCompetitorRow(book, startNumberColumn, selected.startNumber) : 0;
    if (row > 0)
        book.SetSelection(row, selected.col1, row + (selected.row2 - selected.row1), selected.col2);
    else
        book.SetSelection(selected.row1, selected.col1, selected.row2, selected.col2);
}

} // namespace vireth
