/*
 * Turns the ports found into the entries of a combo box, where position 0 stands for no port.
 * TPortComboBox runs its handler before the list opens; RefreshPortList reads the current choice,
 * has PortListEntries build the entries and refills the box only when they differ. The choice is
 * carried over as text, because positions shift when ports come or go.
 */
#include "app_shell/port_list.h"

#include <QSignalBlocker>

#include <algorithm>

namespace vireth {

QStringList SortedPortNames(QStringList names) {
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    // std::unique compares neighbours only, so it relies on the sort above using the same
    // case-blind comparison. Of "com3" and "COM3" the one given first stays, since the sort is
    // stable.
    names.erase(std::unique(names.begin(), names.end(),
                            [](const QString &a, const QString &b) {
                                return QString::compare(a, b, Qt::CaseInsensitive) == 0;
                            }),
                names.end());
    return names;
}

QStringList PortListEntries(const QString &noneText, const QStringList &present, const QString &selected,
                            const QString &networkText) {
    QStringList ports = present;
    ports.removeAll(networkText);
    if (!selected.isEmpty() && selected != noneText && selected != networkText &&
        !ports.contains(selected, Qt::CaseInsensitive))
        ports << selected;
    QStringList entries{noneText};
    entries << SortedPortNames(ports);
    if (!networkText.isEmpty())
        entries << networkText;
    return entries;
}

void RefreshPortList(QComboBox &combo, const QString &noneText, const QStringList &present,
                     const QString &networkText) {
    const int index = combo.currentIndex();
    // Index 0 (noneText) and -1 (nothing chosen) both give an empty text, which PortListEntries
    // does not add as a port.
    const QString selected = index > 0 ? combo.itemText(index) : QString();
    const QStringList entries = PortListEntries(noneText, present, selected, networkText);
    QStringList now;
    for (int i = 0; i < combo.count(); ++i)
        now << combo.itemText(i);
    if (now == entries)
        return;
    const QSignalBlocker block(&combo);
    combo.clear();
    combo.addItems(entries);
    combo.setCurrentIndex(index < 0 ? -1 : index == 0 ? 0 : int(entries.indexOf(selected)));
}

void TPortComboBox::showPopup() {
    if (OnDropDown)
        OnDropDown();
    QComboBox::showPopup();
}

} // namespace vireth
