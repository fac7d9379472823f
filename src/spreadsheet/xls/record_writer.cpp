#include "spreadsheet/xls/record_writer.h"

#include <algorithm>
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
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i)
        b_.push_back(std::uint8_t(bits >> (8 * i)));
    return *this;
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

void RecordBody::patchU16(std::size_t at, std::uint16_t v) {
    b_[at] = std::uint8_t(v);
    b_[at + 1] = std::uint8_t(v >> 8);
}

bool fitsLatin1(const QString &s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x100; });
}

RecordBody &RecordBody::string(const QString &s, bool longCount) {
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
    do {
        const std::size_t n = std::min(size - done, MaxBiff8Body);
        const std::uint16_t c = done == 0 ? code : 0x003C;
        const std::uint8_t header[4] = {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(n),
                                        std::uint8_t(n >> 8)};
        out_.insert(out_.end(), header, header + 4);
        out_.insert(out_.end(), data + done, data + done + n);
        done += n;
    } while (done < size);
}

void BiffStream::patchU32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out_[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

void ContinuedRecord::flush() {
    out_.record(first_ ? code_ : std::uint16_t(0x003C), cur_.data(), cur_.size());
    first_ = false;
    cur_.clear();
}

void ContinuedRecord::atom(const RecordBody &body) {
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
    const Position at{out_.size() + 4 + cur_.size(), 4 + cur_.size()};
    const std::uint8_t flags = narrow ? 0x00 : 0x01;
    cur_.push_back(std::uint8_t(s.size()));
    cur_.push_back(std::uint8_t(s.size() >> 8));
    cur_.push_back(flags);
    for (QChar c : s) {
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
    if (first_ || !cur_.empty())
        flush();
}

} // namespace vireth::xls
