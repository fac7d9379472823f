#pragma once
// What the display-board handler needs from the main window, as a small interface so that the handler
// can be exercised without a window. The window answers every question at the moment it is asked
// (columns, check boxes), so a change by the operator applies from the next line on.

#include "results_sheet/column_layout.h"

#include <QString>

namespace vireth {

// The texts of the message table that the handler uses (they follow the loaded language).
enum class TimingText {
    DataReceiveTimeout, // "Data receive timeout"
    NoCompetitorName,   // "No Competitor name loaded"
    NoHorseName,        // "No Horse name loaded"
    TimeAdded,          // "Time added:"
    PointsAdded,        // "Points added:"
    AtStartNumber,      // "@Start number:"
    StartNumberChanged, // "Start number changed"
};

class TimingEventHost {
public:
    virtual ~TimingEventHost() = default;

    // The competitor panel.
    virtual void setStartNumberText(const QString &text) = 0;
    virtual void setRankText(const QString &text) = 0;
    virtual void setCompetitorText(const QString &text) = 0;
    virtual void setHorseText(const QString &text) = 0;
    virtual void setTimeText(const QString &text) = 0;
    virtual void setPointsText(const QString &text) = 0;
    // Back to the normal colour after a silence alarm (a no-op when it already is), and the alarm itself.
    virtual void setPanelAlarm(bool alarm) = 0;

    // The 500 ms watchdog: stopped while a line is handled, restarted when it is done.
    virtual void setDataTimeoutEnabled(bool enabled) = 0;

    virtual void log(const QString &line) = 0;    // activity log
    virtual void logZiv(const QString &line) = 0; // display-board log
    virtual QString text(TimingText which) const = 0;

    virtual ColumnLayout columns() const = 0;
    virtual bool applyStateAtFinish() const = 0;
    virtual bool sortAutomatic() const = 0;
    virtual bool saveAutomatic() const = 0;

    // The automatic actions after a finish, in this order: state (as the timing port, so no save and no
    // log of its own), sort and rank, save.
    virtual void applyState() = 0;
    virtual void sortAndRank() = 0;
    virtual void save() = 0;

    // Wait cursor around sheet searches and writes; calls nest.
    virtual void beginWait() {}
    virtual void endWait() {}
};

} // namespace vireth
