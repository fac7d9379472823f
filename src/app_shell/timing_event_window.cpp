#include "app_shell/timing_event_window.h"

#include "app_shell/Unit1.h"
#include "app_shell/ansi_codepage.h"
#include "app_shell/results_window.h"
#include "timing_link/timing_journal.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>

namespace vireth {

void TimingEventWindow::setStartNumberText(const QString &text) {
    m_form.StartNumberL->setText(text);
}
void TimingEventWindow::setRankText(const QString &text) {
    m_form.RankL->setText(text);
}
void TimingEventWindow::setCompetitorText(const QString &text) {
    m_form.CompetitorL->setText(text);
}
void TimingEventWindow::setHorseText(const QString &text) {
    m_form.HorseL->setText(text);
}
void TimingEventWindow::setTimeText(const QString &text) {
    m_form.TimeL->setText(text);
}
void TimingEventWindow::setPointsText(const QString &text) {
    m_form.PointsL->setText(text);
}

void TimingEventWindow::setPanelAlarm(bool alarm) {
    if (m_form.PanelAlarm() != alarm)
        m_form.SetPanelAlarm(alarm);
}

void TimingEventWindow::setDataTimeoutEnabled(bool enabled) {
    if (enabled)
        m_form.DataTimeout->start();
    else
        m_form.DataTimeout->stop();
}

void TimingEventWindow::log(const QString &line) {
    m_form.AddLogLine(line);
    // The handler logs what it writes or deletes: the bytes behind it go to the disk now, not within
    // the second.
    if (m_form.Journal)
        m_form.Journal->Sync();
}
void TimingEventWindow::logZiv(const QString &line) {
    m_form.AddZivLogLine(line);
}

QString TimingEventWindow::text(TimingText which) const {
    return TimingTextOf(m_form.MessageTexts, which);
}

ColumnLayout TimingEventWindow::columns() const {
    ColumnLayout layout;
    layout.startNumber = m_form.StartNumberColUD->Position();
    layout.horse = m_form.HorseColUD->Position();
    layout.rider = m_form.RiderColUD->Position();
    layout.time = m_form.TimeColUD->Position();
    layout.points = m_form.PointsColUD->Position();
    layout.state = m_form.StateColUD->Position();
    layout.timePhase1 = m_form.TimeColP1UD->Position();
    layout.pointsPhase1 = m_form.PointsColP1UD->Position();
    layout.twoPhase = m_form.TwoPhaseCB->isChecked();
    return layout;
}

bool TimingEventWindow::applyStateAtFinish() const {
    return m_form.AppStateAtFinish->isChecked();
}
bool TimingEventWindow::sortAutomatic() const {
    return m_form.AutoSortCB->isChecked();
}
bool TimingEventWindow::saveAutomatic() const {
    return m_form.SaveAutomatic->isChecked();
}

// The state is applied as the timing port: then it neither saves nor logs, since sort and save follow.
void TimingEventWindow::applyState() {
    m_form.ApplyStateClick(m_form.TimingPort.get());
}
void TimingEventWindow::sortAndRank() {
    m_form.SortDataBClick(&m_form);
}
void TimingEventWindow::save() {
    m_form.SaveFileClick(&m_form);
}

void TimingEventWindow::beginWait() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}
void TimingEventWindow::endWait() {
    QGuiApplication::restoreOverrideCursor();
}

TimingStateBinding::TimingStateBinding(TForm1 &form, TimingEventProcessor &processor)
    : m_form(form), m_processor(processor) {
    load();
}

void TimingStateBinding::load() {
    TForm1 &form = m_form;
    TimingEventState &s = m_processor.state();
    s.DataLoaded = form.DataLoaded;
    s.CurrentStartNumber = form.CurrentStartNumber;
    s.CurrentRank = form.CurrentRank;
    s.CompetitorFound = form.CompetitorFound;
    s.LastMode = form.LastMode;
    s.LastPoints = form.LastPoints;
    s.ConfirmPending = form.ConfirmPending;
    s.RepeatCount = form.RepeatCount;
    s.DebugEnabled = form.DebugEnabled;
}

void TimingStateBinding::store() {
    const TimingEventState &s = m_processor.state();
    m_form.DataLoaded = s.DataLoaded;
    m_form.CurrentStartNumber = s.CurrentStartNumber;
    m_form.CurrentRank = s.CurrentRank;
    m_form.CompetitorFound = s.CompetitorFound;
    m_form.LastMode = s.LastMode;
    m_form.LastPoints = s.LastPoints;
    m_form.ConfirmPending = s.ConfirmPending;
    m_form.RepeatCount = s.RepeatCount;
}

void HandleZivLine(TForm1 &form, const ZivEvent &event) {
    TimingEventProcessor processor;
    TimingStateBinding binding(form, processor);
    TimingEventWindow host(form, binding);
    processor.lineReceived(host, *form.Data, event);
}

} // namespace vireth
