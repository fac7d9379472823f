/*
 * Converts between QString and single-byte Windows-1252 text through one table for 0x80 to 0x9F,
 * searched by value when encoding and indexed by byte when decoding. Every other byte equals its
 * code unit, so decoding bytes and encoding them again gives the same bytes.
 */
#include "app_shell/ansi_codepage.h"

namespace vireth {

namespace {
// 0x80 to 0x9F; 0 marks the five bytes that Windows-1252 leaves undefined (read as the C1 control of the
// same value, as Windows itself does).
constexpr char16_t High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};
} // namespace

QByteArray EncodeWindows1252(const QString &text) {
    QByteArray out;
    out.reserve(text.size());
    AppendWindows1252(out, text);
    return out;
}

void AppendWindows1252(QByteArray &out, QStringView text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(static_cast<char>(u));
            continue;
        }
        char byte = '?';
        for (int i = 0; i < 32; ++i) {
            // U+20AC matches at i = 0 and gives 0x80; U+0081 matches the empty slot i = 1 and
            // gives 0x81.
            if (High[i] == u || (High[i] == 0 && u == 0x80 + i)) {
                byte = static_cast<char>(0x80 + i);
                break;
            }
        }
        out.append(byte);
    }
}

QString DecodeWindows1252(const QByteArray &bytes) {
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        // Where char is signed, bytes from 0x80 up would be negative and miss the range test
        // below.
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b < 0xA0 && High[b - 0x80] != 0)
            out.append(QChar(High[b - 0x80]));
        else
            out.append(QChar(b));
    }
    return out;
}

} // namespace vireth
