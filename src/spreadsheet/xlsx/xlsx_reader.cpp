/*
 * Turns the zip package of an Office Open XML workbook into the program's workbook model, in the
 * shape the BIFF reader also returns. The package is followed by its relationships: root to
 * workbook part, and from there to styles, shared strings and worksheets. Each part is parsed by a
 * handler that receives element and text events and keeps just enough state to know where it is.
 * The order is fixed, because the sheet handler relies on the format table, the shared string ids
 * and the date system being in place already. Formats are rewritten as BIFF8 records, so units,
 * bit positions and index shifts follow that format. A part that cannot be parsed ends the reading
 * with an error, while a single bad attribute or cell usually falls back to a default or is
 * skipped.
 */
#include "spreadsheet/xlsx/xlsx_reader.h"

#include "spreadsheet/date_serial.h"
#include "spreadsheet/workbook_format.h"
#include "spreadsheet/xlsx/ooxml_values.h"
#include "spreadsheet/xlsx/xml_events.h"
#include "spreadsheet/xlsx/zip_package.h"

#include <QDateTime>
#include <QFile>

#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace vireth::xlsx {

namespace {

// The transitional and the strict form of the standard put different namespaces in front of the
// same last word, so a relationship type is recognised by how it ends.
const char RelOfficeDocument[] = "/officeDocument";
const char RelWorksheet[] = "/worksheet";
const char RelSharedStrings[] = "/sharedStrings";
const char RelStyles[] = "/styles";

bool endsWith(const QString &s, const char *tail) {
    return s.endsWith(QLatin1String(tail), Qt::CaseInsensitive);
}

// The result is a view into the caller's characters, not a copy, so it must not outlive them.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The whole text has to be a number: "12abc" is refused although its start could be read. On
// false, *out may have been written already, so callers must go by the return value.
bool parseDouble(std::string_view s, double *out) {
    s = trimmed(s);
    // std::from_chars takes a leading minus but no plus, so the plus goes first.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), *out);
    // std::from_chars also reads "inf" and "nan"; neither can be a cell's number, hence the test
    // for a finite value.
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(*out);
}

// Gives nullopt for a null pointer, an empty text, trailing characters ("7.0") and a number too
// large for long long, so a caller handles a missing and a malformed attribute in one test.
std::optional<long long> parseInt(const char *s) {
    if (!s)
        return std::nullopt;
    std::string_view v = trimmed(s);
    long long x = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), x);
    if (r.ec != std::errc() || r.ptr != v.data() + v.size())
        return std::nullopt;
    return x;
}

std::optional<double> parseNumberAttr(const char *s) {
    double d = 0;
    if (!s || !parseDouble(s, &d))
        return std::nullopt;
    return d;
}

// xsd:boolean: "1"/"true" and "0"/"false".
bool parseBool(const char *s, bool absent) {
    // The caller says what a missing attribute means: <b/> without val turns bold on (absent is
    // true), a row without hidden is shown (absent is false).
    if (!s)
        return absent;
    const std::string_view v = trimmed(s);
    // Once the attribute is there, absent no longer counts: a text other than "1" or "true" gives
    // false.
    return v == "1" || v == "true";
}

QString qstr(const char *s) {
    return s ? QString::fromUtf8(s) : QString();
}

// The part a relationship target names, relative to the folder of the part that holds the relationship.
QString resolvePart(const QString &folder, const QString &target) {
    QString t = target;
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A target with a leading slash starts at the package root and ignores the folder. From folder
    // "xl", "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", "/xl/styles.xml" gives
    // "xl/styles.xml" and "../a.xml" gives "a.xml".
    QStringList parts =
        t.startsWith(QLatin1Char('/')) ? QStringList() : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &p : t.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // A ".." at the root is dropped, since removeLast must not be called on an empty list;
        // "../../a.xml" from "xl" therefore still gives "a.xml".
        if (p == QLatin1String(".."))
            parts.isEmpty() ? void() : parts.removeLast();
        else if (p != QLatin1String("."))
            parts << p;
    }
    return parts.join(QLatin1Char('/'));
}

