#pragma once
// The record layer of the BIFF8 writer: record bodies built field by field, records longer than BIFF8
// allows split into CONTINUE records, and strings split between characters with their flag byte
// repeated at the start of each CONTINUE, as readers of BIFF8 expect.

#include "spreadsheet/xls/record_reader.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vireth::xls {

// The longest record body BIFF8 allows.
constexpr std::size_t MaxBiff8Body = 8224;

class RecordBody {
public:
    RecordBody &u8(std::uint8_t v) {
        b_.push_back(v);
        return *this;
    }
    RecordBody &u16(std::uint16_t v);
    RecordBody &u32(std::uint32_t v);
    RecordBody &f64(double v);
    RecordBody &bytes(const void *data, std::size_t n);
    RecordBody &zeros(std::size_t n);
    // A BIFF8 string in one piece: count (8 or 16 bit), flag byte, characters (Latin-1 when possible).
    RecordBody &string(const QString &s, bool longCount);
    void clear() { b_.clear(); }
    std::size_t size() const { return b_.size(); }
    const std::uint8_t *data() const { return b_.data(); }
    void patchU16(std::size_t at, std::uint16_t v);

private:
    std::vector<std::uint8_t> b_;
};

// True when every character fits into one byte (the compressed form of BIFF8 strings).
bool fitsLatin1(const QString &s);

// Little-endian fields written at p; each returns the position after the field.
inline std::uint8_t *putU16(std::uint8_t *p, std::uint16_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    return p + 2;
}
inline std::uint8_t *putU32(std::uint8_t *p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
    return p + 4;
}
std::uint8_t *putF64(std::uint8_t *p, double v);

// The RK form of a number (Excel's 4-byte number), when it gives back exactly the same double: a 30-bit
// integer, hundredths of one, or the top 30 bits of the double, each possibly divided by 100.
bool encodeRk(double v, std::uint32_t *rk);

// The records of a BIFF stream, appended to one buffer. The buffer may start with bytes reserved for a
// container header (see ole_container.h), so that the finished file is completed in the same buffer
// instead of being copied around the stream; offsets and sizes here count from the stream's start.
class BiffStream {
public:
    BiffStream() = default;
    explicit BiffStream(std::size_t leadingBytes) : lead_(leadingBytes), used_(leadingBytes) {
        buf_ = QByteArray(qsizetype(leadingBytes), '\0');
        data_ = reinterpret_cast<std::uint8_t *>(buf_.data());
    }

    // Appends a record; a body longer than MaxBiff8Body continues in CONTINUE records.
    void record(std::uint16_t code, const RecordBody &body) { record(code, body.data(), body.size()); }
    void record(std::uint16_t code, const std::uint8_t *data, std::size_t size);
    // Appends the header of a record whose body of size bytes (at most MaxBiff8Body) the caller then
    // writes in place at the returned position, before anything else is appended. The body's bytes are
    // left uninitialised: the caller writes every one of them.
    std::uint8_t *appendRecord(std::uint16_t code, std::size_t size) {
        const std::size_t end = used_ + 4 + size;
        if (end > std::size_t(buf_.size()))
            grow(end);
        std::uint8_t *p = data_ + used_;
        used_ = end;
        putU16(p, code);
        putU16(p + 2, std::uint16_t(size));
        return p + 4;
    }
    // Room for bytes more of stream; pages of it never written cost no memory.
    void reserve(std::size_t bytes);
    void patchU32(std::size_t at, std::uint32_t v) { putU32(data_ + lead_ + at, v); }
    std::size_t size() const { return used_ - lead_; }
    Bytes view() const { return Bytes(data_ + lead_, size()); }
    std::vector<std::uint8_t> bytes() const { return {view().begin(), view().end()}; }
    // The whole buffer, the leading bytes included; the stream is empty afterwards.
    QByteArray takeBuffer();

private:
    void grow(std::size_t atLeast);
    // The buffer's size is its room; used_ counts the bytes written, the leading ones included.
    std::size_t lead_ = 0;
    std::size_t used_ = 0;
    QByteArray buf_;
    std::uint8_t *data_ = nullptr;
};

// Builds one record that may run over into CONTINUE records, for records made of many strings (SST)
// or of one long string (STRING, LABEL). Pieces are appended; atoms are never split, strings only
// between characters.
class ContinuedRecord {
public:
    ContinuedRecord(BiffStream &out, std::uint16_t code) : out_(out), code_(code) {}
    ~ContinuedRecord() { finish(); }
    ContinuedRecord(const ContinuedRecord &) = delete;
    ContinuedRecord &operator=(const ContinuedRecord &) = delete;

    void atom(const RecordBody &body);
    // Writes a string (16-bit count) and returns where it started: the stream offset of its first
    // byte and its offset within the current record including the record header.
    struct Position {
        std::size_t streamOffset;
        std::size_t recordOffset;
    };
    Position string(const QString &s);
    void finish();

private:
    void flush();
    BiffStream &out_;
    std::uint16_t code_;
    bool first_ = true;
    bool finished_ = false;
    std::vector<std::uint8_t> cur_;
};

} // namespace vireth::xls
