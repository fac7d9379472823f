/*
 * Turns a workbook model into BIFF8 records and places them in a compound .xls file. A first pass
 * over the worksheets gathers their texts into one shared table and counts cells and rows, which
 * sizes the output buffer. The workbook-wide records come next, with a placeholder offset for each
 * sheet, then the shared strings, then the sheets, whose real offsets are patched in as each one
 * begins. Cells refer to texts by table index, so the gathering pass must run before the table or
 * a cell is written. Other sheet kinds are skipped in each pass, which keeps sheet names, offsets
 * and contents in step.
 */
#include "spreadsheet/xls/xls_writer.h"

#include "spreadsheet/xls/biff_records.h"
#include "spreadsheet/xls/ole_container.h"
#include "spreadsheet/xls/record_writer.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace vireth::xls {

namespace {

constexpr std::uint16_t Biff8Version = 0x0600;

// Starts a substream: type 0x0005 opens the workbook globals and 0x0010 a worksheet. The body is
// the 16 bytes of a BIFF8 BOF, and each BOF must be closed later by an EOF record.
RecordBody bof(std::uint16_t type) {
    RecordBody b;
    b.u16(Biff8Version).u16(type).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x06);
    return b;
}

// Covers the many records whose whole body is one 16-bit value, mostly settings and flags.
void simple(BiffStream &out, std::uint16_t code, std::uint16_t value) {
    RecordBody b;
    b.u16(value);
    out.record(code, b);
}

struct SharedStrings {
    std::vector<std::int32_t> sstIndex; // by pool id; -1 = not used
    std::vector<std::uint32_t> order;   // pool ids in SST order
    std::uint32_t references = 0;
    std::size_t cells = 0;     // cells of all worksheets, for sizing the output once
    std::size_t rows = 0;      // rows of all worksheets
    std::size_t textUnits = 0; // UTF-16 units of the texts in the SST
};

// Numbers the texts in order of first use, so pool texts that no worksheet cell uses stay out of
// the file. Cells with pool ids 5, 2, 5 give order {5, 2}, sstIndex[5] = 0, sstIndex[2] = 1 and
// references = 3. Each Text cell must hold a valid pool id, since it indexes sstIndex directly.
SharedStrings collectStrings(const Workbook &wb) {
    SharedStrings s;
    s.sstIndex.assign(wb.strings().size(), -1);
    for (const Sheet &sh : wb.sheets()) {
        if (sh.kind != Sheet::Kind::Worksheet)
            continue;
        s.rows += sh.rows.size();
        for (const Row &r : sh.rows) {
            s.cells += r.cells.size();
            for (const Cell &c : r.cells)
                if (c.type == CellType::Text) {
                    ++s.references;
                    if (s.sstIndex[c.text] < 0) {
                        s.sstIndex[c.text] = std::int32_t(s.order.size());
                        s.order.push_back(c.text);
                        s.textUnits += std::size_t(wb.strings().at(c.text).size());
                    }
                }
        }
    }
    return s;
}

// The two counts at the start differ: the first is the number of text cells, duplicates included,
// the second the number of distinct strings that follow. The strings must go out in the order of
// strings.order, because LABELSST cells store positions in that list.
void writeSst(BiffStream &out, const Workbook &wb, const SharedStrings &strings) {
    const std::size_t n = strings.order.size();
    // EXTSST lists where every bucket of strings starts, so that Excel can find a string fast.
    const std::size_t perBucket = std::max<std::size_t>(8, n / 128 + 1);
    // The bucket size keeps this list to at most 128 entries, however many strings there are, so
    // EXTSST fits in one plain record. With 10,000 strings a bucket holds 10000 / 128 + 1 = 79 and
    // there are 127 buckets; with 10 strings the minimum of 8 applies and the buckets start at
    // strings 0 and 8.
    std::vector<ContinuedRecord::Position> buckets;
    {
        // The enclosing block destroys sst before EXTSST is appended to the same stream; the two
        // records must not overlap.
        ContinuedRecord sst(out, rec::Sst);
        RecordBody counts;
        counts.u32(strings.references).u32(std::uint32_t(n));
        sst.atom(counts);
        for (std::size_t i = 0; i < n; ++i) {
            // A cell holds at most 32,767 characters in Excel; longer texts would overflow the count.
            const auto at = sst.string(wb.strings().at(strings.order[i]).left(32767));
            if (i % perBucket == 0)
                buckets.push_back(at);
        }
    }
    // An entry gives a bucket's first string twice over: its offset in the whole stream and its
    // offset within the record that holds it, followed by a zero word.
    RecordBody ext;
    ext.u16(std::uint16_t(perBucket));
    for (const auto &b : buckets)
        ext.u32(std::uint32_t(b.streamOffset)).u16(std::uint16_t(b.recordOffset)).u16(0);
    out.record(rec::ExtSst, ext);
}

