#pragma once
// One text line per timing event, as the line monitor prints them and tests compare them:
//   ZIV <Address> <StartNumber> <Mode> <Time> <Place> <ZIVString>
//   DULVIK <Info> <StartNumber> <Channel> <Mode> <Time> <DulvikString>
//   STRING <buffer>
//   PACKET <buffer>
// Characters are written as their byte value in decimal, numbers in decimal, and byte strings with
// every byte outside 32..126 and the backslash as \xHH (lowercase hex), so a line never breaks.

#include <QByteArray>

#include <cstdint>

namespace vireth {

QByteArray EscapeEventBytes(const char *data, qsizetype size);
inline QByteArray EscapeEventBytes(const QByteArray &bytes) {
    return EscapeEventBytes(bytes.constData(), bytes.size());
}

QByteArray FormatZIVEvent(char Address, int32_t StartNumber, char Mode, int32_t Time, int32_t Place,
                          const char *ZIVString);
QByteArray FormatDulvikEvent(char Info, int32_t StartNumber, int32_t Channel, char Mode, int32_t Time,
                             const char *DulvikString);
QByteArray FormatStringEvent(const QByteArray &buffer);
QByteArray FormatPacketEvent(const QByteArray &buffer);

} // namespace vireth
