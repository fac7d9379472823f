// Speed of TF1Book's sort over a start list of 24 columns (start number, names, club, results, state,
// further rounds mostly empty), as the timing desk sorts after every finish, and of the displayed texts
// that a grid page and the ranking loop read.

#include "spreadsheet/f1_book.h"

#include <QLocale>

#include <benchmark/benchmark.h>

#include <random>

namespace {

void fillStartList(TF1Book &book, int rows) {
    std::mt19937 rng(979);
    std::uniform_int_distribution<int> points(0, 5);
    std::uniform_real_distribution<double> time(55.0, 90.0);
    const QString states[] = {QStringLiteral("OK"),  QStringLiteral("OK"),   QStringLiteral("OK"),
                              QStringLiteral("DNF"), QStringLiteral("DISQ"), QString()};
    const char *headings[] = {"Bib",  "Horse", "Rider",  "Nation", "Club", "Rank",
                              "Born", "Id",    "Points", "Time",   "State"};
    for (int c = 0; c < 11; ++c)
        book.SetTextRC(1, c + 1, QString::fromUtf8(headings[c]));
    for (int r = 2; r <= rows + 1; ++r) {
        book.SetNumberRC(r, 1, r - 1);
        book.SetTextRC(r, 2, QStringLiteral("Horse %1").arg(rng() % 5000));
        book.SetTextRC(r, 3, QStringLiteral("rider %1").arg(rng() % 5000));
        book.SetTextRC(r, 4, QStringLiteral("GER"));
        book.SetTextRC(r, 5, QStringLiteral("Club %1").arg(rng() % 300));
        book.SetNumberRC(r, 7, 30000 + rng() % 8000);
        book.SetNumberRC(r, 8, rng() % 100000);
        const QString state = states[rng() % 6];
        if (!state.isEmpty()) {
            book.SetNumberRC(r, 9, points(rng) * 4);
            book.SetNumberRC(r, 10, time(rng));
            book.SetTextRC(r, 11, state);
        }
        for (int c = 12; c <= 24; c += 4)
            if (rng() % 3 == 0)
                book.SetNumberRC(r, c, time(rng));
    }
    book.SetSelection(2, 9, rows + 1, 10);
    book.SetNumberFormat(QStringLiteral("0.00"));
}

// One key, alternating direction so that every run really moves the rows.
void BM_Sort3_OneKey(benchmark::State &state) {
    const int rows = int(state.range(0));
    TF1Book book;
    fillStartList(book, rows);
    int key = 10;
    for (auto _ : state) {
        book.Sort3(2, 1, rows + 1, 24, 1, key, 0, 0);
        key = -key;
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_Sort3_OneKey)->Arg(1000)->Arg(65000)->Unit(benchmark::kMicrosecond);

// The result order: state descending, points, time; then back to start-number order.
void BM_Sort3_ResultOrder(benchmark::State &state) {
    const int rows = int(state.range(0));
    TF1Book book;
    fillStartList(book, rows);
    bool byResult = true;
    for (auto _ : state) {
        if (byResult)
            book.Sort3(2, 1, rows + 1, 24, 1, -11, 9, 10);
        else
            book.Sort3(2, 1, rows + 1, 24, 1, 1, 0, 0);
        byResult = !byResult;
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_Sort3_ResultOrder)->Arg(1000)->Arg(65000)->Unit(benchmark::kMicrosecond);

// Texts by name: the key kind that costs most (collation keys).
void BM_Sort3_TextKey(benchmark::State &state) {
    const int rows = int(state.range(0));
    TF1Book book;
    fillStartList(book, rows);
    int key = 3;
    for (auto _ : state) {
        book.Sort3(2, 1, rows + 1, 24, 1, key, 0, 0);
        key = -key;
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_Sort3_TextKey)->Arg(1000)->Arg(65000)->Unit(benchmark::kMicrosecond);

// Displayed texts of 1,000 formatted times, as the ranking loop and a scrolled grid read them.
void BM_TextRC_Formatted(benchmark::State &state) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TF1Book book;
    fillStartList(book, 1000);
    for (auto _ : state) {
        for (int r = 2; r <= 1001; ++r)
            benchmark::DoNotOptimize(book.TextRC(r, 10));
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TextRC_Formatted)->Unit(benchmark::kMicrosecond);

} // namespace
