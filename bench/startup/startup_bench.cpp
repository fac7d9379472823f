// Start-up: from launching a process to its window shown (first painted), for the main window (its whole
// start-up sequence: controls, language file, settings, port list, panel layout, placement) and for a
// bare QWidget in a process that links the same libraries. Both are started alternately in one run, so
// the ratio compares like with like on a loaded machine. Each process has its own settings folder
// (no port, the shipped English language file), so no box waits for a person.
//
// The same program is the child: `bench_startup --show-window main|minimal` shows that window and ends
// at its first paint.

#include "app_shell/Unit1.h"
#include "app_shell/settings_store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

class EndAtFirstPaint : public QObject {
protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        return false;
    }
};

int ShowWindow(int argc, char **argv, const char *which) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Torvalo Vireth"));
    QCoreApplication::setOrganizationName(QStringLiteral("TORVALO"));
    std::unique_ptr<QWidget> window;
    if (std::strcmp(which, "main") == 0)
        window = std::make_unique<TForm1>();
    else
        window = std::make_unique<QWidget>();
    EndAtFirstPaint end;
    window->installEventFilter(&end);
    window->show();
    return app.exec();
}

// Milliseconds from launching the child to its end at the first paint.
double Launch(const QString &which, const QProcessEnvironment &env) {
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--show-window"), which});
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return -1;
    return double(t.nsecsElapsed()) / 1e6;
}

void StartUpAgainstMinimalWindow(benchmark::State &state) {
    QTemporaryDir root;
    const QString config = root.path() + QStringLiteral("/config");
    {
        QSettings settings(config + QStringLiteral("/TORVALO/Vireth.conf"), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("Settings"));
        settings.setValue(QStringLiteral("Com Port"), 0);
        settings.setValue(QStringLiteral("Language File"), QStringLiteral(VIRETH_SOURCE_DIR "/lang/english.lng"));
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), root.path());
    env.insert(QStringLiteral("VIRETH_PORTS_MAPPED_ONLY"), QStringLiteral("1"));
    env.insert(QStringLiteral("VIRETH_PORT_DIR"), root.path());
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    double minimal = 0, main = 0;
    for (auto _ : state) {
        const double m = Launch(QStringLiteral("minimal"), env);
        const double w = Launch(QStringLiteral("main"), env);
        if (m < 0 || w < 0) {
            state.SkipWithError("a child did not show its window");
            return;
        }
        minimal += m;
        main += w;
        state.SetIterationTime((m + w) / 1000);
    }
    const double n = double(state.iterations());
    state.counters["minimal_ms"] = minimal / n;
    state.counters["main_window_ms"] = main / n;
    state.counters["ratio"] = main / minimal;
}
BENCHMARK(StartUpAgainstMinimalWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "--show-window") == 0)
        return ShowWindow(argc, argv, argv[2]);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
