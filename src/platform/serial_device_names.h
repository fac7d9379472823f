#pragma once
// Serial device names as the program knows them ("COM1", "\\.\COM12") and the devices behind them.
//
// On Windows the names are the system's own. Elsewhere a port is found in this order:
//   1. a link (or device node) named comN (or with leading zeros, com05) in the port map folder:
//   $VIRETH_PORT_DIR if set, else
//      TORVALO/Vireth/ports in the user's configuration folder (the way Windows compatibility layers map
//      their COM ports);
//   2. COM1..COM32 are /dev/ttyS0..ttyS31, COM33..COM64 are USB serial adapters /dev/ttyUSB0..ttyUSB31,
//      COM65..COM96 are USB modems /dev/ttyACM0..ttyACM31; any higher number is /dev/ttyS{n-1}
//      (so ttyS96 and above are listed as COM97 and above).
// A name that is neither form (a path such as /dev/pts/3) is used as it is.
// With VIRETH_PORTS_MAPPED_ONLY=1 in the environment only the map folder counts: the system's own serial
// devices are neither listed nor opened (tests and the demo, which must never touch a real line).

#include <QString>
#include <QStringList>

namespace vireth {

constexpr int ComUsbFirst = 33;
constexpr int ComAcmFirst = 65;
constexpr int ComAcmLast = 96;

// The number of "COMn" or "\\.\COMn" (letters in any case), 0 when name is neither.
int ComNumberOf(const QString &name);
// The port map folder (not created).
QString PortMapDir();
// True when VIRETH_PORTS_MAPPED_ONLY hides the system's serial devices.
bool SystemPortsHidden();
// The entry of the port map folder that stands for COM number: "comN" if there is one, else the first
// entry whose name means the same number ("com05"); empty when there is none. List and open both use it.
QString MappedComLink(int number);
// What to open for a device name.
QString ResolveSerialDevice(const QString &name);
// The COM number that the fixed rule gives a system device ("ttyS0", "/dev/ttyUSB2"), 0 for none.
int ComNumberForSystemDevice(const QString &device);
// The device the fixed rule gives a COM number (without the map folder).
QString SystemDeviceForComNumber(int number);

} // namespace vireth
