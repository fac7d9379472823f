#pragma once
// The display-board handler: a state machine over the lines the timing device repeats continually.
// A start-number line (address 'A') names the competitor on course; every other line is a time line that,
// depending on its mode and on what earlier lines left behind, arms or writes a finish, deletes the result
// of a competitor who starts again or stands still, or does nothing.

#include "results_sheet/competitor_state.h"
#include "results_sheet/timing_event_host.h"
#include "results_sheet/timing_event_line.h"
#include "results_sheet/timing_event_state.h"

class TF1Book;

namespace vireth {

// One display-board event as the decoder delivers it. The decoded time is not used: the handler reads
// time and points from the raw text.
struct ZivEvent {
    char address = ' ';
    int startNumber = 0;
    char mode = ' ';
    int place = -1;
    QByteArray text; // the accepted line, carriage return included
};

// The one owner of the handler's state: the main window keeps one for its whole life, and a rebuild from
// recorded lines uses one of its own.
class TimingEventProcessor {
public:
    TimingEventState &state() { return m_state; }
    const TimingEventState &state() const { return m_state; }

    // ZIVReceived: handles one line from start to end (logging, watchdog, panel, sheet).
    void lineReceived(TimingEventHost &host, TF1Book &sheet, const TimingLineSettings &settings,
                      const ZivEvent &event);
    // DataTimeoutTimer: 500 ms without a line.
    void dataTimeout(TimingEventHost &host, const TimingTexts &texts);

private:
    struct Line;
    void startNumberLine(Line &line);
    void timeLine(Line &line);
    void finishPath(Line &line);
    void writeResult(Line &line, int row);
    void reportUnwritten(Line &line, const CompetitorRows &rows);
    void automaticActions(Line &line, bool applyState);
    void runningTimeReset(Line &line);
    void standingTime(Line &line);
    void repeatCount(Line &line);

    TimingEventState m_state;
};

} // namespace vireth
