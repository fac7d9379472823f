/*
 * Turns the bytes of an .xls file into a Workbook. The entry points narrow step by step: a path
 * becomes file bytes, the bytes become a view of the BIFF stream, and a BiffParser made for that
 * one stream produces the ReadResult. The parser takes the BIFF version from the opening BOF
 * record, reads the workbook globals to their end, then visits the worksheets at the offsets the
 * globals listed; BIFF3/4 streams, and BIFF5 ones without globals, are read as a single sheet.
 * Globals come first because cells refer to shared strings and XFs by index. XF indexes are put
 * right in a last pass over the finished workbook. The first error ends the parse and discards the
 * workbook, while smaller damage is noted and read past.
 */
#include "spreadsheet/xls/xls_reader.h"

#include "spreadsheet/xls/biff_records.h"
#include "spreadsheet/xls/biff_strings.h"
#include "spreadsheet/xls/formula_tokens.h"
#include "spreadsheet/xls/ole_container.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace vireth::xls {

namespace {

// The smallest body each record must have before any of its fields is read.
std::size_t minimumSize(std::uint16_t code, int biff) {
    // The handlers read fixed offsets without checking them again, so a handler that starts
    // reading a further field needs its size raised here. Records that are not listed get 0 and
    // must be checked where they are read, as DIMENSIONS, SETUP, HEADER and STRING are.
    switch (code) {
    case rec::Bof:
    case rec::Bof4:
    case rec::Bof3:
        return 4;
    case rec::CodePage:
    case rec::DateMode:
    case rec::DefColWidth:
    case rec::HCenter:
    case rec::VCenter:
    case rec::PrintHeaders:
    case rec::PrintGridlines:
        return 2;
    case rec::Font:
        // 14 bytes of fixed fields, then the name's length byte; BIFF8 adds the string's flag
        // byte, hence 16 against 15. The other pairs that differ by one between BIFF8 and BIFF5
        // have the same reason.
        return biff >= 80 ? 16 : 15;
    case rec::Font3:
        return 7;
    case rec::Format:
        return biff >= 80 ? 5 : 3;
    case rec::Format3:
        return 1;
    // The fields of an XF are read as the stream's BIFF version lays them out, whichever of the XF
    // records carries them: an older XF record in a newer stream must be as long as the newer layout.
    case rec::Xf5:
        return biff >= 80 ? 20 : 16;
    case rec::Xf4:
    case rec::Xf3:
        return biff >= 80 ? 20 : biff >= 50 ? 16 : 12;
    case rec::Style:
        return 4;
    case rec::BoundSheet:
        return biff >= 80 ? 8 : 7;
    case rec::Sst:
        return 8;
    case rec::Palette:
        return 2;
    case rec::Row:
        return 16;
    case rec::ColInfo:
        return 10;
    case rec::DefaultRowHeight:
        return 4;
    case rec::LeftMargin:
    case rec::RightMargin:
    case rec::TopMargin:
    case rec::BottomMargin:
        return 8;
    case rec::Blank:
        return 6;
    case rec::Number:
        return 14;
    case rec::Rk:
    case rec::LabelSst:
        return 10;
    case rec::BoolErr:
        return 8;
    case rec::Label:
    case rec::RString:
        return biff >= 80 ? 9 : 8;
    case rec::MulRk:
    case rec::MulBlank:
        // Row, first column and last column. The size formulas in sheetRecord subtract these 6
        // bytes without a test of their own, so a smaller minimum would let the unsigned
        // difference wrap around.
        return 6;
    case rec::Formula:
        return 22;
    case rec::Formula4:
    case rec::Formula3:
        return 18;
    case rec::MergedCells:
        return 2;
    case rec::Window2:
        return 2;
    default:
        return 0;
    }
}

// Holds the state of one parse: the result being filled, the tables that later records index, and
// a formula that still waits for its text. Methods returning bool give false to stop the parse,
// with the reason in res_.error.
class BiffParser {
public:
    // A record has a 4-byte header, so one walk over the stream meets at most size / 4 records; a
    // 4,000-byte stream gets a budget of 1,064. The budget is shared by the globals and the
    // sheets, so many BOUNDSHEET entries pointing at the same offset cannot multiply the work
    // without limit.
    explicit BiffParser(Bytes stream)
        : stream_(stream), budget_(stream.size() / 4 + 64), cellReserve_(stream.size() / 2) {}

    // Call it once per parser: the result is moved out of res_ on each way out.
    ReadResult run();

private:
    // Keeps the first reason and ignores later ones, so a caller may report a general failure
    // after a precise one. The constant false lets callers write "return fail(...)".
    bool fail(const QString &why) {
        if (res_.error.isEmpty())
            res_.error = why;
        return false;
    }
    bool damaged(const char *what) {
        return fail(QStringLiteral("damaged workbook: %1").arg(QLatin1String(what)));
    }
    // Damage that reading goes past, noted once per kind.
    void repaired(const char *what) {
        const QString note = QLatin1String(what);
        if (!wb_.readRepairs.contains(note))
            wb_.readRepairs << note;
    }

    bool next(RecordReader &r);
    bool readGlobals(RecordReader &r);
    bool readSheet(const QString &name, std::uint8_t visibility, std::size_t offset);
    bool readBareWorksheet(RecordReader &r);
    bool sheetRecord(RecordReader &r, int sheet, bool &done);
    bool globalRecord(RecordReader &r);

