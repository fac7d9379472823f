#include "platform/serial_device_names.h"

#include "platform/TComPort.h"

#include <QSerialPortInfo>

#include <map>

// On Windows the COM names are the system's own: opened as they are, listed as the system reports them.
// (The port map folder and the fixed rule are for systems without COM names.)

namespace vireth {

QString ResolveSerialDevice(const QString &name) {
    return name;
}

void EnumComDevices(QStringList &list) {
    list.clear();
    std::map<int, QString> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        const int n = ComNumberOf(info.portName());
        if (n > 0)
            ports[n] = QStringLiteral("COM%1").arg(n);
    }
    for (const auto &[number, name] : ports)
        list << name;
}

} // namespace vireth