// "xl/workbook.xml" gives "xl"; a part at the root of the package gives an empty folder.
QString folderOf(const QString &part) {
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

// The relationships of a part lie in a _rels folder beside it: "xl/workbook.xml" has them in
// "xl/_rels/workbook.xml.rels", and "workbook.xml" in "_rels/workbook.xml.rels".
QString relsOf(const QString &part) {
    const QString folder = folderOf(part);
    const QString name = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/") + name +
           QStringLiteral(".rels");
}

// --- relationships ------------------------------------------------------------------------------------

struct Relationship {
    QString id, type, target;
    bool external = false;
};

// Gathers the relationships of one .rels part in file order. The lookups return pointers into
// rels, which stay valid as long as the handler lives and rels does not grow.
struct RelsHandler : XmlEvents {
    std::vector<Relationship> rels;
    void start(std::string_view name, const char **a) override {
        if (name != "Relationship")
            return;
        Relationship r{qstr(attribute(a, "Id")), qstr(attribute(a, "Type")), qstr(attribute(a, "Target")),
                       false};
        const char *mode = attribute(a, "TargetMode");
        // An external target is an address outside the package, not a part of the zip, so byType
        // passes over it.
        r.external = mode && std::string_view(mode) == "External";
        rels.push_back(std::move(r));
    }
    void end(std::string_view) override {}
    // The first internal relationship whose type ends this way wins; nullptr means there is none,
    // which readPackage treats as an error for the main document but not for styles or shared
    // strings.
    const Relationship *byType(const char *tail) const {
        for (const Relationship &r : rels)
            if (!r.external && endsWith(r.type, tail))
                return &r;
        return nullptr;
    }
    // Looks at the id alone, so the caller has to check the type of what it gets, as the sheet
    // loop of readPackage does.
    const Relationship *byId(const QString &id) const {
        for (const Relationship &r : rels)
            if (r.id == id)
                return &r;
        return nullptr;
    }
};

// --- workbook part ------------------------------------------------------------------------------------

struct SheetEntry {
    QString name, relId;
    // 0 is visible, 1 hidden, 2 very hidden; an unknown state counts as visible.
    std::uint8_t visibility = 0;
};

// Reads the sheet list and the few workbook settings the model needs. The sheets stay in tab
// order, which matters because activeTab is a position in this list.
struct WorkbookHandler : XmlEvents {
    bool rootSeen = false, isWorkbook = false;
    bool date1904 = false;
    int activeTab = 0;
    std::vector<SheetEntry> sheets;
    void start(std::string_view name, const char **a) override {
        if (!rootSeen) {
            rootSeen = true;
            // A document or presentation has the same package structure, so the root element
            // decides. Any other root stops the parse at once, and readPackage reports the kind of
            // document as the reason.
            isWorkbook = name == "workbook";
            if (!isWorkbook)
                stop = true;
            return;
        }
        if (name == "workbookPr") {
            // Sheets need this before they are read, as it decides how ISO dates become serial
            // numbers.
            date1904 = parseBool(attribute(a, "date1904"), false);
        } else if (name == "workbookView") {
            if (auto t = parseInt(attribute(a, "activeTab")))
                activeTab = int(std::clamp<long long>(*t, 0, 65535));
        } else if (name == "sheet") {
            // The file writes the relationship id as r:id, and names reach the handler without
            // their prefix. The separate sheetId attribute is not used.
            SheetEntry e{qstr(attribute(a, "name")), qstr(attribute(a, "id")), 0};
            if (const char *st = attribute(a, "state"))
                e.visibility = std::string_view(st) == "hidden"       ? 1
                               : std::string_view(st) == "veryHidden" ? 2
                                                                      : 0;
            sheets.push_back(std::move(e));
        }
    }
    void end(std::string_view) override {}
};

// --- shared strings -----------------------------------------------------------------------------------

// Collects the text of an <si>/<is> element: the <t> of the element itself and of its rich-text runs,
// never the phonetic guide (<rPh>) that some East Asian texts carry.
struct RichTextCollector {
    std::string text;
    // Counts open <rPh> elements. While it is above zero a <t> does not open the collector, so the
    // reading aid stays out of the cell's text.
    int phonetic = 0;
    bool inT = false;
    void start(std::string_view name) {
        if (name == "rPh")
            ++phonetic;
        else if (name == "t" && phonetic == 0)
            inT = true;
    }
    void end(std::string_view name) {
        if (name == "rPh")
            --phonetic;
        else if (name == "t")
            inT = false;
    }
    // Text may arrive in several pieces, and the line breaks and spaces between elements arrive
    // too; pieces are joined, and whatever lies outside an accepted <t> is dropped.
    void add(const char *s, std::size_t n) {
        if (inT)
            text.append(s, n);
    }
    QString take() {
        // Escapes are decoded after all pieces are joined, because an escape such as _x000D_ could
        // be split between two of them.
        QString t = decodeEscapes(QString::fromUtf8(text.data(), qsizetype(text.size())));
        // Taking the text also resets the state, so the handlers call take() at the start of an
        // element simply to discard what was left over.
        text.clear();
        phonetic = 0;
        inT = false;
        return t;
    }
};

// Puts each shared string into the workbook's pool and notes its pool id. ids[i] belongs to the
// i-th <si>, which is the number a cell of type "s" carries in its <v>.
struct SharedStringsHandler : XmlEvents {
    StringPool &pool;
    std::vector<std::uint32_t> ids;
    bool inSi = false;
    RichTextCollector collector;
    explicit SharedStringsHandler(StringPool &p) : pool(p) {}
    bool canRestart() const override { return true; }
    // When the part is read a second time the list must start empty; leftover ids would shift the
    // index of every string after them. Strings already in the pool stay there.
    void restart() override {
        ids.clear();
        inSi = false;
        collector.take();
    }
    void start(std::string_view name, const char **) override {
        if (name == "si") {
            inSi = true;
            collector.take();
        } else if (inSi) {
            collector.start(name);
        }
    }
    void end(std::string_view name) override {
        if (name == "si") {
            inSi = false;
            // An empty <si> gets an entry as well. Leaving it out would make later cells show the
            // text of their neighbour in the list.
            ids.push_back(pool.add(collector.take()));
        } else if (inSi) {
            collector.end(name);
        }
    }
    void text(const char *s, std::size_t n) override { collector.add(s, n); }
};

// --- styles -------------------------------------------------------------------------------------------

struct Colours {
    const std::vector<std::uint32_t> *custom = nullptr; // 56 entries 0x00BBGGRR, or empty

    // Office's default theme: light 1, dark 1, light 2, dark 2, accents 1-6, hyperlinks.
    static std::uint32_t themeColour(long long i) {
        static constexpr std::uint32_t theme[] = {0xFFFFFF, 0x000000, 0xEEECE1, 0x1F497D, 0x4F81BD, 0xC0504D,
                                                  0x9BBB59, 0x8064A2, 0x4BACC6, 0xF79646, 0x0000FF, 0x800080};
        // An index outside the table gives black. Index 4, for example, is accent 1, 0x4F81BD.
        return i >= 0 && i < 12 ? theme[i] : 0;
    }

    // A colour element as a palette index; automatic gives autoIndex.
    std::uint16_t index(const char **a, std::uint16_t autoIndex) const {
        // The three ways to name a colour are tried in the order indexed, rgb, theme, and the
        // first one present decides. Index 64 and above stand for system colours rather than
        // palette entries, so they become the caller's automatic colour.
        if (auto i = parseInt(attribute(a, "indexed")))
            return *i >= 0 && *i < 64 ? std::uint16_t(*i) : autoIndex;
        if (const char *rgb = attribute(a, "rgb")) {
            // Usually eight digits with the alpha first: "FF4F81BD" loses "FF" and is matched as
            // 0x4F81BD. Six digits are taken as they are, and other lengths give the automatic
            // colour.
            std::string_view v = trimmed(rgb);
            if (v.size() == 8)
                v.remove_prefix(2); // alpha
            std::uint32_t c = 0;
            const auto r = std::from_chars(v.data(), v.data() + v.size(), c, 16);
            if (r.ec != std::errc() || v.size() != 6)
                return autoIndex;
            return std::uint16_t(nearest(c));
        }
        if (auto t = parseInt(attribute(a, "theme")))
            return std::uint16_t(nearest(themeColour(*t)));
        return autoIndex;
    }

    int nearest(std::uint32_t rgb) const {
        if (custom && custom->size() == 56) {
            std::uint32_t converted[56];
            for (int i = 0; i < 56; ++i) {
                const std::uint32_t bgr = (*custom)[std::size_t(i)];
                // Swaps red and blue, as the stored palette is 0x00BBGGRR and the search expects
                // 0x00RRGGBB: a stored 0x0000FF becomes 0xFF0000.
                converted[i] = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
            }
            return nearestPaletteIndex(rgb, converted);
        }
        return nearestPaletteIndex(rgb, nullptr);
    }
};

struct FillInfo {
    std::uint8_t pattern = 0;
    // 64 and 65 are BIFF's automatic foreground and background colours, used when the fill names
    // none.
    std::uint16_t fg = 64, bg = 65;
};

struct BorderInfo {
    std::uint8_t left = 0, right = 0, top = 0, bottom = 0, diagonal = 0;
    std::uint16_t leftColour = 64, rightColour = 64, topColour = 64, bottomColour = 64, diagonalColour = 64;
    bool diagonalUp = false, diagonalDown = false;
};

// One <xf> with the table indexes as the file gives them. They are not checked here, as they can
// only be compared with the tables once the whole part is read; applyStyles does that.
struct XfInfo {
    int numFmt = 0, font = 0, fill = 0, border = 0;
    // 0x20 is the alignment of a cell without an <alignment>: horizontal 0 (general), no wrapping,
    // vertical 2 (bottom) in the upper half.
    std::uint8_t align = 0x20, rotation = 0, indent = 0;
    // Cells are locked unless a <protection> element says otherwise.
    bool locked = true, hidden = false;
};

// The position in the list is the BIFF pattern code, so the order must not change: "solid" is 1,
// "gray125" is 17. An unknown name gives 0, no pattern.
std::uint8_t patternOf(std::string_view p) {
    static constexpr std::string_view names[] = {
        "none",           "solid",           "mediumGray",    "darkGray",  "lightGray",
        "darkHorizontal", "darkVertical",    "darkDown",      "darkUp",    "darkGrid",
        "darkTrellis",    "lightHorizontal", "lightVertical", "lightDown", "lightUp",
        "lightGrid",      "lightTrellis",    "gray125",       "gray0625"};
    for (std::size_t i = 0; i < std::size(names); ++i)
        if (names[i] == p)
            return std::uint8_t(i);
    return 0;
}

std::uint8_t borderStyleOf(const char *s) {
    return s ? borderStyleCode(s) : 0;
}

// Fills one list per table of the styles part, in file order, since formats refer to fonts, fills
// and borders by position. The direct children of the root choose the section, and elements inside
// go to that section's code.
struct StylesHandler : XmlEvents {
    Colours colours;
    std::vector<Font> fonts;
    std::vector<FillInfo> fills;
    std::vector<BorderInfo> borders;
    std::vector<XfInfo> cellXfs, styleXfs;
    std::vector<std::uint32_t> palette; // 0x00BBGGRR
    QHash<std::uint16_t, QString> formats;

    // Other covers sections that are not kept. It is needed so that the fonts and fills inside
    // conditional formats (dxfs) do not land in the lists and shift the indexes.
    enum class Section { None, NumFmts, Fonts, Fills, Borders, StyleXfs, CellXfs, Colors, Other };
    Section section = Section::None;
    // depth is 1 at the root and 2 at a section; sectionDepth remembers where the current section
    // began, so that its own end tag can be told from those inside it.
    int depth = 0, sectionDepth = 0;
    // The side of the border whose element is open. The colour is a child element without a side
    // of its own and is assigned through this.
    enum class Edge { None, Left, Right, Top, Bottom, Diagonal } edge = Edge::None;
    bool inFg = false;

    void start(std::string_view name, const char **a) override {
        ++depth;
        if (section == Section::None) {
            // With no section open, depth 2 is a section's start and the only other case is the
            // root itself.
            if (depth != 2)
                return;
            sectionDepth = depth;
            section = name == "numFmts"        ? Section::NumFmts
                      : name == "fonts"        ? Section::Fonts
                      : name == "fills"        ? Section::Fills
                      : name == "borders"      ? Section::Borders
                      : name == "cellStyleXfs" ? Section::StyleXfs
                      : name == "cellXfs"      ? Section::CellXfs
                      : name == "colors"       ? Section::Colors
                                               : Section::Other;
            return;
        }
        switch (section) {
        case Section::NumFmts:
            if (name == "numFmt") {
                const auto id = parseInt(attribute(a, "numFmtId"));
                // BIFF format indexes have 16 bits, so ids beyond that are left out. When an id
                // comes twice, the later code replaces the earlier one.
                if (id && *id >= 0 && *id < 65536)
                    formats.insert(std::uint16_t(*id), qstr(attribute(a, "formatCode")));
            }
            break;
        case Section::Fonts:
            fontElement(name, a);
            break;
        case Section::Fills:
            if (name == "fill")
                fills.emplace_back();
            else if (!fills.empty() && name == "patternFill")
                fills.back().pattern =
                    patternOf(attribute(a, "patternType") ? attribute(a, "patternType") : "none");
            else if (!fills.empty() && name == "fgColor")
                fills.back().fg = colours.index(a, 64);
            else if (!fills.empty() && name == "bgColor")
                fills.back().bg = colours.index(a, 65);
            break;
        case Section::Borders:
            borderElement(name, a);
            break;
        case Section::StyleXfs:
        case Section::CellXfs:
            xfElement(section == Section::CellXfs ? cellXfs : styleXfs, name, a);
            break;
        case Section::Colors:
            if (name == "rgbColor") {
                std::string_view v = attribute(a, "rgb") ? trimmed(attribute(a, "rgb")) : std::string_view();
                if (v.size() == 8)
                    v.remove_prefix(2);
                std::uint32_t c = 0;
                std::from_chars(v.data(), v.data() + v.size(), c, 16);
                // Stored with red lowest, as the workbook keeps its palette: "FF8000" becomes
                // 0x0080FF. An entry that cannot be read is still added, as black, so that the
                // positions of the others hold.
                palette.push_back(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
            }
            break;
        default:
            break;
        }
    }

    void end(std::string_view name) override {
        // In <borders> (depth 2) a <border> is at 3 and its sides at 4, that is sectionDepth + 2.
        // Clearing edge there keeps a later colour from going to a side that is closed.
        if (section == Section::Borders && depth == sectionDepth + 2)
            edge = Edge::None;
        (void)name;
        // Both tests need the depth of the element being closed, so the count is lowered after
        // them.
        if (depth == sectionDepth)
            section = Section::None;
        --depth;
    }

    void fontElement(std::string_view name, const char **a) {
        if (name == "font") {
            fonts.emplace_back();
            // A font element need not list every property. What it leaves out stays Calibri, 11
            // points (220 twentieths).
            fonts.back().name = QStringLiteral("Calibri");
            fonts.back().height = 220;
            return;
        }
        if (fonts.empty())
            return;
        Font &f = fonts.back();
        const char *val = attribute(a, "val");
        // These switches are on when val is missing: <b/> is bold, <b val="0"/> is not.
        if (name == "b")
            f.setBold(parseBool(val, true));
        else if (name == "i")
            f.setItalic(parseBool(val, true));
        else if (name == "strike")
            f.options = std::uint16_t(parseBool(val, true) ? f.options | 0x08 : f.options & ~0x08);
        else if (name == "outline")
            f.options = std::uint16_t(parseBool(val, true) ? f.options | 0x10 : f.options & ~0x10);
        else if (name == "shadow")
            f.options = std::uint16_t(parseBool(val, true) ? f.options | 0x20 : f.options & ~0x20);
        else if (name == "u") {
            // <u/> without val means a single underline. The accounting kinds have the BIFF codes
            // 0x21 and 0x22, an unknown name gives none.
            const std::string_view u = val ? std::string_view(val) : std::string_view("single");
            f.underline = u == "single"             ? 1
                          : u == "double"           ? 2
                          : u == "singleAccounting" ? 0x21
                          : u == "doubleAccounting" ? 0x22
                                                    : 0;
        } else if (name == "vertAlign") {
            const std::string_view v = val ? std::string_view(val) : std::string_view();
            f.escapement = v == "superscript" ? 1 : v == "subscript" ? 2 : 0;
        } else if (name == "sz") {
            // Heights are kept in twentieths of a point, so 11 becomes 220. The limit of 3000
            // points keeps the product within 16 bits (at most 60000); a size outside the range
            // leaves the default.
            if (auto sz = parseNumberAttr(val); sz && *sz > 0 && *sz < 3000)
                f.height = std::uint16_t(std::lround(*sz * 20));
        } else if (name == "color") {
            // 0x7FFF is the automatic font colour in BIFF, unlike the 64 used for lines and fills.
            f.colour = colours.index(a, 0x7FFF);
        } else if (name == "name" || name == "rFont") {
            f.name = qstr(val);
        } else if (name == "family") {
            if (auto v = parseInt(val))
                f.family = std::uint8_t(std::clamp<long long>(*v, 0, 255));
        } else if (name == "charset") {
            if (auto v = parseInt(val))
                f.charset = std::uint8_t(std::clamp<long long>(*v, 0, 255));
        }
    }

    void borderElement(std::string_view name, const char **a) {
        if (name == "border") {
            borders.emplace_back();
            borders.back().diagonalUp = parseBool(attribute(a, "diagonalUp"), false);
            borders.back().diagonalDown = parseBool(attribute(a, "diagonalDown"), false);
            return;
        }
        if (borders.empty())
            return;
        BorderInfo &b = borders.back();
        // Read for every child, although a <color> has no style attribute; it gives 0 there and is
        // not used.
        const std::uint8_t style = borderStyleOf(attribute(a, "style"));
        // The strict form of the standard writes "start" and "end" where the usual files have
        // "left" and "right".
        if (name == "left" || name == "start")
            edge = Edge::Left, b.left = style;
        else if (name == "right" || name == "end")
            edge = Edge::Right, b.right = style;
        else if (name == "top")
            edge = Edge::Top, b.top = style;
        else if (name == "bottom")
            edge = Edge::Bottom, b.bottom = style;
        else if (name == "diagonal")
            edge = Edge::Diagonal, b.diagonal = style;
        else if (name == "color") {
            const std::uint16_t c = colours.index(a, 64);
            switch (edge) {
            case Edge::Left:
                b.leftColour = c;
                break;
            case Edge::Right:
                b.rightColour = c;
                break;
            case Edge::Top:
                b.topColour = c;
                break;
            case Edge::Bottom:
                b.bottomColour = c;
                break;
            case Edge::Diagonal:
                b.diagonalColour = c;
                break;
            // A colour with no side open belongs to an element that is not kept.
            case Edge::None:
                break;
            }
        }
    }

    // Serves both the cell style formats and the cell formats. The <xf> adds an entry, and its
    // alignment and protection children then change that last entry.
    static void xfElement(std::vector<XfInfo> &list, std::string_view name, const char **a) {
        if (name == "xf") {
            XfInfo x;
            // A missing or malformed index counts as 0, the first entry of its table, and the rest
            // are held within 16 bits.
            auto get = [&](const char *n) {
                return int(std::clamp<long long>(parseInt(attribute(a, n)).value_or(0), 0, 65535));
            };
            x.numFmt = get("numFmtId");
            x.font = get("fontId");
            x.fill = get("fillId");
            x.border = get("borderId");
            list.push_back(x);
            return;
        }
        if (list.empty())
            return;
        XfInfo &x = list.back();
        if (name == "alignment") {
            // In both lists the position is the BIFF code. Unknown or missing names keep the
            // defaults below, general and bottom.
            static constexpr std::string_view horizontal[] = {
                "general", "left", "center", "right", "fill", "justify", "centerContinuous", "distributed"};
            static constexpr std::string_view vertical[] = {"top", "center", "bottom", "justify",
                                                            "distributed"};
            int h = 0, v = 2;
            if (const char *s = attribute(a, "horizontal"))
                for (int i = 0; i < 8; ++i)
                    if (horizontal[i] == s)
                        h = i;
            if (const char *s = attribute(a, "vertical"))
                for (int i = 0; i < 5; ++i)
                    if (vertical[i] == s)
                        v = i;
            // Bits 0-2 hold the horizontal code, bit 3 wrapping, and the vertical code starts at
            // bit 4. Centred both ways without wrapping is 2 | 1 << 4 = 0x12.
            x.align = std::uint8_t(h | (parseBool(attribute(a, "wrapText"), false) ? 0x08 : 0) | (v << 4));
            // Both formats use the same numbers: 0-90 degrees upwards, 91-180 downwards, 255 for
            // stacked letters.
            x.rotation = std::uint8_t(
                std::clamp<long long>(parseInt(attribute(a, "textRotation")).value_or(0), 0, 255));
            // The low four bits are the indent, 0x10 is shrink to fit: an indent of 2 that also
            // shrinks is 0x12.
            x.indent =
                std::uint8_t(std::clamp<long long>(parseInt(attribute(a, "indent")).value_or(0), 0, 15) |
                             (parseBool(attribute(a, "shrinkToFit"), false) ? 0x10 : 0));
        } else if (name == "protection") {
            x.locked = parseBool(attribute(a, "locked"), true);
            x.hidden = parseBool(attribute(a, "hidden"), false);
        }
    }
};

// Fills the workbook's format tables: style XFs 0-14 from the file's first cell style, the file's cell
// formats from index 15 on (so a cell's style index s is XF 15 + s, both ways).
void applyStyles(const StylesHandler &st, Workbook &wb) {
    wb.fonts = st.fonts;
    // Formats with an unknown font fall back to font 0, so the table must have at least one.
    if (wb.fonts.empty())
        wb.fonts.emplace_back();
    wb.formats = st.formats;
    // The first eight entries of a full palette are fixed colours, and the workbook keeps the 56
    // after them. A shorter list is not used.
    if (st.palette.size() >= 64)
        wb.palette.assign(st.palette.begin() + 8, st.palette.begin() + 64);
    const int fontCount = int(wb.fonts.size());
    auto toXf = [&](const XfInfo &x, bool style) {
        Xf out;
        const int font = x.font < fontCount ? x.font : 0;
        // BIFF has no font with index 4, so numbers from 4 on move up by one: the file's font 3
        // stays 3, font 4 becomes 5.
        out.font = std::uint16_t(font >= 4 ? font + 1 : font);
        out.format = std::uint16_t(x.numFmt);
        // Bit 0 is locked, bit 1 hidden. 0xFFF4 marks a style format (bit 2) and puts 0xFFF, "no
        // parent", in the upper twelve bits; a cell format leaves them 0 and so has XF 0 as
        // parent.
        out.typeProt =
            std::uint16_t((x.locked ? 0x0001 : 0) | (x.hidden ? 0x0002 : 0) | (style ? 0xFFF4 : 0));
        out.align = x.align;
        out.rotation = x.rotation;
        out.indent = x.indent;
        // The upper six bits each stand for a group of attributes (number format, font, alignment,
        // border, fill, protection). Set in a cell format, they say that its own values count and
        // not those of its parent.
        out.usedAttr = style ? 0x00 : 0xFC;
        // A border or fill number past the end of its table gives plain defaults: no lines, no
        // pattern, automatic colours.
        const BorderInfo b =
            x.border < int(st.borders.size()) ? st.borders[std::size_t(x.border)] : BorderInfo{};
        const FillInfo f = x.fill < int(st.fills.size()) ? st.fills[std::size_t(x.fill)] : FillInfo{};
        // Four line styles of 4 bits, then the left and right colours of 7 bits at 16 and 23, then
        // the two diagonal directions. Thin lines (1) left and right in the automatic colour 64
        // give 0x20400011.
        out.border1 = std::uint32_t(b.left & 0x0F) | std::uint32_t(b.right & 0x0F) << 4 |
                      std::uint32_t(b.top & 0x0F) << 8 | std::uint32_t(b.bottom & 0x0F) << 12 |
                      std::uint32_t(b.leftColour & 0x7F) << 16 | std::uint32_t(b.rightColour & 0x7F) << 23 |
                      (b.diagonalDown ? 1u << 30 : 0) | (b.diagonalUp ? 1u << 31 : 0);
        // Top, bottom and diagonal colours of 7 bits each, the diagonal's style at bit 21 and the
        // fill pattern at bit 26.
        out.border2 = std::uint32_t(b.topColour & 0x7F) | std::uint32_t(b.bottomColour & 0x7F) << 7 |
                      std::uint32_t(b.diagonalColour & 0x7F) << 14 | std::uint32_t(b.diagonal & 0x0F) << 21 |
                      std::uint32_t(f.pattern & 0x3F) << 26;
        // Two 7-bit colours; the automatic pair 64 and 65 gives 64 | 65 << 7 = 0x20C0.
        out.fillColours = std::uint16_t((f.fg & 0x7F) | (f.bg & 0x7F) << 7);
        return out;
    };
    const Xf normal = st.styleXfs.empty() ? toXf(XfInfo{}, true) : toXf(st.styleXfs.front(), true);
    // BIFF8 keeps the first 15 entries for style formats, and cell formats follow. xfOf depends on
    // this offset.
    wb.xfs.assign(15, normal);
    for (const XfInfo &x : st.cellXfs)
        wb.xfs.push_back(toXf(x, false));
    // XF 15 must exist even when the file has no cell formats, since it is the format of every
    // cell without a usable style.
    if (wb.xfs.size() == 15)
        wb.xfs.push_back(toXf(XfInfo{}, false));
    // The named cell styles of the file are not carried over; the table gets this one entry.
    wb.styles.assign(1, Style{0, true, 0, 0xFF, {}});
}

// --- worksheets ---------------------------------------------------------------------------------------

struct SheetHandler : XmlEvents {
    // Writes one worksheet straight into the workbook while its part is parsed. startCell resets
    // the fields of the current cell, the elements inside fill them, and endCell stores the
    // result, so just one cell is held at a time.
    Workbook &wb;
    int sheet;
    // Turns the string number in a cell into its id in the workbook's pool. Held by reference, so
    // the list has to outlive the handler.
    const std::vector<std::uint32_t> &sst;
    int xfCount;

    // The current row, 0-based, and the column for a cell that does not give its position. Both
    // exist because the r attributes of rows and cells are optional.
    int row = -1, nextCol = 0;
    bool inSheetData = false;
    // the cell being read
    int cRow = 0, cCol = 0;
    std::uint16_t cXf = 15;
    char cType = 'n'; // n s b e t(str) i(inlineStr) d
    // The in flags say where incoming text belongs; the has flags remember that the element
    // occurred, so an empty <v> can be told from a missing one.
    bool inV = false, inF = false, inIs = false, hasV = false, hasF = false, hasIs = false,
         formulaTextUsable = false;
    std::string v, f;
    RichTextCollector inlineText;
    bool skipCell = false;
    std::int64_t stringId = -1; // a shared string's pool id (its text is not copied out)

    // The number of formats is read once here, so applyStyles must have run before a handler is
    // made.
    SheetHandler(Workbook &w, int s, const std::vector<std::uint32_t> &strings)
        : wb(w), sheet(s), sst(strings), xfCount(int(w.xfs.size())) {}

    // The sheet as it was added (name and visibility), and this handler as it was made. Texts already in
    // the string pool stay there unused.
    bool canRestart() const override { return true; }
    void restart() override {
        // Everything the first attempt stored is dropped. Column widths and merged ranges are
        // appended as they are read, so a second pass on top of the old sheet would meet its own
        // leftovers.
        Sheet fresh;
        fresh.name = wb.sheet(sheet).name;
        fresh.visibility = wb.sheet(sheet).visibility;
        wb.sheet(sheet) = std::move(fresh);
        row = -1;
        nextCol = 0;
        inSheetData = false;
        cRow = cCol = 0;
        cXf = 15;
        cType = 'n';
        inV = inF = inIs = hasV = hasF = hasIs = formulaTextUsable = false;
        v.clear();
        f.clear();
        inlineText.take();
        skipCell = false;
        stringId = -1;
    }

    std::uint16_t xfOf(const char *s) const {
        const auto i = parseInt(s);
        // Missing, negative and too large style numbers all give the default format. With 18
        // formats, style 2 is XF 17, while style 3 would be 18 and becomes 15.
        if (!i || *i < 0 || 15 + *i >= xfCount)
            return 15;
        return std::uint16_t(15 + *i);
    }

    void start(std::string_view name, const char **a) override {
        // Inside the cell table just the names of rows, cells and their contents are looked at,
        // and sheet settings just outside it. The flag also keeps the short names v and f from
        // being taken for something else elsewhere.
        if (inSheetData) {
            if (name == "c")
                startCell(a);
            else if (name == "v")
                inV = true, hasV = true, v.clear();
            else if (name == "f")
                startFormula(a);
            else if (name == "is")
                inIs = true, hasIs = true, inlineText.take();
            else if (inIs)
                inlineText.start(name);
            else if (name == "row")
                startRow(a);
            return;
        }
        if (name == "sheetData")
            inSheetData = true;
        else if (name == "dimension")
            dimension(a);
        else if (name == "col")
            column(a);
        else if (name == "mergeCell")
            merge(a);
        else if (name == "sheetFormatPr")
            format(a);
        else if (name == "pageMargins")
            margins(a);
        else if (name == "printOptions")
            printOptions(a);
        else if (name == "oddHeader" || name == "oddFooter")
            inV = true, v.clear();
    }

    void end(std::string_view name) override {
        if (inSheetData) {
            if (name == "v")
                inV = false;
            else if (name == "f")
                inF = false;
            else if (name == "c")
                endCell();
            else if (name == "is")
                inIs = false;
            else if (inIs)
                inlineText.end(name);
            else if (name == "sheetData")
                inSheetData = false;
            return;
        }
        // Header and footer texts borrow the buffer v, which is free because no cell is open
        // outside the cell table.
        if (name == "oddHeader" || name == "oddFooter") {
            inV = false;
            (name == "oddHeader" ? wb.sheet(sheet).print.header : wb.sheet(sheet).print.footer) =
                decodeEscapes(QString::fromUtf8(v.data(), qsizetype(v.size())));
        }
    }

    // Appends, because one text may come in several calls. The buffers are cleared when their
    // element starts.
    void text(const char *s, std::size_t n) override {
        if (inV)
            v.append(s, n);
        else if (inF)
            f.append(s, n);
        else if (inIs)
            inlineText.add(s, n);
    }

    void startRow(const char **a) {
        const auto r = parseInt(attribute(a, "r"));
        // r counts from 1. A row without it follows the previous one, and the first such row is 0
        // because row starts at -1.
        row = r ? int(*r) - 1 : row + 1;
        nextCol = 0;
        if (row < 0 || row >= Workbook::MaxRows) {
            // Held just outside the sheet, the number cannot overflow when the next row adds one,
            // and startCell skips the cells that take their row from it. Cells with a valid
            // reference of their own are still stored.
            row = std::clamp(row, -1, Workbook::MaxRows);
            return;
        }
        const char *ht = attribute(a, "ht");
        const bool custom = parseBool(attribute(a, "customHeight"), false);
        const bool hidden = parseBool(attribute(a, "hidden"), false);
        const bool styled = parseBool(attribute(a, "customFormat"), false) && attribute(a, "s");
        // The row's span, when the writer gives it, saves growing its cells one reallocation at a time.
        if (const char *spans = attribute(a, "spans")) {
            // "1:12" reserves room for 12 cells. It is merely a hint: a malformed span is ignored
            // and cells beyond it are stored as well.
            const std::string_view sp(spans);
            const std::size_t colon = sp.find(':');
            long long first = 0, last = 0;
            if (colon != std::string_view::npos &&
                std::from_chars(sp.data(), sp.data() + colon, first).ec == std::errc() &&
                std::from_chars(sp.data() + colon + 1, sp.data() + sp.size(), last).ec == std::errc() &&
                first >= 1 && last >= first && last <= Workbook::MaxCols) {
                Sheet &s = wb.sheet(sheet);
                if (s.rows.size() <= std::size_t(row))
                    s.rows.resize(std::size_t(row) + 1);
                // The cap of 256 keeps a file that claims full-width rows from reserving memory it
                // does not fill.
                s.rows[std::size_t(row)].cells.reserve(
                    std::size_t(std::min<long long>(last - first + 1, 256)));
            }
        }
        // A row without height, hidden flag or format needs no entry of its own; its cells create
        // it when they are stored.
        if (!ht && !hidden && !styled)
            return;
        Sheet &s = wb.sheet(sheet);
        if (s.rows.size() <= std::size_t(row))
            s.rows.resize(std::size_t(row) + 1);
        Row &rw = s.rows[std::size_t(row)];
        rw.hasInfo = true;
        // Twentieths of a point again: 15 points become 300. Below 1640 points the result fits in
        // 16 bits.
        if (auto h = parseNumberAttr(ht); h && *h >= 0 && *h < 1640)
            rw.height = std::uint16_t(std::lround(*h * 20));
        rw.customHeight = custom;
        rw.hidden = hidden;
        if (styled) {
            rw.hasFormat = true;
            rw.xf = xfOf(attribute(a, "s"));
        }
    }

    void startCell(const char **a) {
        // Everything about the previous cell has to go, otherwise a cell without <v> would take
        // over its neighbour's value.
        inV = inF = inIs = hasV = hasF = hasIs = formulaTextUsable = false;
        v.clear();
        f.clear();
        skipCell = false;
        inlineText.text.clear();
        cRow = row;
        cCol = nextCol;
        // A reference in the cell overrides the counted position, row included.
        if (const char *r = attribute(a, "r")) {
            int rr = 0, cc = 0;
            if (parseCellRef(r, &rr, &cc)) {
                cRow = rr;
                cCol = cc;
            } else {
                // A reference that cannot be read leaves the place unknown, so the cell is dropped
                // rather than put at the counted position.
                skipCell = true;
            }
        }
        // Set before the range test and also for skipped cells, so that following cells without a
        // reference keep their distance.
        nextCol = cCol + 1;
        if (cRow < 0 || cRow >= Workbook::MaxRows || cCol < 0 || cCol >= Workbook::MaxCols)
            skipCell = true;
        cXf = xfOf(attribute(a, "s"));
        const char *t = attribute(a, "t");
        // A cell without a type is a number, and so is one whose type is not known; value() then
        // refuses it if its text does not parse.
        const std::string_view type = t ? std::string_view(t) : std::string_view("n");
        cType = type == "s"           ? 's'
                : type == "b"         ? 'b'
                : type == "e"         ? 'e'
                : type == "str"       ? 't'
                : type == "inlineStr" ? 'i'
                : type == "d"         ? 'd'
                                      : 'n';
    }

    void startFormula(const char **a) {
        inF = true;
        hasF = true;
        f.clear();
        // Shared formulas name their expression on the first cell only; the others (and array formulas,
        // which the model cannot mark) keep their results.
        const char *t = attribute(a, "t");
        // <f t="shared" ref="D2:D9" si="0"> carries an expression and is kept as a formula, while
        // <f t="shared" si="0"/> does not, so endCell stores that cell's result as a plain value.
        formulaTextUsable =
            !t || std::string_view(t) == "normal" || (std::string_view(t) == "shared" && attribute(a, "ref"));
    }

    // A value of the cell's type from the text of <v> (or <is>); false when there is none.
    bool value(CachedValue &out) {
        const std::string_view text(v);
        switch (cType) {
        case 's': {
            const auto i = parseInt(v.c_str());
            // A number outside the string table gives no value, so the cell is handled like one
            // without <v>.
            if (!hasV || !i || *i < 0 || std::size_t(*i) >= sst.size())
                return false;
            out.type = CellType::Text;
            // Only the id is handed on and out.text stays empty. endCell fetches the text when
            // something needs it.
            stringId = std::int64_t(sst[std::size_t(*i)]);
            return true;
        }
        case 'i':
            // An inline string without its <is> holds nothing: a blank cell, as other readers take it.
            if (!hasIs)
                return false;
            out.type = CellType::Text;
            out.text = inlineText.take();
            return true;
        case 't':
            // A formula with an empty text result counts as having no stored value, while a cell
            // without a formula keeps the empty text.
            if (!hasV || (hasF && v.empty()))
                return false;
            out.type = CellType::Text;
            out.text = decodeEscapes(QString::fromUtf8(v.data(), qsizetype(v.size())));
            return true;
        case 'b':
            if (!hasV || trimmed(text).empty())
                return false;
            out.type = CellType::Boolean;
            out.small = parseBool(v.c_str(), false) ? 1 : 0;
            return true;
        case 'e':
            if (!hasV || trimmed(text).empty())
                return false;
            out.type = CellType::Error;
            // The cell stays an error even when the error's name is unknown; #N/A takes its place.
            if (!errorCodeOf(trimmed(text), &out.small))
                out.small = std::uint8_t(ErrorCode::NA);
            return true;
        case 'd': {
            const QString iso = QString::fromUtf8(v.data(), qsizetype(v.size())).trimmed();
            if (!hasV || iso.isEmpty())
                return false;
            double serial = 0;
            if (!isoToSerial(iso, &serial))
                return false;
            out.type = CellType::Number;
            out.number = serial;
            return true;
        }
        default:
            if (!hasV || !parseDouble(text, &out.number))
                return false;
            out.type = CellType::Number;
            return true;
        }
    }

    // Tries date with time, then a date, then a bare time. Days give the whole part of the serial
    // and milliseconds of the day the fraction: with the 1900 date system 2024-01-01T12:00:00 is
    // 45292.5.
    bool isoToSerial(const QString &iso, double *serial) const {
        QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(iso, Qt::ISODate), QTime(0, 0));
        if (!dt.isValid()) {
            // A time without a date is just the fraction of a day: 06:00:00 gives 21600000 /
            // 86400000 = 0.25.
            const QTime t = QTime::fromString(iso, Qt::ISODateWithMs);
            if (!t.isValid())
                return false;
            *serial = t.msecsSinceStartOfDay() / 86400000.0;
            return true;
        }
        const QDate d = dt.date();
        *serial = dateToSerial(d.year(), d.month(), d.day(), wb.date1904) +
                  dt.time().msecsSinceStartOfDay() / 86400000.0;
        return true;
    }

    // Decides how the finished cell is stored: as a formula with its cached result, as a blank
    // that only carries a format, appended directly, or through the workbook's setters.
    void endCell() {
        if (skipCell)
            return;
        // Must be reset before value(), which sets it for shared strings alone; an old id would
        // turn another text cell into the previous string.
        stringId = -1;
        CachedValue val;
        const bool has = value(val);
        // The text is copied out of the pool just where it is needed: in a formula's cached
        // result, and for setText when the cell cannot be appended. The test has to agree with
        // appendInOrder, or setText would receive an empty text.
        if (stringId >= 0 && (hasF || !appendInOrderPossible()))
            val.text = wb.strings().at(std::uint32_t(stringId));
        if (hasF && formulaTextUsable && !trimmed(f).empty()) {
            Formula formula;
            formula.text = decodeEscapes(QString::fromUtf8(f.data(), qsizetype(f.size())));
            if (has)
                formula.cached = std::move(val);
            else {
                formula.cached.type = CellType::Empty;
                // Marks a formula for which the file has no usable result, so that the empty cache
                // is not taken for a computed blank.
                formula.noValue = true;
            }
            wb.setFormula(sheet, cRow, cCol, std::move(formula), cXf);
            return;
        }
        if (!has) {
            // A blank cell is worth storing for its format; with the default format there is
            // nothing to keep.
            if (cXf != 15)
                wb.setBlank(sheet, cRow, cCol, cXf);
            return;
        }
        if (appendInOrder(val))
            return;
        // Reached when the column is not beyond the row's last cell, that is for cells out of
        // order or given twice.
        switch (val.type) {
        case CellType::Number:
            wb.setNumber(sheet, cRow, cCol, val.number, cXf);
            break;
        case CellType::Text:
            wb.setText(sheet, cRow, cCol, val.text, cXf);
            break;
        case CellType::Boolean:
            wb.setBoolean(sheet, cRow, cCol, val.small != 0, cXf);
            break;
        case CellType::Error:
            wb.setError(sheet, cRow, cCol, val.small, cXf);
            break;
        default:
            break;
        }
    }

    // Files list cells in order, so a cell usually goes at the end of its row: stored there directly,
    // shared strings by their pool id, without the setters' search and text lookup.
    bool appendInOrderPossible() const {
        // True for a row that does not exist yet, for an empty one, and when the last cell lies to
        // the left of the new one.
        const Sheet &s = wb.sheet(sheet);
        return s.rows.size() <= std::size_t(cRow) || s.rows[std::size_t(cRow)].cells.empty() ||
               s.rows[std::size_t(cRow)].cells.back().col < cCol;
    }

    bool appendInOrder(const CachedValue &val) {
        Sheet &s = wb.sheet(sheet);
        if (s.rows.size() <= std::size_t(cRow))
            s.rows.resize(std::size_t(cRow) + 1);
        std::vector<Cell> &cells = s.rows[std::size_t(cRow)].cells;
        // The cells of a row stay in rising column order without duplicates as far as this path
        // goes, so an equal column is refused too.
        if (!cells.empty() && cells.back().col >= cCol)
            return false;
        Cell c;
        c.col = std::uint16_t(cCol);
        c.xf = cXf;
        c.type = val.type;
        switch (val.type) {
        case CellType::Number:
            c.number = val.number;
            break;
        case CellType::Text:
            // A shared string is in the pool already and its id is used as it is; inline and
            // formula texts are added now.
            c.text = stringId >= 0 ? std::uint32_t(stringId) : wb.strings().add(val.text);
            break;
        case CellType::Boolean:
        case CellType::Error:
            c.small = val.small;
            break;
        default:
            return false;
        }
        cells.push_back(c);
        return true;
    }

    // The used range, when given, sizes the row table once.
    void dimension(const char **a) {
        const char *ref = attribute(a, "ref");
        if (!ref)
            return;
        const std::string_view r(ref);
        const std::size_t colon = r.find(':');
        int lastRow = 0, lastCol = 0;
        // "A1:F200" reserves 200 rows. The cap of 1 << 17 (131072) limits what a file can claim in
        // advance; rows beyond it are still stored as they come.
        if (colon != std::string_view::npos && parseCellRef(r.substr(colon + 1), &lastRow, &lastCol))
            wb.sheet(sheet).rows.reserve(std::size_t(std::min(lastRow, 1 << 17)) + 1);
    }

    void column(const char **a) {
        // min and max count from 1 and include both ends: min="2" max="4" becomes columns 1 to 3.
        // A range that starts beyond the last column is ignored, one that merely ends there is
        // cut.
        const auto first = parseInt(attribute(a, "min")), last = parseInt(attribute(a, "max"));
        if (!first || !last || *first < 1 || *last < *first || *first > Workbook::MaxCols)
            return;
        ColumnInfo ci;
        ci.first = std::uint16_t(*first - 1);
        ci.last = std::uint16_t(std::min<long long>(*last, Workbook::MaxCols) - 1);
        const auto width = parseNumberAttr(attribute(a, "width"));
        const double chars = std::clamp(width.value_or(8.43), 0.0, 255.0);
        // In 1/256 of a character: 8.43 becomes 2158. The limit of 255 characters gives at most
        // 65280, which fits in 16 bits; exactWidth keeps the value before rounding.
        ci.width = std::uint16_t(std::lround(chars * 256));
        ci.exactWidth = chars;
        ci.xf = xfOf(attribute(a, "style"));
        const int level =
            int(std::clamp<long long>(parseInt(attribute(a, "outlineLevel")).value_or(0), 0, 7));
        // Bit 0 is hidden, bits 8-10 the outline level, bit 12 collapsed. A hidden column at level
        // 2 is 0x0201.
        ci.options = std::uint16_t((parseBool(attribute(a, "hidden"), false) ? 0x0001 : 0) | (level << 8) |
                                   (parseBool(attribute(a, "collapsed"), false) ? 0x1000 : 0));
        Sheet &s = wb.sheet(sheet);
        // Keeps the list sorted and free of overlaps. After columns 1-5, an entry for 4-8 is
        // dropped whole, not cut to 6-8.
        if (!s.columns.empty() && s.columns.back().last >= ci.first)
            return; // overlapping or out of order: the first description wins
        s.columns.push_back(ci);
    }

    void merge(const char **a) {
        const char *ref = attribute(a, "ref");
        if (!ref)
            return;
        const std::string_view r(ref);
        const std::size_t colon = r.find(':');
        if (colon == std::string_view::npos)
            return;
        Range m;
        if (!parseCellRef(r.substr(0, colon), &m.firstRow, &m.firstCol) ||
            !parseCellRef(r.substr(colon + 1), &m.lastRow, &m.lastCol))
            return;
        // The corners may be given in any order and are stored as top left and bottom right.
        if (m.firstRow > m.lastRow)
            std::swap(m.firstRow, m.lastRow);
        if (m.firstCol > m.lastCol)
            std::swap(m.firstCol, m.lastCol);
        // A range of one cell, such as "B2:B2", merges nothing and is left out.
        if (m.firstRow != m.lastRow || m.firstCol != m.lastCol)
            wb.sheet(sheet).merged.push_back(m);
    }

    void format(const char **a) {
        Sheet &s = wb.sheet(sheet);
        if (auto w = parseInt(attribute(a, "baseColWidth")); w && *w >= 0 && *w < 256)
            s.defaultColWidth = std::uint16_t(*w);
        if (auto h = parseNumberAttr(attribute(a, "defaultRowHeight")); h && *h > 0 && *h < 1640)
            s.defaultRowHeight = std::uint16_t(std::lround(*h * 20));
    }

    void margins(const char **a) {
        PrintSettings &p = wb.sheet(sheet).print;
        // A margin that is missing or malformed stays unset, which differs from a margin of 0.
        p.leftMargin = parseNumberAttr(attribute(a, "left"));
        p.rightMargin = parseNumberAttr(attribute(a, "right"));
        p.topMargin = parseNumberAttr(attribute(a, "top"));
        p.bottomMargin = parseNumberAttr(attribute(a, "bottom"));
    }

    void printOptions(const char **a) {
        PrintSettings &p = wb.sheet(sheet).print;
        p.hCenter = parseBool(attribute(a, "horizontalCentered"), false);
        p.vCenter = parseBool(attribute(a, "verticalCentered"), false);
        p.printGridlines = parseBool(attribute(a, "gridLines"), false);
        p.printHeadings = parseBool(attribute(a, "headings"), false);
    }
};

xls::ReadResult failed(const QString &error) {
    xls::ReadResult r;
    // A fresh result already has ok false and the file type of a failure, so the reason is all
    // that is added. Whatever was read into another result is dropped with it.
    r.error = error;
    return r;
}

// Runs the steps in the order their data depend on each other. Each failure returns through
// failed(), so a caller does not receive a half-filled workbook.
xls::ReadResult readPackage(const ZipReader &zip) {
    QString error;
    RelsHandler rootRels;
    if (!zip.contains(QStringLiteral("_rels/.rels")))
        return failed(QStringLiteral("not an Office Open XML package: the zip archive has no _rels/.rels"));
    if (!parsePart(zip, QStringLiteral("_rels/.rels"), rootRels, &error))
        return failed(error);
    // Points into rootRels, which therefore has to stay in place while the main document is being
    // looked up.
    const Relationship *main = rootRels.byType(RelOfficeDocument);
    if (!main)
        return failed(QStringLiteral("not a workbook: the package names no main document"));
    const QString workbookPart = resolvePart(QString(), main->target);
    if (!zip.contains(workbookPart))
        return failed(
            QStringLiteral("not a workbook: the package's main part %1 is missing").arg(workbookPart));
    WorkbookHandler book;
    if (!parsePart(zip, workbookPart, book, &error))
        return failed(error);
    if (!book.isWorkbook)
        return failed(QStringLiteral("not a workbook: the package holds another kind of Office document (%1)")
                          .arg(workbookPart));

    xls::ReadResult result;
    Workbook &wb = result.workbook;
    wb.clearAll();
    // Set before the sheets are read, because isoToSerial consults it for each date cell.
    wb.date1904 = book.date1904;

    RelsHandler bookRels;
    const QString folder = folderOf(workbookPart);
    // A workbook part without a relationships part is accepted, but then no styles, strings or
    // sheets can be found.
    if (zip.contains(relsOf(workbookPart)) && !parsePart(zip, relsOf(workbookPart), bookRels, &error))
        return failed(error);

    StylesHandler styles;
    if (const Relationship *r = bookRels.byType(RelStyles);
        r && zip.contains(resolvePart(folder, r->target))) {
        // Colours by index need the file's palette first; it comes after the formats in the part, so
        // colours are matched against the default palette (files that change the palette are rare).
        if (!parsePart(zip, resolvePart(folder, r->target), styles, &error))
            return failed(error);
    }
    // Also runs without a styles part: the empty lists then give one font, the 15 style formats
    // and the default cell format that the sheets rely on.
    applyStyles(styles, wb);

    std::vector<std::uint32_t> sst;
    if (const Relationship *r = bookRels.byType(RelSharedStrings);
        r && zip.contains(resolvePart(folder, r->target))) {
        SharedStringsHandler strings(wb.strings());
        if (!parsePart(zip, resolvePart(folder, r->target), strings, &error))
            return failed(error);
        // Stays empty when the package has no shared strings; cells that refer to one then have no
        // value.
        sst = std::move(strings.ids);
    }

    // The position of the active sheet among those kept, or -1 while it has not turned up.
    int activeWorksheet = -1;
    for (std::size_t i = 0; i < book.sheets.size(); ++i) {
        const SheetEntry &e = book.sheets[i];
        const Relationship *r = bookRels.byId(e.relId);
        if (!r || !endsWith(r->type, RelWorksheet))
            continue; // chart sheets, dialog sheets and macro sheets cannot be kept
        const QString part = resolvePart(folder, r->target);
        const int index = wb.addSheet(e.name);
        wb.sheet(index).visibility = e.visibility;
        // Made after the formats and strings are complete, since it takes the number of the one
        // and a reference to the other.
        SheetHandler handler(wb, index, sst);
        if (!zip.contains(part))
            return failed(
                QStringLiteral("damaged workbook: the sheet \"%1\" (%2) is missing").arg(e.name, part));
        if (!parsePart(zip, part, handler, &error))
            return failed(error);
        // activeTab counts all tabs of the file, the skipped ones included, so it is compared with
        // i and not with index. With a chart sheet first and activeTab 2, the third tab is sheet 1
        // of the workbook.
        if (int(i) == book.activeTab)
            activeWorksheet = index;
    }
    // When the active tab was not kept, the first sheet is selected instead.
    if (wb.sheetCount() > 0)
        wb.sheet(activeWorksheet >= 0 ? activeWorksheet : 0).selected = true;
    result.ok = true;
    result.fileType = FileTypeXlsx;
    // There is no BIFF version or codepage in this kind of file, so both keep the values that mean
    // "none".
    result.biffVersion = 0;
    result.codepage = -1;
    return result;
}

} // namespace