    void font(Bytes d);
    void format(Bytes d, const std::vector<Bytes> &segments);
    void xf(Bytes d);
    void style(Bytes d);
    bool sst(const std::vector<Bytes> &segments);
    void cellValue(int sheet, int row, int col, std::uint16_t xf, const CachedValue &v);
    void formula(int sheet, Bytes d);
    void finishPendingFormula(const QString *text);
    std::optional<QString> byteString(Bytes d, std::size_t at, int lengthBytes);
    std::optional<QString> biffString(const RecordReader &r, std::size_t at); // LABEL/STRING/HEADER text
    void normaliseFormats();

    Bytes stream_;
    std::size_t budget_;
    std::size_t cellReserve_; // cells that ROW records may still reserve: a MULBLANK takes 2 bytes a cell
    ReadResult res_;
    // Refers into this object's own res_, so records are written straight into the result. A
    // copied parser would still write into the workbook of the one it was copied from.
    Workbook &wb_ = res_.workbook;
    int biff_ = 0;
    CodePageDecoder cp_;
    // Maps the file's shared string index to the id that the workbook's string pool gave the text.
    std::vector<std::uint32_t> sst_;
    std::vector<QString> bareFormats_; // BIFF3/4 formats, numbered by their order
    struct BoundSheet {
        std::uint32_t pos;
        std::uint8_t visibility;
        std::uint8_t type;
        QString name;
    };
    std::vector<BoundSheet> boundSheets_;
    // A formula whose result is text, held back because the text comes in a later STRING record.
    // The cell is not written until finishPendingFormula runs.
    struct Pending {
        bool active = false;
        bool keepTokens = false;
        int sheet = 0, row = 0, col = 0;
        std::uint16_t xf = 15;
        Formula f;
    } pending_;
    bool sawXfs_ = false;
    bool sawFonts_ = false;
};

// Records after the stream's first BOF are read through here, which is what makes the fixed-offset
// reads of the handlers valid. False has two meanings: with res_.error set the stream is damaged,
// with it empty the stream simply ended, and callers must look at res_.error to tell them apart.
bool BiffParser::next(RecordReader &r) {
    if (budget_ == 0)
        return damaged("record chain longer than the stream");
    --budget_;
    if (!r.next()) {
        if (r.damaged())
            return damaged("a record runs past the end of the stream");
        return false;
    }
    if (r.size() < minimumSize(r.code(), biff_))
        return damaged("a record is shorter than its fields");
    return true;
}

// Reads a length of one or two bytes and then that many bytes in the current code page: 03 41 42
// 43 with lengthBytes 1 gives "ABC". Returns nullopt when the length or the text would run past d.
// Text is decoded with the page set at that moment, so a CODEPAGE record affects just the strings
// after it.
std::optional<QString> BiffParser::byteString(Bytes d, std::size_t at, int lengthBytes) {
    if (at + std::size_t(lengthBytes) > d.size())
        return std::nullopt;
    const std::size_t len = lengthBytes == 2 ? u16(d, at) : d[at];
    at += std::size_t(lengthBytes);
    if (at + len > d.size())
        return std::nullopt;
    return cp_.decode(d.subspan(at, len));
}

// BIFF8 text is read through the segments because it may go on in a CONTINUE record, which repeats
// the flag byte; the older versions are read from the record's data alone.
std::optional<QString> BiffParser::biffString(const RecordReader &r, std::size_t at) {
    if (biff_ >= 80) {
        SegmentCursor c(r.segments(), at);
        return c.unicodeString(true);
    }
    return byteString(r.data(), at, 2);
}

ReadResult BiffParser::run() {
    RecordReader r(stream_);
    // Calls the reader directly, since biff_ is not yet known and the size minimums depend on it.
    // The BOF's four bytes are checked by hand below instead.
    if (!r.next()) {
        fail(QStringLiteral("not an Excel workbook: empty stream"));
        return std::move(res_);
    }
    const std::uint16_t code = r.code();
    Bytes d = r.data();
    if (!(code == rec::Bof || code == rec::Bof4 || code == rec::Bof3) || d.size() < 4) {
        if (code == rec::Bof2)
            fail(QStringLiteral("unsupported Excel version (BIFF2)"));
        else
            fail(QStringLiteral("not an Excel workbook: no BOF record at the start of the stream"));
        return std::move(res_);
    }
    const std::uint16_t version = u16(d, 0);
    const std::uint16_t type = u16(d, 2);
    if (code == rec::Bof) {
        // A version field of 0 is settled by the length of the record: 16 bytes or more count as
        // BIFF8, a shorter body as BIFF5. Versions above BIFF8's are read as BIFF8 when the body
        // is equally long.
        if (version == rec::BofVersionBiff8 || (version == 0 && d.size() >= 16))
            biff_ = 80;
        else if (version == rec::BofVersionBiff5 || version == 0)
            biff_ = 50;
        else if (version > rec::BofVersionBiff8 && d.size() >= 16)
            biff_ = 80;
        else {
            fail(QStringLiteral("unsupported Excel version (BOF version 0x%1)")
                     .arg(version, 4, 16, QLatin1Char('0')));
            return std::move(res_);
        }
    } else {
        biff_ = code == rec::Bof4 ? 40 : 30;
    }
    res_.biffVersion = biff_;
    res_.fileType = biff_ >= 80 ? 11 : biff_ >= 50 ? 5 : 4;
    wb_.clearAll();
    wb_.codepage = biff_ >= 80 ? 1200 : 1252;
    // Byte strings need a page before any CODEPAGE record has been seen, so 1252 is the starting
    // point for each BIFF version.
    cp_.setCodePage(1252);

    bool ok;
    // The whole globals substream is read before the first sheet, because cells look up sst_ while
    // they are read. The sheets are then found by offset, in BOUNDSHEET order and not in stream
    // order.
    if (biff_ >= 50 && type == rec::BofWorkbookGlobals) {
        ok = readGlobals(r);
        if (ok) {
            for (const BoundSheet &bs : boundSheets_) {
                if (bs.type != 0)
                    continue; // charts, macro sheets and modules cannot be kept
                if (!readSheet(bs.name, bs.visibility, bs.pos)) {
                    ok = false;
                    break;
                }
            }
        }
    } else if (type == rec::BofWorksheet && biff_ < 80) {
        ok = readBareWorksheet(r);
    } else {
        ok = fail(QStringLiteral("not a workbook: the stream holds no workbook globals (BOF type 0x%1)")
                      .arg(type, 4, 16, QLatin1Char('0')));
    }
    // Reached for instance when the listed sheets are charts or macro sheets, which the loop above
    // skips. normaliseFormats also depends on this test, as it touches sheet 0.
    if (ok && wb_.sheetCount() == 0)
        ok = fail(QStringLiteral("the workbook holds no worksheet"));
    if (!ok) {
        // A refused file hands back its error without the cells read so far.
        res_.ok = false;
        res_.fileType = 8;
        res_.workbook.reset();
        return std::move(res_);
    }
    normaliseFormats();
    res_.ok = true;
    return std::move(res_);
}

bool BiffParser::readGlobals(RecordReader &r) {
    while (next(r)) {
        if (r.code() == rec::Eof)
            return true;
        if (!globalRecord(r))
            return false;
    }
    // The loop ended without an EOF record: either next() has already given the reason, or the
    // stream stopped too early.
    if (!res_.error.isEmpty())
        return false;
    return damaged("the workbook globals have no end");
}

// Handles records that apply to the whole workbook, for readGlobals and also for
// readBareWorksheet, where they stand among the cells. Unknown codes are passed over and count as
// success.
bool BiffParser::globalRecord(RecordReader &r) {
    const Bytes d = r.data();
    switch (r.code()) {
    case rec::FilePass:
        return fail(QStringLiteral("the workbook is encrypted"));
    case rec::CodePage: {
        const int cp = u16(d, 0);
        // Remembering the page here also tells sheetRecord that a CODEPAGE record inside a sheet
        // is not to be used.
        res_.codepage = cp;
        wb_.codepage = std::uint16_t(cp);
        cp_.setCodePage(cp);
        break;
    }
    case rec::DateMode:
        wb_.date1904 = u16(d, 0) == 1;
        break;
    case rec::Font:
    case rec::Font3:
        font(d);
        break;
    case rec::Format:
    case rec::Format3:
        format(d, r.segments());
        break;
    case rec::Xf5:
    case rec::Xf4:
    case rec::Xf3:
        xf(d);
        break;
    case rec::Style:
        style(d);
        break;
    case rec::Palette: {
        const std::size_t n = u16(d, 0);
        // The count comes from the file and is checked before the old palette is dropped: 56
        // colours need 2 + 56 * 4 = 226 bytes.
        if (2 + n * 4 > d.size())
            return damaged("PALETTE");
        wb_.palette.clear();
        for (std::size_t i = 0; i < n; ++i)
            wb_.palette.push_back(u32(d, 2 + i * 4));
        break;
    }
    case rec::BoundSheet: {
        // The stream offset, the visibility in the low two bits and the sheet type. The offset is
        // not checked until readSheet uses it.
        BoundSheet bs{u32(d, 0), std::uint8_t(d[4] & 0x03), d[5], {}};
        std::optional<QString> name;
        if (biff_ >= 80) {
            SegmentCursor c(d, 6);
            name = c.unicodeString(false);
        } else {
            name = byteString(d, 6, 1);
        }
        if (!name)
            return damaged("BOUNDSHEET");
        bs.name = *name;
        boundSheets_.push_back(bs);
        break;
    }
    case rec::Sst:
        if (biff_ >= 80 && !sst(r.segments()))
            return false;
        break;
    default:
        break;
    }
    return true;
}

void BiffParser::font(Bytes d) {
    Font f;
    f.height = u16(d, 0);
    f.options = u16(d, 2);
    f.colour = u16(d, 4);
    std::optional<QString> name;
    // The length is tested as well as the version, because a FONT record of the older code passes
    // next() with just 7 bytes.
    if (d.size() >= 15 && biff_ >= 50) {
        f.weight = u16(d, 6);
        f.escapement = u16(d, 8);
        f.underline = d[10];
        f.family = d[11];
        f.charset = d[12];
        if (biff_ >= 80) {
            SegmentCursor c(d, 14);
            name = c.unicodeString(false);
        } else {
            name = byteString(d, 14, 1);
        }
    } else {
        // BIFF3/4: bold, italic and underline live in the option bits.
        f.weight = (f.options & 0x01) ? 700 : 400;
        // The bits moved into weight and underline are then masked out of options: 0x07 gives
        // weight 700, underline 1 and options 0x02.
        f.underline = (f.options & 0x04) ? 1 : 0;
        f.options &= 0x3A;
        name = byteString(d, 6, 1);
    }
    // A font whose name cannot be read is still added with the name it had by default, since XFs
    // refer to fonts by position and a gap would shift the later ones.
    if (name)
        f.name = *name;
    // The first FONT record drops what the table held after clearAll, so that positions count the
    // file's own fonts. Without any FONT record the earlier table stays.
    if (!sawFonts_) {
        wb_.fonts.clear();
        sawFonts_ = true;
    }
    wb_.fonts.push_back(f);
}

void BiffParser::format(Bytes d, const std::vector<Bytes> &segments) {
    if (biff_ < 50) {
        // BIFF3/4 formats carry no index: they are numbered in the order they come.
        auto s = biff_ == 40 ? byteString(d, 2, 1) : byteString(d, 0, 1);
        // An unreadable format still takes its place as "General", because its position is its
        // number.
        bareFormats_.push_back(s.value_or(QStringLiteral("General")));
        return;
    }
    const std::uint16_t index = u16(d, 0);
    std::optional<QString> s;
    if (biff_ >= 80) {
        SegmentCursor c(segments, 2);
        s = c.unicodeString(true);
    } else {
        s = byteString(d, 2, 1);
    }
    // Here the index is explicit, so an unreadable format can be left out; a repeated index
    // replaces the earlier text.
    if (s)
        wb_.formats.insert(index, *s);
}

// Adds one XF for each record, in order, as cells refer to XFs by position. BIFF5 fields are
// rearranged into the BIFF8 layout, so code after this sees one form.
void BiffParser::xf(Bytes d) {
    if (!sawXfs_) {
        wb_.xfs.clear();
        sawXfs_ = true;
    }
    Xf x;
    if (biff_ >= 80) {
        x.font = u16(d, 0);
        x.format = u16(d, 2);
        x.typeProt = u16(d, 4);
        x.align = d[6];
        x.rotation = d[7];
        x.indent = d[8];
        x.usedAttr = d[9];
        x.border1 = u32(d, 10);
        x.border2 = u32(d, 14);
        x.fillColours = u16(d, 18);
    } else if (biff_ >= 50) {
        x.font = u16(d, 0);
        x.format = u16(d, 2);
        x.typeProt = u16(d, 4);
        x.align = d[6] & 0x7F;
        // BIFF5 has a two-bit orientation where BIFF8 has an angle: 0 is horizontal, 1 stacked
        // (255), 2 turned upwards (90) and 3 turned downwards (180).
        static constexpr std::uint8_t rotations[] = {0, 255, 90, 180};
        x.rotation = rotations[d[7] & 0x03];
        x.usedAttr = d[7] & 0xFC;
        // BIFF5 keeps the bottom border in the same word as the fill and the other three borders
        // in the next one, so both are taken apart before being packed again.
        const std::uint32_t fill = u32(d, 8), border = u32(d, 12);
        x.fillColours = std::uint16_t(fill & 0x3FFF);
        const std::uint32_t pattern = (fill >> 16) & 0x3F;
        const std::uint32_t bottomStyle = (fill >> 22) & 0x07, bottomColour = (fill >> 25) & 0x7F;
        const std::uint32_t topStyle = border & 0x07, leftStyle = (border >> 3) & 0x07;
        const std::uint32_t rightStyle = (border >> 6) & 0x07, topColour = (border >> 9) & 0x7F;
        const std::uint32_t leftColour = (border >> 16) & 0x7F, rightColour = (border >> 23) & 0x7F;
        // BIFF8 gives each line style four bits, in the order left, right, top, bottom, with the
        // left and right colours above them. Style 1 on all four sides gives 0x1111 in the low 16
        // bits.
        x.border1 = leftStyle | (rightStyle << 4) | (topStyle << 8) | (bottomStyle << 12) |
                    (leftColour << 16) | (rightColour << 23);
        x.border2 = topColour | (bottomColour << 7) | (pattern << 26);
    } else {
        // BIFF3/4 XFs are turned into BIFF8 ones by normaliseFormats(); keep font and format only.
        x.font = d[0];
        x.format = d[1];
        x.typeProt = 0x0001;
    }
    wb_.xfs.push_back(x);
}

void BiffParser::style(Bytes d) {
    Style s;
    const std::uint16_t raw = u16(d, 0);
    // The low 12 bits are the XF and the top bit marks a built-in style: 0x8010 is a built-in
    // style on XF 16.
    s.xf = raw & 0x0FFF;
    s.builtIn = raw & 0x8000;
    if (s.builtIn) {
        s.builtInId = d[2];
        s.level = d[3];
    } else {
        std::optional<QString> name;
        if (biff_ >= 80) {
            SegmentCursor c(d, 2);
            name = c.unicodeString(true);
        } else {
            name = byteString(d, 2, 1);
        }
        // A style whose name cannot be read is dropped and reading goes on.
        if (!name)
            return;
        s.name = *name;
    }
    wb_.styles.push_back(s);
}

// Fills sst_ in file order, so that LABELSST indexes fit. A string cut off in the middle refuses
// the file, whereas a declared count that is merely too high is noted as a repair.
bool BiffParser::sst(const std::vector<Bytes> &segments) {
    SegmentCursor c(segments, 0);
    c.u32(); // total references
    const std::uint32_t unique = c.u32();
    std::size_t bytes = 0;
    for (Bytes s : segments)
        bytes += s.size();
    // A string takes at least 3 bytes, two for its count and one for its flags, so the data bounds
    // the reservation: 9,000 bytes reserve at most 3,000 entries, whatever count the file
    // declares.
    sst_.reserve(std::min<std::size_t>(unique, bytes / 3));
    // A count larger than the strings present (seen in real files) ends the table where the data ends.
    for (std::uint32_t i = 0; i < unique && !c.atEnd(); ++i) {
        auto s = c.unicodeString(true);
        if (!s)
            return damaged("shared string table");
        sst_.push_back(wb_.strings().add(*s));
    }
    if (sst_.size() < unique)
        repaired("the shared string table holds fewer strings than it declares");
    return true;
}

// Writes a formula's cached result as a plain cell, used when the formula's tokens are not kept.
void BiffParser::cellValue(int sheet, int row, int col, std::uint16_t xf, const CachedValue &v) {
    switch (v.type) {
    case CellType::Number:
        wb_.setNumber(sheet, row, col, v.number, xf);
        break;
    case CellType::Text:
        wb_.setText(sheet, row, col, v.text, xf);
        break;
    case CellType::Empty: // a formula whose result is the empty string
        wb_.setText(sheet, row, col, QString(), xf);
        break;
    case CellType::Boolean:
        wb_.setBoolean(sheet, row, col, v.small != 0, xf);
        break;
    case CellType::Error:
        wb_.setError(sheet, row, col, v.small, xf);
        break;
    case CellType::Formula:
        break;
    }
}

// Completes the waiting formula with its text, or with empty text when text is null. Does nothing
// when no formula waits, so callers need not check first. The flag is cleared before the formula
// is moved out, so the emptied one is not used again.
void BiffParser::finishPendingFormula(const QString *text) {
    if (!pending_.active)
        return;
    pending_.active = false;
    pending_.f.cached.type = CellType::Text;
    pending_.f.cached.text = text ? *text : QString();
    if (pending_.keepTokens)
        wb_.setFormula(pending_.sheet, pending_.row, pending_.col, std::move(pending_.f), pending_.xf);
    else
        cellValue(pending_.sheet, pending_.row, pending_.col, pending_.xf, pending_.f.cached);
}

void BiffParser::formula(int sheet, Bytes d) {
    const int row = u16(d, 0), col = u16(d, 2);
    const std::uint16_t xf = u16(d, 4);
    Formula f;
    bool stringFollows = false;
    // The eight result bytes start at 6. A last pair of FF FF, which would make the double a NaN,
    // says the result is no number: byte 6 then gives its kind and byte 8 its value, so 01 00 01
    // 00 00 00 FF FF is TRUE.
    if (u16(d, 12) == 0xFFFF) {
        switch (d[6]) {
        case 0:
            stringFollows = true;
            f.cached.type = CellType::Text;
            break;
        case 1:
            f.cached.type = CellType::Boolean;
            f.cached.small = d[8] ? 1 : 0;
            break;
        case 2:
            f.cached.type = CellType::Error;
            f.cached.small = d[8];
            break;
        default: // 3: the empty string
            f.cached.type = CellType::Empty;
            break;
        }
    } else {
        f.cached.type = CellType::Number;
        f.cached.number = f64(d, 6);
    }
    bool keep = false;
    if (biff_ >= 80) {
        const std::size_t cce = u16(d, 20);
        // The token length at offset 20 comes from the file. If it runs past the record, or the
        // tokens are not self-contained, the cell keeps its cached result without a formula.
        if (22 + cce <= d.size()) {
            const Bytes tokens = d.subspan(22, cce);
            if (isSelfContainedFormula(tokens)) {
                keep = true;
                f.tokens = QByteArray(reinterpret_cast<const char *>(tokens.data()), qsizetype(cce));
                f.options = std::uint16_t(u16(d, 14) & ~0x0008); // never "shared"
            }
        }
    }
    // The text is not known yet, so nothing is written here; sheetRecord finishes the cell when
    // the STRING record, or a record that rules it out, arrives.
    if (stringFollows) {
        pending_ = Pending{true, keep, sheet, row, col, xf, std::move(f)};
        return;
    }
    if (keep)
        wb_.setFormula(sheet, row, col, std::move(f), xf);
    else
        cellValue(sheet, row, col, xf, f.cached);
}

// Uses a reader of its own from the BOUNDSHEET offset but draws on the same budget_ as the
// globals. The sheet is added after the BOF has been checked, so a skipped substream leaves no
// empty sheet behind.
bool BiffParser::readSheet(const QString &name, std::uint8_t visibility, std::size_t offset) {
    if (offset >= stream_.size())
        return damaged("a sheet starts past the end of the stream");
    RecordReader r(stream_, offset);
    if (!next(r)) {
        if (res_.error.isEmpty())
            damaged("a sheet has no records");
        return false;
    }
    if (r.code() != rec::Bof)
        return damaged("a sheet does not start with a BOF record");
    if (u16(r.data(), 2) != rec::BofWorksheet)
        return true; // a chart or macro sheet listed as a worksheet: skipped like other non-worksheets
    const int sheet = wb_.addSheet(name);
    wb_.sheet(sheet).visibility = visibility;
    bool done = false;
    while (!done && next(r)) {
        if (!sheetRecord(r, sheet, done))
            return false;
    }
    if (!res_.error.isEmpty())
        return false;
    finishPendingFormula(nullptr);
    // Unlike a bare worksheet, a sheet listed in the globals must end with an EOF record.
    if (!done)
        return damaged("a sheet has no end");
    return true;
}

// Here the globals and the cells share one substream, so each record goes either to globalRecord
// or to sheetRecord. The reader already stands behind the BOF that run() examined.
bool BiffParser::readBareWorksheet(RecordReader &r) {
    const int sheet = wb_.addSheet(QStringLiteral("Sheet 1"));
    wb_.sheet(sheet).selected = true;
    bool done = false;
    while (!done && next(r)) {
        switch (r.code()) {
        case rec::FilePass:
            return fail(QStringLiteral("the workbook is encrypted"));
        case rec::CodePage:
        case rec::DateMode:
        case rec::Font3:
        case rec::Format:
        case rec::Format3:
        case rec::Xf4:
        case rec::Xf3:
            if (!globalRecord(r))
                return false;
            break;
        default:
            if (!sheetRecord(r, sheet, done))
                return false;
        }
    }
    if (!res_.error.isEmpty())
        return false;
    // Needed when the stream stops right after a formula with a text result: no later record would
    // trigger the write, and the cell would be lost.
    finishPendingFormula(nullptr);
    // Some old writers end the stream without EOF; what was read is complete.
    return true;
}

// Applies one record to the sheet. False means failure; the normal end is reported through done.
// The reader is passed in because an embedded substream makes this method read further records
// itself.
bool BiffParser::sheetRecord(RecordReader &r, int sheet, bool &done) {
    const Bytes d = r.data();
    Sheet &s = wb_.sheet(sheet);
    const std::uint16_t code = r.code();
    // The definition of a shared formula, array or table may stand between a formula and its
    // STRING record, so these codes leave the formula waiting.
    if (pending_.active && code != rec::String && code != rec::ShrFmla && code != rec::Array &&
        code != rec::Table)
        finishPendingFormula(nullptr); // the result string is missing: keep an empty text
    switch (code) {
    case rec::Eof:
        done = true;
        break;
    case rec::Bof:
    case rec::Bof4:
    case rec::Bof3: {
        // An embedded substream (a chart on the sheet): skip to its own EOF.
        int depth = 1;
        // Counts nested substreams: BOF, BOF, EOF, EOF takes depth through 1, 2, 1 and 0. Without
        // the count, the chart's EOF would be taken for the end of the sheet and its records for
        // the sheet's cells.
        while (depth > 0) {
            if (!next(r))
                return res_.error.isEmpty() ? damaged("an embedded chart has no end") : false;
            if (r.code() == rec::Bof || r.code() == rec::Bof4 || r.code() == rec::Bof3)
                ++depth;
            else if (r.code() == rec::Eof)
                --depth;
        }
        break;
    }
    case rec::FilePass:
        return fail(QStringLiteral("the workbook is encrypted"));
    case rec::Number:
        wb_.setNumber(sheet, u16(d, 0), u16(d, 2), f64(d, 6), u16(d, 4));
        break;
    case rec::Rk:
        wb_.setNumber(sheet, u16(d, 0), u16(d, 2), decodeRk(u32(d, 6)), u16(d, 4));
        break;
    case rec::MulRk: {
        const int row = u16(d, 0), first = u16(d, 2);
        // The number of cells follows from the length and not from the last column stored at the
        // end: a body of 24 bytes holds (24 - 6) / 6 = 3 cells, at offsets 4, 10 and 16, each an
        // XF index and an RK number.
        const std::size_t n = (d.size() - 6) / 6;
        for (std::size_t i = 0; i < n; ++i)
            wb_.setNumber(sheet, row, first + int(i), decodeRk(u32(d, 4 + i * 6 + 2)), u16(d, 4 + i * 6));
        break;
    }
    case rec::LabelSst: {
        const std::uint32_t index = u32(d, 6);
        if (index < sst_.size())
            wb_.setTextId(sheet, u16(d, 0), u16(d, 2), sst_[index], u16(d, 4));
        else // a damaged file: the cell stays empty rather than getting invented text
            repaired("a text cell refers past the shared string table and was left empty");
        break;
    }
    case rec::Label:
    case rec::RString: {
        auto text = biffString(r, 6);
        if (!text)
            return damaged("LABEL");
        wb_.setText(sheet, u16(d, 0), u16(d, 2), *text, u16(d, 4));
        break;
    }
    case rec::BoolErr:
        // Byte 7 tells whether byte 6 is an error code or a truth value, so 07 01 is the error
        // #DIV/0! and 01 00 is TRUE.
        if (d[7])
            wb_.setError(sheet, u16(d, 0), u16(d, 2), d[6], u16(d, 4));
        else
            wb_.setBoolean(sheet, u16(d, 0), u16(d, 2), d[6] != 0, u16(d, 4));
        break;
    case rec::Blank:
        wb_.setBlank(sheet, u16(d, 0), u16(d, 2), u16(d, 4));
        break;
    case rec::MulBlank: {
        const int row = u16(d, 0), first = u16(d, 2);
        // As in MULRK, but an entry is just a 2-byte XF index: 12 bytes give three cells.
        const std::size_t n = (d.size() - 6) / 2;
        for (std::size_t i = 0; i < n; ++i)
            wb_.setBlank(sheet, row, first + int(i), u16(d, 4 + i * 2));
        break;
    }
    case rec::Formula:
        formula(sheet, d);
        break;
    case rec::Formula4:
    case rec::Formula3: {
        // BIFF3/4 formulas keep their cached value only.
        CachedValue v;
        if (u16(d, 12) == 0xFFFF) {
            switch (d[6]) {
            case 0:
                pending_ = Pending{true, false, sheet, u16(d, 0), u16(d, 2), u16(d, 4), {}};
                return true;
            case 1:
                v.type = CellType::Boolean;
                v.small = d[8] ? 1 : 0;
                break;
            case 2:
                v.type = CellType::Error;
                v.small = d[8];
                break;
            default:
                v.type = CellType::Empty;
            }
        } else {
            // The type is not set here, so this branch relies on a new CachedValue being a number.
            v.number = f64(d, 6);
        }
        cellValue(sheet, u16(d, 0), u16(d, 2), u16(d, 4), v);
        break;
    }
    case rec::String: {
        // A STRING record that no formula waits for has no cell to go to and is ignored.
        if (!pending_.active)
            break;
        std::optional<QString> text;
        if (biff_ >= 80)
            text = biffString(r, 0);
        else
            text = byteString(d, 0, biff_ >= 30 ? 2 : 1);
        if (!text)
            return damaged("STRING");
        finishPendingFormula(&*text);
        break;
    }
    // This affects capacity and not the number of rows; the cap keeps a damaged row count from
    // asking for a huge allocation.
    case rec::Dimensions:
        // The rows the sheet declares, allocated once instead of grown row by row.
        if (biff_ >= 80 && d.size() >= 14)
            s.rows.reserve(std::min<std::size_t>(u32(d, 4), Workbook::XlsMaxRows));
        break;
    case rec::Row: {
        const int row = u16(d, 0);
        if (row >= Workbook::XlsMaxRows)
            break;
        // The resize may move the rows in memory, so the reference to this row is taken after it.
        if (s.rows.size() <= std::size_t(row))
            s.rows.resize(std::size_t(row) + 1);
        Row &rw = s.rows[std::size_t(row)];
        // The cells the row declares, allocated once instead of grown cell by cell. A damaged file may
        // declare more than it holds: what is reserved is kept within what the stream could describe.
        const std::size_t declared =
            std::min<std::size_t>(u16(d, 4) > u16(d, 2) ? u16(d, 4) - u16(d, 2) : 0, Workbook::XlsMaxCols);
        // Reserving is an optimisation and may be refused: a row beyond the allowance grows as its
        // cells arrive. A 10,000-byte stream allows 5,000 reserved cells in total, and a repeated
        // ROW record does not use up the allowance twice once its row has room.
        if (rw.cells.capacity() == 0 && declared <= cellReserve_) {
            rw.cells.reserve(declared);
            cellReserve_ -= declared;
        }
        const std::uint16_t height = u16(d, 6);
        rw.hasInfo = true;
        // The top bit marks the default height and the other 15 bits are the height: 0x80FF is
        // height 255, marked as default.
        rw.height = height & 0x7FFF;
        rw.defaultHeight = height & 0x8000;
        if (biff_ >= 50) {
            const std::uint16_t flags = u16(d, 12);
            rw.customHeight = flags & 0x0040;
            rw.hidden = flags & 0x0020;
            rw.hasFormat = flags & 0x0080;
            rw.xf = u16(d, 14) & 0x0FFF;
        } else {
            // The flag word is read from BIFF5 on; for older rows, a height not marked as default
            // counts as a custom one.
            rw.customHeight = !(height & 0x8000);
        }
        break;
    }
    case rec::ColInfo: {
        ColumnInfo ci;
        ci.first = u16(d, 0);
        // A last column past the limit is cut back to it, while a record that starts past the
        // limit, or whose columns are reversed, is dropped below.
        ci.last = std::min<std::uint16_t>(u16(d, 2), Workbook::XlsMaxCols - 1);
        ci.width = u16(d, 4);
        ci.xf = u16(d, 6);
        ci.options = u16(d, 8);
        if (ci.first <= ci.last && ci.first < Workbook::XlsMaxCols)
            s.columns.push_back(ci);
        break;
    }
    case rec::DefColWidth:
        s.defaultColWidth = u16(d, 0);
        break;
    case rec::DefaultRowHeight:
        s.defaultRowHeight = u16(d, 2);
        break;
    case rec::MergedCells: {
        // The smaller of the declared count and what the body can hold at 8 bytes a range: 18
        // bytes that declare five ranges give two.
        const std::size_t n = std::min<std::size_t>(u16(d, 0), (d.size() - 2) / 8);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t at = 2 + i * 8;
            // The file stores first row, last row, first column, last column, whereas Range takes
            // both first values before the last ones; hence the offsets 0, 4, 2, 6.
            Range m{u16(d, at), u16(d, at + 4), u16(d, at + 2), u16(d, at + 6)};
            if (m.firstRow <= m.lastRow && m.firstCol <= m.lastCol && m.lastCol < Workbook::XlsMaxCols)
                s.merged.push_back(m);
        }
        break;
    }
    case rec::Header:
    case rec::Footer: {
        if (d.empty())
            break;
        std::optional<QString> text;
        if (biff_ >= 80)
            text = biffString(r, 0);
        else
            text = byteString(d, 0, 1);
        // Unreadable header or footer text is skipped without refusing the file, unlike the text
        // of a cell.
        if (text)
            (code == rec::Header ? s.print.header : s.print.footer) = *text;
        break;
    }
    case rec::LeftMargin:
        s.print.leftMargin = f64(d, 0);
        break;
    case rec::RightMargin:
        s.print.rightMargin = f64(d, 0);
        break;
    case rec::TopMargin:
        s.print.topMargin = f64(d, 0);
        break;
    case rec::BottomMargin:
        s.print.bottomMargin = f64(d, 0);
        break;
    case rec::HCenter:
        s.print.hCenter = u16(d, 0) != 0;
        break;
    case rec::VCenter:
        s.print.vCenter = u16(d, 0) != 0;
        break;
    case rec::PrintGridlines:
        s.print.printGridlines = u16(d, 0) != 0;
        break;
    case rec::PrintHeaders:
        s.print.printHeadings = u16(d, 0) != 0;
        break;
    case rec::Setup:
        // Kept as raw bytes, and just in the exact 34-byte BIFF8 form; any other length is
        // ignored.
        if (biff_ >= 80 && d.size() == 34)
            s.print.setup = QByteArray(reinterpret_cast<const char *>(d.data()), 34);
        break;
    case rec::Window2:
        s.selected = u16(d, 0) & 0x0200;
        break;
    // The decoder belongs to the whole parse, so a page taken from one sheet stays in force for
    // the sheets read after it.
    case rec::CodePage:
        // Some writers put the code page only into the sheet (seen with FoxPro files).
        if (res_.codepage < 0)
            cp_.setCodePage(u16(d, 0));
        break;
    default:
        break;
    }
    return true;
}

