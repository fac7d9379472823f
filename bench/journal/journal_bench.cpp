// The journal's share of a received line: formatting the record, the write to the operating system (what
// every line pays), and the sync to the disk (what a line that writes a result pays on top, and every
// other line at most once a second). The counters give the journal's size for an hour of a class with a
// line every 100 ms, the display board's usual pace.

#include "timing_link/timing_journal.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

using namespace vireth;

namespace {

// One class's mix of board lines: mostly running times, then start numbers, finishes, standing times and
// blank boards, each ended by CR as most devices send them.
QList<QByteArray> classLines(int count) {
    std::mt19937 random(11);
    QList<QByteArray> lines;
    int t = 0;
    for (int i = 0; i < count; ++i) {
        char line[40];
        const int kind = static_cast<int>(random() % 20);
        t += 100;
        const int s = t / 1000 % 60, m = t / 60000 % 60, f = t % 1000;
        if (kind == 0)
            std::snprintf(line, sizeof line, "A%3d     00:00:00.000%2d\r", static_cast<int>(random() % 999),
                          static_cast<int>(random() % 40));
        else if (kind < 15)
            std::snprintf(line, sizeof line, "   .    00:%02d:%02d.%03d  \r", m, s, f);
        else if (kind < 18)
            std::snprintf(line, sizeof line, " %2dC    00:%02d:%02d.%03d%02d\r",
                          static_cast<int>(random() % 20), m, s, f, 0);
        else if (kind < 19)
            std::snprintf(line, sizeof line, "        00:00:%02d.%03d  \r", s, f);
        else
            std::snprintf(line, sizeof line, "                      \r");
        lines << QByteArray(line);
    }
    return lines;
}

const QList<QByteArray> &lines() {
    static const QList<QByteArray> all = classLines(4096);
    return all;
}

void BM_FormatRecord(benchmark::State &state) {
    const QList<QByteArray> &all = lines();
    const QTime when(14, 2, 17, 305);
    qsizetype i = 0, bytes = 0;
    for (auto _ : state) {
        const QByteArray text = FormatJournalRecords(when, all[i++ % all.size()]);
        bytes += text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    state.counters["record_bytes_per_line"] = double(bytes) / double(state.iterations());
}
BENCHMARK(BM_FormatRecord);

// sync: 0 = written through only (the sync comes within the second, shared by all lines of that second),
// 1 = synced after every line (the worst case; the program syncs after lines that write a result).
void BM_AppendLine(benchmark::State &state) {
    const bool syncEach = state.range(0) != 0;
    QTemporaryDir dir;
    TimingJournal journal(dir.path());
    if (!journal.Open()) {
        state.SkipWithError("journal not opened");
        return;
    }
    const QList<QByteArray> &all = lines();
    qsizetype i = 0, received = 0;
    const qint64 sizeBefore = QFile(journal.FilePath()).size();
    for (auto _ : state) {
        const QByteArray &line = all[i++ % all.size()];
        journal.Append(line);
        received += line.size();
        if (syncEach)
            journal.Sync();
    }
    journal.Sync();
    const double perLine = double(QFile(journal.FilePath()).size() - sizeBefore) / double(state.iterations());
    state.counters["journal_bytes_per_line"] = perLine;
    state.counters["received_bytes_per_line"] = double(received) / double(state.iterations());
    // 10 lines a second for an hour.
    state.counters["journal_MB_per_hour"] = perLine * 36000 / 1e6;
}
BENCHMARK(BM_AppendLine)->Arg(0)->Arg(1);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