xls::ReadResult readWorkbook(const QString &path) {
    // The content decides, not the file's extension. An .xls file gets its own message, so that
    // the log says more than "not a workbook".
    const SniffResult sniff = sniffWorkbookFile(path);
    if (sniff.format != WorkbookFormat::Xlsx)
        return failed(sniff.format == WorkbookFormat::Xls
                          ? QStringLiteral("not an Office Open XML workbook: an Excel 97-2003 file (OLE2)")
                          : sniff.error);
    ZipReader zip;
    QString error;
    if (!zip.openFile(path, &error))
        return failed(error);
    return readPackage(zip);
}

xls::ReadResult readWorkbookData(const QByteArray &file) {
    // Only the first bytes are needed to tell the formats apart; the whole contents go to
    // notAWorkbookText when neither matches.
    const WorkbookFormat format = workbookFormatOf(file.left(WorkbookSignatureBytes));
    if (format != WorkbookFormat::Xlsx)
        return failed(format == WorkbookFormat::Xls
                          ? QStringLiteral("not an Office Open XML workbook: an Excel 97-2003 file (OLE2)")
                          : notAWorkbookText(file));
    ZipReader zip;
    QString error;
    if (!zip.openMemory(file, &error))
        return failed(error);
    return readPackage(zip);
}

} // namespace vireth::xlsx
