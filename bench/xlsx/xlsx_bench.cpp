// .xlsx start lists: reading a file from memory into the workbook model, writing the model to a complete
// file in memory, and the peak memory of a read and write back. The list is the .xls start list that
// tools/make_startlists.py generates (VIRETH_BENCH_XLS_DIR/startlist_65000.xls), turned into .xlsx by our
// writer, or any .xlsx named by VIRETH_BENCH_XLSX_FILE (compare_peers.sh passes the one xlsxwriter wrote,
// so that our figures and the peers' are taken on the same file).

#include "spreadsheet/xls/xls_reader.h"
#include "spreadsheet/xlsx/xlsx_reader.h"
#include "spreadsheet/xlsx/xlsx_writer.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace vireth;

namespace {

// The start list as .xlsx bytes; empty (and why) when the generated .xls is not there.
const QByteArray &startListXlsx(QString *why) {
    static QString reason;
    static const QByteArray bytes = [] {
        if (const char *given = std::getenv("VIRETH_BENCH_XLSX_FILE")) {
            QFile f(QString::fromLocal8Bit(given));
            if (f.open(QIODevice::ReadOnly))
                return f.readAll();
            reason = QStringLiteral("cannot read VIRETH_BENCH_XLSX_FILE");
            return QByteArray();
        }
        const char *dir = std::getenv("VIRETH_BENCH_XLS_DIR");
        if (!dir) {
            reason = QStringLiteral("set VIRETH_BENCH_XLS_DIR to a folder with startlist_65000.xls");
            return QByteArray();
        }
        const xls::ReadResult r =
            xls::readWorkbook(QString::fromLocal8Bit(dir) + QStringLiteral("/startlist_65000.xls"));
        QByteArray out;
        if (!r.ok || !xlsx::buildWorkbookFile(r.workbook, &out, &reason))
            reason = r.ok ? reason : r.error;
        return out;
    }();
    *why = reason;
    return bytes;
}

void BM_ReadXlsx(benchmark::State &state) {
    QString why;
    const QByteArray &file = startListXlsx(&why);
    if (file.isEmpty()) {
        state.SkipWithError(why.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        xls::ReadResult r = xlsx::readWorkbookData(file);
        if (!r.ok)
            state.SkipWithError(r.error.toStdString().c_str());
        benchmark::DoNotOptimize(r.workbook.sheetCount());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * file.size());
}
BENCHMARK(BM_ReadXlsx)->Unit(benchmark::kMillisecond);

void BM_WriteXlsx(benchmark::State &state) {
    QString why;
    const QByteArray &file = startListXlsx(&why);
    if (file.isEmpty()) {
        state.SkipWithError(why.toStdString().c_str());
        return;
    }
    const xls::ReadResult r = xlsx::readWorkbookData(file);
    for (auto _ : state) {
        QByteArray out;
        QString error;
        if (!xlsx::buildWorkbookFile(r.workbook, &out, &error))
            state.SkipWithError(error.toStdString().c_str());
        benchmark::DoNotOptimize(out.size());
    }
    state.counters["file_bytes"] = double(file.size());
}
BENCHMARK(BM_WriteXlsx)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
