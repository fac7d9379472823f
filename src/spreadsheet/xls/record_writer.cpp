/*
 * Builds BIFF records as little-endian bytes. RecordBody gathers a body field by field, BiffStream
 * puts finished bodies into one growing buffer and cuts those that are too long, and
 * ContinuedRecord collects items and chooses the cuts itself, so that a reader can resume after
 * each. finish() must follow the last item, or the bytes still pending never reach the stream.
 */
#include "spreadsheet/xls/record_writer.h"

#include "platform/memory_hints.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vireth::xls {

RecordBody &RecordBody::u16(std::uint16_t v) {
    b_.push_back(std::uint8_t(v));
    b_.push_back(std::uint8_t(v >> 8));
    return *this;
}

RecordBody &RecordBody::u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b_.push_back(std::uint8_t(v >> (8 * i)));
    return *this;
}

RecordBody &RecordBody::f64(double v) {
    std::uint8_t bytes[8];
    putF64(bytes, v);
    b_.insert(b_.end(), bytes, bytes + 8);
    return *this;
}

std::uint8_t *putF64(std::uint8_t *p, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i)
        p[i] = std::uint8_t(bits >> (8 * i));
    return p + 8;
}

// Tries four forms in turn: integer, truncated double, then both again in hundredths. On false,
// *rk is untouched and the value needs a full double.
bool encodeRk(double v, std::uint32_t *rk) {
    if (!std::isfinite(v))
        return false;
    // Decoding the candidate and comparing bit patterns rejects every rounding. It also keeps the
    // sign of zero: -0.0 fails as an integer, which decodes to +0.0, but passes as the truncated
    // double 0x80000000.
    const auto exact = [v, rk](std::uint32_t r) {
        const double d = decodeRk(r);
        if (std::memcmp(&d, &v, sizeof d) != 0)
            return false;
        *rk = r;
        return true;
    };
    // A 30-bit signed integer, shifted left by the two flag bits.
    const auto integer = [](double x, std::uint32_t flags, std::uint32_t *r) {
        // The range is -2^29 to 2^29 - 1; checking it first keeps the cast below defined, even
        // when v * 100 has overflowed to infinity.
        if (!(x >= -536870912.0 && x <= 536870911.0))
            return false;
        *r = (std::uint32_t(std::int32_t(x)) << 2) | flags;
        return true;
    };
    // The top 30 bits of a double whose other bits are all zero.
    const auto truncated = [](double x, std::uint32_t flags, std::uint32_t *r) {
        std::uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        if ((bits & 0x00000003FFFFFFFFull) != 0)
            return false;
        *r = std::uint32_t(bits >> 32) | flags;
        return true;
    };
    std::uint32_t r;
    if (v == std::floor(v) && integer(v, 0x02, &r) && exact(r))
        return true;
    if (truncated(v, 0x00, &r) && exact(r))
        return true;
    // Hundredths: a time of 71.79 is 7179 / 100, though 71.79 * 100 is not quite 7179 in binary.
    const double scaled = std::round(v * 100.0);
    if (integer(scaled, 0x03, &r) && exact(r))
        return true;
    // Catches values such as 0.005: times 100 it is 0.5, no integer, but its double has only high
    // bits set, so 0x3FE00001 holds it.
    return truncated(v * 100.0, 0x01, &r) && exact(r);
}

RecordBody &RecordBody::bytes(const void *data, std::size_t n) {
    const auto *p = static_cast<const std::uint8_t *>(data);
    b_.insert(b_.end(), p, p + n);
    return *this;
}

RecordBody &RecordBody::zeros(std::size_t n) {
    b_.insert(b_.end(), n, 0);
    return *this;
}

// Overwrites two bytes already appended, for a field whose value is known only later; at + 1 must
// lie within the body.
void RecordBody::patchU16(std::size_t at, std::uint16_t v) {
    b_[at] = std::uint8_t(v);
    b_[at + 1] = std::uint8_t(v >> 8);
}

bool fitsLatin1(const QString &s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x100; });
}

