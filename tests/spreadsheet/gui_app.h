#pragma once
// One QApplication for the test programs that need a clipboard or widgets (offscreen under ctest).

#include <QApplication>

inline void ensureGuiApp() {
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "spreadsheet_test";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}
