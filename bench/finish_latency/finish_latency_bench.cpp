// The latency of a finish: from the writing line of a finish arriving at the display-board handler to
// the handler done (result written, state applied, sorted, ranked, the file's bytes handed to the writer
// thread) and to the start list in place on disk, with the automatic state, sort and save all on, as at a
// show. Beside them the floor: the same bytes written, synced and renamed, the folder synced. Start lists
// of 100, 1,000 and 10,000 competitors (the shared generator's deterministic lists); the complexity fit
// tells whether the cost grows worse than linearly.

#include "platform/message_box.h"
#include "results_sheet/competitor_state.h"
#include "results_sheet/data_file.h"
#include "results_sheet/save_writer.h"
#include "results_sheet/sort_and_rank.h"
#include "results_sheet/timing_event_processor.h"
#include "spreadsheet/f1_book.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>

namespace {

using namespace vireth;

// The window as the finish sees it: default layout, all three check boxes on, the real state, sort and
// save operations.
class BenchHost : public TimingEventHost {
public:
    BenchHost(TF1Book &book, QString target) : m_book(book), m_target(std::move(target)) {}

    void setStartNumberText(const QString &t) override { m_startNumber = t; }
    void setRankText(const QString &) override {}
    void setCompetitorText(const QString &) override {}
    void setHorseText(const QString &) override {}
    void setTimeText(const QString &) override {}
    void setPointsText(const QString &) override {}
    void setPanelAlarm(bool) override {}
    void setDataTimeoutEnabled(bool) override {}
    void log(const QString &line) override { benchmark::DoNotOptimize(line.size()); }
    void logZiv(const QString &) override {}
    TimingLineSettings settings() const {
        TimingLineSettings s;
        s.applyStateAtFinish = true;
        s.sortAutomatic = true;
        s.saveAutomatic = saveOn;
        return s;
    }
    void applyState() override {
        StateRequest request;
        request.startNumberCaption = m_startNumber;
        request.state = QStringLiteral("OK");
        request.dataLoaded = true;
        request.saveAutomatic = true;
        request.byOperator = false;
        ApplyCompetitorState(
            m_book, request, StateTexts{}, [] {}, [](const QString &) {});
    }
    void sortAndRank() override {
        SortAndRank(m_book, ColumnLayout{}, SortFormats{}, [](const QString &) {});
    }
    void prepareSave() override { writer.Prepare(m_target); }
    // As the window's automatic save: the bytes made here, the disk left to the writer thread.
    void save() override {
        QByteArray file;
        handedOver = SerializeStartList(m_book, m_target, &file);
        if (handedOver)
            writer.Submit(m_target, std::move(file), m_book.ChangeCount());
    }

