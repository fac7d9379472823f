/*
 * Feeds one byte stream to TTimingDecoder and to a plain reference reading side by side, and
 * returns the first disagreement as text. CheckDecoder takes the assigned events, the packet size
 * and the cut lengths from the front of the input, then hands each chunk first to the decoder and
 * then to Reference. Both sides turn events into text with the same Format functions. Counts are
 * checked after each chunk, while the event lists are compared per kind once the stream has ended.
 */
#include "decoder_check.h"

#include "timing_link/timing_decoder.h"
#include "timing_link/timing_event_format.h"

#include <QByteArray>
#include <QList>

#include <cstring>

namespace vireth::fuzz {

namespace {

// The field tables of the two fixed-column lines, read position by position as they are written down:
// the check must not share its decoding with the code under test. n counts the characters before the
// carriage return; a position at the carriage return or beyond reads as that return or as NUL.
struct LineReader {
    const char *line;
    int n;
    unsigned char at(int pos) const {
        if (pos < n)
            return static_cast<unsigned char>(line[pos]);
        return pos == n ? 13 : 0;
    }
    // A validated display-board digit: its value inside '0'..hi, else 0.
    int64_t digit(int pos, char hi) const {
        const unsigned char c = at(pos);
        return c >= '0' && c <= static_cast<unsigned char>(hi) ? c - '0' : 0;
    }
    bool isDigit(int pos) const { return at(pos) >= '0' && at(pos) <= '9'; }
    // A timer-backup position: (code - 48), whatever the character.
    int64_t raw(int pos) const { return int64_t(at(pos)) - 48; }
};

// The sum is built in 64 bits and cut to its low 32 here, because raw() values can push it past
// int32_t, where signed overflow is undefined. A tens-of-hours digit of 6 gives 2160000000, which
// wraps to -2134967296.
int32_t wrap32(int64_t sum) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(sum)));
}

TZIVLine referenceZiv(const char *text, int n) {
    const LineReader r{text, n};
    TZIVLine l;
    // The letter alone does not make an address: the separator before the decimals must also have
    // moved from position 16 to 17. The number, mode and time positions then shift by one through
    // o.
    const bool addressed = r.at(0) >= 'A' && r.at(0) <= 'L' && (r.at(17) == '.' || r.at(17) == ' ');
    const int o = addressed ? 1 : 0;
    l.Address = addressed ? static_cast<char>(r.at(0)) : ' ';
    l.StartNumber = wrap32(r.digit(o + 0, '9') * 100 + r.digit(o + 1, '9') * 10 + r.digit(o + 2, '9'));
    l.Mode = static_cast<char>(r.at(o + 3));
    // Time counts ten-thousandths of a second: 12:34:56.789 gives 432000000 + 20400000 + 560000 +
    // 7890 = 452967890. A tens digit above its limit counts as 0 and does not reject the line.
    l.Time = wrap32(r.digit(o + 8, '2') * 360000000 + r.digit(o + 9, '9') * 36000000 +
                    r.digit(o + 11, '5') * 6000000 + r.digit(o + 12, '9') * 600000 +
                    r.digit(o + 14, '5') * 100000 + r.digit(o + 15, '9') * 10000 +
                    r.digit(o + 17, '9') * 1000 + r.digit(o + 18, '9') * 100 + r.digit(o + 19, '9') * 10);
    // An addressed line has a place only at 23 characters, and non-digits there count as 0.
    // Without an address the last place position must hold a digit, or the place is -1; a blank
    // before it counts as 0, so a blank and 7 give 7.
    if (addressed) {
        l.Place = n == 23 ? int32_t(r.digit(21, '9') * 10 + r.digit(22, '9')) : -1;
    } else if (n == 21) {
        l.Place = r.isDigit(20) ? r.at(20) - '0' : -1;
    } else if (n == 22 || n == 23) {
        l.Place = r.isDigit(21) ? int32_t(r.digit(20, '9') * 10 + (r.at(21) - '0')) : -1;
    } else {
        l.Place = -1;
    }
    return l;
}

TDulvikLine referenceDulvik(const char *text, int n) {
    const LineReader r{text, n};
    TDulvikLine l;
    l.Info = static_cast<char>(r.at(0));
    l.StartNumber = wrap32(r.raw(1) * 1000 + r.raw(2) * 100 + r.raw(3) * 10 + r.raw(4));
    l.Channel = wrap32(r.raw(7));
    l.Mode = static_cast<char>(r.at(8));
    // A blank must be caught before raw(), which would make it -16 and take 160 or 16 units off
    // the time. The other positions have no such guard.
    const int64_t thousandths = r.at(21) == ' ' ? 0 : r.raw(21) * 10;
    const int64_t tenThousandths = r.at(22) == ' ' ? 0 : r.raw(22);
    l.Time = wrap32(r.raw(10) * 360000000 + r.raw(11) * 36000000 + r.raw(13) * 6000000 + r.raw(14) * 600000 +
                    r.raw(16) * 100000 + r.raw(17) * 10000 + r.raw(19) * 1000 + r.raw(20) * 100 +
                    thousandths + tenThousandths);
    return l;
}

