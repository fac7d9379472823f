#pragma once
// Reading the strings of BIFF records: BIFF8 Unicode strings (compressed Latin-1 or UTF-16, optional
// rich-text runs and phonetic block) that may run across CONTINUE records, and the byte strings of
// BIFF2-7 in the workbook's code page.

#include "spreadsheet/xls/record_reader.h"

#include "platform/code_page_text.h"

#include <QString>

#include <memory>
#include <optional>

namespace vireth::xls {

// A read position over a record and its CONTINUE bodies. Reads never pass the end; a failed read sets
// failed() and returns zero.
class SegmentCursor {
public:
    explicit SegmentCursor(const std::vector<Bytes> &segments, std::size_t start = 0);
    explicit SegmentCursor(Bytes single, std::size_t start = 0);

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    void skip(std::size_t n); // may cross segment boundaries
    bool atEnd();
    bool failed() const { return failed_; }
    std::size_t remainingInSegment() const;

    // A BIFF8 Unicode string: character count (16 or 8 bit), flags, runs, phonetic data, characters.
    // A string that continues in the next segment restarts with a new flag byte there.
    std::optional<QString> unicodeString(bool longCount = true);
    // Characters of a known count and flag byte (for records that keep the count elsewhere).
    std::optional<QString> unicodeChars(std::size_t count, std::uint8_t flags);

private:
    bool ensure(); // moves to the next non-empty segment when the current one is exhausted
    std::vector<Bytes> own_;
    const std::vector<Bytes> *segs_;
    std::size_t seg_ = 0;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

// Decodes byte strings of BIFF2-7 files according to their CODEPAGE record. Its values are Windows code
// page numbers but for a few of Excel's own; an unknown one reads as Windows-1252.
class CodePageDecoder {
public:
    void setCodePage(int codepage);
    QString decode(Bytes bytes);

private:
    int codepage_ = 1252;
    std::unique_ptr<CodePageText> text_; // made on the first string, for codepage_
};

// The Windows code page that a CODEPAGE record's value stands for.
int windowsCodePage(int codepage);

} // namespace vireth::xls
