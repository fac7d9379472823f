#pragma once
// The list of serial ports on the settings page. Adapters come and go during a show, so the list is
// built again each time it drops down, not only at start-up.

#include <QComboBox>
#include <QString>
#include <QStringList>

#include <functional>

namespace vireth {

// Port names as the operator reads them: sorted as text (COM10 before COM2), each once.
QStringList SortedPortNames(QStringList names);

// The entry after the serial ports that chooses the timer over the network (a serial-to-Ethernet converter).
inline const QString NetworkEntry = QStringLiteral("Network");

// The entries of the port list: noneText, then the ports present, then networkText unless it is empty. A
// port that is selected but not present (a device pulled while the program waits for it to come back)
// keeps its entry, so the selection still names it.
QStringList PortListEntries(const QString &noneText, const QStringList &present, const QString &selected,
                            const QString &networkText = QString());

// Fills combo with PortListEntries and selects the same entry as before (by text); no change handler runs.
void RefreshPortList(QComboBox &combo, const QString &noneText, const QStringList &present,
                     const QString &networkText = QString());

// A drop-down list that announces that it is about to drop down (OnDropDown), so its entries can be brought
// up to date first.
class TPortComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    void showPopup() override;
};

} // namespace vireth
