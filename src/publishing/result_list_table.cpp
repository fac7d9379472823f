#include "publishing/result_list_table.h"

#include <QCoreApplication>

#include <algorithm>

namespace vireth::publishing {

namespace {

QString Caption(const char *english) {
    return QCoreApplication::translate("Publishing", english);
}

} // namespace

QVector<ResultListColumn> ResultListColumns(bool twoPhases) {
    QVector<ResultListColumn> columns;
    columns.append({Caption("Rank"), true, 0});
    columns.append({Caption("No."), true, 0});
    columns.append({Caption("Rider"), false, 55});
    columns.append({Caption("Horse"), false, 45});
    if (twoPhases) {
        columns.append({Caption("Points 1"), true, 0});
        columns.append({Caption("Time 1"), true, 0});
    }
    columns.append({Caption("Points"), true, 0});
    columns.append({Caption("Time"), true, 0});
    columns.append({Caption("State"), false, 0});
    return columns;
}

QStringList ResultListCells(const CompetitorResult &competitor, bool twoPhases) {
    QStringList cells;
    cells << (competitor.rank ? QString::number(*competitor.rank) : QString());
    cells << QString::number(competitor.startNumber) << competitor.rider << competitor.horse;
    if (twoPhases)
        cells << competitor.phase1PointsText << competitor.phase1TimeText;
    cells << competitor.pointsText << competitor.timeText << competitor.state;
    return cells;
}

QString ResultListPageFooter(int page, int pages) {
    return Caption("Page %1 of %2").arg(page).arg(pages);
}

int ResultListPageCount(int rows, int rowsPerPage) {
    if (rows <= 0 || rowsPerPage <= 0)
        return 1;
    return std::max(1, (rows + rowsPerPage - 1) / rowsPerPage);
}

} // namespace vireth::publishing
