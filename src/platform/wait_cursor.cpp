#include "platform/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace vireth {

namespace {
// qGuiApp is a plain cast of the application object: without a display (the rebuild from the journal
// runs on a QCoreApplication) it is not null, and a cursor there crashes.
bool HasCursor() {
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}
} // namespace

WaitCursor::WaitCursor() : m_set(HasCursor()) {
    if (m_set)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor() {
    if (m_set)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace vireth
