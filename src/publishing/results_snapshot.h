#pragma once
// The class's results as everyone around the ring sees them: one immutable value, made after every handled
// line that changed something, and handed to the printed list, the arena screen, the live results server and
// the publish folder. Nothing that reads a snapshot can change the start list or hold up the timing path.

#include <QDateTime>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>

namespace vireth::publishing {

// One competitor of the start list (a row with a start number, below the heading), as the sheet holds it.
struct CompetitorResult {
    int row = 0;                  // the sheet row, 1-based
    int startNumber = 0;
    std::optional<int> rank;      // none while the rank cell is empty
    QString rider;
    QString horse;
    std::optional<double> points; // none while the cell is empty or not a number
    std::optional<double> time;   // seconds
    QString pointsText;           // as the sheet shows them: the list's own number formats and the
    QString timeText;             // platform's decimal separator
    QString state;
    // With two phases: the first phase's result (the second phase's is points and time above).
    std::optional<double> phase1Points;
    std::optional<double> phase1Time;
    QString phase1PointsText;
    QString phase1TimeText;
};

// The competitor on course, as the panel of the main window shows them.
struct CurrentCompetitor {
    std::optional<int> startNumber; // none before the device names anybody
    QString rider;
    QString horse;
    QString timeText;
    QString pointsText;
    std::optional<int> rank;
    bool finished = false;          // the finish of this run is written to the list
};

struct ResultsSnapshot {
    QString title;          // the class title (the list's file name without its extension by default)
    QDateTime updated;      // when this snapshot was made
    bool twoPhases = false;
    quint64 sequence = 0;   // grows by one with each snapshot of a run of the program
    QVector<CompetitorResult> competitors; // in the sheet's row order
    CurrentCompetitor current;
};

using SnapshotPtr = std::shared_ptr<const ResultsSnapshot>;

} // namespace vireth::publishing
