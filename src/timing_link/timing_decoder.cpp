#include "timing_link/timing_decoder.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vireth {

namespace {

constexpr unsigned char CR = 13;

// Sums are formed modulo 2^32 and converted at the end: an unvalidated timer-backup line can hold
// characters far outside '0'..'9', and the device's own arithmetic wraps the same way.
inline uint32_t term(unsigned char c, uint32_t weight) {
    return static_cast<uint32_t>(int(c) - 48) * weight;
}
inline int32_t wrap(uint32_t sum) {
    return static_cast<int32_t>(sum);
}

// Display-board digits count only inside their range; anything else (a space, a letter, the carriage
// return or NUL past the end of a short line) counts 0.
inline uint32_t digit(const unsigned char *line, int length, int pos, char hi, uint32_t weight) {
    if (pos >= length)
        return 0;
    const unsigned char c = line[pos];
    return (c >= '0' && c <= static_cast<unsigned char>(hi)) ? term(c, weight) : 0;
}

// Digit values by byte for the three ranges of a display-board clock ('0'..'9', '0'..'5', '0'..'2');
// every other byte is worth 0. A table look-up per digit keeps the common path free of branches.
struct DigitTables {
    uint8_t upTo9[256] = {};
    uint8_t upTo5[256] = {};
    uint8_t upTo2[256] = {};
    constexpr DigitTables() {
        for (int d = 0; d <= 9; ++d) {
            upTo9['0' + d] = static_cast<uint8_t>(d);
            if (d <= 5)
                upTo5['0' + d] = static_cast<uint8_t>(d);
            if (d <= 2)
                upTo2['0' + d] = static_cast<uint8_t>(d);
        }
    }
};
constexpr DigitTables kDigits;

// A line framer's walk only has to stop at a byte that ends or breaks a line; everything in between is
// appended. These find the next such byte.

// Bytes below 32 or above 122 (display-board and timer-backup lines).
inline std::size_t findControlOrHigh(const unsigned char *p, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // c + 96 maps 32..122 onto -128..-38 as signed bytes: every other byte compares greater than -38.
    // Two blocks per step: a whole board line and its carriage return fit in 32 bytes.
    const __m128i bias = _mm_set1_epi8(96);
    const __m128i limit = _mm_set1_epi8(-38);
    for (; i + 32 <= n; i += 32) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 16));
        const auto ma =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_add_epi8(a, bias), limit)));
        const auto mb =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_add_epi8(b, bias), limit)));
        const unsigned mask = ma | (mb << 16);
        if (mask)
            return i + static_cast<std::size_t>(__builtin_ctz(mask));
    }
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const int mask = _mm_movemask_epi8(_mm_cmpgt_epi8(_mm_add_epi8(v, bias), limit));
        if (mask)
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; i < n; ++i)
        if (p[i] < 32 || p[i] > 122)
            return i;
    return n;
}

#if defined(__SSE2__)
// The bytes below 32 or above 122 among the 32 at p, as a bit mask.
inline unsigned controlOrHighMask32(const unsigned char *p) {
    const __m128i bias = _mm_set1_epi8(96);
    const __m128i limit = _mm_set1_epi8(-38);
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16));
    const auto ma = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_add_epi8(a, bias), limit)));
    const auto mb = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_add_epi8(b, bias), limit)));
    return ma | (mb << 16);
}
#endif

// Carriage returns and bytes above 122 (string mode).
inline std::size_t findReturnOrHigh(const unsigned char *p, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i limit = _mm_set1_epi8(static_cast<char>(122 ^ 0x80));
    const __m128i cr = _mm_set1_epi8(static_cast<char>(CR));
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const __m128i high = _mm_cmpgt_epi8(_mm_xor_si128(v, flip), limit);
        const int mask = _mm_movemask_epi8(_mm_or_si128(high, _mm_cmpeq_epi8(v, cr)));
        if (mask)
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; i < n; ++i)
        if (p[i] == CR || p[i] > 122)
            return i;
    return n;
}

