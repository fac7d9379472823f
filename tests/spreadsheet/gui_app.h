#pragma once
// One QApplication for the test programs that need a clipboard or widgets (offscreen under ctest).

#include <QApplication>

inline void ensureGuiApp() {
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "spreadsheet_test";
    static char *argv[] = {name, nullptr};
    // Never destroyed: a QApplication torn down among the exit handlers outlives the Qt globals it
    // needs and crashes the program after the tests have passed.
    static QApplication *app = new QApplication(argc, argv);
    Q_UNUSED(app);
}
