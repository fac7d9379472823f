#pragma once
// Writes the chosen state ("OK", disqualified, did not finish, ...) into the state cell of the competitor
// on course. An operator's application may save the start list at once; the display-board handler's own
// application never saves here, because it sorts and saves itself right after.

#include "results_sheet/log_sink.h"

#include <QString>

#include <functional>

class TF1Book;

namespace vireth {

// Competitor rows are looked up among the first rows of the sheet only, as the timing handler does.
constexpr int kLastLookupRow = 999;
constexpr int kMaxStartNumber = 999;

// The start number shown on the competitor panel, 0 when it shows none ("???") or not a number.
int StartNumberFromCaption(const QString &caption);

// The start number a cell holds as the operator sees it: its number, or the number of a text that is
// exactly a whole number ("17", as a list typed in a text column has it); 0 for anything else.
double StartNumberIn(const TF1Book &book, int row, int startNumberColumn);

// The first of rows 1..999 whose start-number cell holds the start number (StartNumberIn); 0 if none.
int FindCompetitorRow(const TF1Book &book, int startNumberColumn, int startNumber);

// The rows of rows 1..999 that hold the start number: the first, and the second when there is one
// (0 where there is none). A start number in two rows names no competitor for certain.
struct CompetitorRows {
    int first = 0;
    int second = 0;
};
CompetitorRows FindCompetitorRows(const TF1Book &book, int startNumberColumn, int startNumber);

struct StateRequest {
    QString startNumberCaption; // the panel's caption, also quoted in the log line
    QString state;              // text of the chosen item, written as it is
    int startNumberColumn = 1;
    int stateColumn = 12;
    bool dataLoaded = false;
    bool saveAutomatic = false;
    bool byOperator = true; // false when the display-board handler applies it
};

struct StateTexts {
    QString stateSaved = QStringLiteral("State saved: ");
    QString atStartNumber = QStringLiteral("@Start number:");
};

// Applies the state; when the operator applied it with "Save Automatic" on and the sheet is modified, runs
// save and then logs the "State saved: " line (whether or not the save succeeded). Returns whether the
// competitor was found.
bool ApplyCompetitorState(TF1Book &book, const StateRequest &request, const StateTexts &texts,
                          const std::function<void()> &save, const LogSink &log);

} // namespace vireth