// Appends a run of ordinary bytes to a line buffer that resets whenever it reaches limit characters:
// after the run it holds the last (count + run) % limit bytes.
inline int appendRun(char *buffer, int count, const unsigned char *run, std::size_t n, int limit) {
    const std::size_t total = static_cast<std::size_t>(count) + n;
    if (total < static_cast<std::size_t>(limit)) {
        std::memcpy(buffer + count, run, n);
        return static_cast<int>(total);
    }
    const int kept = static_cast<int>(total % static_cast<std::size_t>(limit));
    std::memcpy(buffer, run + n - static_cast<std::size_t>(kept), static_cast<std::size_t>(kept));
    if (kept == 0)
        buffer[0] = 0;
    return kept;
}

} // namespace

namespace {

// The decoding of an accepted display-board line, inlined into the framer's walk.
inline TZIVLine decodeZIV(const unsigned char *line, int length) {
    TZIVLine out;
    const bool addressed =
        length > 17 && line[0] >= 'A' && line[0] <= 'L' && (line[17] == '.' || line[17] == ' ');
    const int o = addressed ? 1 : 0;
    out.Address = addressed ? static_cast<char>(line[0]) : ' ';
    if (length < 20) {
        // Not a line the framer accepts; read with every position checked against the length.
        out.StartNumber = wrap(digit(line, length, o + 0, '9', 100) + digit(line, length, o + 1, '9', 10) +
                               digit(line, length, o + 2, '9', 1));
        out.Mode = length > o + 3 ? static_cast<char>(line[o + 3]) : 0;
        out.Time =
            wrap(digit(line, length, o + 8, '2', 360000000) + digit(line, length, o + 9, '9', 36000000) +
                 digit(line, length, o + 11, '5', 6000000) + digit(line, length, o + 12, '9', 600000) +
                 digit(line, length, o + 14, '5', 100000) + digit(line, length, o + 15, '9', 10000) +
                 digit(line, length, o + 17, '9', 1000) + digit(line, length, o + 18, '9', 100) +
                 digit(line, length, o + 19, '9', 10));
        out.Place = -1;
        return out;
    }
    // Every field lies at or before the carriage return (position o + 19 <= length, the place only where
    // the length says it is there), where the range tests alone decide.
    const unsigned char *f = line + o;
    const uint8_t *d9 = kDigits.upTo9;
    out.StartNumber = static_cast<int32_t>(d9[f[0]] * 100u + d9[f[1]] * 10u + d9[f[2]]);
    out.Mode = static_cast<char>(f[3]);
    // The weights of the clock digits, grouped: at most 29:59:59.999, well inside 32 bits.
    const uint32_t hours = kDigits.upTo2[f[8]] * 10u + d9[f[9]];
    const uint32_t minutes = kDigits.upTo5[f[11]] * 10u + d9[f[12]];
    const uint32_t seconds = kDigits.upTo5[f[14]] * 10u + d9[f[15]];
    const uint32_t thousandths = d9[f[17]] * 100u + d9[f[18]] * 10u + d9[f[19]];
    out.Time = static_cast<int32_t>(((hours * 60 + minutes) * 60 + seconds) * 10000 + thousandths * 10);
    const auto isDigit = [](unsigned char c) { return static_cast<unsigned>(c) - '0' <= 9u; };
    if (addressed)
        out.Place = length == 23 ? static_cast<int32_t>(d9[line[21]] * 10u + d9[line[22]]) : -1;
    else if (length == 21)
        out.Place = isDigit(line[20]) ? line[20] - '0' : -1;
    else if (length == 22 || length == 23)
        out.Place = isDigit(line[21]) ? static_cast<int32_t>(d9[line[20]] * 10u + (line[21] - '0')) : -1;
    else
        out.Place = -1;
    return out;
}

} // namespace

TZIVLine DecodeZIVLine(const char *text, int length) {
    return decodeZIV(reinterpret_cast<const unsigned char *>(text), length);
}

