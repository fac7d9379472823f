/*
 * Finds a competitor's row by start number and puts the chosen state into it. The row searches
 * read cells through StartNumberIn, so they agree on what counts as a start number.
 * ApplyCompetitorState writes the cell before it calls save, so that the save can include the new
 * state.
 */
#include "results_sheet/competitor_state.h"

#include "spreadsheet/f1_book.h"

namespace vireth {

int StartNumberFromCaption(const QString &caption) {
    bool ok = false;
    const int number = caption.trimmed().toInt(&ok, 10);
    return ok ? number : 0;
}

double StartNumberIn(const TF1Book &book, int row, int startNumberColumn) {
    const double number = book.NumberRC(row, startNumberColumn);
    if (number != 0.0)
        return number;
    // Empty cells and the number 0 read "" and "0": no start number either way.
    const QString entry = book.EntryRC(row, startNumberColumn).trimmed();
    if (entry.isEmpty() || entry.size() > 9)
        return 0.0;
    for (const QChar c : entry) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0.0;
    }
    return entry.toDouble();
}

// Do not search for 0: StartNumberIn returns 0 for cells without a number, so the first such row
// would match.
int FindCompetitorRow(const TF1Book &book, int startNumberColumn, int startNumber) {
    for (int row = 1; row <= kLastLookupRow; ++row) {
        if (StartNumberIn(book, row, startNumberColumn) == double(startNumber)) {
            return row;
        }
    }
    return 0;
}

CompetitorRows FindCompetitorRows(const TF1Book &book, int startNumberColumn, int startNumber) {
    CompetitorRows rows;
    rows.first = FindCompetitorRow(book, startNumberColumn, startNumber);
    if (rows.first == 0)
        return rows;
    // Stops at the second match; a third row with the number goes unreported.
    for (int row = rows.first + 1; row <= kLastLookupRow; ++row) {
        if (StartNumberIn(book, row, startNumberColumn) == double(startNumber)) {
            rows.second = row;
            break;
        }
    }
    return rows;
}

bool ApplyCompetitorState(TF1Book &book, const StateRequest &request, const StateTexts &texts,
                          const std::function<void()> &save, const LogSink &log) {
    const int startNumber = StartNumberFromCaption(request.startNumberCaption);
    if (startNumber < 1 || startNumber > kMaxStartNumber || !request.dataLoaded) {
        return false;
    }
    const int row = FindCompetitorRow(book, request.startNumberColumn, startNumber);
    if (row == 0) {
        return false;
    }
    // An equal state is not rewritten, yet a save can still follow if the sheet was already
    // modified.
    if (book.EntryRC(row, request.stateColumn) != request.state) {
        book.SetEntryRC(row, request.stateColumn, request.state);
    }
    if (request.saveAutomatic && book.Modified() && request.byOperator) {
        save();
        log(texts.stateSaved + request.state + QLatin1Char(' ') + texts.atStartNumber +
            request.startNumberCaption);
    }
    return true;
}

} // namespace vireth
