#pragma once
// What the display-board handler needs from the main window, as a small interface so that the handler
// can be exercised without a window.

#include "results_sheet/column_layout.h"

#include <QString>

namespace vireth {

// The texts of the message table that the handler uses (they follow the loaded language).
struct TimingTexts {
    QString dataReceiveTimeout = QStringLiteral("Data receive timeout");
    QString noCompetitorName = QStringLiteral("No Competitor name loaded");
    QString noHorseName = QStringLiteral("No Horse name loaded");
    QString timeAdded = QStringLiteral("Time added:");
    QString pointsAdded = QStringLiteral("Points added:");
    QString atStartNumber = QStringLiteral("@Start number:");
    QString startNumberChanged = QStringLiteral("Start number changed");
};

// What the handler reads from the window once per line: the column layout, the three check boxes of the
// automatic actions and the texts. A change by the operator applies from the next line on.
struct TimingLineSettings {
    ColumnLayout columns;
    bool applyStateAtFinish = false;
    bool sortAutomatic = false;
    bool saveAutomatic = false;
    TimingTexts texts;
};

// What the handler does to the window: the competitor panel, the two logs, the watchdog and the actions
// after a finish.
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

    // The automatic actions after a finish, in this order: state (as the timing port, so no save and no
    // log of its own), sort and rank, save. None of them may wait for a person.
    // Before them, when the automatic save is on: a save is coming, so the disk's side can get ready.
    virtual void prepareSave() {}
    // A finish that could not be written (its start number is not in the list, or in two rows): the text
    // is logged already and stays before the operator until the next finish is written.
    virtual void finishNotWritten(const QString &text) { (void)text; }
    virtual void finishWritten() {}
    virtual void applyState() = 0;
    virtual void sortAndRank() = 0;
    virtual void save() = 0;
};

} // namespace vireth
