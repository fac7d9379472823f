// A minimal Qt Widgets program, as anyone would write one: a bare window (`minimal`) or a window with
// one line of text (`text`), in a process that links Qt Widgets and nothing else. What the program's
// own libraries cost at start (their loading before main) shows against this one, not against the
// windows of bench_startup's own process, which pays for the same libraries.

#include "first_frame_report.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QWidget window;
    if (argc > 1 && std::strcmp(argv[1], "text") == 0)
        new QLabel(QStringLiteral("Torvalo Vireth"), &window);
    EndAtFirstFrame end;
    window.installEventFilter(&end);
    window.show();
    return app.exec();
}