// The name is cut to 255 characters because a FONT record counts them in a single byte. Xf records
// refer to fonts by number, so fonts must be written in model order.
void writeFont(BiffStream &out, const Font &f) {
    RecordBody b;
    b.u16(f.height).u16(f.options).u16(f.colour).u16(f.weight).u16(f.escapement);
    b.u8(f.underline).u8(f.family).u8(f.charset).u8(0);
    b.string(f.name.left(255), false);
    out.record(rec::Font, b);
}

// The fields add up to the fixed 20-byte body of a BIFF8 XF. Cells, rows and columns name an XF by
// its position, so the order of the calls matters as much as the contents.
void writeXf(BiffStream &out, const Xf &x) {
    RecordBody b;
    b.u16(x.font).u16(x.format).u16(x.typeProt).u8(x.align).u8(x.rotation).u8(x.indent).u8(x.usedAttr);
    b.u32(x.border1).u32(x.border2).u16(x.fillColours);
    out.record(rec::Xf5, b);
}

// Goes through ContinuedRecord because a text of up to 32,767 characters can exceed the 8,224
// bytes that one BIFF8 record body may hold.
void writeLongString(BiffStream &out, std::uint16_t code, const RecordBody &prefix, const QString &text) {
    ContinuedRecord r(out, code);
    r.atom(prefix);
    r.string(text);
}

// Cells that are neither numbers nor blanks, one record each.
void writeCell(BiffStream &out, const Sheet &sh, std::uint16_t row, const Cell &c,
               const SharedStrings &strings) {
    switch (c.type) {
    case CellType::Empty:
    case CellType::Number:
        break; // written in runs by writeRowCells
    case CellType::Text: {
        // The body is 6 bytes of row, column and format plus a 4-byte index into the SST. The
        // index is valid only if collectStrings saw this cell; an entry left at -1 would be
        // written as 0xFFFFFFFF.
        std::uint8_t *p = out.appendRecord(rec::LabelSst, 10);
        p = putU16(putU16(putU16(p, row), c.col), c.xf);
        putU32(p, std::uint32_t(strings.sstIndex[c.text]));
        break;
    }
    case CellType::Boolean:
    case CellType::Error: {
        // Booleans and errors share one record; the last byte tells them apart, 1 for an error
        // code and 0 for a boolean.
        std::uint8_t *p = out.appendRecord(rec::BoolErr, 8);
        p = putU16(putU16(putU16(p, row), c.col), c.xf);
        p[0] = c.small;
        p[1] = c.type == CellType::Error ? 1 : 0;
        break;
    }
    case CellType::Formula: {
        RecordBody b;
        b.u16(row).u16(c.col).u16(c.xf);
        const Formula &f = sh.formulas[c.formula];
        const CachedValue &v = f.cached;
        // The cached result takes 8 bytes. A number fills them as a double; other results end in
        // 0xFFFF, which no ordinary number has in its top two bytes, and the first byte then gives
        // the kind: 0 text, 1 boolean, 2 error, 3 empty string. Each branch must add exactly 8
        // bytes or the fields after it shift.
        switch (v.type) {
        case CellType::Number:
            b.f64(v.number);
            break;
        case CellType::Text:
            b.u8(0).zeros(5).u16(0xFFFF);
            break;
        case CellType::Boolean:
            b.u8(1).u8(0).u8(v.small ? 1 : 0).zeros(3).u16(0xFFFF);
            break;
        case CellType::Error:
            b.u8(2).u8(0).u8(v.small).zeros(3).u16(0xFFFF);
            break;
        default: // the empty string
            b.u8(3).zeros(5).u16(0xFFFF);
            break;
        }
        // Bit 0x0008 marks a member of a shared formula in BIFF8. It is cleared because each
        // formula is written with its own tokens and no shared formula record accompanies it.
        b.u16(std::uint16_t(f.options & ~0x0008)).u32(0).u16(std::uint16_t(f.tokens.size()));
        b.bytes(f.tokens.constData(), std::size_t(f.tokens.size()));
        out.record(rec::Formula, b);
        // A text result does not fit in the 8 bytes, so it follows in a STRING record. That record
        // must come directly after its FORMULA, with nothing written between them.
        if (v.type == CellType::Text)
            writeLongString(out, rec::String, RecordBody{}, v.text.left(32767));
        break;
    }
    }
}

