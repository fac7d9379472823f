// Telling workbook formats apart by their first bytes, refusing what is no workbook without reading it,
// and the .xlsx reader on small packages built to show one fault each.

#include "spreadsheet/workbook_file.h"
#include "spreadsheet/xls/workbook_dump.h"
#include "spreadsheet/xls_file.h"
#include "spreadsheet/xlsx/plain_xml_scanner.h"
#include "spreadsheet/xlsx/xlsx_reader.h"
#include "spreadsheet/xlsx/xlsx_writer.h"
#include "spreadsheet/xlsx/xml_events.h"
#include "spreadsheet/xlsx/zip_package.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace vireth;

namespace {

// The heads that hold NUL bytes need their explicit length: built from the bare literal, the BIFF
// one would stop at its first NUL and be 3 bytes long instead of 8. The four-byte D0 CF 11 E0 head
// pins that a signature must be complete to count, and the empty array that no bytes at all give
// Unknown instead of a guess.
TEST(WorkbookSniffing, FirstBytesDecide) {
    const struct {
        QByteArray head;
        WorkbookFormat format;
    } cases[] = {
        {QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), WorkbookFormat::Xls},
        {QByteArray("\x09\x08\x10\x00\x00\x06\x05\x00", 8), WorkbookFormat::Xls}, // bare BIFF BOF
        {QByteArray("PK\x03\x04\x14\x00\x00\x00", 8), WorkbookFormat::Xlsx},
        {QByteArray("PK\x05\x06\x00\x00\x00\x00", 8), WorkbookFormat::Xlsx}, // zip without members
        {QByteArray("PK\x01\x02", 4), WorkbookFormat::Unknown},
        {QByteArray("<?xml ve"), WorkbookFormat::Unknown},
        {QByteArray("\xD0\xCF\x11\xE0", 4), WorkbookFormat::Unknown}, // cut-off signature
        {QByteArray(), WorkbookFormat::Unknown},
    };
    // The heads are binary, so a failure names its case in hex.
    for (const auto &c : cases)
        EXPECT_EQ(workbookFormatOf(c.head), c.format) << c.head.toHex().constData();
}

// The running total of bytes this process has got from read calls, as Linux counts it in the rchar
// line, whether they came from disk or from the page cache. It only grows, so a caller takes it
// before and after and uses the difference. Returns -1 when the file cannot be opened or has no
// such line, which callers must check before subtracting.
qint64 bytesReadByThisProcess() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    // For a line "rchar: 3456", mid(6) drops the six characters of "rchar:" and trimmed() the
    // blank, leaving 3456.
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// A huge file of anything else is refused from its signature: neither reader reads it whole first.
TEST(WorkbookSniffing, HugeFileOfOtherBytesIsRefusedWithoutReadingIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("noise.xlsx"));
    {
        // The block around this closes the file, so the buffered signature is on disk and the size
        // is set before a reader opens the path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Eight bytes that match no known signature; the error text checked below quotes the first
        // four of them.
        f.write(QByteArray("\x8F\x13\x7A\xC4\x02\x99\x51\xE0", 8));
        ASSERT_TRUE(f.resize(200ll * 1024 * 1024)); // sparse: costs no disk
    }
    // Taken before the first reader runs, so the difference at the end covers all three attempts
    // together.
    const qint64 before = bytesReadByThisProcess();
    if (before < 0)
        GTEST_SKIP() << "no /proc/self/io on this system";

    Workbook wb;
    QString error;
    // This entry point reports by number instead of a ReadResult; 8 is also the fileType that the
    // .xlsx reader gives for the refused fixtures.
    EXPECT_EQ(readWorkbookFile(path, wb, &error), 8);
    EXPECT_TRUE(error.contains(QLatin1String("not a workbook"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("8f 13 7a c4"))) << error.toStdString();
    // The two format readers are also called directly, since a caller may skip the sniffing of
    // readWorkbookFile; each must refuse the file by itself.
    const xls::ReadResult asXls = xls::readWorkbook(path);
    EXPECT_FALSE(asXls.ok);
    const xls::ReadResult asXlsx = xlsx::readWorkbook(path);
    EXPECT_FALSE(asXlsx.ok);
    // The bound is 1 MiB for three attempts plus the reading of /proc/self/io itself. The file is
    // 200 MiB, so a single attempt that read it whole would exceed the bound 200 times over.
    EXPECT_LT(bytesReadByThisProcess() - before, 1024 * 1024);
}

