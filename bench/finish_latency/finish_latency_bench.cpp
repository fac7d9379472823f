// The latency of a finish: from the writing line of a finish arriving at the display-board handler to the
// start list saved on disk, with the automatic state, sort and save all on, as at a show. Start lists of
// 100, 1,000 and 10,000 competitors (the shared generator's deterministic lists); the complexity fit tells
// whether the cost grows worse than linearly.

#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "results_sheet/competitor_state.h"
#include "results_sheet/data_file.h"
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
    BenchHost(TF1Book &book, TSaveDialog &dialog, QString dir)
        : m_book(book), m_dialog(dialog), m_dir(std::move(dir)) {}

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
    void save() override {
        saved = SaveDataFile(m_book, m_dialog, m_dir, DataFileTexts{}, [](const QString &) {});
    }

    bool saved = false;
    bool saveOn = true;

private:
    TF1Book &m_book;
    TSaveDialog &m_dialog;
    QString m_dir;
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

// range(0): competitors; range(1): 1 with the automatic save, 0 without it (shows what the disk costs).
void BM_FinishToSaved(benchmark::State &state) {
    const int competitors = static_cast<int>(state.range(0));
    const QString source = startList(competitors);
    TF1Book book;
    if (source.isEmpty() || book.ReadEx(source) == TF1Book::FileTypeFailure) {
        // The message must outlive the run; the reporter reads it afterwards.
        static std::string error;
        error = source.isEmpty() ? std::string("no start list (python3-xlwt missing?)")
                                 : book.LastError().toStdString();
        state.SkipWithError(error.c_str());
        return;
    }
    QTemporaryDir dir;
    MessageBoxRecorder boxes;
    TSaveDialog dialog;
    dialog.FileName = dir.filePath(QStringLiteral("startlist.xls"));
    BenchHost host(book, dialog, dir.path());
    host.saveOn = state.range(1) != 0;
    const TimingLineSettings settings = host.settings();
    TimingEventProcessor events;
    events.state().startListOpened();

    // Competitors on course in turn, taken from the first rows (the handler searches rows 1 to 999 and the
    // sort moves them), each finishing with a new time so that every writing line writes, sorts and saves.
    int turn = 0;
    int hundredths = 4000;
    bool allSaved = true;
    for (auto _ : state) {
        state.PauseTiming();
        const int startNumber = static_cast<int>(book.NumberRC(2 + turn++ % std::min(500, competitors), 1));
        hundredths = 4000 + (hundredths - 3999) % 5000;
        const ZivEvent finish = finishLine(hundredths);
        // The round of one competitor: on course without a rank, running, then ranked at the finish.
        events.lineReceived(host, book, settings, startLine(startNumber, 0));
        for (int i = 0; i < 4; ++i)
            events.lineReceived(host, book, settings, runningLine());
        events.lineReceived(host, book, settings, startLine(startNumber, 1));
        events.lineReceived(host, book, settings, finish); // arms
        host.saved = false;
        state.ResumeTiming();
        events.lineReceived(host, book, settings, finish); // writes, applies the state, sorts, saves
        state.PauseTiming();
        allSaved = allSaved && host.saved == host.saveOn;
        state.ResumeTiming();
    }
    if (!allSaved || !boxes.shown().isEmpty())
        state.SkipWithError("a finish was not saved");
    state.SetComplexityN(competitors);
}
BENCHMARK(BM_FinishToSaved)
    ->ArgsProduct({{100, 1000, 10000}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_FinishToSaved)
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