// The cells of one row as Excel writes them: numbers that fit as RK, runs of them in adjacent columns as
// one MULRK, other numbers as NUMBER, runs of blank cells as one MULBLANK.
void writeRowCells(BiffStream &out, const Sheet &sh, std::uint16_t row, const std::vector<Cell> &cells,
                   const SharedStrings &strings) {
    // The end of the run of cells from i on in adjacent columns that pass the test.
    const auto runEnd = [&cells](std::size_t i, auto &&test) {
        // The cell at i is taken as already tested by the caller, so test sees offsets from 1 up.
        // Matching cells in columns 3, 4, 5 and 7 give a run of three, as 7 does not follow 5.
        // This relies on cells being sorted by column.
        std::size_t j = i + 1;
        while (j < cells.size() && cells[j].col == cells[j - 1].col + 1 && test(cells[j], j - i))
            ++j;
        return j;
    };
    // Holds the encoded values of the current run, indexed by offset from its first cell. The run
    // test fills it as it goes, so the values need not be encoded again when the record is
    // written.
    std::uint32_t rks[Workbook::MaxCols];
    const std::size_t n = cells.size();
    for (std::size_t i = 0; i < n;) {
        const Cell &c = cells[i];
        if (c.type == CellType::Empty) {
            const std::size_t end =
                runEnd(i, [](const Cell &x, std::size_t) { return x.type == CellType::Empty; });
            if (end - i == 1) {
                std::uint8_t *p = out.appendRecord(rec::Blank, 6);
                putU16(putU16(putU16(p, row), c.col), c.xf);
            } else {
                // Row, first column and last column take 6 bytes and each cell adds a 2-byte
                // format, so three blanks need 12. The size is fixed before the bytes are filled
                // in and must match what the loop writes.
                std::uint8_t *p = out.appendRecord(rec::MulBlank, 6 + 2 * (end - i));
                p = putU16(putU16(p, row), c.col);
                for (std::size_t k = i; k < end; ++k)
                    p = putU16(p, cells[k].xf);
                putU16(p, cells[end - 1].col);
            }
            i = end;
        } else if (c.type == CellType::Number && encodeRk(c.number, &rks[0])) {
            // The run stops at the first number that does not encode as RK. The values 1, 2, 1/3,
            // 4 in adjacent columns become a MULRK for the first two, a NUMBER for 1/3 and a
            // single RK for 4.
            const std::size_t end = runEnd(i, [&rks](const Cell &x, std::size_t k) {
                return x.type == CellType::Number && k < Workbook::MaxCols && encodeRk(x.number, &rks[k]);
            });
            if (end - i == 1) {
                std::uint8_t *p = out.appendRecord(rec::Rk, 10);
                putU32(putU16(putU16(putU16(p, row), c.col), c.xf), rks[0]);
            } else {
                // Each cell takes 6 bytes, a format and an RK value, besides the 6 bytes of row
                // and columns: four numbers make a 30-byte body. The last column closes the
                // record, after the cells.
                std::uint8_t *p = out.appendRecord(rec::MulRk, 6 + 6 * (end - i));
                p = putU16(putU16(p, row), c.col);
                for (std::size_t k = i; k < end; ++k)
                    p = putU32(putU16(p, cells[k].xf), rks[k - i]);
                putU16(p, cells[end - 1].col);
            }
            i = end;
        } else if (c.type == CellType::Number) {
            std::uint8_t *p = out.appendRecord(rec::Number, 14);
            putF64(putU16(putU16(putU16(p, row), c.col), c.xf), c.number);
            ++i;
        } else {
            writeCell(out, sh, row, c, strings);
            ++i;
        }
    }
}

