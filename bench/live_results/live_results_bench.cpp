// What a finish costs the live results: the snapshot of the list made after the line (on the timing
// path), its JSON (on the server's thread), and the whole way from the finish in the sheet to the
// `results` event carrying it read by a client of the server, for lists of 100, 1,000 and 10,000
// competitors.

#include "publishing/live_results_server.h"
#include "publishing/results_json.h"
#include "publishing/snapshot_builder.h"
#include "spreadsheet/f1_book.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

namespace {

using namespace vireth;
using namespace vireth::publishing;

void FillList(TF1Book &book, int competitors) {
    book.SetTextRC(1, 1, QStringLiteral("No."));
    for (int i = 1; i <= competitors; ++i) {
        const int row = i + 1;
        book.SetNumberRC(row, 1, i);
        book.SetTextRC(row, 2, QStringLiteral("Horse with a name %1").arg(i));
        book.SetTextRC(row, 3, QStringLiteral("Rider Firstname Lastname %1").arg(i));
        if (i % 2) {
            book.SetNumberRC(row, kRankColumn, (i + 1) / 2);
            book.SetNumberRC(row, 10, (i % 3) * 4);
            book.SetNumberRC(row, 11, 60 + i * 0.01);
            book.SetTextRC(row, 12, QStringLiteral("OK"));
        }
    }
}

CurrentCompetitor OnCourse(int number, const QString &time) {
    CurrentCompetitor c;
    c.startNumber = number;
    c.rider = QStringLiteral("Rider");
    c.horse = QStringLiteral("Horse");
    c.timeText = time;
    c.pointsText = QStringLiteral("0");
    c.rank = 1;
    return c;
}

// After a finish the sheet changed: the whole list is read again.
void BM_SnapshotAfterAFinish(benchmark::State &state) {
    const int competitors = static_cast<int>(state.range(0));
    TF1Book book;
    FillList(book, competitors);
    SnapshotBuilder builder;
    int round = 0;
    for (auto _ : state) {
        book.SetNumberRC(2, 11, 50 + (++round % 100) * 0.01);
        benchmark::DoNotOptimize(
            builder.Build(book, ColumnLayout{}, QStringLiteral("Class"), OnCourse(1, "1")));
    }
    state.SetComplexityN(competitors);
}

// A running time: the panel changed, the list did not.
void BM_SnapshotOfARunningTime(benchmark::State &state) {
    TF1Book book;
    FillList(book, static_cast<int>(state.range(0)));
    SnapshotBuilder builder;
    int round = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(builder.Build(book, ColumnLayout{}, QStringLiteral("Class"),
                                               OnCourse(1, QString::number(++round))));
}

void BM_SnapshotJson(benchmark::State &state) {
    const int competitors = static_cast<int>(state.range(0));
    TF1Book book;
    FillList(book, competitors);
    SnapshotBuilder builder;
    const SnapshotPtr snapshot =
        builder.Build(book, ColumnLayout{}, QStringLiteral("Class"), OnCourse(1, "1"));
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeSnapshotJson(*snapshot));
    state.SetComplexityN(competitors);
    state.counters["results_bytes"] = static_cast<double>(ResultsJson(*snapshot).size());
}

// The finish written to the sheet -> snapshot -> feed -> server thread -> results event read by a client.
void BM_FinishToResultsEventAtAClient(benchmark::State &state) {
    const int competitors = static_cast<int>(state.range(0));
    TF1Book book;
    FillList(book, competitors);
    SnapshotBuilder builder;
    ResultsFeed feed;
    LiveResultsServer server(feed);
    QSignalSpy listening(&server, &LiveResultsServer::Listening);
    server.Start(0, true);
    if (!listening.wait(5000)) {
        state.SkipWithError("the server did not listen");
        return;
    }
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, listening.first().first().value<quint16>());
    client.waitForConnected(3000);
    client.write("GET /events HTTP/1.1\r\nHost: bench\r\n\r\n");
    QByteArray got;
    while (!got.contains("event: results") && client.waitForReadyRead(3000))
        got += client.readAll();
    int round = 0;
    for (auto _ : state) {
        book.SetNumberRC(2, 11, 50 + (++round % 100) * 0.01);
        const SnapshotPtr snapshot =
            builder.Build(book, ColumnLayout{}, QStringLiteral("Class"), OnCourse(1, "1"));
        const QByteArray mark = "id: " + QByteArray::number(snapshot->sequence) + "\nevent: results";
        feed.Publish(snapshot);
        QByteArray tail;
        while (!tail.contains(mark) && client.waitForReadyRead(3000))
            tail = (tail.right(64) + client.readAll());
        // The whole event, not only its head.
        while (!tail.endsWith("\n\n") && client.waitForReadyRead(3000))
            tail = tail.right(64) + client.readAll();
    }
}

BENCHMARK(BM_SnapshotAfterAFinish)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_SnapshotOfARunningTime)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapshotJson)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_FinishToResultsEventAtAClient)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
