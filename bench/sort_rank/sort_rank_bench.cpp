// Sorting and ranking 1,000 competitors (the automatic sort after every finish) and saving that start list
// (the automatic save after every finish). Both run while the next competitor is already on course.

#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "results_sheet/data_file.h"
#include "results_sheet/sort_and_rank.h"
#include "results_sheet/start_list_check.h"
#include "spreadsheet/f1_book.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace vireth;

constexpr int kCompetitors = 1000;
constexpr int kColumns = 24;

// A start list as the shows use it: 24 columns, three quarters of the field finished (points in steps of
// four, times with two decimals), some eliminated or retired, the rest still to start.
void FillStartList(TF1Book &book, unsigned seed) {
    std::mt19937 random(seed);
    const ColumnLayout layout;
    for (int column = 1; column <= kColumns; ++column)
        book.SetTextRC(1, column, QStringLiteral("Heading %1").arg(column));
    for (int i = 0; i < kCompetitors; ++i) {
        const int row = i + 2;
        book.SetNumberRC(row, layout.startNumber, i + 1);
        book.SetTextRC(row, layout.horse, QStringLiteral("Horse %1").arg(i + 1));
        book.SetTextRC(row, layout.rider, QStringLiteral("Rider %1").arg(i + 1));
        book.SetTextRC(row, 4, QStringLiteral("GER"));
        book.SetTextRC(row, 5, QStringLiteral("Club %1").arg(i % 37));
        for (int column = 13; column <= kColumns; ++column)
            book.SetTextRC(row, column, {});
        const unsigned roll = random() % 100;
        if (roll < 75) {
            book.SetNumberRC(row, layout.points, 4.0 * (random() % 4));
            book.SetNumberRC(row, layout.time, 60.0 + (random() % 3000) / 100.0);
            book.SetTextRC(row, layout.state, roll < 70 ? QStringLiteral("OK") : QStringLiteral("DNF"));
        } else {
            book.SetTextRC(row, layout.time, {});
            book.SetTextRC(row, layout.points, {});
            book.SetTextRC(row, layout.state, {});
        }
        book.SetTextRC(row, kRankColumn, {});
    }
}

void BM_SortAndRank1000(benchmark::State &state) {
    TF1Book book;
    const ColumnLayout layout;
    const SortFormats formats;
    const LogSink discard = [](const QString &line) { benchmark::DoNotOptimize(line.size()); };
    unsigned seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        FillStartList(book, seed++ % 8);
        state.ResumeTiming();
        const SortSummary summary = SortAndRank(book, layout, formats, discard);
        benchmark::DoNotOptimize(summary.ranked);
    }
}
BENCHMARK(BM_SortAndRank1000)->Unit(benchmark::kMillisecond);

// The look at the list that follows every sort of the window: doubled start numbers, rows left out.
void BM_CheckStartList1000(benchmark::State &state) {
    TF1Book book;
    FillStartList(book, 1);
    const ColumnLayout layout;
    for (auto _ : state) {
        const StartListCheck check = CheckStartList(book, layout.startNumber);
        benchmark::DoNotOptimize(check.duplicates.size());
    }
}
BENCHMARK(BM_CheckStartList1000)->Unit(benchmark::kMillisecond);

void BM_SaveStartList1000(benchmark::State &state) {
    QTemporaryDir dir;
    TF1Book book;
    FillStartList(book, 1);
    SortAndRank(book, ColumnLayout{}, SortFormats{}, [](const QString &) {});
    MessageBoxRecorder boxes;
    TSaveDialog dialog;
    dialog.FileName = dir.filePath(QStringLiteral("startlist_1000.xls"));
    const DataFileTexts texts;
    bool allSaved = true;
    for (auto _ : state) {
        book.SetModified(true);
        allSaved = SaveDataFile(book, dialog, dir.path(), texts, [](const QString &) {}) && allSaved;
    }
    if (!allSaved || !boxes.shown().isEmpty())
        state.SkipWithError("a save failed");
}
BENCHMARK(BM_SaveStartList1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
