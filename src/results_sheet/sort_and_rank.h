#pragma once
// Puts the start list in result order and writes the ranks: competitors with a valid ("OK") result first,
// by points and then time; in two-phase jumping the second-phase finishers first in second-phase order,
// then the others in first-phase order. Every step goes to the activity log.

#include "results_sheet/column_layout.h"
#include "results_sheet/log_sink.h"
#include "results_sheet/start_list_check.h"

#include <QString>

class TF1Book;

namespace vireth {

// Competitor rows that are formatted, ranked and cleared at least, whatever the length of the list.
constexpr int kSortRowFloor = 1000;
// Columns that move with every sort at least, so that whole competitor records move together.
constexpr int kSortColumnFloor = 24;

struct SortFormats {
    QString time = QStringLiteral("0.00");
    QString points = QStringLiteral("0.00");
};

// What one run found; the sheet itself is changed in place.
struct SortSummary {
    int bibs = 0;             // N: consecutive start numbers from row 2
    int results = 0;          // R: results among them (a time, or any state)
    int secondPhaseEnd = 1;   // K: rows 2..K hold the second-phase finishers (two-phase only)
    int ranked = 0;           // rows that received a rank
    bool sortedByBib = false; // too few results: the list was put in start-number order
    RowsLeftOut leftOut;      // rows with start numbers below the end of the list, not sorted or ranked
};

SortSummary SortAndRank(TF1Book &book, const ColumnLayout &layout, const SortFormats &formats,
                        const LogSink &log);

// The selection tied to the competitor of its first row rather than to a row number, so that a sort can
// leave the operator on the same competitor.
struct SelectedCompetitor {
    int startNumber = 0; // 0: the selection does not start on a competitor's row
    int row1 = 1, col1 = 1, row2 = 1, col2 = 1;
};
SelectedCompetitor SelectedCompetitorOf(const TF1Book &book, int startNumberColumn);
// Selects the same columns on the competitor's new row (the same rows when it is no competitor).
void Reselect(TF1Book &book, int startNumberColumn, const SelectedCompetitor &selected);

} // namespace vireth
