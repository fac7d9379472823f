/*
 * Lets the operator edit a host and a TCP port, checks them and moves them between the fields and
 * the settings. Load fills the fields, an edit that changed something calls OnChanged, Address
 * checks the texts and shows what is wrong, and Store writes an address. Editing alone stores
 * nothing: the caller passes what Address returned on to Store.
 */
#include "app_shell/timer_network_fields.h"

#include "app_shell/settings_store.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace key = vireth::settings;

namespace vireth {

namespace {

// The page owns the control as its parent. The explicit hide keeps it hidden when the page itself
// is shown, until SetShown.
template <typename W> W *Placed(W *w, const char *name, int left, int top, int width, int height) {
    w->setObjectName(QLatin1String(name));
    w->setGeometry(left, top, width, height);
    w->hide();
    return w;
}

} // namespace

// Beside the port list's group and the language button, above the log, where the settings page is free.
TimerNetworkFields::TimerNetworkFields(QWidget *page)
    : QObject(page),
      TimerHostL(Placed(new QLabel(QStringLiteral("Host"), page), "TimerHostL", 456, 12, 56, 13)),
      TimerHostE(Placed(new QLineEdit(page), "TimerHostE", 512, 8, 161, 21)),
      TimerPortL(Placed(new QLabel(QStringLiteral("TCP Port"), page), "TimerPortL", 456, 40, 56, 13)),
      TimerPortE(Placed(new QLineEdit(page), "TimerPortE", 512, 36, 57, 21)),
      TimerAddressProblemL(Placed(new QLabel(page), "TimerAddressProblemL", 456, 64, 337, 49)) {
    TimerHostE->setToolTip(QStringLiteral("Host name or IP address of the serial-to-Ethernet converter"));
    TimerPortE->setToolTip(QStringLiteral("TCP port of the converter (1 to 65535)"));
    TimerPortE->setMaxLength(5);
    TimerAddressProblemL->setWordWrap(true);
    TimerAddressProblemL->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    TimerAddressProblemL->setStyleSheet(QStringLiteral("color: #c00000;"));
    // editingFinished also comes when a field merely loses the focus, so unchanged texts are
    // dropped here. The new texts are remembered before OnChanged runs, so a second signal during
    // it finds nothing new.
    const auto finished = [this] {
        if (TimerHostE->text() == m_lastHost && TimerPortE->text() == m_lastPort)
            return;
        m_lastHost = TimerHostE->text();
        m_lastPort = TimerPortE->text();
        if (OnChanged)
            OnChanged();
    };
    connect(TimerHostE, &QLineEdit::editingFinished, this, finished);
    connect(TimerPortE, &QLineEdit::editingFinished, this, finished);
}

void TimerNetworkFields::SetShown(bool shown) {
    for (QWidget *w : {static_cast<QWidget *>(TimerHostL), static_cast<QWidget *>(TimerHostE),
                       static_cast<QWidget *>(TimerPortL), static_cast<QWidget *>(TimerPortE),
                       static_cast<QWidget *>(TimerAddressProblemL)})
        w->setVisible(shown);
}

void TimerNetworkFields::Load() {
    TimerHostE->setText(ReadRegistryString(key::Key, key::TimerHost, QString()));
    TimerPortE->setText(QString::number(ReadRegistryInteger(key::Key, key::TimerTcpPort, DefaultTcpPort)));
    // Remembered as the fields show them, not as stored: the port field cuts its text to 5
    // characters. Leaving a field unedited after loading then reports no change.
    m_lastHost = TimerHostE->text();
    m_lastPort = TimerPortE->text();
    showProblem(QString());
}

bool TimerNetworkFields::Address(TimerAddress &address, QString &problem) {
    const QString host = TimerHostE->text();
    int port = 0;
    // The port is checked first, and the host only once the port text is accepted, so one problem
    // shows at a time. On failure address keeps its old value.
    problem = TimerPortProblem(TimerPortE->text(), port);
    if (problem.isEmpty())
        problem = TimerAddressProblem(host, port);
    showProblem(problem);
    if (!problem.isEmpty())
        return false;
    address = {host, port};
    return true;
}

void TimerNetworkFields::Store(const TimerAddress &address) {
    // The batch lets both writes share one open store.
    const key::Batch batch;
    WriteRegistryString(key::Key, key::TimerHost, address.host);
    WriteRegistryInteger(key::Key, key::TimerTcpPort, address.port);
}

// An empty text clears the line and restores both hints. The words "TCP port" in the message
// decide which field gets it, so a port message worded without them would land on the host field.
void TimerNetworkFields::showProblem(const QString &problem) {
    TimerAddressProblemL->setText(problem);
    // Each field says whether it is the one at fault.
    const bool portWrong = problem.contains(QStringLiteral("TCP port"));
    TimerPortE->setToolTip(portWrong ? problem : QStringLiteral("TCP port of the converter (1 to 65535)"));
    TimerHostE->setToolTip(
        !problem.isEmpty() && !portWrong
            ? problem
            : QStringLiteral("Host name or IP address of the serial-to-Ethernet converter"));
}

} // namespace vireth
