#include "app_shell/timing_event_window.h"

#include "app_shell/Unit1.h"
#include "app_shell/alert_strip.h"
#include "app_shell/ansi_codepage.h"
#include "app_shell/finish_actions.h"
#include "app_shell/results_window.h"
#include "spreadsheet/f1_book.h"
#include "timing_link/timing_journal.h"

#include <QCheckBox>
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
    // the second. With automatic saving they go right after the save that follows (finish_actions.h):
    // the save holds the result, and two syncs at once make each wait for the other.
    if (m_form.Journal && !m_form.SaveAutomatic->isChecked())
        m_form.Journal->Sync();
}
void TimingEventWindow::logZiv(const QString &line) {
    m_form.AddZivLogLine(line);
}

TimingTexts TimingTextsOf(const TForm1 &form) {
    return TimingTextsOf(form.MessageTexts);
}

TimingLineSettings TimingLineSettingsOf(const TForm1 &form) {
    TimingLineSettings settings;
    settings.columns = ReadColumnLayout(form);
    settings.applyStateAtFinish = form.AppStateAtFinish->isChecked();
    settings.sortAutomatic = form.AutoSortCB->isChecked();
    settings.saveAutomatic = form.SaveAutomatic->isChecked();
    settings.texts = TimingTextsOf(form);
    return settings;
}

// The state is applied as the timing port: then it neither saves nor logs, since sort and save follow.
void TimingEventWindow::applyState() {
    m_form.ApplyStateClick(m_form.TimingPort.get());
}
// Sort and save after a finish never wait for a person: they wait for an open cell edit to end, and a
// failing save is shown on the main page and retried (finish_actions.h).
void TimingEventWindow::sortAndRank() {
    if (m_form.SaveAutomatic->isChecked())
        m_form.Finish->HoldScreen();
    m_form.Finish->SortAfterFinish();
}
// A finish that reached no row stays before the operator, who can type it in, until one is written.
void TimingEventWindow::finishNotWritten(const QString &text) {
    m_form.Alerts->SetAlert(kFinishAlertKey, text);
}
void TimingEventWindow::finishWritten() {
    m_form.Alerts->ClearAlert(kFinishAlertKey);
}
void TimingEventWindow::prepareSave() {
    m_form.Finish->PrepareSave();
}
void TimingEventWindow::save() {
    m_form.Finish->SaveAfterFinish();
}

void HandleZivLine(TForm1 &form, const ZivEvent &event) {
    // The disk's time belongs to the result: the grid hears of the line's changes (a sort moves every
    // row) and its log lines (a sort writes one per competitor) go out once its save is handed to the
    // writer.
    const TF1Book::ChangeBatch changes(*form.Data);
    const TForm1::LogLinesHeld logged(form);
    TimingEventWindow host(form);
    form.Timing.lineReceived(host, *form.Data, TimingLineSettingsOf(form), event);
}

} // namespace vireth
