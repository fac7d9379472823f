// Start-up: from launching a process to its window shown, for the program itself (its whole start-up
// sequence as main() runs it: the application object, the run marker, the controls, language file,
// settings, port list, journal, panel layout, placement), for a bare QWidget and for a QWidget holding
// one line of text (which pays for the fonts, as any window with a caption does). The bare and the text
// window are shown twice: in a process that links the same libraries as the program, and in a program
// that links Qt Widgets alone (bench_startup_qt_only), which is the minimal Qt Widgets program; the
// first pair leaves the program's libraries out of the comparison, the second counts them. All are started in turn in one run, so the ratios compare like with like on a
// loaded machine. All share one settings folder (no port, the shipped English language file), so no box
// waits for a person, and from the second start on the main window finds its settings stored, as it
// does at a show.
//
// The same program is the child: `bench_startup --show-window main|minimal|text` runs the program or
// shows that window, and says so on its standard output twice (first_frame_report.h): at the window's
// first paint event ("painting") and once that paint pass is over ("painted"): the first whole frame is
// on the screen then. The shown time counts launch to the second; the first is kept beside it, as
// earlier figures counted it. What the process does after (closing the window, storing its place) is
// not start-up.

#include "app_shell/program.h"
#include "first_frame_report.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The program's own start, from its first line: the application object, the run marker, the window.
// The report watches the whole application, since the program makes its window itself.
int ShowProgram(char *program) {
    static EndAtFirstFrame end;
    qAddPreRoutine([] { qApp->installEventFilter(&end); });
    // Nothing after the program's name: an argument would be taken for a start list to open.
    int argc = 1;
    char *argv[] = {program, nullptr};
    return vireth::RunProgram(argc, argv);
}

int ShowWindow(int argc, char **argv, const char *which) {
    if (std::strcmp(which, "main") == 0)
        return ShowProgram(argv[0]);
    QApplication app(argc, argv);
    QWidget window;
    if (std::strcmp(which, "text") == 0)
        new QLabel(QStringLiteral("Torvalo Vireth"), &window);
    EndAtFirstFrame end;
    window.installEventFilter(&end);
    window.show();
    return app.exec();
}

// Milliseconds from launching the child to its first paint event and to its first whole frame; -1 when
// the child did not say so.
struct Shown {
    double firstPaint = -1;
    double frame = -1;
};

Shown Launch(const QString &program, const QStringList &arguments, const QProcessEnvironment &env) {
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    child.start(program, arguments);
    Shown shown;
    while (shown.frame < 0 && child.waitForReadyRead(60000)) {
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            const double at = double(t.nsecsElapsed()) / 1e6;
            if (line == "painting")
                shown.firstPaint = at;
            else if (line == "painted")
                shown.frame = at;
        }
    }
    if (!child.waitForFinished(60000) || child.exitCode() != 0 || shown.firstPaint < 0)
        return {};
    return shown;
}

Shown LaunchOwn(const QString &which, const QProcessEnvironment &env) {
    return Launch(QCoreApplication::applicationFilePath(), {QStringLiteral("--show-window"), which}, env);
}

Shown LaunchQtOnly(const QString &which, const QProcessEnvironment &env) {
    return Launch(QStringLiteral(VIRETH_QT_ONLY_WINDOW), {which}, env);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

void StartUpAgainstMinimalWindow(benchmark::State &state) {
    QTemporaryDir root;
    const QString config = root.path() + QStringLiteral("/config");
    {
        QSettings settings(config + QStringLiteral("/TORVALO/Vireth.conf"), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("Settings"));
        settings.setValue(QStringLiteral("Com Port"), 0);
        settings.setValue(QStringLiteral("Language File"),
                          QStringLiteral(VIRETH_SOURCE_DIR "/lang/english.lng"));
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), root.path());
    env.insert(QStringLiteral("VIRETH_PORTS_MAPPED_ONLY"), QStringLiteral("1"));
    env.insert(QStringLiteral("VIRETH_PORT_DIR"), root.path());
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    // Medians: one start disturbed by the other programs of the machine moves none of them.
    std::vector<double> minimal, text, main, qtMinimal, qtText, minimalPaint, textPaint, mainPaint;
    for (auto _ : state) {
        const Shown m = LaunchOwn(QStringLiteral("minimal"), env);
        const Shown t = LaunchOwn(QStringLiteral("text"), env);
        const Shown w = LaunchOwn(QStringLiteral("main"), env);
        const Shown qm = LaunchQtOnly(QStringLiteral("minimal"), env);
        const Shown qt = LaunchQtOnly(QStringLiteral("text"), env);
        if (m.frame < 0 || t.frame < 0 || w.frame < 0 || qm.frame < 0 || qt.frame < 0) {
            state.SkipWithError("a child did not show its window");
            return;
        }
        minimal.push_back(m.frame);
        text.push_back(t.frame);
        main.push_back(w.frame);
        qtMinimal.push_back(qm.frame);
        qtText.push_back(qt.frame);
        minimalPaint.push_back(m.firstPaint);
        textPaint.push_back(t.firstPaint);
        mainPaint.push_back(w.firstPaint);
        state.SetIterationTime(w.frame / 1000);
    }
    state.counters["minimal_ms"] = Median(minimal);
    state.counters["text_window_ms"] = Median(text);
    state.counters["main_window_ms"] = Median(main);
    state.counters["ratio"] = Median(main) / Median(minimal);
    state.counters["ratio_to_text"] = Median(main) / Median(text);
    // Against the minimal Qt Widgets program, which does not load the program's libraries.
    state.counters["qt_only_minimal_ms"] = Median(qtMinimal);
    state.counters["qt_only_text_ms"] = Median(qtText);
    state.counters["ratio_to_qt_only"] = Median(main) / Median(qtMinimal);
    state.counters["ratio_to_qt_only_text"] = Median(main) / Median(qtText);
    // Launch to the first paint event only, as earlier figures were taken.
    state.counters["first_paint_ratio"] = Median(mainPaint) / Median(minimalPaint);
    state.counters["first_paint_ratio_to_text"] = Median(mainPaint) / Median(textPaint);
    state.counters["main_first_paint_ms"] = Median(mainPaint);
    // The machine's load at the end: the figures of a busy machine are not those of a quiet one.
    double load[1] = {0};
    if (getloadavg(load, 1) == 1)
        state.counters["load_1min"] = load[0];
}
BENCHMARK(StartUpAgainstMinimalWindow)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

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
