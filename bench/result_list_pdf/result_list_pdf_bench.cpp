// The result list's PDF for a class of 1,000 competitors (some twenty pages): the painting into PDF
// bytes alone, and the whole save through a temporary file, sync and rename. It runs on a thread of its
// own after a save of the list, never on the timing path; the target is 300 ms for the whole save.

#include "publishing/result_list_print.h"

#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace vireth::publishing;

// Names of a real start list's lengths, three quarters finished, the rest still to start.
ResultsSnapshot ClassOf(int competitors, bool twoPhases) {
    const QLocale locale;
    ResultsSnapshot s;
    s.title = QStringLiteral("CSI4* Grand Prix presented by the show's sponsor, 1.55 m");
    s.twoPhases = twoPhases;
    for (int i = 0; i < competitors; ++i) {
        CompetitorResult c;
        c.row = i + 2;
        c.startNumber = i + 1;
        c.rider = QStringLiteral("Rider-Firstname Lastname %1").arg(i + 1);
        c.horse = QStringLiteral("Horse of the Rider %1 van 't Hof").arg(i + 1);
        if (i % 4 != 3) {
            c.rank = i + 1;
            c.pointsText = locale.toString(4.0 * (i % 3), 'f', 2);
            c.timeText = locale.toString(60.0 + (i % 3000) / 100.0, 'f', 2);
            c.state = QStringLiteral("OK");
            if (twoPhases) {
                c.phase1PointsText = locale.toString(0.0, 'f', 2);
                c.phase1TimeText = locale.toString(45.0 + (i % 1000) / 100.0, 'f', 2);
            }
        }
        s.competitors.append(c);
    }
    return s;
}

void BM_ResultListPdfBytes(benchmark::State &state) {
    const ResultsSnapshot s = ClassOf(static_cast<int>(state.range(0)), state.range(1) != 0);
    const QDateTime printedAt = QDateTime::currentDateTime();
    size_t bytes = 0;
    for (auto _ : state) {
        QString error;
        const QByteArray pdf = ResultListPdf(s, printedAt, &error);
        if (pdf.isEmpty())
            state.SkipWithError(qPrintable(error));
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.data());
    }
    state.counters["pdf_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ResultListPdfBytes)
    ->ArgsProduct({{1000}, {0, 1}})
    ->ArgNames({"competitors", "two_phases"})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_SaveResultListPdf(benchmark::State &state) {
    const ResultsSnapshot s = ClassOf(static_cast<int>(state.range(0)), false);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Grand Prix.pdf"));
    for (auto _ : state) {
        QString error;
        if (!SaveResultListPdf(s, path, QDateTime::currentDateTime(), &error))
            state.SkipWithError(qPrintable(error));
    }
}
BENCHMARK(BM_SaveResultListPdf)
    ->Arg(1000)
    ->ArgName("competitors")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv) {
    // Fonts need a GUI application; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
