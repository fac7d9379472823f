#include "app_shell/exception_box.h"

#include "platform/com_errors.h"
#include "platform/message_box.h"

#include <QCoreApplication>

namespace vireth {

void ShowExceptionBox(const QString &message) {
    ShowMessageBox(message, QCoreApplication::applicationName(), MB_OK);
}

void ShowCurrentException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const EAbort &) {
        // The silent abort: whoever raised it has already told the user, or chose not to.
    } catch (const std::exception &e) {
        ShowExceptionBox(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowExceptionBox(QString());
    }
}

} // namespace vireth
