#pragma once
// The main window as the display-board handler sees it: its competitor panel, logs, watchdog, check boxes
// and column controls (read at the moment of each question), and the state, sort and save handlers that
// run after a finish. The handler's runtime fields stay fields of the window; a binding lends them to the
// handler for one line and puts them back afterwards, whatever happens in between.

#include "results_sheet/timing_event_host.h"
#include "results_sheet/timing_event_processor.h"

class TForm1;

namespace vireth {

class TimingStateBinding;

class TimingEventWindow : public TimingEventHost {
public:
    TimingEventWindow(TForm1 &form, TimingStateBinding &binding) : m_form(form), m_binding(binding) {}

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
    QString text(TimingText which) const override;
    ColumnLayout columns() const override;
    bool applyStateAtFinish() const override;
    bool sortAutomatic() const override;
    bool saveAutomatic() const override;
    void applyState() override;
    void sortAndRank() override;
    void save() override;
    void beginWait() override;
    void endWait() override;

private:
    // Runs a handler of the window with the window's fields up to date. A handler that pumps events (the
    // message box of a failed save) may let another line through; what that line changes is kept.
    template <typename Call> void callOut(Call call);

    TForm1 &m_form;
    TimingStateBinding &m_binding;
};

// Copies the window's runtime fields into the processor and back when it goes out of scope.
class TimingStateBinding {
public:
    TimingStateBinding(TForm1 &form, TimingEventProcessor &processor);
    ~TimingStateBinding() { store(); }
    TimingStateBinding(const TimingStateBinding &) = delete;
    TimingStateBinding &operator=(const TimingStateBinding &) = delete;

    void load();  // window -> processor
    void store(); // processor -> window

private:
    TForm1 &m_form;
    TimingEventProcessor &m_processor;
};

// ZIVReceived's whole work on the window.
void HandleZivLine(TForm1 &form, const ZivEvent &event);

} // namespace vireth