void writeRow(BiffStream &out, const Sheet &sh, int index, const Row &r) {
    // The column range is half-open: cells in columns 2 to 6 give 2 and 7, and a row without cells
    // gives 0 and 0. Front and back are the extremes only while cells are sorted by column.
    const int first = r.cells.empty() ? 0 : r.cells.front().col;
    const int last = r.cells.empty() ? 0 : r.cells.back().col + 1;
    std::uint16_t flags = 0x0100;
    if (r.customHeight)
        flags |= 0x0040;
    if (r.hidden)
        flags |= 0x0020;
    if (r.hasFormat)
        flags |= 0x0080;
    // Rows the file described keep their height as read; new rows get the sheet's default height.
    std::uint16_t height = r.hasInfo ? std::uint16_t(r.height & 0x7FFF) : sh.defaultRowHeight;
    // The top bit says the height is the default one, which is why the height itself is masked to
    // 15 bits. A row read with height 300 of its own is written as 0x012C; a new row under a
    // default of 255 becomes 0x80FF.
    if (r.hasInfo ? r.defaultHeight : true)
        height |= 0x8000;
    // In place, as the cells are: a body of its own per row cost more than the rest of the row.
    std::uint8_t *p = out.appendRecord(rec::Row, 16);
    p = putU16(putU16(putU16(putU16(p, std::uint16_t(index)), std::uint16_t(first)), std::uint16_t(last)),
               height);
    p = putU16(putU16(putU16(p, 0), 0), flags);
    // A row without a format of its own names XF 15, the default cell format, and leaves flag
    // 0x0080 clear. The index is limited to 12 bits.
    putU16(p, std::uint16_t((r.hasFormat ? r.xf : 15) & 0x0FFF));
}

