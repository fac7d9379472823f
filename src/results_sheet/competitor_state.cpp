/*
 * Reads the start number from the panel caption, scans the sheet for its row and sets the state
 * cell there, with 0 from either lookup ending the call before anything is written or saved.
 */
#include "results_sheet/competitor_state.h"

#include "spreadsheet/f1_book.h"

namespace vireth {

int StartNumberFromCaption(const QString &caption) {
    bool ok = false;
    const int number = caption.trimmed().toInt(&ok, 10);
    return ok ? number : 0;
}

int FindCompetitorRow(const TF1Book &book, int startNumberColumn, int startNumber) {
    for (int row = 1; row <= kLastLookupRow; ++row) {
        // Small whole numbers are exact as doubles, so a cell holding 12.5 does not match start
        // number 12.
        if (book.NumberRC(row, startNumberColumn) == double(startNumber)) {
            return row;
        }
    }
    return 0;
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
    // An entry that already equals the state is not set again, yet the save below can still run:
    // it asks whether the sheet is modified, not whether this call wrote.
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