RecordBody &RecordBody::string(const QString &s, bool longCount) {
    // The count is in UTF-16 units and is cut to its field, so the short form holds at most 255 of
    // them.
    if (longCount)
        u16(std::uint16_t(s.size()));
    else
        u8(std::uint8_t(s.size()));
    const bool narrow = fitsLatin1(s);
    u8(narrow ? 0x00 : 0x01);
    for (QChar c : s) {
        if (narrow)
            u8(std::uint8_t(c.unicode()));
        else
            u16(c.unicode());
    }
    return *this;
}

void BiffStream::record(std::uint16_t code, const std::uint8_t *data, std::size_t size) {
    std::size_t done = 0;
    // The body runs at least once, so an empty record still gets its header.
    do {
        const std::size_t n = std::min(size - done, MaxBiff8Body);
        std::uint8_t *p = appendRecord(done == 0 ? code : std::uint16_t(0x003C), n);
        if (n)
            std::memcpy(p, data + done, n);
        done += n;
    } while (done < size);
}

// Doubling keeps the number of reallocations low. atLeast counts the lead, while reserve() adds it
// again, hence the subtraction.
void BiffStream::grow(std::size_t atLeast) {
    reserve(std::max(atLeast, 2 * std::size_t(buf_.size()) + 4096) - lead_);
}

void BiffStream::reserve(std::size_t bytes) {
    if (lead_ + bytes <= std::size_t(buf_.size()))
        return;
    // Resizing leaves the new bytes unwritten, so untouched room takes no memory.
    buf_.resize(qsizetype(lead_ + bytes));
    // Resizing may move the buffer, so data_ has to be taken anew.
    data_ = reinterpret_cast<std::uint8_t *>(buf_.data());
    AdviseLargePages(data_ + used_, std::size_t(buf_.size()) - used_);
}

QByteArray BiffStream::takeBuffer() {
    buf_.resize(qsizetype(used_)); // keeps the allocation, and so the room reserved beyond
    QByteArray b = std::move(buf_);
    // The stream starts over with a zeroed lead of the same length and can be filled again.
    buf_ = QByteArray(qsizetype(lead_), '\0');
    data_ = reinterpret_cast<std::uint8_t *>(buf_.data());
    used_ = lead_;
    return b;
}

void ContinuedRecord::flush() {
    out_.record(first_ ? code_ : std::uint16_t(0x003C), cur_.data(), cur_.size());
    first_ = false;
    cur_.clear();
}

void ContinuedRecord::atom(const RecordBody &body) {
    // An atom moves whole into the next record rather than being split; the empty check avoids
    // writing a record with no body before it.
    if (cur_.size() + body.size() > MaxBiff8Body && !cur_.empty())
        flush();
    cur_.insert(cur_.end(), body.data(), body.data() + body.size());
}

ContinuedRecord::Position ContinuedRecord::string(const QString &s) {
    const bool narrow = fitsLatin1(s);
    const std::size_t charSize = narrow ? 1 : 2;
    // The header (count and flags) stays together with at least the first character.
    const std::size_t headerNeed = 3 + (s.isEmpty() ? 0 : charSize);
    if (cur_.size() + headerNeed > MaxBiff8Body)
        flush();
    // Taken after the flush above, which would shift both offsets. The first counts from the
    // stream's start, the second from the current record's header; the 4 is that header, not yet
    // written. With 20 bytes pending, the second is 24.
    const Position at{out_.size() + 4 + cur_.size(), 4 + cur_.size()};
    const std::uint8_t flags = narrow ? 0x00 : 0x01;
    cur_.push_back(std::uint8_t(s.size()));
    cur_.push_back(std::uint8_t(s.size() >> 8));
    cur_.push_back(flags);
    for (QChar c : s) {
        // Testing for a whole character keeps the two bytes of a wide one in the same record.
        if (cur_.size() + charSize > MaxBiff8Body) {
            flush();
            cur_.push_back(flags); // a continued string repeats its flag byte
        }
        cur_.push_back(std::uint8_t(c.unicode()));
        if (!narrow)
            cur_.push_back(std::uint8_t(c.unicode() >> 8));
    }
    return at;
}

void ContinuedRecord::finish() {
    if (finished_)
        return;
    finished_ = true;
    // With nothing ever added, first_ still forces out one empty record.
    if (first_ || !cur_.empty())
        flush();
}

} // namespace vireth::xls