// Writes one worksheet substream from BOF to EOF. The records follow the sequence of the format:
// settings, page setup, columns, used range, rows with cells, window, merged ranges. Keep new
// records in their proper place in it. The caller must have stored this sheet's offset just before
// the call.
void writeSheet(BiffStream &out, const Sheet &sh, bool active, const SharedStrings &strings) {
    out.record(rec::Bof, bof(0x0010));
    simple(out, rec::CalcMode, 1);
    simple(out, 0x000C, 100); // CALCCOUNT
    simple(out, rec::RefMode, 1);
    simple(out, rec::Iteration, 0);
    {
        RecordBody b;
        b.f64(0.001);
        out.record(rec::Delta, b);
    }
    simple(out, 0x005F, 1); // SAVERECALC
    simple(out, rec::PrintHeaders, sh.print.printHeadings ? 1 : 0);
    simple(out, rec::PrintGridlines, sh.print.printGridlines ? 1 : 0);
    simple(out, rec::GridSet, 1);
    {
        RecordBody b;
        b.u16(0).u16(0).u16(0).u16(0);
        out.record(rec::Guts, b);
    }
    {
        RecordBody b;
        b.u16(0).u16(sh.defaultRowHeight);
        out.record(rec::DefaultRowHeight, b);
    }
    simple(out, rec::WsBool, 0x04C1);
    // Both records are written even when there is no text; the body is then left empty rather than
    // holding a string of length zero.
    for (std::uint16_t code : {rec::Header, rec::Footer}) {
        const QString &text = code == rec::Header ? sh.print.header : sh.print.footer;
        RecordBody b;
        if (!text.isEmpty())
            b.string(text.left(255), true);
        out.record(code, b);
    }
    simple(out, rec::HCenter, sh.print.hCenter ? 1 : 0);
    simple(out, rec::VCenter, sh.print.vCenter ? 1 : 0);
    // The pointers keep the optionals apart from their values, so a margin that was not set gets
    // no record, while a margin of 0 does.
    const std::pair<std::uint16_t, const std::optional<double> *> margins[] = {
        {rec::LeftMargin, &sh.print.leftMargin},
        {rec::RightMargin, &sh.print.rightMargin},
        {rec::TopMargin, &sh.print.topMargin},
        {rec::BottomMargin, &sh.print.bottomMargin}};
    for (const auto &[code, value] : margins) {
        if (!*value)
            continue;
        RecordBody b;
        b.f64(**value);
        out.record(code, b);
    }
    // The setup block is passed through byte for byte, and only at the 34 bytes of a BIFF8 SETUP;
    // at other sizes the record is left out.
    if (sh.print.setup.size() == 34)
        out.record(rec::Setup, reinterpret_cast<const std::uint8_t *>(sh.print.setup.constData()), 34);
    simple(out, rec::DefColWidth, sh.defaultColWidth);
    for (const ColumnInfo &ci : sh.columns) {
        RecordBody b;
        b.u16(ci.first).u16(ci.last).u16(ci.width).u16(ci.xf).u16(ci.options).u16(0);
        out.record(rec::ColInfo, b);
    }
    // DIMENSIONS: the used range, last row and column exclusive.
    int firstRow = -1, lastRow = -1, firstCol = Workbook::MaxCols, lastCol = -1;
    // Only rows with cells count, so a row that has just a height does not widen the range. Cells
    // in rows 2 to 5 and columns 1 to 4 are written as 2, 6, 1, 5.
    for (std::size_t r = 0; r < sh.rows.size(); ++r) {
        const auto &cells = sh.rows[r].cells;
        if (cells.empty())
            continue;
        if (firstRow < 0)
            firstRow = int(r);
        lastRow = int(r);
        firstCol = std::min(firstCol, int(cells.front().col));
        lastCol = std::max(lastCol, int(cells.back().col));
    }
    {
        RecordBody b;
        if (firstRow < 0)
            b.u32(0).u32(0).u16(0).u16(0).u16(0);
        else
            b.u32(std::uint32_t(firstRow))
                .u32(std::uint32_t(lastRow + 1))
                .u16(std::uint16_t(firstCol))
                .u16(std::uint16_t(lastCol + 1))
                .u16(0);
        out.record(rec::Dimensions, b);
    }
    // Rows in blocks of 32: the ROW records of a block, then its cells.
    const int rowCount = int(sh.rows.size());
    // Seventy rows make blocks of 0 to 31, 32 to 63 and 64 to 69. A row gets a ROW record if it
    // has cells or was described in the file; other rows leave no trace.
    for (int block = 0; block < rowCount; block += 32) {
        const int end = std::min(rowCount, block + 32);
        for (int r = block; r < end; ++r) {
            const Row &row = sh.rows[std::size_t(r)];
            if (!row.cells.empty() || row.hasInfo)
                writeRow(out, sh, r, row);
        }
        for (int r = block; r < end; ++r)
            writeRowCells(out, sh, std::uint16_t(r), sh.rows[std::size_t(r)].cells, strings);
    }
    {
        RecordBody b;
        // The active sheet gets bits 0x0400 and 0x0200, one that is merely selected gets 0x0200
        // alone. Active counts even without selected, because the first sheet is made active when
        // none is selected.
        b.u16(sh.selected || active ? (active ? 0x06B6 : 0x02B6) : 0x00B6);
        b.u16(0).u16(0).u16(64).u16(0).u16(0).u16(0).u32(0);
        out.record(rec::Window2, b);
    }
    // A full record has 2 + 1026 * 8 = 8210 bytes, within the 8,224 allowed. So 2,500 ranges are
    // split into 1026, 1026 and 448, and a sheet without merges gets no record.
    for (std::size_t i = 0; i < sh.merged.size(); i += 1026) {
        const std::size_t n = std::min<std::size_t>(1026, sh.merged.size() - i);
        RecordBody b;
        b.u16(std::uint16_t(n));
        for (std::size_t k = i; k < i + n; ++k) {
            const Range &m = sh.merged[k];
            b.u16(std::uint16_t(m.firstRow))
                .u16(std::uint16_t(m.lastRow))
                .u16(std::uint16_t(m.firstCol))
                .u16(std::uint16_t(m.lastCol));
        }
        out.record(rec::MergedCells, b);
    }
    out.record(rec::Eof, nullptr, 0);
}

} // namespace

