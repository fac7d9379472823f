// The program: the rebuild command without a window, or the application object, the main window and
// its message loop, from the first line of the start to the orderly end.

#include "app_shell/program.h"

#include "app_shell/Unit1.h"
#include "app_shell/application.h"
#include "app_shell/exception_box.h"
#include "app_shell/rebuild.h"
#include "app_shell/results_window.h"
#include "app_shell/run_marker.h"
#include "app_shell/second_start.h"
#include "app_shell/settings_store.h"
#include "platform/message_box.h"
#include "platform/termination_signals.h"
#include "single_instance/single_instance.h"
#include "timing_link/timing_journal.h"

#include <QDir>
#include <QSessionManager>

#include <cstdio>
#include <memory>
#include <optional>

namespace vireth {

namespace {
void NameApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("Torvalo Vireth"));
    QCoreApplication::setOrganizationName(QStringLiteral("TORVALO"));
}
} // namespace

int RunProgram(int &argc, char **argv) {
    // A rebuild from the journal runs without a window (and without a display).
    if (IsRebuildCommand(argc, argv)) {
        QCoreApplication app(argc, argv);
        NameApplication();
        try {
            return RunRebuild(QCoreApplication::arguments(), stdout, stderr);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "torvalo-vireth: %s\n", e.what());
            return 2;
        }
    }
    TApplication app(argc, argv);
    NameApplication();
    QGuiApplication::setDesktopFileName(QStringLiteral("torvalo-vireth"));
    // Changes that reached no file at the end (neither the list nor the copy beside the logs) make the
    // exit status say so to whatever ended the program.
    int exitCode = 0;
    try {
        // Watch for termination from the very start: the start-up may wait in a message box.
        TerminationWatcher watcher;
        TForm1 *window = nullptr;
        QString pendingEnd;
        std::unique_ptr<MessageBoxRecorder> unattended;
        const auto endProgram = [&](const QString &why) {
            if (window) {
                window->CloseWithoutQuestion(why);
                return;
            }
            // Still starting: let the remaining start-up boxes answer themselves, end once the window exists.
            if (pendingEnd.isEmpty())
                pendingEnd = why;
            if (!unattended)
                unattended = std::make_unique<MessageBoxRecorder>();
            CloseOpenMessageBoxes();
        };
        QObject::connect(&watcher, &TerminationWatcher::terminationRequested, &app, [&](const QString &name) {
            endProgram(QStringLiteral("Program ended by ") + name);
        });
        // The desktop session ends: nobody is left to answer a question.
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [&](QSessionManager &) {
            endProgram(QStringLiteral("Program ended with the desktop session"));
        });

        // One program per documents folder: a second start brings the running one forward and ends here,
        // before it rotates a log, opens the journal or writes the run marker.
        const QString documents = GetUserDocumentsDir();
        SingleInstance instance(documents);
        if (RefuseSecondStart(instance))
            return 0;

        // A marker of this run from now until its orderly end; one left by the previous run tells that
        // it crashed.
        std::unique_ptr<RunMarker> runMarker;
        std::optional<RunRecord> previousRun;
        if (!documents.isEmpty()) {
            runMarker = std::make_unique<RunMarker>(documents);
            const RunRecord self{QDateTime::currentDateTime(),
                                 QCoreApplication::applicationPid(),
                                 QDir(documents).filePath(JournalFileName(QDate::currentDate())),
                                 {}};
            previousRun = runMarker->Begin(self);
            if (previousRun && previousRun->journal.isEmpty())
                previousRun->journal = self.journal;
        }

        TForm1 form;
        window = &form;
        form.RunMarker = runMarker.get();
        if (previousRun)
            form.ReportUncleanEnd(UncleanEndText(*previousRun));
        QObject::connect(&instance, &SingleInstance::anotherStartRequested, &form, [&form] {
            form.AddLogLine(QStringLiteral("Another start of the program was refused: this one runs on"));
            if (form.isMinimized())
                form.showNormal();
            form.raise();
            form.activateWindow();
        });
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &form, [&form] {
            if (!form.Closed())
                form.CloseNow(QStringLiteral("Program ended by the application"));
        });
        if (pendingEnd.isEmpty()) {
            form.show();
            // A start list named on the command line (as a file manager's "Open with" passes it) opens
            // as if it had been chosen with "Open File".
            const QStringList arguments = QCoreApplication::arguments();
            if (arguments.size() > 1)
                OpenStartListAtStart(form, arguments.at(1));
        } else {
            form.CloseWithoutQuestion(pendingEnd);
        }
        // A window already closed by now asked to quit before the program's loop ran, which Qt does not
        // keep: that loop would run on with no window, the program invisible and its single-instance lock
        // refusing every later start. (A close while a start-up box stands waits for the box: closeEvent.)
        if (!form.Closed())
            app.exec();
        window = nullptr;
        if (runMarker)
            runMarker->End();
        if (form.UnsavedAtEnd())
            exitCode = 1;
    } catch (...) {
        ShowCurrentException(std::current_exception());
    }
    return exitCode;
}

} // namespace vireth