// The framing rules read one byte at a time, as plainly as they can be written.
struct Reference {
    QByteArray string;
    int stringCount = 0;
    // Holds the longest accepted line, 30 bytes with its carriage return, and the closing NUL. The
    // 31st byte of an overlong line still fits before the count is reset.
    char dulvik[31] = {};
    int dulvikCount = 0;
    char ziv[25] = {};
    int zivCount = 0;
    QByteArray packet;
    int packetSize = 0;
    bool onString = false, onDulvik = false, onZiv = false, onPacket = false;
    QList<QByteArray> strings, dulviks, zivs, packets;

    void feed(const QByteArray &chunk) {
        if (onString)
            for (char ch : chunk) {
                const auto c = static_cast<unsigned char>(ch);
                string.append(ch);
                ++stringCount;
                // A carriage return that comes too early stays in the string and counting goes on,
                // so the bytes CR, A, CR give one string of three. Byte 35 or a byte above 122
                // drops everything collected, itself included.
                if (c == 13 && stringCount >= 3 && stringCount <= 34) {
                    strings << FormatStringEvent(string);
                    stringCount = 0;
                    string.clear();
                } else if (stringCount >= 35 || c > 122) {
                    stringCount = 0;
                    string.clear();
                }
            }
        if (onDulvik)
            for (char ch : chunk) {
                const auto c = static_cast<unsigned char>(ch);
                dulvik[dulvikCount++] = ch;
                // Unlike in a string, a carriage return at a wrong length drops the line, since it
                // falls under c < 32 below. That test also keeps NUL out of a delivered line.
                if (c == 13 && dulvikCount >= 27 && dulvikCount <= 30) {
                    dulvik[dulvikCount] = 0;
                    const TDulvikLine l = referenceDulvik(dulvik, dulvikCount - 1);
                    dulviks << FormatDulvikEvent(l.Info, l.StartNumber, l.Channel, l.Mode, l.Time, dulvik);
                    dulvikCount = 0;
                } else if (dulvikCount >= 31 || c > 122 || c < 32) {
                    dulvikCount = 0;
                }
            }
        if (onZiv)
            for (char ch : chunk) {
                const auto c = static_cast<unsigned char>(ch);
                ziv[zivCount++] = ch;
                if (c == 13 && zivCount >= 21 && zivCount <= 24) {
                    ziv[zivCount] = 0;
                    const TZIVLine l = referenceZiv(ziv, zivCount - 1);
                    zivs << FormatZIVEvent(l.Address, l.StartNumber, l.Mode, l.Time, l.Place, ziv);
                    zivCount = 0;
                } else if (zivCount >= 25 || c > 122 || c < 32) {
                    zivCount = 0;
                }
            }
        if (onPacket) {
            // Without a positive size each non-empty chunk is a packet, so the cuts decide the
            // result. With one, bytes are gathered across chunks: size 4 and chunks of 3 and 6
            // bytes give two packets and leave one byte.
            if (packetSize <= 0) {
                if (!chunk.isEmpty())
                    packets << FormatPacketEvent(chunk);
            } else {
                packet += chunk;
                while (packet.size() >= packetSize) {
                    packets << FormatPacketEvent(packet.left(packetSize));
                    packet.remove(0, packetSize);
                }
            }
        }
    }
};

} // namespace

