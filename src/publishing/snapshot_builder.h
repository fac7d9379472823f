#pragma once
// Makes the results snapshot from the start list and the panel. The window calls it after each handled
// line; it only reads the sheet and keeps what it needs to tell whether anything changed since the last
// snapshot, so that a line that changed nothing publishes nothing.

#include "publishing/results_snapshot.h"
#include "results_sheet/column_layout.h"

#include <QString>

class TF1Book;

namespace vireth::publishing {

// The competitors of the sheet: every row below the heading whose start-number cell holds a number, in
// row order; ranks from the rank column, the other fields from the layout's columns.
QVector<CompetitorResult> CompetitorsOf(const TF1Book &book, const ColumnLayout &layout);

// The title the pages show: the "Class Title" setting, or when it is empty the list's file name without
// its folder and extension (empty while no list is open).
QString ClassTitleOf(const QString &setting, const QString &listPath);

// Whether the competitor on course has the finish on the board written to the list: their row holds the
// panel's time (as the board shows it, with a point or a comma) as its time, or with two phases as either
// phase's time.
bool FinishWritten(const QVector<CompetitorResult> &competitors, const CurrentCompetitor &current);

class SnapshotBuilder {
public:
    // A snapshot when the sheet, the layout, the title or the competitor on course changed since the last
    // one this builder made (or none was made yet); null otherwise. current.finished is found here
    // (FinishWritten). The sheet is read again only when its
    // change count or the layout moved: a running time on the panel costs a copy of the panel's texts.
    SnapshotPtr Build(const TF1Book &book, const ColumnLayout &layout, const QString &title,
                      const CurrentCompetitor &current);
    // The next Build makes a snapshot whatever changed (after a list was opened, say).
    void Invalidate() { FLast.reset(); }

private:
    SnapshotPtr FLast;
    quint64 FSheetChangeCount = 0;
    ColumnLayout FLayout;
    quint64 FSequence = 0;
};

} // namespace vireth::publishing
