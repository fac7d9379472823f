#pragma once
// A stand-in for the main window: records what the display-board handler shows, logs and calls, and
// answers its questions from plain fields.

#include "results_sheet/timing_event_host.h"
#include "results_sheet/timing_event_processor.h"

#include <QStringList>

#include <string>

namespace vireth::test {

class FakeTimingHost : public TimingEventHost {
public:
    QString startNumber, rank, competitor, horse, time, points;
    bool alarm = false;
    bool watchdogRunning = true;
    QStringList activityLog;
    QStringList zivLog;
    QStringList calls; // "state", "sort", "save" in the order the handler asked for them

    ColumnLayout layout;
    bool stateAtFinish = true;
    bool autoSort = true;
    bool autoSave = true;

    void setStartNumberText(const QString &t) override { startNumber = t; }
    void setRankText(const QString &t) override { rank = t; }
    void setCompetitorText(const QString &t) override { competitor = t; }
    void setHorseText(const QString &t) override { horse = t; }
    void setTimeText(const QString &t) override { time = t; }
    void setPointsText(const QString &t) override { points = t; }
    void setPanelAlarm(bool a) override { alarm = a; }
    void setDataTimeoutEnabled(bool e) override { watchdogRunning = e; }
    void log(const QString &line) override { activityLog << line; }
    void logZiv(const QString &line) override { zivLog << line; }
    void prepareSave() override { calls << QStringLiteral("prepare"); }
    // What the alert strip would show of a finish that could not be written ("" once one is written).
    QString finishAlert;
    void finishNotWritten(const QString &text) override { finishAlert = text; }
    void finishWritten() override { finishAlert.clear(); }
    void applyState() override { calls << QStringLiteral("state"); }
    void sortAndRank() override { calls << QStringLiteral("sort"); }
    void save() override { calls << QStringLiteral("save"); }

    // What the window reads once per line, from the fields above and the default texts.
    TimingLineSettings settings() const {
        TimingLineSettings s;
        s.columns = layout;
        s.applyStateAtFinish = stateAtFinish;
        s.sortAutomatic = autoSort;
        s.saveAutomatic = autoSave;
        return s;
    }
};

// Display-board lines as the device sends them.
//   startLine(17, 3): the addressed start-number line of competitor 17 with place 3 on the board.
//   boardLine(" 4", 'C', "00:00:45.120", "00"): a plain time line; the first two characters and the last
//   two carry the points (here 4,00), position 3 the mode.
inline ZivEvent startLine(int startNumber, int place) {
    ZivEvent e;
    e.address = 'A';
    e.startNumber = startNumber;
    e.mode = ' ';
    e.place = place;
    const std::string placeText = place >= 0 ? QStringLiteral("%1").arg(place, 2).toStdString() : "  ";
    e.text = QByteArray("A") + QByteArray::number(startNumber).rightJustified(3, '0') + "     00:00:00.000" +
             QByteArray::fromStdString(placeText) + "\r";
    return e;
}

inline ZivEvent boardLine(const char *pointsHead, char mode, const char *clock, const char *pointsTail) {
    ZivEvent e;
    e.address = ' ';
    e.mode = mode;
    e.text = QByteArray(" ") + pointsHead + mode + "    " + clock + pointsTail + "\r";
    e.place = -1;
    return e;
}

inline ZivEvent finishLine(const char *clock, const char *pointsHead = " 0", const char *pointsTail = "00") {
    return boardLine(pointsHead, 'C', clock, pointsTail);
}
inline ZivEvent runningLine(const char *clock) {
    return boardLine("  ", '.', clock, "  ");
}
inline ZivEvent standingLine(const char *clock) {
    return boardLine("  ", ' ', clock, "  ");
}

} // namespace vireth::test
