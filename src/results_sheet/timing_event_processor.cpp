#include "results_sheet/timing_event_processor.h"

#include "platform/wait_cursor.h"
#include "results_sheet/competitor_state.h"
#include "spreadsheet/f1_book.h"

#include <QLocale>

#include <cmath>

namespace vireth {

namespace {

// The watchdog restarts when the line is done, also if a call out of the handler throws; otherwise one
// failing save would silence the alarm for the rest of the show.
class WatchdogRestart {
public:
    explicit WatchdogRestart(TimingEventHost &host) : m_host(host) {}
    ~WatchdogRestart() { m_host.setDataTimeoutEnabled(true); }
    WatchdogRestart(const WatchdogRestart &) = delete;
    WatchdogRestart &operator=(const WatchdogRestart &) = delete;

private:
    TimingEventHost &m_host;
};

} // namespace

struct TimingEventProcessor::Line {
    TimingEventHost &host;
    TF1Book &sheet;
    const TimingLineSettings &settings;
    const ZivEvent &event;
    ZivLineText text;
    char mode = ' ';
    QString timeText;
    QString pointsText;
    double timeValue = 0.0;
    double pointsValue = 0.0;
};

void TimingEventProcessor::lineReceived(TimingEventHost &host, TF1Book &sheet,
                                        const TimingLineSettings &settings, const ZivEvent &event) {
    if (m_state.DebugEnabled)
        host.logZiv(QString::fromLatin1(event.text));
    host.setDataTimeoutEnabled(false);
    WatchdogRestart restart(host);
    host.setPanelAlarm(false);

    Line line{host, sheet, settings, event, ZivLineText(event.text), event.mode, {}, {}, 0.0, 0.0};
    if (line.text.isBlankBoard())
        m_state.CompetitorFound = false;

    if (event.address == 'A')
        startNumberLine(line);
    else
        timeLine(line);
}

void TimingEventProcessor::dataTimeout(TimingEventHost &host, const TimingTexts &texts) {
    host.setPanelAlarm(true);
    host.setDataTimeoutEnabled(false);
    host.log(texts.dataReceiveTimeout);
}

void TimingEventProcessor::startNumberLine(Line &line) {
    TimingEventHost &host = line.host;
    const int startNumber = line.event.startNumber;
    const int place = line.event.place;
    host.setStartNumberText(QString::number(startNumber));
    host.setRankText(place >= 1 ? QString::number(place) : QStringLiteral("-"));

    if (startNumber != m_state.CurrentStartNumber) {
        WaitCursor wait;
        int row = 0;
        m_state.CompetitorMissing = false;
        if (m_state.DataLoaded && startNumber > 0) {
            // A start number in two rows names nobody for certain: nothing is read or written for it.
            const CompetitorRows rows =
                FindCompetitorRows(line.sheet, line.settings.columns.startNumber, startNumber);
            row = rows.second == 0 ? rows.first : 0;
            m_state.CompetitorFound = row > 0;
            m_state.CompetitorMissing = row == 0;
        } else {
            host.setStartNumberText(QStringLiteral("???"));
        }
        if (row > 0) {
            const ColumnLayout &cols = line.settings.columns;
            host.setCompetitorText(line.sheet.TextRC(row, cols.rider));
            host.setHorseText(line.sheet.TextRC(row, cols.horse));
            host.log(line.settings.texts.startNumberChanged);
        } else {
            host.setCompetitorText(line.settings.texts.noCompetitorName);
            host.setHorseText(line.settings.texts.noHorseName);
        }
        m_state.CurrentStartNumber = startNumber;
    }
    m_state.CurrentRank = place;
}

void TimingEventProcessor::timeLine(Line &line) {
    const QString separator = QLocale().decimalPoint();
    line.timeText = line.text.timeText(separator);
    line.pointsText = line.text.pointsText(separator);
    line.host.setTimeText(line.timeText);
    line.host.setPointsText(line.pointsText);
    // The sheet holds times in seconds; the panel and the log keep the board's own form.
    line.timeValue = shownTimeSeconds(line.timeText);
    // A text such as "inf" or "nan" reads as a number but is no value: it counts 0 like any unreadable
    // text, so it can never reach the sheet.
    line.pointsValue = shownNumber(line.pointsText);
    if (!std::isfinite(line.pointsValue))
        line.pointsValue = 0.0;
    const float points = static_cast<float>(line.pointsValue);

    if (line.mode != '.') {
        if (line.text.isStandingTime()) {
            line.mode = ' ';
        } else {
            line.mode = 'C';
            // Compared at the precision it is kept in, so 0,10 shown again is not a change.
            if (points != m_state.LastPoints)
                m_state.LastMode = '\0';
        }
    }

    if (line.mode == 'C' || m_state.CurrentRank >= 1) {
        finishPath(line);
    } else if (line.mode == '.') {
        runningTimeReset(line);
        repeatCount(line);
    } else {
        standingTime(line);
        repeatCount(line);
    }
    m_state.LastPoints = points;
}

void TimingEventProcessor::finishPath(Line &line) {
    TimingEventState &s = m_state;
    // A competitor missing from the list goes through the same steps as one in it: what his ride leaves
    // behind (LastMode, ConfirmPending) must not decide what the next competitor's lines do.
    const bool onCourse = s.CompetitorFound || s.CompetitorMissing;
    if (line.mode != s.LastMode && s.DataLoaded && s.CurrentStartNumber > 0 && onCourse) {
        const ColumnLayout &cols = line.settings.columns;
        const CompetitorRows rows = FindCompetitorRows(line.sheet, cols.startNumber, s.CurrentStartNumber);
        const int row = rows.second == 0 ? rows.first : 0;
        if (s.ConfirmPending) {
            // Arming: a finish is written by the second qualifying line at the earliest, never by a single
            // line that may be a glitch. The first phase of a two-phase round needs no rank on the board
            // (without a row there is no first phase on record either).
            const bool firstPhaseOpen =
                cols.twoPhase && (row == 0 || line.sheet.EntryRC(row, cols.pointsPhase1).isEmpty());
            if (firstPhaseOpen || s.CurrentRank >= 1)
                s.ConfirmPending = false;
        } else {
            WaitCursor wait;
            if (row > 0)
                writeResult(line, row);
            else
                reportUnwritten(line, rows);
            const bool firstPhaseFaults =
                cols.twoPhase && row > 0 && line.sheet.NumberRC(row, cols.pointsPhase1) > 0;
            // The state goes to the finisher's row only: a start number in two rows may name either rider.
            if ((s.CurrentRank >= 1 || firstPhaseFaults) && line.sheet.Modified())
                automaticActions(line, row > 0);
            s.ConfirmPending = true;
            s.LastMode = line.mode;
        }
    }
    s.RepeatCount = 0;
}

void TimingEventProcessor::automaticActions(Line &line, bool applyState) {
    TimingEventHost &host = line.host;
    if (line.settings.saveAutomatic)
        host.prepareSave();
    if (applyState && line.settings.applyStateAtFinish)
        host.applyState();
    if (line.settings.sortAutomatic)
        host.sortAndRank();
    if (line.settings.saveAutomatic)
        host.save();
}

void TimingEventProcessor::reportUnwritten(Line &line, const CompetitorRows &rows) {
    // Which lines are finishes, as writeResult tells them: in one phase only with a rank on the board; in
    // two phases any line that is not a running time (the first phase is timed without a rank).
    if (!line.settings.columns.twoPhase && m_state.CurrentRank <= 0) {
        line.mode = '\0';
        return;
    }
    if (line.settings.columns.twoPhase && line.text.at(3) == '.')
        return;
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString where = rows.first == 0
                              ? QStringLiteral("is not in the list")
                              : QStringLiteral("is in rows %1 and %2").arg(rows.first).arg(rows.second);
    const QString text = QStringLiteral("Finish not written: start number %1 %2 (time %3, points %4)")
                             .arg(m_state.CurrentStartNumber)
                             .arg(where, locale.toString(line.timeValue, 'f', QLocale::FloatingPointShortest),
                                  locale.toString(line.pointsValue, 'f', QLocale::FloatingPointShortest));
    line.host.log(text);
    line.host.finishNotWritten(text);
}

void TimingEventProcessor::writeResult(Line &line, int row) {
    TimingEventHost &host = line.host;
    TF1Book &sheet = line.sheet;
    const ColumnLayout &cols = line.settings.columns;
    const QString startNumber = QString::number(m_state.CurrentStartNumber);

    // A result is written when the board shows something the row does not hold yet. Points count as well
    // as the time: a jury correction changes the points of a finish whose time stays the same.
    auto differs = [&](int timeCol, int pointsCol) {
        return numbersDiffer(sheet.NumberRC(row, timeCol), line.timeValue) ||
               numbersDiffer(sheet.NumberRC(row, pointsCol), line.pointsValue);
    };
    auto write = [&](int timeCol, int pointsCol) {
        host.finishWritten();
        sheet.SetNumberRC(row, timeCol, line.timeValue);
        host.log(line.settings.texts.timeAdded + QLatin1Char(' ') + line.timeText + QLatin1Char(' ') +
                 line.settings.texts.atStartNumber + startNumber);
        sheet.SetNumberRC(row, pointsCol, line.pointsValue);
        host.log(line.settings.texts.pointsAdded + QLatin1Char(' ') + line.pointsText + QLatin1Char(' ') +
                 line.settings.texts.atStartNumber + startNumber);
    };

    if (cols.twoPhase) {
        const bool secondPhase = !sheet.EntryRC(row, cols.timePhase1).isEmpty() &&
                                 sheet.EntryRC(row, cols.pointsPhase1) == QLatin1String("0");
        if (secondPhase) {
            // A running second phase shows its time with the rank of the first: that rank is stale.
            const bool running = line.text.at(3) == '.';
            if (running)
                m_state.CurrentRank = 0;
            if (m_state.CurrentRank >= 1 && !running && differs(cols.time, cols.points))
                write(cols.time, cols.points);
        } else if (differs(cols.timePhase1, cols.pointsPhase1)) {
            write(cols.timePhase1, cols.pointsPhase1);
        }
    } else if (m_state.CurrentRank <= 0) {
        // Nothing ranked on the board: no result yet, and the next line is looked at afresh.
        line.mode = '\0';
    } else if (differs(cols.time, cols.points)) {
        write(cols.time, cols.points);
    }
}

void TimingEventProcessor::runningTimeReset(Line &line) {
    TimingEventState &s = m_state;
    if (line.mode != '.' || s.LastMode == '.' || !s.DataLoaded || s.CurrentStartNumber <= 0 ||
        s.RepeatCount < 3 || !s.CompetitorFound)
        return;
    TimingEventHost &host = line.host;
    TF1Book &sheet = line.sheet;
    const ColumnLayout &cols = line.settings.columns;
    const int row = FindCompetitorRow(line.sheet, line.settings.columns.startNumber, s.CurrentStartNumber);
    if (row > 0) {
        const QString number = QString::number(s.CurrentStartNumber);
        const QString state = sheet.TextRC(row, cols.state);
        const bool stateSet = !state.isEmpty() && state != QLatin1String("0");
        // A result that was there and is gone changes the ranks as a finish does.
        bool removed = stateSet;
        auto clear = [&](int timeCol, int pointsCol, const char *logText) {
            removed =
                removed || !sheet.TextRC(row, timeCol).isEmpty() || !sheet.TextRC(row, pointsCol).isEmpty();
            sheet.SetTextRC(row, timeCol, QString());
            sheet.SetTextRC(row, pointsCol, QString());
            host.log(QLatin1String(logText) + number);
        };
        if (stateSet) {
            sheet.SetTextRC(row, cols.state, QStringLiteral("0"));
            host.log(QStringLiteral("Deleted State Nr. ") + number);
        }
        if (cols.twoPhase) {
            const QString firstPhasePoints = sheet.EntryRC(row, cols.pointsPhase1);
            if (!sheet.TextRC(row, cols.time).isEmpty() && firstPhasePoints == QLatin1String("0")) {
                clear(cols.time, cols.points, "Deleted Time+Points 2nd Phase, Nr. ");
            } else if (stateSet ? firstPhasePoints != QLatin1String("0")
                                : line.timeValue + 0.1 >= sheet.NumberRC(row, cols.timePhase1)) {
                // Without a state, a running time that has not yet passed the first phase's time means the
                // competitor is still in the first phase, which therefore starts again.
                clear(cols.timePhase1, cols.pointsPhase1, "Deleted Time+Points 1st Phase, Nr. ");
            }
        } else {
            clear(cols.time, cols.points, "Deleted Time+Points Nr. ");
        }
        if (removed && sheet.Modified())
            automaticActions(line, false);
    }
    s.LastMode = line.mode;
}

void TimingEventProcessor::standingTime(Line &line) {
    TimingEventState &s = m_state;
    if (line.mode != ' ' || s.LastMode == ' ' || !s.DataLoaded || s.CurrentStartNumber <= 0 ||
        !s.CompetitorFound || line.text.isIgnoredStandingTime())
        return;
    TimingEventHost &host = line.host;
    TF1Book &sheet = line.sheet;
    const ColumnLayout &cols = line.settings.columns;
    const int row = FindCompetitorRow(line.sheet, line.settings.columns.startNumber, s.CurrentStartNumber);
    if (row <= 0)
        return;
    const QString rowNumber = QString::number(row);
    const QString state = sheet.TextRC(row, cols.state);
    bool removed = !state.isEmpty() && state != QLatin1String("0");
    sheet.SetTextRC(row, cols.state, QStringLiteral("0"));
    if (cols.twoPhase && line.text.at(14) == '4' &&
        (!sheet.TextRC(row, cols.timePhase1).isEmpty() || !sheet.TextRC(row, cols.pointsPhase1).isEmpty())) {
        sheet.SetTextRC(row, cols.timePhase1, QString());
        sheet.SetTextRC(row, cols.pointsPhase1, QString());
        host.log(QStringLiteral(
                     "2-Phase Deleted Time+Points 1st Phase because Standing Time >39 s received Nr. ") +
                 rowNumber);
        removed = true;
    }
    if (!sheet.TextRC(row, cols.time).isEmpty() || !sheet.TextRC(row, cols.points).isEmpty()) {
        sheet.SetTextRC(row, cols.time, QString());
        sheet.SetTextRC(row, cols.points, QString());
        host.log(QStringLiteral("Deleted Time+Points because Standing Time received Nr. ") + rowNumber);
        removed = true;
    }
    if (removed && sheet.Modified())
        automaticActions(line, false);
}

void TimingEventProcessor::repeatCount(Line &line) {
    // Every fourth line outside the finish path takes the line's mode: that ends a series of standing-time
    // deletions and keeps a running series from resetting twice.
    if (m_state.RepeatCount++ >= 3) {
        m_state.LastMode = line.mode;
        m_state.RepeatCount = 0;
    }
}

} // namespace vireth
