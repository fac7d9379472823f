#pragma once
// The main window as the display-board handler sees it: the competitor panel, the two logs, the watchdog
// and the actions after a finish. What the handler reads once per line (columns, check boxes, texts) is
// taken from the controls as a value by TimingLineSettingsOf. The handler's state is the window's own
// TimingEventProcessor, which lives as long as the window.

#include "results_sheet/timing_event_host.h"
#include "results_sheet/timing_event_processor.h"

class TForm1;

namespace vireth {

class TimingEventWindow : public TimingEventHost {
public:
    explicit TimingEventWindow(TForm1 &form) : m_form(form) {}

    void setStartNumberText(const QString &text) override;
    void setRankText(const QString &text) override;
    void setCompetitorText(const QString &text) override;
    void setHorseText(const QString &text) override;
    void setTimeText(const QString &text) override;
    void setPointsText(const QString &text) override;
    void setPanelAlarm(bool alarm) override;
    void setDataTimeoutEnabled(bool enabled) override;
    void log(const QString &line) override;
    void logZiv(const QString &line) override;
    void prepareSave() override;
    void finishNotWritten(const QString &text) override;
    void finishWritten() override;
    void applyState() override;
    void sortAndRank() override;
    void save() override;

private:
    TForm1 &m_form;
};

// The handler's texts in the loaded language.
TimingTexts TimingTextsOf(const TForm1 &form);
// The columns, the three check boxes and the texts as they stand now.
TimingLineSettings TimingLineSettingsOf(const TForm1 &form);

// ZIVReceived's whole work on the window.
void HandleZivLine(TForm1 &form, const ZivEvent &event);

} // namespace vireth
