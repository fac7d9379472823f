/*
 * Catches at event delivery whatever a handler throws, so nothing unwinds through Qt's event loop.
 */
#include "app_shell/application.h"

#include "app_shell/exception_box.h"

namespace vireth {

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException(std::current_exception());
    }
    // Reached only after an exception.
    return false;
}

} // namespace vireth
