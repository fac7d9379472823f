// The timer over the network in the window: the port list's "Network" entry connects to the converter
// whose address the settings page holds, and the connection is reported as a serial port's opening is.

#include "app_shell/Unit1.h"
#include "app_shell/port_list.h"
#include "app_shell/port_recovery.h"
#include "app_shell/settings_store.h"
#include "app_shell/timer_network_fields.h"
#include "timing_link/timing_journal.h"

#include <QComboBox>

namespace key = vireth::settings;

bool TForm1::TimerNetworkChosen() const {
    const int index = ZIVCB->currentIndex();
    return index > 0 && ZIVCB->itemText(index) == vireth::NetworkEntry;
}

bool TForm1::SelectStoredTimerNetwork() {
    FNetworkFields->Load();
    if (ReadRegistryInteger(key::Key, key::TimerNetwork, 0) != 1)
        return false;
    ZIVCB->setCurrentIndex(ZIVCB->findText(vireth::NetworkEntry, Qt::MatchExactly));
    return true;
}

void TForm1::OpenTimerNetwork() {
    vireth::TimerAddress address;
    QString problem;
    if (!FNetworkFields->Address(address, problem)) {
        AddLogLine(QStringLiteral("Timer connection not made: %1").arg(problem));
        return;
    }
    vireth::TimerNetworkFields::Store(address);
    TimingPort->SetNetworkTarget(address.host, address.port);
    // Returns at once: the connection is reported when it is made (TimerLinkOpened) or lost (PortRecovery).
    TimingPort->OpenPort();
    AddLogLine(QStringLiteral("Timer connection %1: connecting").arg(TimingPort->LinkName()));
}

void TForm1::TimerLinkOpened() {
    if (!TimingPort)
        return;
    Journal->AppendNote(QStringLiteral("connected to %1").arg(TimingPort->LinkName()));
    if (FPortRecovery->Waiting())
        FPortRecovery->LinkOpened(*TimingPort);
    else
        AddLogLine(QStringLiteral("Timer connection %1 opened").arg(TimingPort->LinkName()));
}
