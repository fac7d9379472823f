#include "platform/serial_device_names.h"

#include "platform/TComPort.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QStandardPaths>

#include <map>

namespace vireth {

int ComNumberOf(const QString &name) {
    static const QRegularExpression pattern(QStringLiteral(R"(^(?:\\\\\.\\)?COM([0-9]{1,9})$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(name);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const int n = match.captured(1).toInt(&ok);
    return ok && n > 0 ? n : 0;
}

QString PortMapDir() {
    const QString fromEnvironment = qEnvironmentVariable("VIRETH_PORT_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/TORVALO/Vireth/ports");
}

bool SystemPortsHidden() {
    return qEnvironmentVariableIntValue("VIRETH_PORTS_MAPPED_ONLY") != 0;
}

int ComNumberForSystemDevice(const QString &device) {
    static const QRegularExpression pattern(QStringLiteral(R"(^(?:/dev/)?tty(S|USB|ACM)([0-9]{1,2})$)"));
    const auto match = pattern.match(device);
    if (!match.hasMatch())
        return 0;
    const int index = match.captured(2).toInt();
    if (index > 31)
        return 0;
    const QString kind = match.captured(1);
    if (kind == QLatin1String("S"))
        return index + 1;
    if (kind == QLatin1String("USB"))
        return ComUsbFirst + index;
    return ComAcmFirst + index;
}

QString SystemDeviceForComNumber(int number) {
    if (number >= ComUsbFirst && number < ComAcmFirst)
        return QStringLiteral("/dev/ttyUSB%1").arg(number - ComUsbFirst);
    if (number >= ComAcmFirst && number <= ComAcmLast)
        return QStringLiteral("/dev/ttyACM%1").arg(number - ComAcmFirst);
    return QStringLiteral("/dev/ttyS%1").arg(number - 1);
}

QString ResolveSerialDevice(const QString &name) {
#ifdef Q_OS_WIN
    return name;
#else
    const int number = ComNumberOf(name);
    if (number == 0)
        return name;
    const QFileInfo mapped(PortMapDir() + QStringLiteral("/com%1").arg(number));
    if (mapped.exists()) {
        // Open the device itself: the link's own name says nothing to the serial layer.
        const QString target = mapped.canonicalFilePath();
        return target.isEmpty() ? mapped.absoluteFilePath() : target;
    }
    // Without the system's devices a missing link stays missing: opening it fails like a port not there.
    if (SystemPortsHidden())
        return mapped.absoluteFilePath();
    return SystemDeviceForComNumber(number);
#endif
}

void EnumComDevices(QStringList &list) {
    list.clear();
    std::map<int, QString> ports;
#ifdef Q_OS_WIN
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        const int n = ComNumberOf(info.portName());
        if (n > 0)
            ports[n] = QStringLiteral("COM%1").arg(n);
    }
#else
    const auto systemPorts = SystemPortsHidden() ? QList<QSerialPortInfo>() : QSerialPortInfo::availablePorts();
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
        if (n > 0 && entry.exists())
            ports[n] = QStringLiteral("COM%1").arg(n);
    }
#endif
    for (const auto &[number, name] : ports)
        list << name;
}

} // namespace vireth