TEST(WorkbookSniffing, EmptyAndMissingFilesAreRefusedWithTheirReason) {
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.xlsx"));
    // Opening for writing and closing at once leaves a file of zero bytes, which must be told
    // apart from a path that does not exist: the two get different reasons.
    QFile f(empty);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(sniffWorkbookFile(empty).error.contains(QLatin1String("empty")));
    EXPECT_TRUE(sniffWorkbookFile(dir.filePath(QStringLiteral("missing.xlsx")))
                    .error.contains(QLatin1String("cannot open")));
}

// --- small packages --------------------------------------------------------------------------------------

const char *const Ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// The smallest set of parts the reader accepts, keyed by part name. The reader walks them as a
// chain: _rels/.rels points to xl/workbook.xml, whose sheet "S" has r:id rId1, which
// xl/_rels/workbook.xml.rels resolves to worksheets/sheet1.xml, relative to xl/. The sheetData
// bytes go in unescaped, so a test can pass markup of its own, and must escape texts itself.
std::map<QString, QByteArray> minimalPackage(const QByteArray &sheetData) {
    // The common start of both relationship types; "/officeDocument" and "/worksheet" are appended
    // to it below.
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    return {
        {QStringLiteral("_rels/.rels"),
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
             rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {QStringLiteral("xl/workbook.xml"),
         QByteArray("<workbook ") + Ns +
             "><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
             rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         QByteArray("<worksheet ") + Ns + "><sheetData>" + sheetData + "</sheetData></worksheet>"},
    };
}

// Packs the parts into a zip in memory, in the order of their names. It uses EXPECT and not ASSERT
// because a failing ASSERT returns without a value, which does not compile in a function that
// returns one; after a failure the test therefore goes on with whatever bytes there are.
QByteArray zipOf(const std::map<QString, QByteArray> &parts) {
    xlsx::ZipWriter zip;
    for (const auto &[name, bytes] : parts)
        EXPECT_TRUE(zip.add(name, bytes));
    QByteArray out;
    QString error;
    EXPECT_TRUE(zip.finish(&out, &error)) << error.toStdString();
    return out;
}

TEST(XlsxPackage, DamagedPackagesAreRefusedWithTheirReason) {
    // Both helpers take the map by value and change their own copy, so "good" stays intact and
    // each case below differs from it in one part.
    auto without = [](std::map<QString, QByteArray> p, const QString &part) {
        p.erase(part);
        return p;
    };
    auto with = [](std::map<QString, QByteArray> p, const QString &part, const QByteArray &bytes) {
        p[part] = bytes;
        return p;
    };
    // One row with one number: the sound package from which the damaged ones are derived, and the
    // control at the end of the test.
    const auto good = minimalPackage("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    const struct {
        const char *what;
        std::map<QString, QByteArray> parts;
        // A fragment that the error must contain, not the whole message, so the wording around it
        // can change without touching the table.
        const char *reason;
    } cases[] = {
        {"no relationships", without(good, QStringLiteral("_rels/.rels")), "no _rels/.rels"},
        {"sheet part missing", without(good, QStringLiteral("xl/worksheets/sheet1.xml")), "is missing"},
        {"sheet not well-formed",
         with(good, QStringLiteral("xl/worksheets/sheet1.xml"),
              QByteArray("<worksheet ") + Ns + "><sheetData><row>"),
         "xl/worksheets/sheet1.xml, line 1"},
        {"entity declarations",
         with(good, QStringLiteral("xl/worksheets/sheet1.xml"),
              "<!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaa\">]><worksheet><sheetData/></worksheet>"),
         "document type declaration"},
        {"main part missing", without(good, QStringLiteral("xl/workbook.xml")),
         "main part xl/workbook.xml is missing"},
    };
    for (const auto &c : cases) {
        const xls::ReadResult r = xlsx::readWorkbookData(zipOf(c.parts));
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_TRUE(r.error.contains(QLatin1String(c.reason))) << c.what << ": " << r.error.toStdString();
    }
    // The unchanged package reads, so each refusal above comes from the one part that was removed
    // or replaced.
    EXPECT_TRUE(xlsx::readWorkbookData(zipOf(good)).ok);
}

// The rows without r start at row 1, so "a" and 2 land in A1 and B1. In row 3, XFE is column
// 16385, one past the last column XFD (16384), and A0 names row 0; both cells are dropped. C3 is
// read as given, and the cell after it, having no r, becomes D3.
TEST(XlsxPackage, CellsWithoutOrWithBadReferences) {
    // Cells without r follow the one before; a reference outside the sheet (or no reference at all)
    // drops that cell only. Shared formulas keep their expression on the first cell; the others keep the
    // value they show.
    const auto parts = minimalPackage(
        "<row><c t=\"inlineStr\"><is><t>a</t></is></c><c><v>2</v></c></row>"
        "<row r=\"3\"><c r=\"XFE3\"><v>9</v></c><c r=\"A0\"><v>9</v></c><c "
        "r=\"C3\"><v>3</v></c><c><v>4</v></c></row>"
        "<row r=\"5\"><c r=\"A5\"><f t=\"shared\" ref=\"A5:A6\" si=\"0\">C3*2</f><v>6</v></c></row>"
        "<row r=\"6\"><c r=\"A6\"><f t=\"shared\" si=\"0\"/><v>8</v></c><c r=\"B6\"><f>1/0</f></c></row>"
        "<row r=\"1048576\"><c r=\"XFD1048576\" t=\"b\"><v>1</v></c></row>");
    const xls::ReadResult r = xlsx::readWorkbookData(zipOf(parts));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // mid(2) leaves out the first two lines of the dump, so the comparison starts at the sheet
    // line. A5 appears with its cached 6.0, while B6, a formula without a stored value, has no
    // line here and is checked through the workbook below.
    EXPECT_EQ(xls::dumpWorkbook(r).split('\n').mid(2).join('\n'),
              "sheet\t1\tS\n1\t1\ttext\ta\n1\t2\tnumber\t2.0\n3\t3\tnumber\t3.0\n3\t4\tnumber\t4.0\n"
              "5\t1\tnumber\t6.0\n6\t1\tnumber\t8.0\n1048576\t16384\tbool\tTRUE\n");
    const Sheet &s = r.workbook.sheet(0);
    // value() takes sheet, row and column counted from 0, unlike the dump, which counts from 1: A5
    // is (0, 4, 0), A6 is (0, 5, 0) and B6 is (0, 5, 1).
    const CellValue master = r.workbook.value(0, 4, 0), follower = r.workbook.value(0, 5, 0),
                    noResult = r.workbook.value(0, 5, 1);
    // Checked with ASSERT because the next line follows the formula pointer, which a cell of
    // another type need not have.
    ASSERT_EQ(master.type, CellType::Formula);
    EXPECT_EQ(master.formula->text, QStringLiteral("C3*2"));
    EXPECT_EQ(follower.type, CellType::Number);
    ASSERT_EQ(noResult.type, CellType::Formula);
    // A formula with no <v> is kept and flagged, so it cannot be mistaken for one whose result is
    // 0 or an empty text.
    EXPECT_TRUE(noResult.formula->noValue);
    // The rows reach down to the last one used, here the last row of the format, although only a
    // few of them hold cells.
    EXPECT_EQ(s.rows.size(), std::size_t(1048576));
}

// An inline string cell is text only when it has its <is>: without one it holds nothing (a styled one
// stays as a blank with its format), as openpyxl and Excel read it; an <is> with an empty <t> is text.
TEST(XlsxPackage, InlineStringWithoutItsTextIsBlank) {
    const struct {
        const char *cell;
        CellType type;
    } cases[] = {
        {"<c r=\"A1\" t=\"inlineStr\"></c>", CellType::Empty},
        {"<c r=\"A1\" t=\"inlineStr\"/>", CellType::Empty},
        {"<c r=\"A1\" t=\"inlineStr\"><v>7</v></c>", CellType::Empty},
        {"<c r=\"A1\" t=\"inlineStr\"><is><t></t></is></c>", CellType::Text},
        {"<c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c>", CellType::Text},
    };
    for (const auto &c : cases) {
        // The cell after it shows that the row goes on being read.
        const xls::ReadResult r = xlsx::readWorkbookData(
            zipOf(minimalPackage(QByteArray("<row r=\"1\">") + c.cell + "<c r=\"B1\"><v>2</v></c></row>")));
        ASSERT_TRUE(r.ok) << c.cell << ": " << r.error.toStdString();
        EXPECT_EQ(r.workbook.value(0, 0, 0).type, c.type) << c.cell;
        // B1 keeps its place and type after each form of A1, including the self-closing one and
        // the one whose <v> is ignored.
        EXPECT_EQ(r.workbook.value(0, 0, 1).type, CellType::Number) << c.cell;
    }
}

// The events a handler gets, as one text: start tags with their attributes, end tags, and the text
// between them joined (readers may hand it over in any pieces).
struct EventLog : xlsx::XmlEvents {
    // log holds the finished events; pendingText gathers text until the next tag or flush() closes
    // it off. Without that step, "ab" delivered as "a" and "b" would look different from "ab" in
    // one piece.
    std::string log, pendingText;
    // What canRestart() answers. Left false, the handler takes its events in one pass, which gives
    // the expat side of the comparison; set to true, it lets parsePart try the quick scanner first
    // and start over.
    bool restartable = false;
    int restarts = 0;
    // Also has to be called after the last event: text that no tag follows would otherwise stay in
    // pendingText and be missing from the log.
    void flush() {
        if (!pendingText.empty())
            log += "T[" + pendingText + "]";
        pendingText.clear();
    }
    void start(std::string_view name, const char **a) override {
        flush();
        log += "<" + std::string(name);
        // Attributes come as name, value, name, value, ended by a null pointer, hence the step of
        // two. An element a with b="1" is logged as <a b=1>.
        for (; *a; a += 2)
            log += " " + std::string(a[0]) + "=" + a[1];
        log += ">";
    }
    void end(std::string_view name) override {
        flush();
        log += "</" + std::string(name) + ">";
    }
    // The piece is given by its length and need not end in a NUL, so it must not be treated as a C
    // string.
    void text(const char *s, std::size_t n) override { pendingText.append(s, n); }
    bool canRestart() const override { return restartable; }
    // Drops all that the abandoned pass has logged, pending text included, or its events would
    // stand twice. The count survives, since the test checks how often this happened.
    void restart() override {
        log.clear();
        pendingText.clear();
        ++restarts;
    }
};

// The quick scanner of plain XML hands over exactly what expat does, in whatever pieces the bytes come;
// everything outside plain XML it leaves to expat (and so to expat's verdict on a broken part).
TEST(PlainXmlScanner, SameEventsAsExpatOrGivesUp) {
    // "plain" says whether the scanner must take the text to its end. False covers both broken XML
    // and sound XML that it leaves to expat, such as a comment or CDATA; which of the two it is
    // does not stand in the table but comes from running expat.
    const struct {
        const char *what;
        std::string xml;
        bool plain;
    } cases[] = {
        {"sheet data",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
         "<x:worksheet xmlns:x=\"urn:x\" xmlns:r=\"urn:r\"><x:sheetData>"
         "<x:row r='1' spans=\"1:2\"><x:c r=\"A1\" t=\"s\" ><x:v>0</x:v></x:c>"
         "<x:c r=\"B1\" r:id=\"q\"/><x:c r=\"C1\"><x:v> 1.5E-3 </x:v></x:c></x:row>\n"
         "</x:sheetData  ></x:worksheet>\n",
         true},
        {"texts",
         "<si><t xml:space=\"preserve\">a&amp;b&lt;c&gt;d&quot;&apos; &#13;&#x41;&#10;x\r\ny\rz "
         "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x8D\xA3 ]] > _x000D_</t><t/></si>",
         true},
        {"byte order mark", "\xEF\xBB\xBF<a b=\"]>\xC3\xA9\"/>", true},
        {"comment", "<a><!-- x --><b/></a>", false},
        {"CDATA", "<a><![CDATA[x]]></a>", false},
        {"processing instruction", "<a><?pi x?></a>", false},
        {"document type", "<!DOCTYPE a><a/>", false},
        {"other encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>", false},
        {"reference in an attribute", "<a b=\"&amp;\"/>", false},
        {"tab in an attribute", "<a b=\"x\ty\"/>", false},
        {"undefined entity", "<a>&nbsp;</a>", false},
        {"reference to no character", "<a>&#0;</a>", false},
        {"mismatched end tag", "<a><b></a></b>", false},
        {"duplicate attribute", "<a b=\"1\" b=\"2\"/>", false},
        {"attributes not apart", "<a b=\"1\"c=\"2\"/>", false},
        {"broken UTF-8", "<a>\xC3\x28</a>", false},
        {"surrogate in UTF-8", "<a>\xED\xA0\x80</a>", false},
        {"control character", std::string("<a>x\x01y</a>"), false},
        {"]]> in text", "<a>x]]>y</a>", false},
        {"second root", "<a/><b/>", false},
        {"text after the root", "<a/>x", false},
        {"cut short", "<a><b>text", false},
        {"empty", "", false},
        {"UTF-16", std::string("\xFF\xFE<\0a\0/\0>\0", 10), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        xlsx::ZipWriter writer;
        // The length is passed along because the UTF-16 case contains NUL bytes.
        ASSERT_TRUE(writer.add(QStringLiteral("p.xml"), QByteArray(c.xml.data(), qsizetype(c.xml.size()))));
        QByteArray zipBytes;
        QString error;
        ASSERT_TRUE(writer.finish(&zipBytes, &error));
        xlsx::ZipReader zip;
        ASSERT_TRUE(zip.openMemory(zipBytes, &error));
        // The reference for this case: expat's events, its verdict in expatOk and its message in
        // error, which must stay untouched until the last comparison below.
        EventLog byExpat;
        const bool expatOk = xlsx::parsePart(zip, QStringLiteral("p.xml"), byExpat, &error);
        byExpat.flush();

        // The first size hands over the whole text in one call, the others split tags, references
        // and multi-byte characters at different places. In pieces of 7, the eight bytes of
        // "<a/><b/>" arrive as 7 and 1.
        for (std::size_t piece : {c.xml.size() + 1, std::size_t(1), std::size_t(7)}) {
            EventLog byScanner;
            xlsx::PlainXmlScanner scanner(byScanner);
            bool plain = true;
            for (std::size_t i = 0; i < c.xml.size() && plain; i += piece)
                plain = scanner.feed(c.xml.data() + i, std::min(piece, c.xml.size() - i));
            // finish() is asked only when every piece was accepted. It has to catch what no single
            // piece reveals: a text cut off inside open elements, and the empty text, for which
            // feed() is never called.
            plain = plain && scanner.finish();
            byScanner.flush();
            EXPECT_EQ(plain, c.plain) << "pieces of " << piece;
            // Where the scanner gives up, its log stops somewhere in the middle and is not
            // compared.
            if (plain) {
                // The scanner must not accept anything that expat refuses, or a broken part would
                // pass as a good one.
                EXPECT_TRUE(expatOk) << error.toStdString();
                EXPECT_EQ(byScanner.log, byExpat.log) << "pieces of " << piece;
            }
        }
        // Through parsePart, a handler that can start over gets expat's events and verdict either way.
        EventLog restartable;
        restartable.restartable = true;
        // Kept apart from error, so that the two messages can be compared.
        QString restartedError;
        EXPECT_EQ(xlsx::parsePart(zip, QStringLiteral("p.xml"), restartable, &restartedError), expatOk);
        restartable.flush();
        // Plain text goes through in one pass. Anything else costs exactly one restart, even when
        // expat then refuses the part too.
        EXPECT_EQ(restartable.restarts, c.plain ? 0 : 1);
        // For a refused part the message must be the same as without the scanner, so its use does
        // not show in what the user reads.
        if (expatOk)
            EXPECT_EQ(restartable.log, byExpat.log);
        else
            EXPECT_EQ(restartedError, error);
    }
}

// A sheet the quick scanner gives up on near its end (a comment after the merged ranges) is read again
// from its start: nothing it had read before counts twice.
TEST(XlsxPackage, SheetReadAgainAfterTheQuickScannerGivesUp) {
    auto parts = minimalPackage(
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>x</t></is></c></row>");
    // A reference into the map, so the edit below changes the package itself. The name must match
    // the one in minimalPackage exactly: [] would silently add an empty part under any other.
    QByteArray &sheet = parts[QStringLiteral("xl/worksheets/sheet1.xml")];
    sheet.replace("</sheetData>",
                  "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"A1:B1\"/></mergeCells>"
                  "<!-- written by hand -->");
    const xls::ReadResult r = xlsx::readWorkbookData(zipOf(parts));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(xls::dumpWorkbook(r).split('\n').mid(2).join('\n'),
              "sheet\t1\tS\n1\t1\tnumber\t1.0\n1\t2\ttext\tx\n");
    // The merged ranges show a double reading best: they form a list, which would hold two entries
    // if the first pass were not discarded.
    EXPECT_EQ(r.workbook.sheet(0).merged.size(), std::size_t(1));
}

// What the .xls format cannot hold is not silently lost: a sheet beyond its limits is refused with a
// reason; formulas known only by their .xlsx text go in as the values they show.
TEST(XlsxToXls, LimitsAndTextFormulas) {
    QTemporaryDir dir;
    QString error;
    Workbook big;
    // Row index 70000 is past the 65536 rows of an .xls sheet; column index 300 further down is
    // past its 256 columns.
    big.setNumber(0, 70000, 0, 1);
    EXPECT_FALSE(writeWorkbookAs(big, dir.filePath(QStringLiteral("big.xls")), WorkbookFormat::Xls, &error));
    EXPECT_TRUE(error.contains(QLatin1String("save it as .xlsx"))) << error.toStdString();
    // The refusal must not leave a partial file at the target path.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("big.xls"))));
    Workbook wide;
    wide.setNumber(0, 0, 300, 1);
    EXPECT_FALSE(
        writeWorkbookAs(wide, dir.filePath(QStringLiteral("wide.xls")), WorkbookFormat::Xls, &error));
    // The same workbook saves as .xlsx, which has 16384 columns: the limit belongs to the format
    // and not to the workbook.
    EXPECT_TRUE(
        writeWorkbookAs(wide, dir.filePath(QStringLiteral("wide.xlsx")), WorkbookFormat::Xlsx, &error));

    Workbook wb;
    Formula sum;
    sum.text = QStringLiteral("SUM(A1:A2)");
    sum.cached.type = CellType::Number;
    // A1 and A2 are empty, so a recalculated SUM would give 0. Reading back 7.5 shows that the
    // cached value was written.
    sum.cached.number = 7.5;
    wb.setFormula(0, 0, 1, sum);
    Formula label;
    label.text = QStringLiteral("\"x\"&\"y\"");
    label.cached.type = CellType::Text;
    label.cached.text = QStringLiteral("xy");
    wb.setFormula(0, 1, 1, label);
    const QString xlsPath = dir.filePath(QStringLiteral("formulas.xls"));
    ASSERT_TRUE(writeWorkbookAs(wb, xlsPath, WorkbookFormat::Xls, &error)) << error.toStdString();
    const xls::ReadResult back = readWorkbookByContent(xlsPath);
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    // The cell comes back as a plain number and no longer as a formula; the expression is not kept
    // in the .xls.
    EXPECT_EQ(back.workbook.value(0, 0, 1).type, CellType::Number);
    EXPECT_EQ(back.workbook.value(0, 0, 1).number, 7.5);
    EXPECT_EQ(back.workbook.value(0, 1, 1).text, QStringLiteral("xy"));

    // In .xlsx the expression itself comes back.
    const QString xlsxPath = dir.filePath(QStringLiteral("formulas.xlsx"));
    // Written from the same wb as the .xls, so this also shows that the earlier save did not
    // replace its formulas by their values.
    ASSERT_TRUE(writeWorkbookAs(wb, xlsxPath, WorkbookFormat::Xlsx, &error)) << error.toStdString();
    const xls::ReadResult again = readWorkbookByContent(xlsxPath);
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    ASSERT_EQ(again.workbook.value(0, 1, 1).type, CellType::Formula);
    EXPECT_EQ(again.workbook.value(0, 1, 1).formula->text, label.text);
    EXPECT_EQ(again.workbook.value(0, 1, 1).formula->cached.text, QStringLiteral("xy"));
}

} // namespace
