#include "platform/serial_device_names.h"

#include "platform/TComPort.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <map>

// Device paths of POSIX systems: the port map folder, then the fixed rule (serial_device_names.h).

namespace vireth {

QString ResolveSerialDevice(const QString &name) {
    const int number = ComNumberOf(name);
    if (number == 0)
        return name;
    const QString link = MappedComLink(number);
    const QFileInfo mapped(link.isEmpty() ? PortMapDir() + QStringLiteral("/com%1").arg(number) : link);
    if (mapped.exists()) {
        // Open the device itself: the link's own name says nothing to the serial layer.
        const QString target = mapped.canonicalFilePath();
        return target.isEmpty() ? mapped.absoluteFilePath() : target;
    }
    // Without the system's devices a missing link stays missing: opening it fails like a port not there.
    if (SystemPortsHidden())
        return mapped.absoluteFilePath();
    return SystemDeviceForComNumber(number);
}

void EnumComDevices(QStringList &list) {
    list.clear();
    std::map<int, QString> ports;
    const auto systemPorts =
        SystemPortsHidden() ? QList<QSerialPortInfo>() : QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : systemPorts) {
        const int n = ComNumberForSystemDevice(info.systemLocation());
        if (n > 0)
            ports[n] = QStringLiteral("COM%1").arg(n);
    }
    // Links in the map folder count when what they point to exists.
    const QDir map(PortMapDir());
    const auto entries =
        map.entryInfoList({QStringLiteral("com*")}, QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const int n = ComNumberOf(entry.fileName());
        // Listed only when the open would find this very link (of "com5" and "com05", the exact one).
        if (n > 0 && entry.exists() &&
            QFileInfo(MappedComLink(n)).absoluteFilePath() == entry.absoluteFilePath())
            ports[n] = QStringLiteral("COM%1").arg(n);
    }
    for (const auto &[number, name] : ports)
        list << name;
}

} // namespace vireth
