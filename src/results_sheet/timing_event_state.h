#pragma once
// What the display-board handler remembers from one line to the next. The device repeats the same board
// state many times a second; these fields are the guards that make a result be written once, deleted once
// and never lost.

namespace vireth {

struct TimingEventState {
    bool DataLoaded = false;      // a start list is open; only then is the sheet read or written
    int CurrentStartNumber = 0;   // competitor on course, from the last start-number line
    int CurrentRank = 0;          // place of the last start-number line (0 or below: no rank shown)
    bool CompetitorFound = false; // CurrentStartNumber stands in the sheet
    // CurrentStartNumber was looked for and is not in the sheet, or is in two rows: the competitor's
    // lines go the way of any other competitor's, and a finish is reported instead of written.
    bool CompetitorMissing = false;
    char LastMode = '\0';       // mode of the last finish/reset/repeat step; NUL: act on changed points
    float LastPoints = 0.0f;    // points shown by the last time line, at the precision they are compared
    bool ConfirmPending = true; // the next qualifying finish line only arms; the one after it writes
    int RepeatCount = 0;        // consecutive time lines outside the finish path, 0 to 3
    bool DebugEnabled = false;  // copy every raw line to the display-board log

    // A start list was opened: a fresh list has no competitor on course and no finish handled yet.
    // CompetitorFound, CurrentRank, ConfirmPending, RepeatCount and LastPoints go on as they were.
    void startListOpened() {
        DataLoaded = true;
        CurrentStartNumber = 0;
        CompetitorMissing = false;
        LastMode = '\0';
    }

    // The window's creation steps (at start and on the soft restart of a language change).
    // CompetitorFound and LastPoints are deliberately left alone: they belong to the window object.
    void windowCreated(bool debugEnabled) {
        DataLoaded = false;
        CurrentStartNumber = 0;
        CurrentRank = 0;
        CompetitorMissing = false;
        LastMode = '\0';
        ConfirmPending = true;
        RepeatCount = 0;
        DebugEnabled = debugEnabled;
    }
};

} // namespace vireth