// Returns one name per worksheet, in workbook order; writeWorkbookStream pairs them with its own
// sheet list by position, so both must skip the same sheets. The counter also counts worksheets
// only, so a blank name on the second worksheet becomes "Sheet2".
std::vector<QString> validSheetNames(const Workbook &wb) {
    std::vector<QString> names;
    QSet<QString> seen;
    int counter = 0;
    for (const Sheet &s : wb.sheets()) {
        if (s.kind != Sheet::Kind::Worksheet)
            continue;
        ++counter;
        QString name = s.name;
        for (QChar &c : name)
            if (QStringLiteral("[]:*?/\\").contains(c) || c.unicode() < 0x20)
                c = QLatin1Char('_');
        // The cut comes before the blank test, so a name whose first 31 characters are all spaces
        // is replaced too.
        name = name.left(31);
        if (name.trimmed().isEmpty())
            name = QStringLiteral("Sheet%1").arg(counter);
        // Excel compares sheet names without regard to case.
        QString unique = name;
        // Starts at 2, so "Data" and "data" become "Data" and "data (2)". The base is shortened to
        // make room: a 31-character name keeps 27 characters before " (2)" and 26 before " (10)".
        // Each n gives a different name and seen is finite, so the loop ends.
        for (int n = 2; seen.contains(unique.toCaseFolded()); ++n) {
            const QString suffix = QStringLiteral(" (%1)").arg(n);
            unique = name.left(31 - suffix.size()) + suffix;
        }
        seen.insert(unique.toCaseFolded());
        names.push_back(unique);
    }
    return names;
}

namespace {

void writeWorkbookStream(BiffStream &out, const Workbook &wb) {
    const SharedStrings strings = collectStrings(wb);
    // One allocation for the whole stream and the container around it: no cell record is longer than a
    // NUMBER (14 bytes) except formulas, which the margin and the growth of the buffer cover. The
    // container adds a directory sector and 4 bytes of allocation table per 512 bytes. Pages never
    // touched cost nothing.
    const std::size_t estimate =
        65536 + strings.cells * 14 + strings.rows * 20 + strings.textUnits * 2 + strings.order.size() * 3;
    out.reserve(estimate + estimate / 64 + 4096);
    const std::vector<QString> names = validSheetNames(wb);
    std::vector<const Sheet *> sheets;
    for (const Sheet &s : wb.sheets())
        if (s.kind == Sheet::Kind::Worksheet)
            sheets.push_back(&s);
    Workbook fallback; // supplies a sheet when the model has none: a workbook needs one
    if (sheets.empty())
        sheets.push_back(&fallback.sheet(0));
    // Counts positions among the worksheets written, not in wb.sheets(): if a chart sheet precedes
    // the selected worksheet, the index is still 0. The first selected sheet wins, and with none
    // selected the first sheet is used.
    std::size_t activeSheet = 0;
    for (std::size_t i = 0; i < sheets.size(); ++i)
        if (sheets[i]->selected) {
            activeSheet = i;
            break;
        }

    out.record(rec::Bof, bof(0x0005));
    simple(out, 0x00E1, 1200);      // INTERFACEHDR
    simple(out, 0x00C1, 0);         // MMS
    out.record(0x00E2, nullptr, 0); // INTERFACEEND
    {
        RecordBody b;
        b.string(QStringLiteral("Torvalo Vireth"), true);
        b.zeros(0); // padded with spaces to 112 bytes below
        while (b.size() < 112)
            b.u8(0x20);
        out.record(0x005C, b); // WRITEACCESS
    }
    simple(out, rec::CodePage, 1200);
    simple(out, 0x0161, 0); // DSF: no second BIFF5 stream
    simple(out, 0x0019, 0); // WINDOWPROTECT
    simple(out, rec::Protect, 0);
    simple(out, 0x0013, 0); // PASSWORD
    simple(out, 0x01AF, 0); // PROT4REV
    simple(out, 0x01BC, 0); // PROT4REVPASS
    simple(out, 0x0040, 0); // BACKUP
    simple(out, 0x008D, 0); // HIDEOBJ
    {
        RecordBody b;
        b.u16(0x0168).u16(0x001E).u16(0x3A5C).u16(0x2328).u16(0x0038);
        b.u16(std::uint16_t(activeSheet)).u16(0).u16(1).u16(600);
        out.record(rec::Window1, b);
    }
    simple(out, rec::DateMode, wb.date1904 ? 1 : 0);
    simple(out, rec::PrecisionRec, 1);
    simple(out, 0x01B7, 0); // REFRESHALL
    simple(out, rec::BookBool, 0);

    std::vector<Font> fonts = wb.fonts;
    if (fonts.empty())
        fonts.push_back(Font{});
    // Short lists are filled up with copies of the first font, so fonts 0 to 3 exist. BIFF skips
    // the number 4, so a fifth record is known as font 5.
    while (fonts.size() < 4)
        fonts.push_back(fonts.front());
    for (const Font &f : fonts)
        writeFont(out, f);

    // The ordered map makes the FORMAT records come out by ascending index, whatever order
    // wb.formats yields.
    std::map<std::uint16_t, QString> formats(wb.formats.keyValueBegin(), wb.formats.keyValueEnd());
    for (const auto &[index, text] : formats) {
        RecordBody b;
        b.u16(index).string(text.left(255), true);
        out.record(rec::Format, b);
    }

    // Rows without a format refer to XF 15, so at least 16 are needed; a shorter list is replaced
    // as a whole by the defaults, not topped up. This object must outlive xfs, which may refer
    // into it.
    Workbook defaults;
    const std::vector<Xf> &xfs = wb.xfs.size() >= 16 ? wb.xfs : defaults.xfs;
    for (const Xf &x : xfs)
        writeXf(out, x);
    for (const Style &s : wb.styles.empty() ? defaults.styles : wb.styles) {
        RecordBody b;
        // Bit 0x8000 marks a built-in style, identified by id and level; other styles carry their
        // name instead. Both keep the XF index in the low 12 bits.
        if (s.builtIn) {
            b.u16(std::uint16_t(0x8000 | (s.xf & 0x0FFF))).u8(s.builtInId).u8(s.level);
        } else {
            b.u16(std::uint16_t(s.xf & 0x0FFF)).string(s.name.left(255), true);
        }
        out.record(rec::Style, b);
    }
    if (wb.palette.size() == 56) {
        RecordBody b;
        b.u16(56);
        for (std::uint32_t c : wb.palette)
            b.u32(c);
        out.record(rec::Palette, b);
    }
    simple(out, rec::UseSelfs, 1);

    // Stream positions of the sheet offsets, one per BOUNDSHEET, filled in once the sheets are
    // written.
    std::vector<std::size_t> patches;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        RecordBody b;
        b.u32(0).u8(sheets[i]->visibility & 0x03).u8(0);
        b.string(i < names.size() ? names[i] : QStringLiteral("Sheet1"), false);
        // Taken before the record is appended: the 4 skips the record's code and length, so the
        // position is that of the zero 32-bit field which opens the body. That field must stay
        // first.
        patches.push_back(out.size() + 4);
        out.record(rec::BoundSheet, b);
    }
    {
        RecordBody b;
        b.u16(1).u16(1);
        out.record(rec::Country, b);
    }
    writeSst(out, wb, strings);
    out.record(rec::Eof, nullptr, 0);