// Makes the format tables usable for writing: every cell refers to an existing cell XF, and XF tables
// of old formats (BIFF3/4, or too short to hold the built-in styles) are rebuilt on the default table.
void BiffParser::normaliseFormats() {
    if (wb_.fonts.empty())
        wb_.fonts.assign(1, Font{});
    // Padding with copies of the first font happens before the table is copied below, so the
    // bounds test on x.font sees the padded size.
    while (wb_.fonts.size() < 4)
        wb_.fonts.push_back(wb_.fonts.front());
    // XF 15 is the fallback cell format from here on, so a table of fewer than 16 entries cannot
    // be kept as it is.
    const bool rebuild = biff_ < 50 || wb_.xfs.size() < 16;
    std::vector<std::uint16_t> map;
    if (rebuild) {
        // The old tables are copied because the workbook's own are overwritten while the old
        // entries are still being translated.
        const std::vector<Xf> old = wb_.xfs;
        const QHash<std::uint16_t, QString> oldFormats = wb_.formats;
        const std::vector<Font> fonts = wb_.fonts;
        Workbook defaults; // the standard style XFs
        wb_.xfs = defaults.xfs;
        wb_.styles = defaults.styles;
        wb_.formats.clear();
        for (const Xf &x : old) {
            QString fmt;
            if (biff_ < 50)
                fmt = x.format < bareFormats_.size() ? bareFormats_[x.format] : QStringLiteral("General");
            else
                fmt = oldFormats.value(x.format, Workbook::builtInFormat(x.format));
            // "General" needs nothing beyond the default cell XF 15; any other format gets an XF
            // based on 15.
            std::uint16_t id =
                fmt.isEmpty() || fmt == QLatin1String("General") ? 15 : wb_.xfWithFormat(15, fmt);
            // Font 0 is the default and needs no XF of its own, and BIFF font numbering leaves out
            // index 4.
            if (x.font != 0 && x.font < fonts.size() && x.font != 4) {
                // Works on a copy, since adding to wb_.xfs may move its entries. Bit 0x08 marks
                // the font as the XF's own.
                Xf withFont = wb_.xfs[id];
                withFont.font = x.font;
                withFont.usedAttr |= 0x08;
                // Old XFs that come to the same format and font share one new entry instead of
                // adding duplicates.
                auto it = std::find(wb_.xfs.begin(), wb_.xfs.end(), withFont);
                if (it == wb_.xfs.end()) {
                    wb_.xfs.push_back(withFont);
                    id = std::uint16_t(wb_.xfs.size() - 1);
                } else {
                    id = std::uint16_t(it - wb_.xfs.begin());
                }
            }
            // One entry for each old XF, at its old index: if old XF 2 was "General" in font 0,
            // map[2] is 15 and the cells with XF 2 change to 15.
            map.push_back(id);
        }
    }
    // Taken after the rebuild, so that it covers the XFs added there.
    const std::size_t count = wb_.xfs.size();
    // Must run once per field: after a rebuild, a second pass would look up a new index as if it
    // were an old one. Indexes outside the table become 15.
    auto fix = [&](std::uint16_t &xf) {
        if (rebuild)
            xf = xf < map.size() ? map[xf] : 15;
        else if (xf >= count)
            xf = 15;
    };
    for (Sheet &s : wb_.sheets()) {
        for (Row &r : s.rows) {
            fix(r.xf);
            for (Cell &c : r.cells)
                fix(c.xf);
        }
        for (ColumnInfo &ci : s.columns)
            fix(ci.xf);
    }
    if (wb_.styles.empty())
        wb_.styles.push_back(Style{0, true, 0, 0xFF, {}});
    for (Style &st : wb_.styles)
        if (st.xf >= count)
            st.xf = 0;
    bool anySelected = false;
    for (const Sheet &s : wb_.sheets())
        anySelected = anySelected || s.selected;
    // At least one sheet has to be selected. Sheet 0 exists, because run() refuses a workbook
    // without sheets before it gets here.
    if (!anySelected)
        wb_.sheet(0).selected = true;
}

} // namespace

// The stream has to stay valid during this call and no longer: formula tokens, strings and SETUP
// bytes are copied into the result.
ReadResult readBiffStream(Bytes stream) {
    BiffParser p(stream);
    return p.run();
}

ReadResult readWorkbookData(const QByteArray &file) {
    // s must live until the parse is over, because its stream views either the bytes of file or
    // s.copy.
    const StreamLocation s = locateWorkbookStream(file);
    if (!s.ok) {
        ReadResult r;
        r.error = s.error;
        return r;
    }
    return readBiffStream(s.stream);
}

ReadResult readWorkbook(const QString &path) {
    // The stream is parsed where it lies in the file's bytes: no copy of it is made.
    QByteArray file;
    ReadResult r;
    // The reason for a failure is written straight into the result that is returned.
    if (!readWorkbookFileBytes(path, &file, &r.error))
        return r;
    return readWorkbookData(file);
}

} // namespace vireth::xls
