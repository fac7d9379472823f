// The record layer: exact bytes of written records, CONTINUE splitting of strings, back-patched sheet
// offsets, and the reader's checks on hand-made streams.

#include "spreadsheet/xls/biff_records.h"
#include "spreadsheet/xls/biff_strings.h"
#include "spreadsheet/xls/record_reader.h"
#include "spreadsheet/xls/record_writer.h"
#include "spreadsheet/xls/workbook_dump.h"
#include "spreadsheet/xls/xls_reader.h"
#include "spreadsheet/xls/xls_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

using namespace vireth;
using namespace vireth::xls;

namespace {

// Wraps the vector's storage by pointer and length. Several tests pass a temporary vector, which
// lives only to the end of the full expression, so use the result within that expression or keep
// the vector in a variable, as the tests that look at the stream more than once do.
Bytes view(const std::vector<std::uint8_t> &v) {
    return Bytes(v.data(), v.size());
}

TEST(XlsRecordWriter, WorkbookStreamStartsWithABiff8GlobalsBof) {
    const std::vector<std::uint8_t> stream = buildWorkbookStream(Workbook{});
    const std::vector<std::uint8_t> expected = {0x09, 0x08, 0x10, 0x00, 0x00, 0x06, 0x05, 0x00, 0xBB, 0x0D,
                                                0xCC, 0x07, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00};
    // Asserted, not just expected: begin() + 20 below would run past the end of a shorter stream.
    // The 20 bytes are the 4-byte record header and its 16-byte body.
    ASSERT_GE(stream.size(), expected.size());
    EXPECT_EQ(std::vector<std::uint8_t>(stream.begin(), stream.begin() + 20), expected);
}

TEST(XlsRecordWriter, LongRecordsContinueInContinueRecords) {
    BiffStream out;
    RecordBody body;
    // Ten bytes more than one record body may hold, so the smallest useful overflow: one full
    // record and one CONTINUE with a body of 10.
    body.zeros(MaxBiff8Body + 10);
    out.record(0x00EC, body);
    const auto &b = out.bytes();
    ASSERT_EQ(b.size(), 4 + MaxBiff8Body + 4 + 10);
    EXPECT_EQ(u16(view(b), 0), 0x00EC);
    EXPECT_EQ(u16(view(b), 2), MaxBiff8Body);
    // The second header starts right after the first header and its full body, at 4 +
    // MaxBiff8Body. Its length field follows two bytes later, hence the 6 in the next check.
    EXPECT_EQ(u16(view(b), 4 + MaxBiff8Body), rec::Continue);
    EXPECT_EQ(u16(view(b), 6 + MaxBiff8Body), 10);
}

// A string split over CONTINUE records: the header stays in the first record, each CONTINUE starts with
// the string's flag byte again, and characters of UTF-16 strings are never cut in half.
TEST(XlsRecordWriter, SplitStringsRepeatTheirFlagByte) {
    struct Case {
        QString text;
        std::uint8_t flag;
        std::size_t firstChars, secondChars;
    } cases[] = {
        {QString(9000, QLatin1Char('x')), 0x00, 8221, 779},
        {QString(5000, QChar(0x0416)), 0x01, 4110, 890},
    };
    // The Latin text fills the first body exactly: 3 + 8221 = 8224 bytes, leaving 9000 - 8221 =
    // 779 characters. At two bytes a character only 4110 fit, 3 + 8220 = 8223 bytes. The odd byte
    // left over stays unused, as half a character may not go there, and 890 characters follow.
    for (const Case &c : cases) {
        BiffStream out;
        {
            // The inner block ends this object's life before the stream is viewed, so the checks
            // below see the finished record and not one still being written.
            ContinuedRecord r(out, rec::String);
            r.string(c.text);
        }
        const Bytes b = out.view();
        const std::size_t charSize = c.flag ? 2 : 1;
        // The 3 is the string's header: a two-byte character count and the flag byte. It is not
        // repeated in the CONTINUE, where only the one flag byte comes before the characters.
        const std::size_t first = 3 + c.firstChars * charSize;
        ASSERT_EQ(b.size(), 4 + first + 4 + 1 + c.secondChars * charSize);
        EXPECT_EQ(u16(b, 0), rec::String);
        EXPECT_EQ(u16(b, 2), first);
        // The count is that of the whole string, 9000 or 5000, not of the part in this record. A
        // reader relies on it to know that more must follow in the CONTINUE.
        EXPECT_EQ(u16(b, 4), c.text.size());
        EXPECT_EQ(b[6], c.flag);
        EXPECT_EQ(u16(b, 4 + first), rec::Continue);
        EXPECT_EQ(u16(b, 6 + first), 1 + c.secondChars * charSize);
        EXPECT_EQ(b[8 + first], c.flag);

        // The way back: next() hands over the record and its CONTINUE as two segments of one
        // record. The cursor has to take the flag byte at the start of the second segment as a
        // flag, or it would turn up as a stray character in the middle of the text.
        RecordReader reader(b);
        ASSERT_TRUE(reader.next());
        EXPECT_EQ(reader.segments().size(), 2u);
        SegmentCursor cursor(reader.segments());
        EXPECT_EQ(cursor.unicodeString(true), c.text);
    }
}

TEST(XlsRecordWriter, BoundSheetOffsetsPointAtEachSheetsBof) {
    Workbook wb;
    wb.sheet(0).name = QStringLiteral("Start list");
    wb.addSheet(QStringLiteral("Results"));
    wb.addSheet(QStringLiteral("Judges"));
    for (int s = 0; s < 3; ++s)
        for (int r = 0; r < 50; ++r)
            wb.setText(s, r, 0, QStringLiteral("sheet %1 row %2").arg(s).arg(r));
    const std::vector<std::uint8_t> stream = buildWorkbookStream(wb);
    RecordReader r(view(stream));
    std::vector<std::uint32_t> offsets;
    // The first EOF ends the globals, where the BOUNDSHEET records are. Stopping there keeps the
    // loop out of the worksheets, and the offset is the first four bytes of each body.
    while (r.next() && r.code() != rec::Eof)
        if (r.code() == rec::BoundSheet)
            offsets.push_back(u32(r.data(), 0));
    ASSERT_EQ(offsets.size(), 3u);
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        // The checks below read up to byte offset + 7, so this must hold before they run.
        ASSERT_LT(offsets[i] + 8, stream.size());
        EXPECT_EQ(u16(view(stream), offsets[i]), rec::Bof);
        // Six bytes in: four of record header, then two of version, then the substream type. This
        // tells a worksheet's BOF from the globals' BOF, which has 0x0005 here.
        EXPECT_EQ(u16(view(stream), offsets[i] + 6), 0x0010) << "worksheet BOF";
        // Strictly rising offsets show that the sheets have a BOF of their own each and follow in
        // workbook order. Three copies of one valid offset would pass the checks above.
        if (i > 0) {
            EXPECT_GT(offsets[i], offsets[i - 1]);
        }
    }
    const ReadResult back = readBiffStream(view(stream));
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    // The last row of the last sheet comes back only if its offset leads to the right substream.
    EXPECT_EQ(back.workbook.value(2, 49, 0).text, QStringLiteral("sheet 2 row 49"));
}