TDulvikLine DecodeDulvikLine(const char *text, int length) {
    const auto *line = reinterpret_cast<const unsigned char *>(text);
    TDulvikLine out;
    if (length < 23)
        return out;
    auto lastDigit = [&](int pos, uint32_t weight) {
        return line[pos] == ' ' ? 0u : term(line[pos], weight);
    };
    out.Info = static_cast<char>(line[0]);
    out.StartNumber = wrap(term(line[1], 1000) + term(line[2], 100) + term(line[3], 10) + term(line[4], 1));
    out.Channel = wrap(term(line[7], 1));
    out.Mode = static_cast<char>(line[8]);
    out.Time = wrap(term(line[10], 360000000) + term(line[11], 36000000) + term(line[13], 6000000) +
                    term(line[14], 600000) + term(line[16], 100000) + term(line[17], 10000) +
                    term(line[19], 1000) + term(line[20], 100) + lastDigit(21, 10) + lastDigit(22, 1));
    return out;
}

TTimingDecoder::TTimingDecoder() {
    FStringBuffer.reserve(StringLimit + 1);
}

void TTimingDecoder::Feed(QObject *Sender, const char *data, std::size_t size, const TTimingEvents &events) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    if (events.OnStringReceived)
        runString(Sender, bytes, size, events);
    if (events.OnDulvikBackupReceived)
        runDulvik(Sender, bytes, size, events);
    if (events.OnZIVReceived)
        runZIV(Sender, bytes, size, events);
    if (events.OnPacketReceived)
        runPacket(Sender, data, size, events);
}

void TTimingDecoder::runString(QObject *Sender, const unsigned char *p, std::size_t n,
                               const TTimingEvents &events) {
    std::size_t i = 0;
    while (i < n) {
        const std::size_t run = findReturnOrHigh(p + i, n - i);
        if (run > 0) {
            const std::size_t total = static_cast<std::size_t>(FStringCount) + run;
            if (total < static_cast<std::size_t>(StringLimit)) {
                FStringBuffer.append(reinterpret_cast<const char *>(p + i), static_cast<qsizetype>(run));
                FStringCount = static_cast<int32_t>(total);
            } else {
                // The buffer was reset each time it reached the limit: only the last part survives.
                const std::size_t kept = total % StringLimit;
                FStringBuffer.resize(0);
                FStringBuffer.append(reinterpret_cast<const char *>(p + i + run - kept),
                                     static_cast<qsizetype>(kept));
                FStringCount = static_cast<int32_t>(kept);
            }
            i += run;
        }
        if (i >= n)
            break;
        const unsigned char c = p[i++];
        FStringBuffer.append(static_cast<char>(c));
        ++FStringCount;
        if (c == CR && FStringCount >= 3 && FStringCount <= StringLimit - 1) {
            if (events.OnStringReceived) {
                try {
                    events.OnStringReceived(Sender, FStringBuffer);
                } catch (...) {
                    FStringCount = 0;
                    FStringBuffer.resize(0);
                    throw;
                }
            }
            FStringCount = 0;
            FStringBuffer.resize(0);
        } else if (FStringCount >= StringLimit || c > 122) {
            FStringCount = 0;
            FStringBuffer.resize(0);
        }
    }
}

void TTimingDecoder::runDulvik(QObject *Sender, const unsigned char *p, std::size_t n,
                               const TTimingEvents &events) {
    std::size_t i = 0;
    while (i < n) {
        const std::size_t run = findControlOrHigh(p + i, n - i);
        if (run > 0) {
            FDulvikCount = appendRun(FDulvikBuffer, FDulvikCount, p + i, run, DulvikBufferSize);
            i += run;
        }
        if (i >= n)
            break;
        const unsigned char c = p[i++];
        // Only a carriage return at the right length is kept; every other control or high byte resets.
        if (c == CR && FDulvikCount >= 26 && FDulvikCount <= 29) {
            FDulvikBuffer[FDulvikCount++] = static_cast<char>(c);
            FDulvikBuffer[FDulvikCount] = 0;
            const TDulvikLine line = DecodeDulvikLine(FDulvikBuffer, FDulvikCount - 1);
            if (events.OnDulvikBackupReceived) {
                try {
                    events.OnDulvikBackupReceived(Sender, line.Info, line.StartNumber, line.Channel,
                                                  line.Mode, line.Time, FDulvikBuffer);
                } catch (...) {
                    FDulvikCount = 0;
                    FDulvikBuffer[0] = 0;
                    throw;
                }
            }
        }
        FDulvikCount = 0;
        FDulvikBuffer[0] = 0;
    }
}

