/*
 * Claims the instance and, only when the answer is AlreadyRunning, shows a box and tells the
 * caller to stop.
 */
#include "app_shell/second_start.h"

#include "platform/message_box.h"
#include "single_instance/single_instance.h"

#include <QCoreApplication>

namespace vireth {

bool RefuseSecondStart(SingleInstance &instance) {
    if (instance.Claim() != InstanceClaim::AlreadyRunning)
        return false;
    ShowMessageBox(AlreadyRunningText, QCoreApplication::applicationName(), MB_OK);
    return true;
}

} // namespace vireth
