#pragma once
// Which errors of an open serial port mean that the device is gone. Such an error closes the port once;
// any other error leaves it open (a pseudo-terminal, for one, answers "unsupported" to modem-line and
// some settings requests, and a timeout is no reason to give up a port).

#include <QSerialPort>

namespace vireth {

bool IsFatalSerialError(QSerialPort::SerialPortError error);
// What kind of failure a fatal error is ("read error", "device removed"), for the operator: the system's
// own text that comes with it is often a stale one.
QString FatalSerialErrorName(QSerialPort::SerialPortError error);

} // namespace vireth
