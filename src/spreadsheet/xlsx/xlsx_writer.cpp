/*
 * Turns a Workbook into the bytes of an .xlsx or .xlsm package and puts them at a path.
 * writeWorkbook picks the flavour from the suffix and calls buildWorkbookFile, which adds each XML
 * part to one ZipWriter. Small parts are built whole as strings, while shared strings and
 * worksheets are handed over as callbacks that yield text piece by piece. Styles, strings and
 * sheets must agree on numbering: a cell's style is its model XF minus 15, and a text cell holds
 * the file position that collectStrings gave its pool string. Strings are therefore collected
 * before any sheet is written, from the same list of sheets.
 */
#include "spreadsheet/xlsx/xlsx_writer.h"

#include "spreadsheet/xls/ole_container.h"
#include "spreadsheet/xls/xls_writer.h"
#include "spreadsheet/xlsx/ooxml_values.h"
#include "spreadsheet/xlsx/zip_package.h"

#include <QFileInfo>

#include <charconv>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace vireth::xlsx {

namespace {

const char XmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char MainNs[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Used in two ways: as the namespace behind the r: prefix, and as the stem of relationship types,
// where a suffix such as /worksheet or /styles is appended. PackageRelNs is instead the namespace
// of the .rels documents themselves.
const char RelNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char PackageRelNs[] = "http://schemas.openxmlformats.org/package/2006/relationships";

void appendNumber(std::string &out, double v) {
    char buf[32];
    // Without a precision argument to_chars gives the shortest text that reads back as the same
    // double, and it ignores the locale, so the decimal separator is a point on every system. Such
    // text is at most 24 characters, which fits the buffer.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void appendInt(std::string &out, long long v) {
    char buf[24];
    // The longest value, the most negative 64-bit integer, takes 20 characters, so the buffer
    // cannot run short. No terminator is written, which is why the end pointer decides the length.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void appendQ(std::string &out, const QString &s) {
    appendEscapedText(out, s);
}

// Widths and heights as the model holds them (1/256 character, twips), in the file's units.
void appendWidth(std::string &out, std::uint16_t width256) {
    // The divisor is a double on purpose: 2340 becomes 9.140625 characters, where integer division
    // would lose the fraction.
    appendNumber(out, width256 / 256.0);
}

QByteArray bytesOf(const std::string &s) {
    return QByteArray(s.data(), qsizetype(s.size()));
}

// The codes are the one-byte error values of the .xls format. Any code without its own case is
// shown as #N/A, so a cell of type "e" still gets a valid error name.
std::string_view errorName(std::uint8_t code) {
    switch (code) {
    case 0x00:
        return "#NULL!";
    case 0x07:
        return "#DIV/0!";
    case 0x0F:
        return "#VALUE!";
    case 0x17:
        return "#REF!";
    case 0x1D:
        return "#NAME?";
    case 0x24:
        return "#NUM!";
    default:
        return "#N/A";
    }
}

// --- styles -------------------------------------------------------------------------------------------

struct StyleTables {
    std::map<std::uint16_t, std::uint16_t> formatIds; // model format index -> file numFmtId
    std::vector<std::pair<std::uint16_t, QString>> customFormats;
    // Each distinct fill appears once; its position here is the fillId written to the file.
    // Colours are palette indexes, with 64 and 65 standing for the automatic foreground and
    // background.
    std::vector<std::tuple<int, int, int>> fills; // pattern, fg, bg
    std::vector<std::pair<std::uint32_t, std::uint32_t>>
        borders;                       // border1 without fill, border2 without fill
    // Positions in fills and borders, with one entry for every model XF including the first 15, so
    // both are indexed by the model number and not by the file's cell format number.
    std::vector<int> xfFill, xfBorder; // per model XF
};

bool hasDefinedFormat(const Workbook &wb, std::uint16_t index) {
    return wb.formats.contains(index);
}

// Builds the whole styles part. The sections follow the order the schema fixes: number formats,
// fonts, fills, borders, style formats, cell formats, cell styles, colours. The tables in t are
// filled on the way, and the cell formats come after them because they refer to number format,
// fill and border by the ids found earlier.
std::string buildStyles(const Workbook &wb) {
    StyleTables t;
    // Number formats: the file's own keep their number when it is free for custom formats (164 on) or
    // when they are the built-in format of that number; others are renumbered from 164.
    std::uint16_t next = 164;
    // The highest custom number in use must be known before any renumbering, or a new id could
    // collide with a key still to come. With keys 5, 164 and 170, next becomes 171, and a format 5
    // that differs from the built-in one is written as 171.
    for (auto it = wb.formats.constBegin(); it != wb.formats.constEnd(); ++it)
        if (it.key() >= 164)
            next = std::max<std::uint16_t>(next, std::uint16_t(it.key() + 1));
    // Sorting makes the new numbers follow key order, whatever order the container iterates in, so
    // the same formats give the same ids on each save.
    std::vector<std::uint16_t> keys(wb.formats.keyBegin(), wb.formats.keyEnd());
    std::sort(keys.begin(), keys.end());
    for (std::uint16_t k : keys) {
        const QString code = wb.formats.value(k);
        // Built-in formats are known to readers by number alone, so they get an id but no numFmt
        // element. An entry below 164 whose code differs from the built-in one falls through to
        // renumbering, since readers would otherwise show the built-in format.
        if (k < 164 && Workbook::builtInFormat(k) == code) {
            t.formatIds[k] = k;
            continue;
        }
        const std::uint16_t id = k >= 164 ? k : next++;
        t.formatIds[k] = id;
        t.customFormats.emplace_back(id, code);
    }
    std::string out = XmlHead;
    out += "<styleSheet xmlns=\"";
    out += MainNs;
    out += "\">";
    if (!t.customFormats.empty()) {
        out += "<numFmts count=\"";
        appendInt(out, qsizetype(t.customFormats.size()));
        out += "\">";
        for (const auto &[id, code] : t.customFormats) {
            out += "<numFmt numFmtId=\"";
            appendInt(out, id);
            out += "\" formatCode=\"";
            appendQ(out, code);
            out += "\"/>";
        }
        out += "</numFmts>";
    }
    // Fonts in the model's order: a cell format's font k (4 skipped, as in .xls) is font slot k.
    out += "<fonts count=\"";
    appendInt(out, qsizetype(wb.fonts.size()));
    out += "\">";
    for (const Font &f : wb.fonts) {
        out += "<font>";
        // In XML the presence of an empty element switches the property on, so nothing is written
        // for a property that is off.
        if (f.bold())
            out += "<b/>";
        if (f.italic())
            out += "<i/>";
        if (f.options & 0x08)
            out += "<strike/>";
        if (f.options & 0x10)
            out += "<outline/>";
        if (f.options & 0x20)
            out += "<shadow/>";
        if (f.underline)
            out += f.underline == 2      ? "<u val=\"double\"/>"
                   : f.underline == 0x21 ? "<u val=\"singleAccounting\"/>"
                   : f.underline == 0x22 ? "<u val=\"doubleAccounting\"/>"
                                         : "<u/>";
        if (f.escapement == 1)
            out += "<vertAlign val=\"superscript\"/>";
        else if (f.escapement == 2)
            out += "<vertAlign val=\"subscript\"/>";
        out += "<sz val=\"";
        // The model holds the height in twips, the file in points: 220 becomes 11.
        appendNumber(out, f.height / 20.0);
        out += "\"/>";
        // Only indexes below 64 name a palette entry. For the automatic colours above that the
        // element is left out, and the reader uses its default text colour.
        if (f.colour < 64) {
            out += "<color indexed=\"";
            appendInt(out, f.colour);
            out += "\"/>";
        }
        out += "<name val=\"";
        appendQ(out, f.name);
        out += "\"/>";
        if (f.family) {
            out += "<family val=\"";
            appendInt(out, f.family);
            out += "\"/>";
        }
        if (f.charset) {
            out += "<charset val=\"";
            appendInt(out, f.charset);
            out += "\"/>";
        }
        out += "</font>";
    }
    out += "</fonts>";

    // Fills and borders: the distinct ones of the cell formats; a file's first two fills are fixed.
    t.fills = {{0, 64, 65}, {17, 64, 65}};
    // Slot 0 is the border without lines, so XFs with no border get borderId 0 and later no
    // applyBorder attribute.
    t.borders = {{0, 0}};
    for (const Xf &x : wb.xfs) {
        // The fill pattern sits in the top six bits of border2. The two colours are packed as
        // seven bits each in fillColours, foreground lowest: the value 0x208A splits into
        // foreground 10 and background 65.
        const int pattern = int(x.border2 >> 26) & 0x3F;
        std::tuple<int, int, int> fill{pattern, x.fillColours & 0x7F, (x.fillColours >> 7) & 0x7F};
        // Colours left over on an XF without a pattern have no visible effect. Resetting them
        // makes all such XFs share slot 0 instead of adding a fill for each leftover colour.
        if (pattern == 0)
            fill = {0, 64, 65};
        auto fi = std::find(t.fills.begin(), t.fills.end(), fill);
        if (fi == t.fills.end())
            fi = t.fills.insert(t.fills.end(), fill);
        t.xfFill.push_back(int(fi - t.fills.begin()));
        // The mask drops the six pattern bits, so two XFs that differ only in their fill pattern
        // share one border entry.
        std::pair<std::uint32_t, std::uint32_t> border{x.border1, x.border2 & 0x03FFFFFF};
        // The low 16 bits hold the styles of the four edges and bits 21 to 24 of border2 that of
        // the diagonal. If all five are zero no line is drawn, and stray colours or diagonal flags
        // are discarded so that the XF uses slot 0.
        if ((x.border1 & 0xFFFF) == 0 && ((x.border2 >> 21) & 0x0F) == 0)
            border = {0, 0};
        auto bi = std::find(t.borders.begin(), t.borders.end(), border);
        if (bi == t.borders.end())
            bi = t.borders.insert(t.borders.end(), border);
        t.xfBorder.push_back(int(bi - t.borders.begin()));
    }
    // Writes one complete colour element. An index below 64 refers to the palette; anything from
    // 64 on is written as automatic, because those indexes are not entries of the table written at
    // the end of this part.
    auto colour = [&](const char *element, int index) {
        out += '<';
        out += element;
        if (index < 64) {
            out += " indexed=\"";
            appendInt(out, index);
            out += "\"/>";
        } else {
            out += " auto=\"1\"/>";
        }
    };
    // Position is the pattern number of the model, so the order must not change. Entry 0 is "none"
    // and entry 17 "gray125", which matches the two fixed fills placed first in t.fills.
    static constexpr const char *patterns[] = {
        "none",           "solid",           "mediumGray",    "darkGray",  "lightGray",
        "darkHorizontal", "darkVertical",    "darkDown",      "darkUp",    "darkGrid",
        "darkTrellis",    "lightHorizontal", "lightVertical", "lightDown", "lightUp",
        "lightGrid",      "lightTrellis",    "gray125",       "gray0625"};
    out += "<fills count=\"";
    appendInt(out, qsizetype(t.fills.size()));
    out += "\">";
    for (const auto &[pattern, fg, bg] : t.fills) {
        out += "<fill><patternFill patternType=\"";
        // Pattern numbers are six bits wide and can reach 63, beyond the 19 names, so the higher
        // ones become a solid fill.
        out += pattern < 19 ? patterns[pattern] : "solid";
        out += "\"";
        // With no pattern, or with both colours automatic, the colour elements would add nothing.
        // If just one is a palette colour both are written: foreground 10 with background 65 gives
        // indexed="10" and auto="1".
        if (pattern == 0 || (fg >= 64 && bg >= 64)) {
            out += "/></fill>";
            continue;
        }
        out += ">";
        colour("fgColor", fg);
        colour("bgColor", bg);
        out += "</patternFill></fill>";
    }
    out += "</fills>";
    out += "<borders count=\"";
    appendInt(out, qsizetype(t.borders.size()));
    out += "\">";
    for (const auto &[b1, b2] : t.borders) {
        out += "<border";
        // The two highest bits of border1 say which way the diagonal runs; its style and colour
        // are in border2. Unsigned constants are used because bit 31 does not fit a signed int.
        if (b1 & (1u << 31))
            out += " diagonalUp=\"1\"";
        if (b1 & (1u << 30))
            out += " diagonalDown=\"1\"";
        out += ">";
        // Writes an edge with its style and colour, or an empty element when borderStyleName has
        // no name for the style. The edges must come as left, right, top, bottom, diagonal, the
        // order the schema demands.
        auto edge = [&](const char *name, int style, int colourIndex) {
            out += '<';
            out += name;
            if (!borderStyleName(style).empty()) {
                out += " style=\"";
                out += borderStyleName(style);
                out += "\">";
                colour("color", colourIndex);
                out += "</";
                out += name;
                out += '>';
            } else {
                out += "/>";
            }
        };
        // Border1 holds the four edge styles in bits 0 to 15, four bits each, then the left colour
        // from bit 16 and the right colour from bit 23. Border2 holds the colours of top, bottom
        // and diagonal from bits 0, 7 and 14. For example, 0x1111 in the low half of border1 gives
        // all four edges style 1.
        edge("left", int(b1 & 0x0F), int(b1 >> 16) & 0x7F);
        edge("right", int(b1 >> 4) & 0x0F, int(b1 >> 23) & 0x7F);
        edge("top", int(b1 >> 8) & 0x0F, int(b2 & 0x7F));
        edge("bottom", int(b1 >> 12) & 0x0F, int(b2 >> 7) & 0x7F);
        edge("diagonal", int(b2 >> 21) & 0x0F, int(b2 >> 14) & 0x7F);
        out += "</border>";
    }
    out += "</borders>";
    out += "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
           "borderId=\"0\"/></cellStyleXfs>";

    // Cell formats: model XF 15 + k is the file's cell format k.
    const std::size_t cellCount = wb.xfs.size() > 15 ? wb.xfs.size() - 15 : 0;
    out += "<cellXfs count=\"";
    // The file needs at least one cell format, because cells without a style attribute use format
    // 0. The count is therefore raised to 1 and a plain format is written when the model has no XF
    // from 15 on.
    appendInt(out, qsizetype(std::max<std::size_t>(cellCount, 1)));
    out += "\">";
    if (cellCount == 0)
        out += "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
    static constexpr const char *horizontal[] = {"general", "left",    "center",           "right",
                                                 "fill",    "justify", "centerContinuous", "distributed"};
    static constexpr const char *vertical[] = {"top", "center", "bottom", "justify", "distributed"};
    for (std::size_t i = 15; i < wb.xfs.size(); ++i) {
        const Xf &x = wb.xfs[i];
        int font = Workbook::fontSlot(x.font);
        // A font number that leads to no written font is replaced by font 0, so the file never
        // refers to a font it does not hold.
        if (font < 0 || font >= int(wb.fonts.size()))
            font = 0;
        const auto fmt = t.formatIds.find(x.format);
        // Formats listed in the model use the id assigned above. An index the model does not list
        // is passed on unchanged, so a built-in number such as 14 keeps its meaning without a
        // definition.
        const int numFmt =
            fmt != t.formatIds.end() ? fmt->second : (hasDefinedFormat(wb, x.format) ? 0 : x.format);
        out += "<xf numFmtId=\"";
        appendInt(out, numFmt);
        out += "\" fontId=\"";
        appendInt(out, font);
        out += "\" fillId=\"";
        // Indexed by i, the model number, as the table also covers the first 15 XFs.
        appendInt(out, t.xfFill[i]);
        out += "\" borderId=\"";
        appendInt(out, t.xfBorder[i]);
        out += "\" xfId=\"0\"";
        if (numFmt)
            out += " applyNumberFormat=\"1\"";
        if (font)
            out += " applyFont=\"1\"";
        if (t.xfFill[i])
            out += " applyFill=\"1\"";
        if (t.xfBorder[i])
            out += " applyBorder=\"1\"";
        const int h = x.horizontalAlign(), v = (x.align >> 4) & 0x07;
        // Horizontal 0 (general) and vertical 2 (bottom) are the format's defaults. Only a
        // departure from them, or wrapping, rotation or an indent value, calls for an alignment
        // element.
        const bool aligned = h != 0 || v != 2 || x.wrap() || x.rotation || x.indent;
        // Bit 0 means locked and bit 1 means formula hidden. A cell is locked and not hidden by
        // default, so the element is needed only when bit 0 is clear or bit 1 is set.
        const bool protectedDiffers = !(x.typeProt & 0x0001) || (x.typeProt & 0x0002);
        if (aligned)
            out += " applyAlignment=\"1\"";
        if (protectedDiffers)
            out += " applyProtection=\"1\"";
        if (!aligned && !protectedDiffers) {
            out += "/>";
            continue;
        }
        out += ">";
        if (aligned) {
            out += "<alignment";
            if (h) {
                out += " horizontal=\"";
                out += horizontal[h];
                out += "\"";
            }
            // The vertical field is three bits wide and can reach 7, while the table has five
            // names. Higher values are left out, which the reader takes as bottom.
            if (v != 2 && v < 5) {
                out += " vertical=\"";
                out += vertical[v];
                out += "\"";
            }
            if (x.wrap())
                out += " wrapText=\"1\"";
            if (x.rotation) {
                out += " textRotation=\"";
                appendInt(out, x.rotation);
                out += "\"";
            }
            // The low four bits of this field are the indent level; bit 4 is the separate
            // shrink-to-fit flag, so 0x12 means indent 2 and shrink.
            if (x.indent & 0x0F) {
                out += " indent=\"";
                appendInt(out, x.indent & 0x0F);
                out += "\"";
            }
            if (x.indent & 0x10)
                out += " shrinkToFit=\"1\"";
            out += "/>";
        }
        if (protectedDiffers) {
            out += "<protection";
            if (!(x.typeProt & 0x0001))
                out += " locked=\"0\"";
            if (x.typeProt & 0x0002)
                out += " hidden=\"1\"";
            out += "/>";
        }
        out += "</xf>";
    }
    out += "</cellXfs>";
    out += "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>";
    // A palette is written only when the model has its full 56 entries. The file's table replaces
    // the reader's from index 0, so all 64 entries are needed: the first 8 come from the defaults
    // and palette entry 0 becomes colour 8.
    if (wb.palette.size() == 56) {
        out += "<colors><indexedColors>";
        for (int i = 0; i < 64; ++i) {
            std::uint32_t rgb = defaultPaletteColour(i);
            if (i >= 8) {
                const std::uint32_t bgr = wb.palette[std::size_t(i - 8)];
                // The palette stores red in the lowest byte, the file wants it first. Swapping the
                // outer bytes turns 0x0000FF into 0xFF0000, written as FFFF0000 with the opaque
                // alpha in front.
                rgb = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
            }
            char buf[16];
            std::snprintf(buf, sizeof buf, "FF%06X", unsigned(rgb));
            out += "<rgbColor rgb=\"";
            out += buf;
            out += "\"/>";
        }
        out += "</indexedColors></colors>";
    }
    out += "</styleSheet>";
    return out;
}

// --- shared strings -----------------------------------------------------------------------------------

struct SharedStrings {
    // Maps a string's number in the workbook pool to its position in the file; poolIds is the
    // reverse mapping. For cells using pool strings 7, 2, 7 this holds 0 at 7 and 1 at 2, poolIds
    // is {7, 2} and uses is 3.
    std::vector<std::int32_t> indexOfPoolId; // -1: not used by any cell
    std::vector<std::uint32_t> poolIds;      // in file order
    std::size_t uses = 0;
};

// Gives each string a file position at its first use, sheet by sheet and row by row, so pool
// strings no cell uses are not saved. The list must hold exactly the sheets that will be written,
// as SheetWriter looks up its text cells in the result.
SharedStrings collectStrings(const Workbook &wb, const std::vector<const Sheet *> &sheets) {
    SharedStrings s;
    s.indexOfPoolId.assign(wb.strings().size(), -1);
    for (const Sheet *sh : sheets)
        for (const Row &r : sh->rows)
            for (const Cell &c : r.cells)
                if (c.type == CellType::Text && c.text < s.indexOfPoolId.size()) {
                    ++s.uses;
                    if (s.indexOfPoolId[c.text] < 0) {
                        s.indexOfPoolId[c.text] = std::int32_t(s.poolIds.size());
                        s.poolIds.push_back(c.text);
                    }
                }
    return s;
}

// XML readers may trim or fold white space in a text element unless it is marked to be preserved.
// Empty text needs no mark, and the check for it must come first because front and back require a
// character.
bool needsPreserve(const QString &t) {
    return !t.isEmpty() && (t.front().isSpace() || t.back().isSpace() || t.contains(QLatin1Char('\n')) ||
                            t.contains(QLatin1Char('\t')));
}

// Excel refuses texts longer than this in a cell.
constexpr qsizetype MaxCellText = 32767;

// --- worksheets ---------------------------------------------------------------------------------------

class SheetWriter {
public:
    // Keeps references only, so the workbook, the sheet and the collected strings must outlive the
    // writer and stay unchanged until the last piece has been produced.
    SheetWriter(const Workbook &wb, const Sheet &sh, const SharedStrings &strings, bool selected)
        : wb_(wb), sh_(sh), strings_(strings), selected_(selected) {}

    // The next piece of the part; false once it is complete.
    bool next(std::string &out) {
        // Phase 0 writes everything up to the opening sheetData, phase 1 the rows, and the last
        // phase what follows them. The final call both adds text and returns false, so the caller
        // must still use that piece.
        switch (phase_) {
        case 0:
            head(out);
            phase_ = 1;
            return true;
        case 1:
            // The size test looks at out as a whole, so the caller has to empty it between calls:
            // with 256 KiB already inside, no row would be added and the phase would not advance.
            // A piece may exceed the limit by one row, since the test comes before each row.
            while (row_ < sh_.rows.size() && out.size() < 256 * 1024)
                writeRow(out, row_++);
            if (row_ >= sh_.rows.size()) {
                out += "</sheetData>";
                phase_ = 2;
            }
            return true;
        default:
            tail(out);
            return false;
        }
    }

private:
    void head(std::string &out) {
        out += XmlHead;
        out += "<worksheet xmlns=\"";
        out += MainNs;
        out += "\" xmlns:r=\"";
        out += RelNs;
        out += "\">";
        // Finds the used range for the dimension element. Only rows with cells count, and the
        // first and last cell of a row are taken as its column limits, which relies on cells being
        // sorted by column. A lone cell gives "B2", a block "B2:D9".
        int lastRow = -1, firstCol = Workbook::MaxCols, lastCol = -1, firstRow = -1;
        for (std::size_t r = 0; r < sh_.rows.size(); ++r) {
            const auto &cells = sh_.rows[r].cells;
            if (cells.empty())
                continue;
            if (firstRow < 0)
                firstRow = int(r);
            lastRow = int(r);
            firstCol = std::min<int>(firstCol, cells.front().col);
            lastCol = std::max<int>(lastCol, cells.back().col);
        }
        out += "<dimension ref=\"";
        if (firstRow < 0) {
            out += "A1";
        } else {
            appendCellRef(out, firstRow, firstCol);
            if (lastRow != firstRow || lastCol != firstCol) {
                out += ':';
                appendCellRef(out, lastRow, lastCol);
            }
        }
        out += "\"/><sheetViews><sheetView workbookViewId=\"0\"";
        if (selected_)
            out += " tabSelected=\"1\"";
        out += "/></sheetViews><sheetFormatPr baseColWidth=\"";
        appendInt(out, sh_.defaultColWidth);
        out += "\" defaultRowHeight=\"";
        appendNumber(out, sh_.defaultRowHeight / 20.0);
        out += "\"/>";
        if (!sh_.columns.empty()) {
            out += "<cols>";
            for (const ColumnInfo &ci : sh_.columns) {
                out += "<col min=\"";
                // Model columns count from 0, the file's from 1, so a first of 0 and last of 2
                // become min 1 and max 3.
                appendInt(out, ci.first + 1);
                out += "\" max=\"";
                appendInt(out, ci.last + 1);
                out += "\" width=\"";
                // The exact width is used only while it still rounds to the model's width. With
                // 9.14 and a width of 2340, 9.14 * 256 rounds to 2340 and 9.14 is written rather
                // than 9.140625; once the width is changed the two disagree and the model's width
                // wins.
                if (ci.exactWidth > 0 && std::lround(ci.exactWidth * 256) == ci.width)
                    appendNumber(out, ci.exactWidth);
                else
                    appendWidth(out, ci.width);
                out += "\" customWidth=\"1\"";
                // XF 15 is the file's format 0, which applies anyway, so only higher ones are
                // written: XF 17 becomes style 2. An XF number past the table is dropped, as it
                // would point to a format that does not exist.
                if (ci.xf > 15 && ci.xf < wb_.xfs.size()) {
                    out += " style=\"";
                    appendInt(out, ci.xf - 15);
                    out += "\"";
                }
                if (ci.options & 0x0001)
                    out += " hidden=\"1\"";
                // Bits 8 to 10 hold the outline level, 0 to 7; level 0 is the default and is left
                // out.
                if (const int level = (ci.options >> 8) & 0x07) {
                    out += " outlineLevel=\"";
                    appendInt(out, level);
                    out += "\"";
                }
                if (ci.options & 0x1000)
                    out += " collapsed=\"1\"";
                out += "/>";
            }
            out += "</cols>";
        }
        out += "<sheetData>";
    }

    void writeRow(std::string &out, std::size_t index) {
        const Row &r = sh_.rows[index];
        // A height counts only if the row has stored information, is not the value 0xFF, and is at
        // most 8190 twips, which is 409.5 points.
        const bool height = r.hasInfo && r.height != 0xFF && r.height <= 8190;
        // A row with nothing to say is left out. That is harmless because each written row carries
        // its own number, so gaps do not shift the rows below.
        if (r.cells.empty() && !height && !r.hidden && !r.hasFormat)
            return;
        out += "<row r=\"";
        appendInt(out, qsizetype(index + 1));
        out += '"';
        if (height) {
            out += " ht=\"";
            appendNumber(out, r.height / 20.0);
            out += '"';
            if (r.customHeight)
                out += " customHeight=\"1\"";
        }
        if (r.hidden)
            out += " hidden=\"1\"";
        // Unlike for cells, XF 15 is written here as style 0, since customFormat states that the
        // row has a format of its own.
        if (r.hasFormat && r.xf >= 15 && r.xf < wb_.xfs.size()) {
            out += " s=\"";
            appendInt(out, r.xf - 15);
            out += "\" customFormat=\"1\"";
        }
        out += '>';
        for (const Cell &c : r.cells)
            writeCell(out, int(index), c);
        out += "</row>";
    }

    // Writes the start tag without its closing bracket, so the caller can end it as an empty
    // element or open it for content. A null type leaves out the attribute, which means a number.
    void cellStart(std::string &out, int row, const Cell &c, const char *type) {
        out += "<c r=\"";
        appendCellRef(out, row, c.col);
        out += '"';
        if (c.xf > 15 && c.xf < wb_.xfs.size()) {
            out += " s=\"";
            appendInt(out, c.xf - 15);
            out += '"';
        }
        if (type) {
            out += " t=\"";
            out += type;
            out += '"';
        }
    }

    void writeCell(std::string &out, int row, const Cell &c) {
        switch (c.type) {
        case CellType::Empty:
            cellStart(out, row, c, nullptr);
            out += "/>";
            return;
        case CellType::Number:
            cellStart(out, row, c, nullptr);
            out += "><v>";
            appendNumber(out, c.number);
            out += "</v></c>";
            return;
        case CellType::Text:
            cellStart(out, row, c, "s");
            out += "><v>";
            appendInt(out, c.text < strings_.indexOfPoolId.size() ? strings_.indexOfPoolId[c.text] : 0);
            out += "</v></c>";
            return;
        case CellType::Boolean:
            cellStart(out, row, c, "b");
            out += c.small ? "><v>1</v></c>" : "><v>0</v></c>";
            return;
        case CellType::Error:
            cellStart(out, row, c, "e");
            out += "><v>";
            out += errorName(c.small);
            out += "</v></c>";
            return;
        case CellType::Formula:
            writeFormula(out, row, c);
            return;
        }
    }

    void writeFormula(std::string &out, int row, const Cell &c) {
        // A formula index outside the sheet's list writes no cell at all.
        if (c.formula >= sh_.formulas.size())
            return;
        const Formula &f = sh_.formulas[c.formula];
        const CachedValue &v = f.cached;
        const bool text = !f.text.isEmpty();
        // A formula known only by its .xls tokens is kept as the value it shows.
        if (!text && f.noValue)
            return;
        // The type describes the cached result, not the formula. An empty result is treated as an
        // empty string, and a number needs no type attribute.
        const char *type = v.type == CellType::Text || v.type == CellType::Empty ? "str"
                           : v.type == CellType::Boolean                         ? "b"
                           : v.type == CellType::Error                           ? "e"
                                                                                 : nullptr;
        // Type "str" is meant for the result of a formula. Without formula text the cell becomes a
        // plain constant, so its string is stored in the cell as "inlineStr", whose content is an
        // is element instead of a v element.
        if (!text && type && !std::strcmp(type, "str"))
            type = "inlineStr";
        cellStart(out, row, c, f.noValue ? nullptr : type);
        out += '>';
        if (text) {
            out += "<f>";
            appendQ(out, f.text);
            out += "</f>";
        }
        // With formula text but no cached value, the cell ends after the f element, and no type
        // was set above because there is no value to describe.
        if (f.noValue) {
            out += "</c>";
            return;
        }
        switch (v.type) {
        case CellType::Number:
            out += "<v>";
            appendNumber(out, v.number);
            out += "</v>";
            break;
        case CellType::Boolean:
            out += v.small ? "<v>1</v>" : "<v>0</v>";
            break;
        case CellType::Error:
            out += "<v>";
            out += errorName(v.small);
            out += "</v>";
            break;
        default: {
            const QString t = v.type == CellType::Text ? v.text.left(MaxCellText) : QString();
            if (text) {
                out += "<v>";
                appendQ(out, t);
                out += "</v>";
            } else {
                out += needsPreserve(t) ? "<is><t xml:space=\"preserve\">" : "<is><t>";
                appendQ(out, t);
                out += "</t></is>";
            }
        }
        }
        out += "</c>";
    }

    void tail(std::string &out) {
        // The sections after the rows have a fixed order in the schema: merged cells, print
        // options, margins, header and footer. Each is left out when empty, because an empty
        // mergeCells element is not valid.
        if (!sh_.merged.empty()) {
            out += "<mergeCells count=\"";
            appendInt(out, qsizetype(sh_.merged.size()));
            out += "\">";
            for (const Range &m : sh_.merged) {
                out += "<mergeCell ref=\"";
                appendCellRef(out, m.firstRow, m.firstCol);
                out += ':';
                appendCellRef(out, m.lastRow, m.lastCol);
                out += "\"/>";
            }
            out += "</mergeCells>";
        }
        const PrintSettings &p = sh_.print;
        if (p.hCenter || p.vCenter || p.printGridlines || p.printHeadings) {
            out += "<printOptions";
            if (p.hCenter)
                out += " horizontalCentered=\"1\"";
            if (p.vCenter)
                out += " verticalCentered=\"1\"";
            if (p.printHeadings)
                out += " headings=\"1\"";
            if (p.printGridlines)
                out += " gridLines=\"1\"";
            out += "/>";
        }
        // One margin that is set is enough to write the element. Its attributes are all required,
        // so the missing margins are filled with 0.75 at the sides and 1 at top and bottom, in
        // inches.
        if (p.leftMargin || p.rightMargin || p.topMargin || p.bottomMargin) {
            out += "<pageMargins left=\"";
            appendNumber(out, p.leftMargin.value_or(0.75));
            out += "\" right=\"";
            appendNumber(out, p.rightMargin.value_or(0.75));
            out += "\" top=\"";
            appendNumber(out, p.topMargin.value_or(1));
            out += "\" bottom=\"";
            appendNumber(out, p.bottomMargin.value_or(1));
            out += "\" header=\"0.5\" footer=\"0.5\"/>";
        }
        if (!p.header.isEmpty() || !p.footer.isEmpty()) {
            out += "<headerFooter>";
            if (!p.header.isEmpty()) {
                out += "<oddHeader>";
                appendQ(out, p.header);
                out += "</oddHeader>";
            }
            if (!p.footer.isEmpty()) {
                out += "<oddFooter>";
                appendQ(out, p.footer);
                out += "</oddFooter>";
            }
            out += "</headerFooter>";
        }
        out += "</worksheet>";
    }

    const Workbook &wb_;
    const Sheet &sh_;
    const SharedStrings &strings_;
    bool selected_;
    int phase_ = 0;
    std::size_t row_ = 0;
};

} // namespace

// Builds the complete package in memory. Only worksheets are taken; sheets of another kind are
// left out, and sheet numbers count the ones kept. The macroEnabled flag changes just the content
// type of the workbook part and adds no macros.
bool buildWorkbookFile(const Workbook &wb, QByteArray *file, QString *error, bool macroEnabled) {
    std::vector<const Sheet *> sheets;
    for (const Sheet &s : wb.sheets())
        if (s.kind == Sheet::Kind::Worksheet)
            sheets.push_back(&s);
    // Declared at this level because sheets may hold a pointer into it until the package is
    // finished.
    Workbook fallback; // a workbook needs a sheet
    if (sheets.empty())
        sheets.push_back(&fallback.sheet(0));
    const std::vector<QString> names =
        sheets.front() == &fallback.sheet(0) ? xls::validSheetNames(fallback) : xls::validSheetNames(wb);
    std::size_t active = 0;
    // The first selected sheet becomes the active one, and with none selected it is sheet 0. Only
    // this sheet gets tabSelected, so several selected sheets are not saved as a group.
    for (std::size_t i = 0; i < sheets.size(); ++i)
        if (sheets[i]->selected) {
            active = i;
            break;
        }
    const SharedStrings strings = collectStrings(wb, sheets);

    ZipWriter zip;
    std::string s = XmlHead;
    s += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" "
         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" ContentType=\"";
    s += macroEnabled ? "application/vnd.ms-excel.sheet.macroEnabled.main+xml"
                      : "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
    s += "\"/>";
    // Parts are numbered from 1 in list order. The same number is used for the part name, the
    // sheetId and the relationship id, so the loops below must run over the same list.
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        s += "<Override PartName=\"/xl/worksheets/sheet";
        appendInt(s, qsizetype(i + 1));
        s += ".xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    }
    s += "<Override PartName=\"/xl/styles.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
         "<Override PartName=\"/xl/sharedStrings.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
         "</Types>";
    zip.add(QStringLiteral("[Content_Types].xml"), bytesOf(s));

    s = XmlHead;
    s += "<Relationships xmlns=\"";
    s += PackageRelNs;
    s += "\"><Relationship Id=\"rId1\" Type=\"";
    s += RelNs;
    s += "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    zip.add(QStringLiteral("_rels/.rels"), bytesOf(s));

    s = XmlHead;
    s += "<workbook xmlns=\"";
    s += MainNs;
    s += "\" xmlns:r=\"";
    s += RelNs;
    s += "\">";
    s += wb.date1904 ? "<workbookPr date1904=\"1\"/>" : "<workbookPr/>";
    s += "<bookViews><workbookView activeTab=\"";
    appendInt(s, qsizetype(active));
    s += "\"/></bookViews><sheets>";
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        s += "<sheet name=\"";
        appendQ(s, i < names.size() ? names[i] : QStringLiteral("Sheet%1").arg(i + 1));
        s += "\" sheetId=\"";
        appendInt(s, qsizetype(i + 1));
        s += '"';
        // The hidden state is not written for the active sheet, so the workbook opens on a visible
        // sheet and has at least one even if the model hides them all.
        if (sheets[i]->visibility == 1 && i != active)
            s += " state=\"hidden\"";
        else if (sheets[i]->visibility == 2 && i != active)
            s += " state=\"veryHidden\"";
        s += " r:id=\"rId";
        appendInt(s, qsizetype(i + 1));
        s += "\"/>";
    }
    s += "</sheets></workbook>";
    zip.add(QStringLiteral("xl/workbook.xml"), bytesOf(s));

