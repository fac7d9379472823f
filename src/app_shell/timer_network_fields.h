#pragma once
// The converter's address on the settings page: a host field and a TCP port field, shown while the port
// list's "Network" entry is chosen, with a line beside them that says what is wrong with a mistyped
// address (and while it is wrong, nothing is connected). The values are the settings "Timer Host" and
// "Timer TCP Port".

#include "timer_network/timer_address.h"

#include <QObject>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QWidget;

namespace vireth {

class TimerNetworkFields : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultTcpPort = 4001;

    // The controls are made on page (the settings page), hidden.
    explicit TimerNetworkFields(QWidget *page);

    QLabel *TimerHostL;
    QLineEdit *TimerHostE;
    QLabel *TimerPortL;
    QLineEdit *TimerPortE;
    QLabel *TimerAddressProblemL;

    void SetShown(bool shown);
    // The fields from the settings (their defaults written back as every setting's are).
    void Load();
    // The address in the fields, or false with the problem shown beside them (and returned in problem).
    bool Address(TimerAddress &address, QString &problem);
    // Writes the address to the settings.
    static void Store(const TimerAddress &address);

    // The operator finished editing a field and changed it.
    std::function<void()> OnChanged;

private:
    void showProblem(const QString &problem);

    QString m_lastHost;
    QString m_lastPort;
};

} // namespace vireth
