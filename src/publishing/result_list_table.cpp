/*
 * Supplies the printed table's headings, cell texts and page count, where headings and cells are
 * matched by position alone, so both builders need the same twoPhases value and a column added to
 * one needs its cell at the same place in the other.
 */
#include "publishing/result_list_table.h"

#include "publishing/publishing_text.h"

#include <algorithm>

namespace vireth::publishing {

QVector<ResultListColumn> ResultListColumns(bool twoPhases) {
    QVector<ResultListColumn> columns;
    columns.append({PublishingText("Rank"), true, 0});
    columns.append({PublishingText("No."), true, 0});
    columns.append({PublishingText("Rider"), false, 55});
    columns.append({PublishingText("Horse"), false, 45});
    if (twoPhases) {
        columns.append({PublishingText("Points 1"), true, 0});
        columns.append({PublishingText("Time 1"), true, 0});
    }
    columns.append({PublishingText("Points"), true, 0});
    columns.append({PublishingText("Time"), true, 0});
    columns.append({PublishingText("State"), false, 0});
    return columns;
}

QStringList ResultListCells(const CompetitorResult &competitor, bool twoPhases) {
    QStringList cells;
    // An empty text keeps the rank's place, so the later cells do not shift one column to the
    // left.
    cells << (competitor.rank ? QString::number(*competitor.rank) : QString());
    cells << QString::number(competitor.startNumber) << competitor.rider << competitor.horse;
    if (twoPhases)
        cells << competitor.phase1PointsText << competitor.phase1TimeText;
    cells << competitor.pointsText << competitor.timeText << competitor.state;
    return cells;
}

QString ResultListPageFooter(int page, int pages) {
    return PublishingText("Page %1 of %2").arg(page).arg(pages);
}

int ResultListPageCount(int rows, int rowsPerPage) {
    if (rows <= 0 || rowsPerPage <= 0)
        return 1;
    // Rounds up: 100 rows at 50 a page give 149 / 50 = 2, and 101 rows give 150 / 50 = 3.
    return std::max(1, (rows + rowsPerPage - 1) / rowsPerPage);
}

} // namespace vireth::publishing
