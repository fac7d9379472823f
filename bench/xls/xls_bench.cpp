// Speed of reading and writing start lists (24 columns: start number, names, nation, club, birth date,
// ids, "0.00" points and times, state, further rounds mostly empty) and the memory one takes.
//
// Set VIRETH_BENCH_XLS_DIR to a folder holding startlist_1000.xls and startlist_65000.xls (made by the
// shared make_startlists.py) to time reading those exact files as well.

#include "spreadsheet/workbook.h"
#include "spreadsheet/xls/ole_container.h"
#include "spreadsheet/xls/xls_reader.h"
#include "spreadsheet/xls/xls_writer.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <sys/resource.h>

using namespace vireth;

namespace {

// Builds the same list again for a given count, as the random generator starts from a fixed seed
// and draws in a fixed sequence; adding, removing or moving a draw changes the values after it,
// and figures taken before and after are then for different data. Row 0 holds the headings, rows 1
// to `competitors` the data. Columns 5, 14, 15 and 18 to 23 get a heading and nothing below it.
Workbook makeStartList(int competitors) {
    static const char *const horses[] = {"Äskulap",  "Célestine", "Fürstin",   "Donnerwetter",
                                         "Quintana", "Øresund",   "Sir Señor", "Münchhausen",
                                         "Zoë",      "Balou",     "Éclair",    "Stakkato"};
    static const char *const suffixes[] = {"du Château", "van de Kruishoeve", "Z",
                                           "Mühlenhof",  "de l'Étang",        "II"};
    static const char *const first[] = {"Anna", "Lukas", "Sophie", "Jürgen", "Léa", "Søren", "Marco", "Inès"};
    static const char *const last[] = {"Müller", "Schneider", "Dubois", "Ødegaard",
                                       "García", "Weiß",      "Łukasik"};
    static const char *const nations[] = {"GER", "SUI", "AUT", "FRA", "NED", "BEL", "SWE", "ITA"};
    static const char *const clubs[] = {"RV Ölbronn", "RFV Sankt Märgen", "Club Hippique Genève",
                                        "PSV Tübingen"};
    static const char *const headings[] = {"Start No",  "Horse",      "Rider",      "Nation",    "Club",
                                           "Rank",      "Born",       "Horse ID",   "Licence",   "Points",
                                           "Time",      "State",      "P1 Time",    "P1 Points", "R2 Time",
                                           "R2 Points", "JO1 Time",   "JO1 Points", "JO2 Time",  "JO2 Points",
                                           "JO3 Time",  "JO3 Points", "JO4 Time",   "JO4 Points"};
    std::mt19937 rng(20240601);
    // Takes the list by reference to keep its array type: sizeof then gives the element count,
    // which a plain pointer would not.
    auto pick = [&rng](const auto &list) {
        return QString::fromUtf8(list[rng() % (sizeof(list) / sizeof(list[0]))]);
    };
    // A value from lo to hi in hundredths, to suit the "0.00" format. With 58 and 92, a draw of
    // 1234 gives 58 + 34 * 0.1234 = 62.1956, rounded to 62.20; the highest draw, 9999, gives
    // 91.9966 and so rounds up to 92 itself.
    auto time = [&rng](double lo, double hi) {
        return std::round((lo + (hi - lo) * (rng() % 10000) / 10000.0) * 100) / 100;
    };
    Workbook wb;
    wb.sheet(0).name = QStringLiteral("Start list");
    // Both formats are registered once, before the rows, and their indexes are passed along with
    // each cell that needs them.
    const std::uint16_t date = wb.xfWithFormat(15, QStringLiteral("dd.mm.yyyy"));
    const std::uint16_t decimals = wb.xfWithFormat(15, QStringLiteral("0.00"));
    // The bound must match the length of `headings`; a larger one would read past the array.
    for (int c = 0; c < 24; ++c)
        wb.setText(0, 0, c, QString::fromUtf8(headings[c]));
    // Multiplying first keeps the integer division useful: 1000 gives 600 and 3 gives 1, while 6 /
    // 10 alone would be 0.
    const int started = competitors * 6 / 10;
    for (int i = 0; i < competitors; ++i) {
        const int r = i + 1;
        wb.setNumber(0, r, 0, i + 1);
        wb.setText(0, r, 1, pick(horses) + QLatin1Char(' ') + pick(suffixes));
        wb.setText(0, r, 2, pick(first) + QLatin1Char(' ') + pick(last));
        wb.setText(0, r, 3, pick(nations));
        wb.setText(0, r, 4, pick(clubs));
        // Day serials from 39448 to 43097, which the date format turns into calendar dates.
        wb.setNumber(0, r, 6, 39448 + rng() % 3650, date);
        wb.setNumber(0, r, 7, 104000000 + rng() % 999999);
        wb.setNumber(0, r, 8, 10000 + rng() % 89999);
        if (i < started) {
            wb.setText(0, r, 11, QStringLiteral("OK"));
            // Points are 0, 4, 8 or 12.
            wb.setNumber(0, r, 9, double(rng() % 4) * 4, decimals);
            wb.setNumber(0, r, 10, time(58, 92), decimals);
            // About three in ten of those who started get a P1 result, and about half get a JO1
            // result, drawn independently. The draws inside a branch happen only when it is taken,
            // so the rows that follow depend on it too.
            if (rng() % 10 < 3) {
                wb.setNumber(0, r, 12, time(30, 45), decimals);
                wb.setNumber(0, r, 13, double(rng() % 2) * 4, decimals);
            }
            if (rng() % 2) {
                wb.setNumber(0, r, 16, time(35, 50), decimals);
                wb.setNumber(0, r, 17, 0, decimals);
            }
        } else {
            wb.setText(0, r, 11, QString());
        }
    }
    return wb;
}

// The reference is to a static, so it stays valid until the process ends. Callers fetch it ahead
// of their timed loop, which keeps generating the list out of their figures.
const QByteArray &startListFile(int competitors) {
    static QByteArray small, large;
    QByteArray &file = competitors > 1000 ? large : small;
    if (file.isEmpty()) {
        QString error;
        xls::buildWorkbookFile(makeStartList(competitors), &file, &error);
    }
    return file;
}

void BM_WriteStartList(benchmark::State &state) {
    const Workbook wb = makeStartList(int(state.range(0)));
    // Declared outside the loop so that the size of the last file written can still be reported
    // afterwards.
    QByteArray file;
    for (auto _ : state) {
        QString error;
        if (!xls::buildWorkbookFile(wb, &file, &error))
            state.SkipWithError("write failed");
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["bytes"] = double(file.size());
}
BENCHMARK(BM_WriteStartList)->Arg(1000)->Arg(65000)->Unit(benchmark::kMillisecond);

void BM_WriteStartListToDisk(benchmark::State &state) {
    const Workbook wb = makeStartList(int(state.range(0)));
    // A relative path, so the file lands in the current directory, which must be writable. Each
    // iteration writes to this same name, and the removal comes after the loop, where it is not
    // timed.
    const QString path = QStringLiteral("bench_xls_startlist.xls");
    for (auto _ : state) {
        QString error;
        if (!xls::writeWorkbook(wb, path, &error))
            state.SkipWithError("write failed");
    }
    QFile::remove(path);
}
BENCHMARK(BM_WriteStartListToDisk)->Arg(1000)->Arg(65000)->Unit(benchmark::kMillisecond);

void BM_ReadStartList(benchmark::State &state) {
    const QByteArray &file = startListFile(int(state.range(0)));
    for (auto _ : state) {
        // The result is created and destroyed within the iteration, so the time includes freeing
        // the model as well as reading it.
        const xls::ReadResult r = xls::readWorkbookData(file);
        if (!r.ok)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(r.workbook.sheetCount());
    }
}
BENCHMARK(BM_ReadStartList)->Arg(1000)->Arg(65000)->Unit(benchmark::kMillisecond);

// Finding the workbook stream in the OLE2 container alone: a list of 65,000 competitors (its stream in
// sectors of its own, read in place) and one of a few (its stream in the mini-stream).
void BM_LocateWorkbookStream(benchmark::State &state) {
    const QByteArray &file = startListFile(int(state.range(0)));
    for (auto _ : state) {
        const xls::StreamLocation s = xls::locateWorkbookStream(file);
        if (!s.ok)
            state.SkipWithError("no stream found");
        benchmark::DoNotOptimize(s.stream.data());
    }
}
BENCHMARK(BM_LocateWorkbookStream)->Arg(3)->Arg(65000)->Unit(benchmark::kMicrosecond);

// Reads the files the Python generator made, when their folder is given.
void BM_ReadGeneratedFile(benchmark::State &state) {
    const char *dir = std::getenv("VIRETH_BENCH_XLS_DIR");
    if (!dir) {
        state.SkipWithError("VIRETH_BENCH_XLS_DIR not set");
        return;
    }
    const QString path =
        QStringLiteral("%1/startlist_%2.xls").arg(QString::fromLocal8Bit(dir)).arg(state.range(0));
    // Goes through the path each time, so file access counts here, unlike in BM_ReadStartList,
    // which parses bytes already in memory.
    for (auto _ : state) {
        const xls::ReadResult r = xls::readWorkbook(path);
        if (!r.ok) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(r.workbook.sheetCount());
    }
}
BENCHMARK(BM_ReadGeneratedFile)->Arg(1000)->Arg(65000)->Unit(benchmark::kMillisecond);

// Memory of a 65,000-row start list read from a file: counted bytes of the model, and the peak resident
// size of this process (which also holds the file and the benchmark's other data).
void BM_MemoryOfStartList(benchmark::State &state) {
    const QByteArray &file = startListFile(int(state.range(0)));
    // Kept outside the loop because the workbook it measures is gone when the iteration ends.
    std::size_t bytes = 0;
    for (auto _ : state) {
        const xls::ReadResult r = xls::readWorkbookData(file);
        bytes = r.workbook.memoryBytes();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["model_MB"] = double(bytes) / 1e6;
    // Linux reports ru_maxrss in kilobytes, hence 1e3 here against 1e6 for the byte counts. It is
    // a high-water mark that never falls, so benchmarks run earlier in the same process can raise
    // it; filter for this one alone to get its own peak.
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1e3;
    state.counters["file_MB"] = double(file.size()) / 1e6;
}
// One iteration is enough, since the counters matter here and not the time.
BENCHMARK(BM_MemoryOfStartList)->Arg(65000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
