#include "platform/serial_device_names.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

// What all systems share: COM numbers, the port map folder and the fixed rule. Opening and listing are
// per system (serial_device_names_posix.cpp, serial_device_names_windows.cpp).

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
    static const QRegularExpression pattern(QStringLiteral(R"(^(?:/dev/)?tty(S|USB|ACM)([0-9]{1,4})$)"));
    const auto match = pattern.match(device);
    if (!match.hasMatch())
        return 0;
    const int index = match.captured(2).toInt();
    const QString kind = match.captured(1);
    if (kind == QLatin1String("S")) {
        // ttyS32..ttyS95 would take the numbers of the USB devices; from COM97 on the rule is ttyS{n-1}.
        if (index < ComUsbFirst - 1 || index >= ComAcmLast)
            return index + 1;
        return 0;
    }
    if (index > 31)
        return 0;
    if (kind == QLatin1String("USB"))
        return ComUsbFirst + index;
    return ComAcmFirst + index;
}

QString MappedComLink(int number) {
    if (number <= 0)
        return {};
    const QDir map(PortMapDir());
    const QString exact = map.filePath(QStringLiteral("com%1").arg(number));
    if (QFileInfo(exact).isSymLink() || QFileInfo::exists(exact))
        return exact;
    // "com05" is COM5 too (the list reads it so); the open must find the same link.
    const auto entries = map.entryInfoList({QStringLiteral("com*")},
                                           QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (ComNumberOf(entry.fileName()) == number)
            return entry.absoluteFilePath();
    }
    return {};
}

QString SystemDeviceForComNumber(int number) {
    if (number >= ComUsbFirst && number < ComAcmFirst)
        return QStringLiteral("/dev/ttyUSB%1").arg(number - ComUsbFirst);
    if (number >= ComAcmFirst && number <= ComAcmLast)
        return QStringLiteral("/dev/ttyACM%1").arg(number - ComAcmFirst);
    return QStringLiteral("/dev/ttyS%1").arg(number - 1);
}

} // namespace vireth