std::string CheckDecoder(const uint8_t *data, std::size_t size) {
    if (size < 2)
        return {};
    const uint8_t config = data[0];
    // The remainder keeps the sign, so sizes run from -39 to 39: byte 100 gives 20, while byte 200
    // is read as -56 and gives -16.
    const int packetSize = static_cast<int8_t>(data[1]) % 40;
    data += 2;
    size -= 2;

    Reference ref;
    ref.onString = config & 1;
    ref.onDulvik = config & 2;
    ref.onZiv = config & 4;
    ref.onPacket = config & 8;
    ref.packetSize = packetSize;

    TTimingDecoder decoder;
    decoder.SetPacketSize(packetSize);
    TTimingEvents events;
    QList<QByteArray> strings, dulviks, zivs, packets;
    std::string fault;
    auto note = [&](const std::string &what) {
        if (fault.empty())
            fault = what;
    };
    if (ref.onString)
        events.OnStringReceived = [&](QObject *, QByteArray &buffer) {
            if (buffer.size() < 3 || buffer.size() > 34 || !buffer.endsWith('\r'))
                note("string event of a wrong length");
            strings << FormatStringEvent(buffer);
        };
    if (ref.onDulvik)
        events.OnDulvikBackupReceived = [&](QObject *, char Info, int32_t StartNumber, int32_t Channel,
                                            char Mode, int32_t Time, const char *DulvikString) {
            const std::size_t n = std::strlen(DulvikString);
            if (n < 27 || n > 30 || DulvikString[n - 1] != '\r')
                note("timer-backup line of a wrong length");
            dulviks << FormatDulvikEvent(Info, StartNumber, Channel, Mode, Time, DulvikString);
        };
    if (ref.onZiv)
        events.OnZIVReceived = [&](QObject *, char Address, int32_t StartNumber, char Mode, int32_t Time,
                                   int32_t Place, const char *ZIVString) {
            const std::size_t n = std::strlen(ZIVString);
            if (n < 21 || n > 24 || ZIVString[n - 1] != '\r')
                note("display-board line of a wrong length");
            zivs << FormatZIVEvent(Address, StartNumber, Mode, Time, Place, ZIVString);
        };
    if (ref.onPacket)
        events.OnPacketReceived = [&](QObject *, QByteArray &buffer) {
            if (packetSize > 0 && buffer.size() != packetSize)
                note("packet of a wrong size");
            packets << FormatPacketEvent(buffer);
        };

    // The stream starts after a separator; the bytes before it give the chunk lengths.
    std::size_t cutsEnd = 0;
    // At most 64 lengths are taken, and the byte after them is skipped whatever its value. If the
    // input ends before a separator, all of it is one chunk. Lengths 3, 0, 5 and a stream of 10
    // bytes give chunks of 3, 0, 5 and 2.
    while (cutsEnd < size && cutsEnd < 64 && data[cutsEnd] != 0xff)
        ++cutsEnd;
    const uint8_t *cuts = data;
    const std::size_t cutCount = cutsEnd < size ? cutsEnd : 0;
    const std::size_t start = cutsEnd < size ? cutsEnd + 1 : 0;
    const char *stream = reinterpret_cast<const char *>(data + start);
    const std::size_t length = size - start;

    std::size_t at = 0;
    std::size_t emptyRun = 0;
    for (std::size_t k = 0; at < length; ++k) {
        const std::size_t want = cutCount ? cuts[k % cutCount] : length;
        const std::size_t n = std::min(want, length - at);
        // A view of the input, not a copy: the stream outlives every use of the chunk.
        const QByteArray chunk = QByteArray::fromRawData(stream + at, static_cast<qsizetype>(n));
        decoder.Feed(nullptr, chunk, events);
        ref.feed(chunk);
        at += n;
        // A line is delivered or dropped at the latest when its buffer is full, so between chunks
        // a count must be below the size, not equal to it.
        if (decoder.ZIVCount() < 0 || decoder.ZIVCount() >= TTimingDecoder::ZIVBufferSize)
            note("display-board count outside its buffer");
        if (decoder.DulvikCount() < 0 || decoder.DulvikCount() >= TTimingDecoder::DulvikBufferSize)
            note("timer-backup count outside its buffer");
        if (decoder.StringCount() < 0 || decoder.StringCount() >= TTimingDecoder::StringLimit ||
            decoder.StringBuffer().size() != decoder.StringCount())
            note("string count outside its limit");
        if (packetSize > 0 && decoder.PendingPacketBytes().size() >= packetSize)
            note("a whole packet left undelivered");
        // Empty chunks are fed too, but a cut list of nothing but zeros must end.
        emptyRun = n == 0 ? emptyRun + 1 : 0;
        // A list with a nonzero length yields fewer empty chunks in a row than it has entries, so
        // a longer run proves that at would never advance.
        if (emptyRun > cutCount)
            break;
    }
    // For an event that is not assigned the reference count stays 0, so the decoder must not have
    // collected bytes for it either.
    if (ref.zivCount != decoder.ZIVCount() || ref.dulvikCount != decoder.DulvikCount() ||
        ref.stringCount != decoder.StringCount())
        note("framer state differs from the byte-at-a-time reading");
    if (strings != ref.strings)
        note("string events differ from the byte-at-a-time reading");
    if (dulviks != ref.dulviks)
        note("timer-backup events differ from the byte-at-a-time reading");
    if (zivs != ref.zivs)
        note("display-board events differ from the byte-at-a-time reading");
    if (packets != ref.packets)
        note("packets differ from the byte-at-a-time reading");
    return fault;
}

} // namespace vireth::fuzz