    s = XmlHead;
    s += "<Relationships xmlns=\"";
    s += PackageRelNs;
    s += "\">";
    // Ids must match the r:id values in workbook.xml. With two sheets i runs from 0 to 3: rId1 and
    // rId2 are the sheets, rId3 the styles and rId4 the shared strings.
    for (std::size_t i = 0; i <= sheets.size() + 1; ++i) {
        s += "<Relationship Id=\"rId";
        appendInt(s, qsizetype(i + 1));
        s += "\" Type=\"";
        s += RelNs;
        if (i < sheets.size()) {
            s += "/worksheet\" Target=\"worksheets/sheet";
            appendInt(s, qsizetype(i + 1));
            s += ".xml\"/>";
        } else if (i == sheets.size()) {
            s += "/styles\" Target=\"styles.xml\"/>";
        } else {
            s += "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        }
    }
    s += "</Relationships>";
    zip.add(QStringLiteral("xl/_rels/workbook.xml.rels"), bytesOf(s));

    zip.add(QStringLiteral("xl/styles.xml"), bytesOf(buildStyles(wb)));

    std::size_t nextString = 0;
    bool stringsHead = false;
    // This callback keeps its place in nextString and stringsHead between calls, and both are
    // captured by reference, so they have to live until the package is finished. As in
    // SheetWriter, out must be emptied between calls. With no strings, the head and the closing
    // tag come out in a single call.
    zip.add(QStringLiteral("xl/sharedStrings.xml"), [&](std::string &out) {
        if (!stringsHead) {
            stringsHead = true;
            out += XmlHead;
            out += "<sst xmlns=\"";
            out += MainNs;
            out += "\" count=\"";
            appendInt(out, qsizetype(strings.uses));
            out += "\" uniqueCount=\"";
            appendInt(out, qsizetype(strings.poolIds.size()));
            out += "\">";
        }
        while (nextString < strings.poolIds.size() && out.size() < 256 * 1024) {
            const QString t = wb.strings().at(strings.poolIds[nextString++]).left(MaxCellText);
            out += needsPreserve(t) ? "<si><t xml:space=\"preserve\">" : "<si><t>";
            appendQ(out, t);
            out += "</t></si>";
        }
        if (nextString < strings.poolIds.size())
            return true;
        out += "</sst>";
        return false;
    });

    // Each writer lives on the heap, so the pointer held by its callback stays valid when the
    // vector grows. The vector itself must last until finish has returned.
    std::vector<std::unique_ptr<SheetWriter>> writers;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        writers.push_back(std::make_unique<SheetWriter>(wb, *sheets[i], strings, i == active));
        SheetWriter *w = writers.back().get();
        zip.add(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
                [w](std::string &out) { return w->next(out); });
    }
    return zip.finish(file, error);
}

bool writeWorkbook(const Workbook &wb, const QString &path, QString *error) {
    QString localError;
    // The code below always gets a valid string to write its reason into, even when the caller
    // passes null.
    QString *err = error ? error : &localError;
    QByteArray file;
    const bool macro = QFileInfo(path).suffix().compare(QLatin1String("xlsm"), Qt::CaseInsensitive) == 0;
    // The file is built in full before the path is touched, so a failed build leaves an existing
    // file as it was.
    if (!buildWorkbookFile(wb, &file, err, macro))
        return false;
    return xls::replaceFileAtomically(path, file, err);
}

} // namespace vireth::xlsx
