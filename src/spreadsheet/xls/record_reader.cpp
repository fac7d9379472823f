/*
 * Walks a BIFF stream held in memory and decodes the numbers its records hold. next() checks a
 * header against the stream before taking views of the body, then gathers the CONTINUE records
 * behind it, so the position rests on the following record. A header that fails the check sets a
 * flag that stops the walk until seek() clears it.
 */
#include "spreadsheet/xls/record_reader.h"

#include "spreadsheet/xls/biff_records.h"

#include <cstring>

namespace vireth::xls {

double f64(Bytes b, std::size_t at) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | b[at + std::size_t(i)];
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

double decodeRk(std::uint32_t rk) {
    double d;
    // Bit 1 picks a signed integer in the upper 30 bits, otherwise they are the top of a double;
    // bit 0 divides by 100. 0x702F has both bits set: 28719 >> 2 is 7179, giving 71.79.
    if (rk & 0x02) {
        d = double(std::int32_t(rk) >> 2);
    } else {
        const std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&d, &bits, sizeof d);
    }
    if (rk & 0x01)
        d /= 100.0;
    return d;
}

namespace {

// Records whose CONTINUE carries nothing but more bytes of the same structure.
bool mergesContinue(std::uint16_t code) {
    switch (code) {
    case rec::Formula:
    case rec::Array:
    case rec::ShrFmla:
    case rec::Name:
    case rec::Palette:
        return true;
    default:
        return false;
    }
}

} // namespace

int RecordReader::peekCode() const {
    // Only room for a header is checked, not the length, so next() may still refuse the record
    // whose code this returns.
    if (pos_ + 4 > stream_.size())
        return -1;
    return u16(stream_, pos_);
}

void RecordReader::seek(std::size_t offset) {
    pos_ = offset;
    damaged_ = false;
}

bool RecordReader::next() {
    segments_.clear();
    data_ = {};
    // One to three leftover bytes, too few for a header, end the walk without counting as damage.
    if (damaged_ || pos_ + 4 > stream_.size())
        return false;
    auto header = [&](std::size_t at, std::uint16_t &code, std::size_t &len) {
        code = u16(stream_, at);
        len = u16(stream_, at + 2);
        return len <= MaxRecordLength && at + 4 + len <= stream_.size();
    };
    std::size_t len = 0;
    if (!header(pos_, code_, len)) {
        damaged_ = true;
        return false;
    }
    offset_ = pos_;
    segments_.push_back(stream_.subspan(pos_ + 4, len));
    pos_ += 4 + len;
    // Collect the CONTINUE records that belong to this one.
    while (pos_ + 4 <= stream_.size() && u16(stream_, pos_) == rec::Continue) {
        std::uint16_t c;
        std::size_t clen;
        if (!header(pos_, c, clen))
            break; // the damaged CONTINUE is reported by the next call
        segments_.push_back(stream_.subspan(pos_ + 4, clen));
        pos_ += 4 + clen;
    }
    if (segments_.size() > 1 && mergesContinue(code_)) {
        merged_.clear();
        for (Bytes s : segments_)
            merged_.insert(merged_.end(), s.begin(), s.end());
        data_ = Bytes(merged_.data(), merged_.size());
    } else {
        data_ = segments_.front();
    }
    return true;
}

} // namespace vireth::xls