// Numbers survive writing bit for bit, whether they go out as RK or as NUMBER records.
TEST(XlsRecordWriter, NumbersSurviveExactly) {
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             -1.0,
                             0.01,
                             1.23,
                             -45.67,
                             0.1,
                             536870911.0,
                             -536870912.0,
                             536870912.0,
                             5368709.11,
                             123456789.0,
                             1e300,
                             -1e-300,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::infinity(),
                             45292.541666666664,
                             0.30000000000000004};
    Workbook wb;
    int row = 0;
    for (double v : values)
        wb.setNumber(0, row++, 0, v);
    const ReadResult back = readBiffStream(view(buildWorkbookStream(wb)));
    ASSERT_TRUE(back.ok);
    row = 0;
    for (double v : values) {
        const double got = back.workbook.value(0, row++, 0).number;
        // Compares the bytes because == takes 0.0 and -0.0 as equal and would miss a lost sign.
        EXPECT_EQ(std::memcmp(&got, &v, sizeof v), 0) << v << " came back as " << got;
    }
}

// The RK form chosen for a number, as bytes of the record: 30-bit integers, hundredths, the top 30 bits
// of the double, or none when nothing gives the number back exactly.
TEST(XlsRkEncoder, ChoosesTheExactFormOrNone) {
    // The low two bits of an RK tell its form: bit 1 marks an integer, bit 0 a value to be divided
    // by 100. So 1.0 is 1 << 2 | 2 = 6, 0.01 is 1 << 2 | 3 = 7, and 71.79 is 7179 << 2 | 3 =
    // 0x702F. With bit 1 clear, the other 30 bits are the top of a double.
    const struct {
        double value;
        std::optional<std::uint32_t> rk;
    } cases[] = {
        {0.0, 0x00000002u},
        {1.0, 0x00000006u},
        {-1.0, 0xFFFFFFFEu},
        {536870911.0, 0x7FFFFFFEu},  // the largest 30-bit integer
        {-536870912.0, 0x80000002u}, // the smallest
        {536870912.0, 0x41C00000u},  // 2^29 no longer fits as an integer, but its double is short
        {71.79, 0x0000702Fu},        // 7179 hundredths, though 71.79 * 100 is 7179.000000000001
        {64.57, 0x000064E7u},        // and 64.57 * 100 is 6456.999999999999
        {0.01, 0x00000007u},
        {-45.67, 0xFFFFB8A7u},
        {5368709.11, 0x7FFFFFFFu}, // the largest hundredths
        {0.5, 0x3FE00000u},        // top 30 bits of the double
        {-0.0, 0x80000000u},       // keeps its sign
        {1.5, 0x3FF80000u},
        {5368709.12, 0x41C00001u}, // out of range as hundredths, but 100 times it is 2^29: its double / 100
        {0.001, std::nullopt},
        {1e300, std::nullopt},
        {45292.541666666664, std::nullopt},
        {0.30000000000000004, std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const auto &c : cases) {
        // A start value that no case expects, so an encoder that reports success without storing a
        // result is caught.
        std::uint32_t rk = 0xDEADBEEF;
        const bool fits = encodeRk(c.value, &rk);
        ASSERT_EQ(fits, c.rk.has_value()) << c.value;
        if (!fits)
            continue;
        // The bits are compared as well as the decoded number: some numbers have more than one
        // exact RK form, and this pins down which one is chosen. For example, 1.0 would also fit
        // as the top bits of its double.
        EXPECT_EQ(rk, *c.rk) << c.value;
        const double back = decodeRk(rk);
        EXPECT_EQ(std::memcmp(&back, &c.value, sizeof back), 0) << c.value;
    }
}

// The records of the sheet's cells, as (code, body) pairs, from a stream with one worksheet.
std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> cellRecords(const std::vector<std::uint8_t> &s) {
    std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> out;
    RecordReader r(view(s));
    // Collecting starts after DIMENSIONS and ends at WINDOW2, so neither is in the result. ROW
    // records are passed over, but any other record between the two is kept and would show up as a
    // difference in the comparison.
    bool inSheet = false;
    while (r.next()) {
        if (r.code() == rec::Dimensions)
            inSheet = true;
        else if (r.code() == rec::Window2)
            break;
        else if (inSheet && r.code() != rec::Row)
            out.emplace_back(r.code(), std::vector<std::uint8_t>(r.data().begin(), r.data().end()));
    }
    return out;
}

// A row is written as Excel writes it: adjacent RK numbers in one MULRK, adjacent blanks in one MULBLANK,
// single ones as RK and BLANK, numbers without an RK form as NUMBER; a gap in the columns ends a run.
TEST(XlsRecordWriter, RowsGoOutInRunsOfNumbersAndBlanks) {
    Workbook wb;
    const std::uint16_t a = wb.xfWithFormat(15, QStringLiteral("0.00"));
    const std::uint16_t b = wb.xfWithFormat(15, QStringLiteral("0.0"));
    // The expected bytes below contain 21 and 22 as plain numbers, so the test stops here if the
    // new formats get other indexes.
    ASSERT_EQ(a, 21);
    ASSERT_EQ(b, 22);
    wb.setNumber(0, 2, 0, 1, 15);
    wb.setNumber(0, 2, 1, 2.5, b);
    // 1e300 has no RK form. It ends the run of columns 0 and 1, and leaves the 3 in column 3
    // without a neighbour, so that goes out as a single RK.
    wb.setNumber(0, 2, 2, 1e300, 15);
    wb.setNumber(0, 2, 3, 3, 15);
    wb.setBlank(0, 2, 4, a);
    wb.setBlank(0, 2, 5, b);
    wb.setText(0, 2, 6, QStringLiteral("x"));
    wb.setBlank(0, 2, 7, a);
    wb.setNumber(0, 2, 8, 71.79, 15);
    // Column 9 is left out on purpose: 71.79 and 7 both have an RK form and would share one MULRK
    // if they were adjacent.
    wb.setNumber(0, 2, 10, 7, 15);
    using R = std::vector<std::uint8_t>;
    // The run records hold the row, the first column, one entry per cell and then the last column.
    // In the MULRK that is row 2, column 0, format 15 with RK 6 (1.0), format 22 with RK
    // 0x40040000 (2.5), and last column 1. Every entry has its own format, so a change of format
    // does not end a run.
    const std::vector<std::pair<std::uint16_t, R>> expected = {
        {rec::MulRk, {2, 0, 0, 0, 15, 0, 0x06, 0, 0, 0, 22, 0, 0, 0, 0x04, 0x40, 1, 0}},
        {rec::Number, {2, 0, 2, 0, 15, 0, 0x9C, 0x75, 0x00, 0x88, 0x3C, 0xE4, 0x37, 0x7E}},
        {rec::Rk, {2, 0, 3, 0, 15, 0, 0x0E, 0, 0, 0}},
        {rec::MulBlank, {2, 0, 4, 0, 21, 0, 22, 0, 5, 0}},
        {rec::LabelSst, {2, 0, 6, 0, 15, 0, 0, 0, 0, 0}},
        {rec::Blank, {2, 0, 7, 0, 21, 0}},
        {rec::Rk, {2, 0, 8, 0, 15, 0, 0x2F, 0x70, 0, 0}},
        {rec::Rk, {2, 0, 10, 0, 15, 0, 0x1E, 0, 0, 0}},
    };
    const std::vector<std::uint8_t> stream = buildWorkbookStream(wb);
    EXPECT_EQ(cellRecords(stream), expected);
    const ReadResult back = readBiffStream(view(stream));
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    EXPECT_EQ(back.workbook.value(0, 2, 1).number, 2.5);
    EXPECT_EQ(back.workbook.value(0, 2, 1).xf, b);
    EXPECT_EQ(back.workbook.cell(0, 2, 5)->xf, b);
    EXPECT_EQ(back.workbook.value(0, 2, 8).number, 71.79);
}

TEST(XlsDump, NumbersPrintLikeTheOracle) {
    // The form is that of Python's repr: the fewest digits that give the double back, and ".0" on
    // whole numbers. The pairs sit on both sides of the switch to an exponent: 0.0001 is written
    // out but 1e-05 is not, and 9999999999999998.0 is but 1e+16 is not.
    const std::pair<double, const char *> cases[] = {{3.0, "3.0"},
                                                     {0.1, "0.1"},
                                                     {1e-05, "1e-05"},
                                                     {-0.0, "-0.0"},
                                                     {1e16, "1e+16"},
                                                     {0.0001, "0.0001"},
                                                     {1.5e-7, "1.5e-07"},
                                                     {123.456, "123.456"},
                                                     {1e22, "1e+22"},
                                                     {-2.5, "-2.5"},
                                                     {9999999999999998.0, "9999999999999998.0"},
                                                     {std::numeric_limits<double>::infinity(), "inf"}};
    for (const auto &[v, text] : cases)
        EXPECT_EQ(shortestNumber(v), QByteArray(text)) << v;
}

TEST(XlsDump, TextsAreEscapedLikeTheOracle) {
    // The lone surrogate 0xD800 stands right before a real surrogate pair. It has no UTF-8 form
    // and must be escaped by itself, while the pair after it still goes out as one four-byte
    // character.
    const QString s = QStringLiteral("a\tb\\c\nd\re") + QChar(0x01) + QChar(0x7F) + QChar(0xD800) +
                      QStringLiteral("\U0001F363");
    EXPECT_EQ(escapeText(s), QByteArray("a\\tb\\\\c\\nd\\re\\x01\\x7F\\uD800\xF0\x9F\x8D\xA3"));
}

// Hand-made streams that are damaged in one way each.
struct Damage {
    const char *name;
    // This and the next function may be null, which adds no records.
    std::function<void(BiffStream &)> globalsExtra; // records added to the globals
    std::function<void(BiffStream &)> sheet;        // the sheet's records after its BOF
    std::uint32_t sheetOffsetDelta;                 // added to the true sheet offset
    bool ok;
    // A part of the expected message, looked at only when ok is false.
    const char *error;
};

// Builds the smallest workbook stream around the damage: globals with one BOUNDSHEET, then one
// worksheet. With both functions null and a delta of 0 the sheet is simply empty.
std::vector<std::uint8_t> handMade(const Damage &d) {
    BiffStream out;
    RecordBody bof;
    bof.u16(0x0600).u16(0x0005).u16(0).u16(0).u32(0).u32(0);
    out.record(rec::Bof, bof);
    if (d.globalsExtra)
        d.globalsExtra(out);
    RecordBody bs;
    bs.u32(0).u8(0).u8(0).string(QStringLiteral("S"), false);
    // Taken before the record is written: its header will fill the next 4 bytes, so this is where
    // the body, and with it the offset field, will start.
    const std::size_t patch = out.size() + 4;
    out.record(rec::BoundSheet, bs);
    out.record(rec::Eof, nullptr, 0);
    // Must come after the globals' EOF and before the sheet's BOF, when the stream's size is
    // exactly the position that BOF will get. A delta of 2 then points into the BOF's header, and
    // 100000 far behind the stream.
    out.patchU32(patch, std::uint32_t(out.size() + d.sheetOffsetDelta));
    RecordBody sbof;
    sbof.u16(0x0600).u16(0x0010).u16(0).u16(0).u32(0).u32(0);
    out.record(rec::Bof, sbof);
    if (d.sheet)
        d.sheet(out);
    out.record(rec::Eof, nullptr, 0);
    return out.bytes();
}

TEST(XlsReader, HandMadeStreams) {
    // Makes a function that writes one cell record in row 1, column 2 with format 15, followed by
    // the given tail. The captures are copies because the function is called after cell() has
    // returned.
    auto cell = [](std::uint16_t code, std::vector<std::uint8_t> tail) {
        return [code, tail](BiffStream &out) {
            RecordBody b;
            b.u16(1).u16(2).u16(15);
            for (std::uint8_t t : tail)
                b.u8(t);
            out.record(code, b);
        };
    };
    // The checks after the loop pick cases[0] and cases[8] by position, so a new case belongs at
    // the end, or those indexes must change with it.
    const Damage cases[] = {
        {"sound", nullptr, cell(rec::Rk, {0x02, 0x01, 0x00, 0x00}), 0, true, ""},
        {"encrypted", [](BiffStream &o) { o.record(rec::FilePass, RecordBody().u16(0).u16(0).u16(0)); },
         nullptr, 0, false, "encrypted"},
        {"short NUMBER", nullptr, cell(rec::Number, {1, 2, 3}), 0, false, "shorter"},
        {"short LABELSST", nullptr, cell(rec::LabelSst, {0}), 0, false, "shorter"},
        {"LABEL longer than its record", nullptr, cell(rec::Label, {0xFF, 0x00, 0x00, 'a'}), 0, false,
         "LABEL"},
        {"LABELSST without SST", nullptr, cell(rec::LabelSst, {5, 0, 0, 0}), 0, true, ""},
        {"sheet offset past the end", nullptr, nullptr, 100000, false, "past the end"},
        {"sheet offset inside a record", nullptr, nullptr, 2, false, "damaged"},
        {"SST count larger than its strings",
         [](BiffStream &o) {
             RecordBody b;
             // Claims a million strings and holds one. That is tolerated and the one string stays
             // usable, whereas a string cut off in the middle, as in the next case, makes the
             // reader refuse the stream.
             b.u32(10).u32(1000000).string(QStringLiteral("only"), true);
             o.record(rec::Sst, b);
         },
         cell(rec::LabelSst, {0, 0, 0, 0}), 0, true, ""},
        {"SST string longer than the record",
         [](BiffStream &o) {
             RecordBody b;
             b.u32(1).u32(1).u16(500).u8(0).bytes("abc", 3);
             o.record(rec::Sst, b);
         },
         nullptr, 0, false, "shared string table"},
        {"sheet without EOF", nullptr,
         [](BiffStream &o) { o.record(rec::Bof, RecordBody().u16(0x0600).u16(0x20)); }, 0, false, "no end"},
    };
    for (const Damage &d : cases) {
        const std::vector<std::uint8_t> stream = handMade(d);
        const ReadResult r = readBiffStream(view(stream));
        EXPECT_EQ(r.ok, d.ok) << d.name << ": " << r.error.toStdString();
        if (!d.ok) {
            EXPECT_TRUE(r.error.contains(QLatin1String(d.error))) << d.name << ": " << r.error.toStdString();
            EXPECT_EQ(r.fileType, 8) << d.name;
        }
    }
    const ReadResult sound = readBiffStream(view(handMade(cases[0])));
    EXPECT_EQ(sound.workbook.value(0, 1, 2).number, 64.0); // RK integer 64 << 2 | 2
    const ReadResult partialSst = readBiffStream(view(handMade(cases[8])));
    EXPECT_EQ(partialSst.workbook.value(0, 1, 2).text, QStringLiteral("only"));
}

TEST(XlsRecordReader, RefusesRecordsRunningPastTheStream) {
    const std::vector<std::vector<std::uint8_t>> streams = {
        {0x09, 0x08, 0x10, 0x00, 0x00},             // body cut short
        {0x09, 0x08},                               // header cut short
        {0x09, 0x08, 0xFF, 0xFF, 0x00, 0x00, 0x00}, // absurd length
    };
    for (const auto &s : streams) {
        RecordReader r(view(s));
        EXPECT_FALSE(r.next());
        // A record counts as damaged only once its 4-byte header is there and the body does not
        // fit. The two-byte stream gives no record and no damage from this class, yet
        // readBiffStream() still refuses it.
        EXPECT_EQ(r.damaged(), s.size() >= 4);
        EXPECT_FALSE(readBiffStream(view(s)).ok);
    }
}

TEST(XlsCodePages, ByteStringsDecodeByCodePage) {
    const struct {
        int codepage;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {1251, "\xC6", QStringLiteral("\u0416")}, // Cyrillic
        {1252, "\xC6", QStringLiteral("\u00C6")},
        {32769, "\x80", QStringLiteral("\u20AC")}, // Excel's "ANSI Latin I"
        {10000, "\xC6", QStringLiteral("\u2206")}, // Mac Roman
        {32768, "\xC6", QStringLiteral("\u2206")}, // Excel's Mac Roman
        {932, "\x82\xA0\x93\xFA", QStringLiteral("\u3042\u65E5")}, // Shift_JIS, two bytes a character
        {1200, "\xC6", QStringLiteral("\u00C6")},  // UTF-16 claimed by a BIFF7 stream: its bytes as they are
        {12345, "\xC6", QStringLiteral("\u00C6")}, // unknown: Windows-1252
        {0, "\x80", QStringLiteral("\u20AC")},     // never the machine's own code page
    };
    // The byte 0xC6 recurs under several code pages with different results, so a decoder that
    // ignored the page could not pass. Each case gets a fresh decoder, and no setting carries over
    // from the one before.
    for (const auto &c : cases) {
        CodePageDecoder d;
        d.setCodePage(c.codepage);
        const auto *data = reinterpret_cast<const std::uint8_t *>(c.bytes.constData());
        EXPECT_EQ(d.decode(Bytes(data, std::size_t(c.bytes.size()))), c.text) << c.codepage;
        // A second string is read alone: no half character is carried over from the first.
        EXPECT_EQ(d.decode(Bytes(data, std::size_t(c.bytes.size()))), c.text) << c.codepage;
    }
}

} // namespace

namespace {

TEST(XlsRecordWriter, TextsLongerThanExcelAllowsAreCut) {
    Workbook wb;
    // Besides the limit of 32767, this length is more than a 16-bit character count can hold:
    // uncut, 70000 would be stored as 70000 - 65536 = 4464.
    wb.setText(0, 0, 0, QString(70000, QLatin1Char('a')));
    wb.setText(0, 1, 0, QStringLiteral("after"));
    const ReadResult back = readBiffStream(view(buildWorkbookStream(wb)));
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    EXPECT_EQ(back.workbook.value(0, 0, 0).text, QString(32767, QLatin1Char('a')));
    // The short text comes after the cut one and is intact only if the count written for the long
    // text matches the characters that really follow it.
    EXPECT_EQ(back.workbook.value(0, 1, 0).text, QStringLiteral("after"));
}

} // namespace
