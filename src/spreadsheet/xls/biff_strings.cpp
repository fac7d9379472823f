/*
 * Turns the bytes of BIFF records into numbers and text. SegmentCursor treats a list of byte
 * segments as one stream: its integer reads and skips step over segment borders, while character
 * data needs its own border handling because the width can change there. The first failed integer
 * read or skip latches failed_, so callers can read several fields and test once. CodePageDecoder
 * handles 8-bit text separately, building its converter on first use.
 */
#include "spreadsheet/xls/biff_strings.h"

namespace vireth::xls {

// Only the address of segments is kept, so the vector must outlive the cursor.
SegmentCursor::SegmentCursor(const std::vector<Bytes> &segments, std::size_t start)
    : segs_(&segments), pos_(start) {}

SegmentCursor::SegmentCursor(Bytes single, std::size_t start) : own_{single}, segs_(&own_), pos_(start) {}

bool SegmentCursor::ensure() {
    if (failed_)
        return false;
    while (seg_ < segs_->size() && pos_ >= (*segs_)[seg_].size()) {
        if (seg_ + 1 >= segs_->size())
            return false;
        // The excess carries over: position 12 in a 10-byte segment becomes position 2 in the
        // next, which also lets start lie beyond the first segment.
        pos_ -= (*segs_)[seg_].size();
        ++seg_;
    }
    return seg_ < segs_->size();
}

std::size_t SegmentCursor::remainingInSegment() const {
    if (seg_ >= segs_->size() || pos_ >= (*segs_)[seg_].size())
        return 0;
    return (*segs_)[seg_].size() - pos_;
}

// Not const, since looking for more data may move to a later segment; also true once a read has
// failed.
bool SegmentCursor::atEnd() {
    return !ensure();
}

std::uint8_t SegmentCursor::u8() {
    if (!ensure()) {
        failed_ = true;
        return 0;
    }
    return (*segs_)[seg_][pos_++];
}

std::uint16_t SegmentCursor::u16() {
    // The low byte is read in its own statement because the operands of | have no fixed evaluation
    // order.
    const std::uint16_t lo = u8();
    return std::uint16_t(lo | (u8() << 8));
}

std::uint32_t SegmentCursor::u32() {
    const std::uint32_t lo = u16();
    return lo | (std::uint32_t(u16()) << 16);
}

void SegmentCursor::skip(std::size_t n) {
    while (n > 0 && !failed_) {
        if (!ensure()) {
            failed_ = true;
            return;
        }
        const std::size_t step = std::min(n, remainingInSegment());
        pos_ += step;
        n -= step;
    }
}

// Count is in UTF-16 units, so a surrogate pair takes two. Returning nullopt here does not set
// failed_, and the position may already have moved.
std::optional<QString> SegmentCursor::unicodeChars(std::size_t count, std::uint8_t flags) {
    QString out;
    // Never trust a count beyond what the segments can hold.
    std::size_t available = remainingInSegment();
    for (std::size_t i = seg_ + 1; i < segs_->size(); ++i)
        available += (*segs_)[i].size();
    if (count > available)
        return std::nullopt;
    out.reserve(qsizetype(count));
    bool wide = flags & 0x01;
    while (out.size() < qsizetype(count)) {
        if (remainingInSegment() == 0) {
            // The string goes on in the next CONTINUE, which starts with a fresh flag byte.
            if (seg_ + 1 >= segs_->size())
                return std::nullopt;
            ++seg_;
            pos_ = 0;
            // An empty segment has no flag byte, so the width stays unchanged until the next one.
            if ((*segs_)[seg_].empty())
                continue;
            wide = (*segs_)[seg_][pos_++] & 0x01;
            continue;
        }
        const Bytes s = (*segs_)[seg_];
        if (wide) {
            if (pos_ + 2 > s.size())
                return std::nullopt; // a character split across records: damaged
            out.append(QChar(char16_t(s[pos_] | (s[pos_ + 1] << 8))));
            pos_ += 2;
        } else {
            out.append(QChar(char16_t(s[pos_])));
            pos_ += 1;
        }
    }
    return out;
}

std::optional<QString> SegmentCursor::unicodeString(bool longCount) {
    const std::size_t count = longCount ? u16() : u8();
    const std::uint8_t flags = u8();
    if (failed_)
        return std::nullopt;
    // The optional sizes precede the characters, but their data follows: flags 0x0C mean a 16-bit
    // run count, a 32-bit byte size, then the text.
    std::size_t runs = 0, phonetic = 0;
    if (flags & 0x08)
        runs = u16();
    if (flags & 0x04)
        phonetic = u32();
    if (failed_)
        return std::nullopt;
    auto text = unicodeChars(count, flags);
    if (!text)
        return std::nullopt;
    // Formatting runs and the phonetic block continue without flag bytes.
    skip(runs * 4);
    skip(phonetic);
    if (failed_)
        return std::nullopt;
    return text;
}

int windowsCodePage(int codepage) {
    switch (codepage) {
    case 367: // Excel's ASCII
        return 20127;
    case 32768: // Excel's Mac Roman
        return 10000;
    case 32769: // Excel's "ANSI Latin I"
        return 1252;
    default:
        return codepage;
    }
}

void CodePageDecoder::setCodePage(int codepage) {
    codepage_ = codepage;
    // Drops the converter of the previous page, so the next decode builds one for the new value.
    text_.reset();
}

QString CodePageDecoder::decode(Bytes bytes) {
    const auto *chars = reinterpret_cast<const char *>(bytes.data());
    const QByteArrayView view(chars, qsizetype(bytes.size()));
    if (codepage_ == 1200) // a BIFF7 stream claiming UTF-16 still holds 8-bit text
        return QString::fromLatin1(view);
    if (!text_) {
        text_ = std::make_unique<CodePageText>(windowsCodePage(codepage_));
        if (!text_->known())
            text_ = std::make_unique<CodePageText>(1252);
    }
    if (!text_->known()) // not even Windows-1252 on this system
        return QString::fromLatin1(view);
    return text_->decode(view);
}

} // namespace vireth::xls
