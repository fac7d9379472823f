/*
 * Sorts the errors of a serial port into those that end its use and those that leave it open, and
 * words the first kind for the operator. Both switches list the same five fatal errors, so a
 * change to one list needs the same change in the other.
 */
#include "platform/serial_errors.h"

namespace vireth {

bool IsFatalSerialError(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
    case QSerialPort::PermissionError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::ResourceError:
        return true;
    case QSerialPort::NoError:
    case QSerialPort::OpenError:
    case QSerialPort::UnsupportedOperationError:
    case QSerialPort::UnknownError:
    case QSerialPort::TimeoutError:
    case QSerialPort::NotOpenError:
        return false;
    }
    // Reached only by a value that matches no case above; it counts as not fatal.
    return false;
}

QString FatalSerialErrorName(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("device not found");
    case QSerialPort::PermissionError:
        return QStringLiteral("access denied");
    case QSerialPort::ReadError:
        return QStringLiteral("read error");
    case QSerialPort::WriteError:
        return QStringLiteral("write error");
    case QSerialPort::ResourceError:
        return QStringLiteral("device removed");
    // Errors that are not fatal land here too, so the text says something only after
    // IsFatalSerialError returned true.
    default:
        return QStringLiteral("port error");
    }
}

} // namespace vireth
