/*
 * Builds one-line text records for timing events. Each formatter writes a fixed keyword and
 * decimal fields separated by single blanks, then passes its byte string through the shared
 * escaper. That string always comes last, so blanks inside it cannot shift the fields before it.
 */
#include "timing_link/timing_event_format.h"

#include <cstring>

namespace vireth {

namespace {

// Without the cast, a platform with signed char would write byte 0xE4 as -28 instead of 228.
QByteArray charField(char c) {
    return QByteArray::number(static_cast<unsigned char>(c));
}

} // namespace

QByteArray EscapeEventBytes(const char *data, qsizetype size) {
    static const char hex[] = "0123456789abcdef";
    QByteArray out;
    out.reserve(size);
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c >= 32 && c <= 126 && c != '\\') {
            out.append(static_cast<char>(c));
        } else {
            // Byte 0x0D splits into 0 and 13 and becomes \x0d. The array has no terminating zero,
            // so its length is passed along.
            const char escaped[4] = {'\\', 'x', hex[c >> 4], hex[c & 15]};
            out.append(escaped, 4);
        }
    }
    return out;
}

QByteArray FormatZIVEvent(char Address, int32_t StartNumber, char Mode, int32_t Time, int32_t Place,
                          const char *ZIVString) {
    // strlen needs a non-null, zero-terminated string.
    return "ZIV " + charField(Address) + ' ' + QByteArray::number(StartNumber) + ' ' + charField(Mode) + ' ' +
           QByteArray::number(Time) + ' ' + QByteArray::number(Place) + ' ' +
           EscapeEventBytes(ZIVString, static_cast<qsizetype>(std::strlen(ZIVString)));
}

QByteArray FormatDulvikEvent(char Info, int32_t StartNumber, int32_t Channel, char Mode, int32_t Time,
                             const char *DulvikString) {
    return "DULVIK " + charField(Info) + ' ' + QByteArray::number(StartNumber) + ' ' +
           QByteArray::number(Channel) + ' ' + charField(Mode) + ' ' + QByteArray::number(Time) + ' ' +
           EscapeEventBytes(DulvikString, static_cast<qsizetype>(std::strlen(DulvikString)));
}

QByteArray FormatStringEvent(const QByteArray &buffer) {
    return "STRING " + EscapeEventBytes(buffer);
}

QByteArray FormatPacketEvent(const QByteArray &buffer) {
    return "PACKET " + EscapeEventBytes(buffer);
}

} // namespace vireth