void TTimingDecoder::runZIV(QObject *Sender, const unsigned char *p, std::size_t n,
                            const TTimingEvents &events) {
    // Fires the event for the line of length characters now in FZIVBuffer (its carriage return stored).
    auto deliver = [&](int length) {
        FZIVCount = length + 1;
        FZIVBuffer[FZIVCount] = 0;
        const TZIVLine line = decodeZIV(reinterpret_cast<const unsigned char *>(FZIVBuffer), length);
        if (events.OnZIVReceived) {
            try {
                events.OnZIVReceived(Sender, line.Address, line.StartNumber, line.Mode, line.Time, line.Place,
                                     FZIVBuffer);
            } catch (...) {
                FZIVCount = 0;
                FZIVBuffer[0] = 0;
                throw;
            }
        }
        FZIVCount = 0;
        FZIVBuffer[0] = 0;
    };
    std::size_t i = 0;
    while (i < n) {
#if defined(__SSE2__)
        if (FZIVCount == 0 && i + 32 <= n) {
            // Idle, with 32 bytes ahead: one look finds where the next line ends. A line of 20 to 23
            // characters ending in a carriage return is delivered; any other break leaves the framer idle
            // after it (shorter lines, stray bytes and runs of 24 or more all end in a reset).
            const unsigned mask = controlOrHighMask32(p + i);
            if (mask) {
                const unsigned at = static_cast<unsigned>(__builtin_ctz(mask));
                if (at >= 20 && at <= 23 && p[i + at] == CR) {
                    std::memcpy(FZIVBuffer, p + i, 24);
                    i += at + 1;
                    deliver(static_cast<int>(at));
                    // The line feed that usually follows resets an idle framer: nothing to do for it.
                    if (i < n && p[i] == '\n')
                        ++i;
                } else {
                    i += at + 1;
                    FZIVBuffer[0] = 0;
                }
                continue;
            }
        }
#endif
        const std::size_t run = findControlOrHigh(p + i, n - i);
        if (run > 0) {
            FZIVCount = appendRun(FZIVBuffer, FZIVCount, p + i, run, ZIVBufferSize);
            i += run;
        }
        if (i >= n)
            break;
        const unsigned char c = p[i++];
        if (c == CR && FZIVCount >= 20 && FZIVCount <= 23) {
            FZIVBuffer[FZIVCount] = static_cast<char>(c);
            deliver(FZIVCount);
        } else {
            FZIVCount = 0;
            FZIVBuffer[0] = 0;
        }
    }
}

void TTimingDecoder::runPacket(QObject *Sender, const char *p, std::size_t n, const TTimingEvents &events) {
    if (FPacketSize <= 0) {
        // Whole chunks; a negative size is outside the contract and is read as 0.
        if (n == 0)
            return;
        QByteArray packet(p, static_cast<qsizetype>(n));
        events.OnPacketReceived(Sender, packet);
        return;
    }
    FPacketBuffer.append(p, static_cast<qsizetype>(n));
    // The size is read again for every packet: a handler may change it, and the remainder stays.
    while (FPacketSize > 0 && FPacketBuffer.size() - FPacketHead >= FPacketSize) {
        QByteArray packet = FPacketBuffer.mid(FPacketHead, FPacketSize);
        FPacketHead += FPacketSize;
        if (!events.OnPacketReceived)
            break;
        events.OnPacketReceived(Sender, packet);
    }
    if (FPacketHead > 0) {
        FPacketBuffer.remove(0, FPacketHead);
        FPacketHead = 0;
    }
}

} // namespace vireth
