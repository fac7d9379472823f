#pragma once
// RecordReader walks the records of a BIFF stream held in memory. Every read is bounds-checked: a record
// whose length runs past the end of the stream ends the walk and marks the stream damaged.
//
// The CONTINUE records that follow a record are collected with it: segments() lists the record's body
// and each CONTINUE body, for readers of strings (a string continued in a CONTINUE record repeats its
// flag byte there, so the pieces must not be glued together blindly). For a small whitelist of records
// whose CONTINUE simply carries more bytes, data() gives the glued body. The views stay valid until the
// next call of next().

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vireth::xls {

using Bytes = std::span<const std::uint8_t>;

inline std::uint16_t u16(Bytes b, std::size_t at) {
    return std::uint16_t(b[at] | (b[at + 1] << 8));
}
inline std::uint32_t u32(Bytes b, std::size_t at) {
    return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
           (std::uint32_t(b[at + 3]) << 24);
}
double f64(Bytes b, std::size_t at);
// The number an RK field holds (Excel's 4-byte number form).
double decodeRk(std::uint32_t rk);

class RecordReader {
public:
    // The longest record body a BIFF8 writer produces is 8,224 bytes; allow some slack for odd
    // writers but refuse the absurd.
    static constexpr std::size_t MaxRecordLength = 8228;

    explicit RecordReader(Bytes stream, std::size_t start = 0) : stream_(stream), pos_(start) {}

    // Reads the next record with its CONTINUE records. False at the end of the stream or when the stream
    // is damaged (damaged() tells which).
    bool next();
    // The code of the record after the current one, or -1 when there is none.
    int peekCode() const;
    void seek(std::size_t offset);

    std::uint16_t code() const { return code_; }
    std::size_t offset() const { return offset_; } // stream offset of the current record's header
    std::size_t position() const { return pos_; }  // offset of the next record
    Bytes data() const { return data_; }
    std::size_t size() const { return data_.size(); }
    const std::vector<Bytes> &segments() const { return segments_; }
    bool damaged() const { return damaged_; }

private:
    Bytes stream_;
    std::size_t pos_ = 0;
    std::size_t offset_ = 0;
    std::uint16_t code_ = 0;
    Bytes data_;
    std::vector<Bytes> segments_;
    std::vector<std::uint8_t> merged_;
    bool damaged_ = false;
};

} // namespace vireth::xls
