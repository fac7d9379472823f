#pragma once
// What the printed result list shows: its columns and the text of each cell, taken from a results
// snapshot. Numbers are the snapshot's texts (the list's own formats, the platform's decimal separator),
// so paper, sheet and screen agree to the last digit. Shared by the PDF, the printer and their tests.

#include "publishing/results_snapshot.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace vireth::publishing {

struct ResultListColumn {
    QString heading;
    bool alignRight = false; // numbers stand right-aligned under each other
    // 0: as wide as its heading or widest cell; else the column takes this share of the width that the
    // others leave (the names, which may be long)
    int stretch = 0;
};

// Rank, No., Rider, Horse, Points, Time, State; with two phases the first phase's points and time
// stand before the second phase's. Headings are translated (context "Publishing").
QVector<ResultListColumn> ResultListColumns(bool twoPhases);

// The cells of one competitor, in the order of ResultListColumns.
QStringList ResultListCells(const CompetitorResult &competitor, bool twoPhases);

// "Page n of m" as printed at the foot of each page.
QString ResultListPageFooter(int page, int pages);

// How many pages `rows` competitors take at `rowsPerPage` a page: at least one, so that an empty class
// still prints its title and heading.
int ResultListPageCount(int rows, int rowsPerPage);

} // namespace vireth::publishing
