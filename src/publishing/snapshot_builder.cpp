/*
 * Reads the sheet's rows into competitor records and wraps them, with the panel's values, into
 * numbered snapshots. Build takes a fresh list from CompetitorsOf or reuses the last one, has
 * FinishWritten settle the finished flag, and then compares the result with the last snapshot.
 * What it returns also becomes FLast, the yardstick for the next call.
 */
#include "publishing/snapshot_builder.h"

#include "spreadsheet/f1_book.h"
#include "spreadsheet/workbook.h"

#include <QFileInfo>

#include <cmath>

namespace vireth::publishing {
namespace {

// The number a cell holds, also as a formula's saved result; none for empty cells and texts.
std::optional<double> NumberAt(const TF1Book &book, int row, int col) {
    // The workbook counts from 0 and the callers from 1: row 2, column 6 is read as row 1, column
    // 5 of sheet 0.
    const vireth::CellValue v = book.workbook().value(0, row - 1, col - 1);
    if (v.type == vireth::CellType::Number)
        return v.number;
    if (v.type == vireth::CellType::Formula && v.formula && !v.formula->noValue &&
        v.formula->cached.type == vireth::CellType::Number)
        return v.formula->cached.number;
    return std::nullopt;
}

std::optional<int> RankAt(const TF1Book &book, int row) {
    const std::optional<double> rank = NumberAt(book, row, kRankColumn);
    // The range is tested before rounding, so 0.9 gives no rank while 2.6 becomes 3; the upper
    // bound keeps the cast within int.
    if (!rank || !std::isfinite(*rank) || *rank < 1 || *rank > 1e6)
        return std::nullopt;
    return static_cast<int>(std::lround(*rank));
}

// Compares field by field: a column left out here would let Build reuse a list read from the old
// column.
bool SameLayout(const ColumnLayout &a, const ColumnLayout &b) {
    return a.startNumber == b.startNumber && a.horse == b.horse && a.rider == b.rider && a.time == b.time &&
           a.points == b.points && a.state == b.state && a.timePhase1 == b.timePhase1 &&
           a.pointsPhase1 == b.pointsPhase1 && a.twoPhase == b.twoPhase;
}

bool SameCurrent(const CurrentCompetitor &a, const CurrentCompetitor &b) {
    return a.startNumber == b.startNumber && a.rider == b.rider && a.horse == b.horse &&
           a.timeText == b.timeText && a.pointsText == b.pointsText && a.rank == b.rank &&
           a.finished == b.finished;
}

} // namespace

QVector<CompetitorResult> CompetitorsOf(const TF1Book &book, const ColumnLayout &layout) {
    QVector<CompetitorResult> list;
    const int last = book.LastRow();
    for (int row = 2; row <= last; ++row) {
        const std::optional<double> number = NumberAt(book, row, layout.startNumber);
        // The bound keeps the rounded number inside a 32-bit int; the number 0 passes and its row
        // is kept.
        if (!number || !std::isfinite(*number) || std::abs(*number) > 1e9)
            continue;
        CompetitorResult c;
        c.row = row;
        c.startNumber = static_cast<int>(std::lround(*number));
        c.rank = RankAt(book, row);
        c.rider = book.TextRC(row, layout.rider);
        c.horse = book.TextRC(row, layout.horse);
        c.points = NumberAt(book, row, layout.points);
        c.time = NumberAt(book, row, layout.time);
        // Texts are kept beside the numbers: StaticResultsPage shows the texts, FinishWritten
        // compares the numbers.
        c.pointsText = book.TextRC(row, layout.points);
        c.timeText = book.TextRC(row, layout.time);
        c.state = book.TextRC(row, layout.state);
        if (layout.twoPhase) {
            c.phase1Points = NumberAt(book, row, layout.pointsPhase1);
            c.phase1Time = NumberAt(book, row, layout.timePhase1);
            c.phase1PointsText = book.TextRC(row, layout.pointsPhase1);
            c.phase1TimeText = book.TextRC(row, layout.timePhase1);
        }
        list.append(std::move(c));
    }
    return list;
}

bool FinishWritten(const QVector<CompetitorResult> &competitors, const CurrentCompetitor &current) {
    if (!current.startNumber)
        return false;
    QString text = current.timeText.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double shown = text.toDouble(&ok);
    if (!ok)
        return false;
    const auto same = [shown](const std::optional<double> &time) {
        // Half a thousandth absorbs rounding: 45.30 matches a stored 45.3004 but not 45.31.
        return time && std::abs(*time - shown) < 0.0005;
    };
    // The first row with the start number decides; a later row with the same number is not looked
    // at.
    for (const CompetitorResult &c : competitors)
        if (c.startNumber == *current.startNumber)
            return same(c.time) || same(c.phase1Time);
    return false;
}

QString ClassTitleOf(const QString &setting, const QString &listPath) {
    const QString title = setting.trimmed();
    if (!title.isEmpty())
        return title;
    return listPath.isEmpty() ? QString() : QFileInfo(listPath).completeBaseName();
}

SnapshotPtr SnapshotBuilder::Build(const TF1Book &book, const ColumnLayout &layout, const QString &title,
                                   const CurrentCompetitor &panel) {
    const bool sheetChanged =
        !FLast || book.ChangeCount() != FSheetChangeCount || !SameLayout(layout, FLayout);
    // FLast is dereferenced here and below only when sheetChanged is false, which implies that it
    // is set.
    QVector<CompetitorResult> competitors = sheetChanged ? CompetitorsOf(book, layout) : FLast->competitors;
    CurrentCompetitor current = panel;
    // Must come before the comparison below, because SameCurrent includes finished and the
    // caller's value is replaced here.
    current.finished = FinishWritten(competitors, current);
    if (!sheetChanged && title == FLast->title && SameCurrent(current, FLast->current))
        return nullptr;
    auto snapshot = std::make_shared<ResultsSnapshot>();
    snapshot->title = title;
    snapshot->updated = QDateTime::currentDateTime();
    snapshot->twoPhases = layout.twoPhase;
    snapshot->sequence = ++FSequence;
    // An unchanged sheet shares the last snapshot's list (implicitly shared, never copied).
    snapshot->competitors = std::move(competitors);
    snapshot->current = std::move(current);
    // A changed sheet or layout always gets this far, so the stored count and layout stay in step
    // with the list in FLast.
    FSheetChangeCount = book.ChangeCount();
    FLayout = layout;
    FLast = snapshot;
    return snapshot;
}

} // namespace vireth::publishing