    bool handedOver = false;
    bool saveOn = true;
    int failures = 0;
    SaveWriter writer{[this](const SaveOutcome &o) { failures += o.ok ? 0 : 1; }};

private:
    TF1Book &m_book;
    QString m_target;
    QString m_startNumber;
};

ZivEvent startLine(int startNumber, int place) {
    ZivEvent e;
    e.address = 'A';
    e.startNumber = startNumber;
    e.place = place;
    e.text = QByteArray("A") + QByteArray::number(startNumber).rightJustified(3, '0') + "     00:00:00.000 " +
             QByteArray::number(place) + "\r";
    return e;
}

ZivEvent runningLine() {
    ZivEvent e;
    e.address = ' ';
    e.mode = '.';
    e.text = QByteArray("   .    00:00:12.300  \r");
    return e;
}

ZivEvent finishLine(int hundredths) {
    ZivEvent e;
    e.address = ' ';
    e.mode = 'C';
    const QByteArray seconds = QByteArray::number(hundredths / 100).rightJustified(2, '0');
    const QByteArray fraction = QByteArray::number(hundredths % 100).rightJustified(2, '0');
    e.text = QByteArray("  4C    00:00:") + seconds + "." + fraction + "000\r";
    return e;
}

// Generated once per size into a folder that lives as long as the program.
QString startList(int competitors) {
    static QTemporaryDir dir;
    static std::map<int, QString> made;
    if (auto it = made.find(competitors); it != made.end())
        return it->second;
    const QString path = dir.filePath(QStringLiteral("startlist_%1.xls").arg(competitors));
    // Debian's interpreter has xlwt; a python3 earlier on PATH may not.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
                               ? QStringLiteral("/usr/bin/python3")
                               : QStringLiteral("python3");
    QProcess::execute(python, {QStringLiteral(VIRETH_SHARED_DIR "/tools/make_startlists.py"),
                               QStringLiteral("--sizes"), QString::number(competitors),
                               QStringLiteral("--out"), dir.path()});
    made[competitors] = QFile::exists(path) ? path : QString();
    return made[competitors];
}

bool LoadStartList(benchmark::State &state, TF1Book &book, int competitors) {
    const QString source = startList(competitors);
    if (source.isEmpty() || book.ReadEx(source) == TF1Book::FileTypeFailure) {
        // The message must outlive the run; the reporter reads it afterwards.
        static std::string error;
        error = source.isEmpty() ? std::string("no start list (python3-xlwt missing?)")
                                 : book.LastError().toStdString();
        state.SkipWithError(error.c_str());
        return false;
    }
    return true;
}

enum class Until { Handled, OnDisk };

// range(0): competitors; range(1): 1 with the automatic save, 0 without it.
void FinishLatency(benchmark::State &state, Until until) {
    const int competitors = static_cast<int>(state.range(0));
    TF1Book book;
    if (!LoadStartList(state, book, competitors))
        return;
    QTemporaryDir dir;
    MessageBoxRecorder boxes;
    BenchHost host(book, dir.filePath(QStringLiteral("startlist.xls")));
    host.saveOn = state.range(1) != 0;
    const TimingLineSettings settings = host.settings();
    TimingEventProcessor events;
    events.state().startListOpened();

    // Competitors on course in turn, taken from the first rows (the handler searches rows 1 to 999 and the
    // sort moves them), each finishing with a new time so that every writing line writes, sorts and saves.
    int turn = 0;
    int hundredths = 4000;
    bool allHandedOver = true;
    for (auto _ : state) {
        state.PauseTiming();
        // The previous save is on disk: each finish starts with an idle writer, as at a show.
        host.writer.WaitUntilIdle();
        const int startNumber = static_cast<int>(book.NumberRC(2 + turn++ % std::min(500, competitors), 1));
        hundredths = 4000 + (hundredths - 3999) % 5000;
        const ZivEvent finish = finishLine(hundredths);
        // The round of one competitor: on course without a rank, running, then ranked at the finish.
        events.lineReceived(host, book, settings, startLine(startNumber, 0));
        for (int i = 0; i < 4; ++i)
            events.lineReceived(host, book, settings, runningLine());
        events.lineReceived(host, book, settings, startLine(startNumber, 1));
        events.lineReceived(host, book, settings, finish); // arms
        host.handedOver = false;
        state.ResumeTiming();
        events.lineReceived(host, book, settings, finish); // writes, applies the state, sorts, hands over
        if (until == Until::OnDisk)
            host.writer.WaitUntilIdle();
        state.PauseTiming();
        allHandedOver = allHandedOver && host.handedOver == host.saveOn;
        state.ResumeTiming();
    }
    host.writer.WaitUntilIdle();
    if (!allHandedOver || host.failures > 0 || !boxes.shown().isEmpty())
        state.SkipWithError("a finish was not saved");
    state.SetComplexityN(competitors);
}

void BM_FinishHandled(benchmark::State &state) {
    FinishLatency(state, Until::Handled);
}
void BM_FinishOnDisk(benchmark::State &state) {
    FinishLatency(state, Until::OnDisk);
}

// The floor: the same list's bytes put in place as the writer does it (temporary file, write, sync,
// rename, folder sync), nothing else.
void BM_DiskFloor(benchmark::State &state) {
    const int competitors = static_cast<int>(state.range(0));
    TF1Book book;
    if (!LoadStartList(state, book, competitors))
        return;
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("startlist.xls"));
    QByteArray file;
    if (!SerializeStartList(book, target, &file)) {
        state.SkipWithError("the list could not be serialized");
        return;
    }
    bool allWritten = true;
    for (auto _ : state)
        allWritten = ReplaceStartListFile(target, file) && allWritten;
    if (!allWritten)
        state.SkipWithError("the list could not be written");
    state.SetComplexityN(competitors);
}

BENCHMARK(BM_DiskFloor)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FinishHandled)
    ->ArgsProduct({{100, 1000, 10000}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_FinishOnDisk)
    ->ArgsProduct({{100, 1000, 10000}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Complexity(benchmark::oN);
// Without the save: what the sheet alone costs.
BENCHMARK(BM_FinishHandled)
    ->ArgsProduct({{100, 1000, 10000}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Complexity(benchmark::oN);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
