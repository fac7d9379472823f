#include "platform/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace vireth {

WaitCursor::WaitCursor() {
    if (qGuiApp)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor() {
    if (qGuiApp)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace vireth