    for (std::size_t i = 0; i < sheets.size(); ++i) {
        // Must run right before writeSheet, while the stream's size is still the offset of the
        // sheet's BOF.
        out.patchU32(patches[i], std::uint32_t(out.size()));
        writeSheet(out, *sheets[i], i == activeSheet, strings);
    }
}

} // namespace

std::vector<std::uint8_t> buildWorkbookStream(const Workbook &wb) {
    BiffStream out;
    writeWorkbookStream(out, wb);
    return out.bytes();
}

// Both pointers must be valid here; writeWorkbook is the one that accepts a null error. On failure
// *file is left untouched, as it is assigned only after the container is complete.
bool buildWorkbookFile(const Workbook &wb, QByteArray *file, QString *error) {
    // The stream is written where it will stand in the file, after the container's header.
    BiffStream out(CompoundHeaderBytes);
    writeWorkbookStream(out, wb);
    // Checked before the buffer is taken and the container built around it, so an oversized
    // workbook is refused with a reason.
    if (out.size() > std::size_t(MaxStreamBytes)) {
        *error = QStringLiteral("the workbook is too large for an .xls file");
        return false;
    }
    QByteArray buffer = out.takeBuffer();
    if (!finishCompoundFile(buffer, error))
        return false;
    *file = std::move(buffer);
    return true;
}

// The whole file is built in memory first, so a workbook that cannot be built leaves an existing
// file at path as it was.
bool writeWorkbook(const Workbook &wb, const QString &path, QString *error) {
    QString localError;
    QString *err = error ? error : &localError;
    QByteArray file;
    if (!buildWorkbookFile(wb, &file, err))
        return false;
    return replaceFileAtomically(path, file, err);
}

} // namespace vireth::xls
