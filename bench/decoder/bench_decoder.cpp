// Throughput of the timing decoder on what a display board receives during a class: start-number lines,
// running times, finish lines, standing times and blank boards, ended by CR LF, with a little line noise.
// Goal: 1 GB/s and more for the display-board framer, the one the program assigns.

#include "timing_link/timing_decoder.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <cstdio>
#include <random>

using namespace vireth;

namespace {

QByteArray boardStream(qsizetype size) {
    std::mt19937 random(7);
    QByteArray out;
    out.reserve(size + 64);
    int t = 0;
    while (out.size() < size) {
        char line[40];
        const int kind = static_cast<int>(random() % 20);
        t += 100;
        const int s = t / 1000 % 60, m = t / 60000 % 60, f = t % 1000;
        if (kind == 0)
            std::snprintf(line, sizeof line, "A%3d     00:00:00.000%2d\r\n", static_cast<int>(random() % 999),
                          static_cast<int>(random() % 40));
        else if (kind < 15)
            std::snprintf(line, sizeof line, "   .    00:%02d:%02d.%03d  \r\n", m, s, f);
        else if (kind < 18)
            std::snprintf(line, sizeof line, " %2dC    00:%02d:%02d.%03d%02d\r\n",
                          static_cast<int>(random() % 20), m, s, f, 0);
        else if (kind < 19)
            std::snprintf(line, sizeof line, "        00:00:%02d.%03d  \r\n", s, f);
        else
            std::snprintf(line, sizeof line, "                      \r\n");
        out.append(line);
        // Now and then a byte damaged on the line.
        if (random() % 50 == 0)
            out.append(static_cast<char>(random() % 256));
    }
    return out;
}

const QByteArray &stream() {
    static const QByteArray bytes = boardStream(16 << 20);
    return bytes;
}

void run(benchmark::State &state, bool allFramers) {
    const QByteArray &bytes = stream();
    const qsizetype chunk = state.range(0);
    TTimingDecoder decoder;
    TTimingEvents events;
    int64_t lines = 0;
    events.OnZIVReceived = [&](QObject *, char, int32_t, char, int32_t Time, int32_t, const char *) {
        benchmark::DoNotOptimize(Time);
        ++lines;
    };
    if (allFramers) {
        events.OnStringReceived = [&](QObject *, QByteArray &buffer) {
            benchmark::DoNotOptimize(buffer.data());
        };
        events.OnDulvikBackupReceived = [&](QObject *, char, int32_t, int32_t, char, int32_t Time,
                                            const char *) { benchmark::DoNotOptimize(Time); };
        events.OnPacketReceived = [&](QObject *, QByteArray &buffer) {
            benchmark::DoNotOptimize(buffer.data());
        };
    }
    for (auto _ : state) {
        for (qsizetype at = 0; at < bytes.size(); at += chunk)
            decoder.Feed(nullptr, bytes.constData() + at,
                         static_cast<std::size_t>(std::min(chunk, bytes.size() - at)), events);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
    state.counters["lines"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}

void BM_DisplayBoardFramer(benchmark::State &state) {
    run(state, false);
}
void BM_AllFourFramers(benchmark::State &state) {
    run(state, true);
}

} // namespace

// 65534 bytes: the component's read buffer; 24: one line per read, as at slow rates.
BENCHMARK(BM_DisplayBoardFramer)->Arg(65534)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllFourFramers)->Arg(65534)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
