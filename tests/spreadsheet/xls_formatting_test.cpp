// Formatting survives writing: number formats, fonts, alignment, column widths, row heights, merged
// ranges and print settings, checked with our reader and with the independent reader's formatting view.

#include "xls_test_support.h"

#include "spreadsheet/xls/xls_reader.h"
#include "spreadsheet/xls/xls_writer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vireth;

namespace {

// Prints, per sheet, the merged ranges, column widths, custom row heights and, per non-empty cell, its
// number format and font, as xlrd sees them with formatting_info=True.
const char *const FormattingView = R"PY(
import sys
sys.path.append("/usr/lib/python3/dist-packages")
import xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True, ragged_rows=True)
for sh in book.sheets():
    print("sheet", sh.name)
    print("merged", sorted(sh.merged_cells))
    print("widths", sorted((c, i.width, i.hidden) for c, i in sh.colinfo_map.items()))
    print("heights", sorted((r, i.height) for r, i in sh.rowinfo_map.items() if i.has_default_height == 0))
    for r in range(sh.nrows):
        for c in range(sh.row_len(r)):
            if sh.cell_type(r, c) in (xlrd.XL_CELL_EMPTY,):
                continue
            xf = book.xf_list[sh.cell_xf_index(r, c)]
            f = book.font_list[xf.font_index]
            print(r, c, repr(book.format_map[xf.format_key].format_str), f.name, f.height, f.bold, f.italic,
                  f.underline_type, xf.alignment.hor_align, xf.alignment.text_wrapped)
)PY";

// Runs the script on one workbook in a separate Python process and returns what it prints. A
// failed run is recorded as a test failure but still returns, so callers must cope with empty or
// partial output.
QByteArray formattingView(const QString &path, const QString &script) {
    QProcess p;
    p.start(xls_test::python(), {script, path});
    p.waitForFinished(120000);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// Each test gets a new fixture object, hence its own folder with its own copy of the script; the
// folder is removed together with the object.
class XlsFormatting : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        script = dir.filePath(QStringLiteral("formatting_view.py"));
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file closes when SetUp returns, which flushes the script to disk before a test hands
        // it to Python.
        f.write(FormattingView);
    }
    QTemporaryDir dir;
    QString script;
};

// Real files from several writers: the independent reader sees the same formatting in our rewrite.
TEST_F(XlsFormatting, SurvivesRewritingRealFiles) {
    const char *const files[] = {"number_format.xls",      "column_width.xls",     "merge_cells.xls",
                                 "gen_startlist_xlwt.xls", "gen_startlist_lo.xls", "rich_text.xls",
                                 "biff5_cp1251_ru.xls"};
    for (const char *name : files) {
        SCOPED_TRACE(name);
        const QString in = xls_test::fixtureDir() + QLatin1Char('/') + QLatin1String(name);
        const xls::ReadResult r = xls::readWorkbook(in);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // The rewrite has the same name but goes to the temporary folder, so the fixture stays as
        // it is.
        const QString out = dir.filePath(QLatin1String(name));
        QString error;
        ASSERT_TRUE(xls::writeWorkbook(r.workbook, out, &error)) << error.toStdString();
        const QByteArray before = formattingView(in, script), after = formattingView(out, script);
        // Two empty views would compare equal, so a reader that printed nothing must stop the test
        // here.
        ASSERT_FALSE(before.isEmpty());
        EXPECT_EQ(after.toStdString(), before.toStdString());
    }
}

// A workbook built through the model: each formatting feature comes back from our reader and is seen
// by the independent one.
TEST_F(XlsFormatting, ModelFormattingReachesTheFile) {
    Workbook wb;
    wb.sheet(0).name = QStringLiteral("Résultats");
    Font courier;
    courier.name = QStringLiteral("Courier New");
    // Font heights are in twentieths of a point, so 240 is 12 points.
    courier.height = 240;
    courier.setBold(true);
    courier.setItalic(true);
    courier.underline = 1;
    wb.fonts.push_back(courier); // font index 5
    // Copied, not referenced: the push_back below may move the entries, and the one found by
    // xfWithFormat has to keep its own font.
    Xf x = wb.xfs[wb.xfWithFormat(15, QStringLiteral("0.00"))];
    x.font = 5;
    x.align = 0x20 | 0x08 | 0x02; // bottom, wrapped, centred
    x.usedAttr |= 0x38;
    wb.xfs.push_back(x);
    // An index stays valid when later calls add formats.
    const auto styled = std::uint16_t(wb.xfs.size() - 1);
    const std::uint16_t date = wb.xfWithFormat(15, QStringLiteral("dd.mm.yyyy"));
    wb.setNumber(0, 0, 0, 1.5, styled);
    wb.setNumber(0, 0, 1, 45000, date);
    wb.setText(0, 0, 2, QStringLiteral("Start list"));
    // A blank in an otherwise empty row checks that a cell holding nothing but a format is
    // written.
    wb.setBlank(0, 5, 5, styled);
    // Column 1 gets no entry, and columns 2 and 3 share one.
    wb.sheet(0).columns = {ColumnInfo{0, 0, 5000, 15, 0}, ColumnInfo{2, 3, 8000, 15, 0}};
    wb.sheet(0).merged = {Range{2, 1, 3, 3}};
    // Row 1 has no cells, so its height has to reach the file without them; 600 twentieths of a
    // point are 30 points.
    wb.sheet(0).rows[1].hasInfo = true;
    wb.sheet(0).rows[1].customHeight = true;
    wb.sheet(0).rows[1].height = 600;
    wb.sheet(0).print.header = QStringLiteral("&CStart list");
    wb.sheet(0).print.footer = QStringLiteral("&RPage &P");
    wb.sheet(0).print.leftMargin = 0.5;
    wb.sheet(0).print.hCenter = true;

    const QString out = dir.filePath(QStringLiteral("model.xls"));
    QString error;
    ASSERT_TRUE(xls::writeWorkbook(wb, out, &error)) << error.toStdString();

    const xls::ReadResult r = xls::readWorkbook(out);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const Workbook &back = r.workbook;
    const Sheet &s = back.sheet(0);
    EXPECT_EQ(s.name, QStringLiteral("Résultats"));
    EXPECT_EQ(back.formatString(back.xfs[back.value(0, 0, 0).xf].format), QStringLiteral("0.00"));
    EXPECT_EQ(back.formatString(back.xfs[back.value(0, 0, 1).xf].format), QStringLiteral("dd.mm.yyyy"));
    EXPECT_EQ(back.fontOfXf(back.value(0, 0, 0).xf), courier);
    // The comparison includes the font and number format indexes, so it holds only if the file
    // keeps their numbering.
    EXPECT_EQ(back.xfs[back.value(0, 0, 0).xf], x);
    ASSERT_NE(back.cell(0, 5, 5), nullptr);
    EXPECT_EQ(back.cell(0, 5, 5)->type, CellType::Empty);
    // The shared entry for columns 2 and 3 must come back as one, not split per column.
    ASSERT_EQ(s.columns.size(), 2u);
    EXPECT_EQ(s.columns[1].first, 2);
    EXPECT_EQ(s.columns[1].last, 3);
    EXPECT_EQ(s.columns[1].width, 8000);
    EXPECT_EQ(s.merged, (std::vector<Range>{Range{2, 1, 3, 3}}));
    ASSERT_GT(s.rows.size(), 1u);
    EXPECT_TRUE(s.rows[1].customHeight);
    EXPECT_EQ(s.rows[1].height, 600);
    EXPECT_EQ(s.print.header, QStringLiteral("&CStart list"));
    EXPECT_EQ(s.print.footer, QStringLiteral("&RPage &P"));
    EXPECT_EQ(s.print.leftMargin, 0.5);
    // A margin that was never set must stay unset, not return as a default value.
    EXPECT_FALSE(s.print.rightMargin.has_value());
    EXPECT_TRUE(s.print.hCenter);

    const QByteArray view = formattingView(out, script);
    // xlrd gives row and column bounds with the end exclusive: rows 2 to 3 and columns 1 to 3
    // become 2, 4, 1, 4.
    EXPECT_TRUE(view.contains("merged [(2, 4, 1, 4)]")) << view.toStdString();
    // xlrd lists widths per column, so the shared entry shows up twice here.
    EXPECT_TRUE(view.contains("widths [(0, 5000, 0), (2, 8000, 0), (3, 8000, 0)]")) << view.toStdString();
    EXPECT_TRUE(view.contains("heights [(1, 600)]")) << view.toStdString();
    // After the font name come height, bold, italic, underline, horizontal alignment (2 is
    // centred) and wrapping, as set above.
    EXPECT_TRUE(view.contains("0 0 '0.00' Courier New 240 1 1 1 2 1")) << view.toStdString();
    EXPECT_TRUE(view.contains("0 1 'dd.mm.yyyy' Arial")) << view.toStdString();
}

// Names Excel would refuse are made valid on the way out; other sheets keep theirs.
TEST(XlsSheetNames, AreMadeValidForExcel) {
    Workbook wb;
    wb.sheet(0).name = QStringLiteral("Round 1/2: [A]");
    // Equals the first name once that is cleaned, apart from case. Excel ignores case in sheet
    // names, so this one gets a number added.
    wb.addSheet(QStringLiteral("round 1_2_ _A_"));
    // An empty name is replaced by one made from the position: the third sheet becomes Sheet3.
    wb.addSheet(QString());
    // Excel allows 31 characters, so 9 of these 40 are cut.
    wb.addSheet(QString(40, QLatin1Char('x')));
    wb.addSheet(QStringLiteral("Jump-off"));
    const std::vector<QString> names = xls::validSheetNames(wb);
    const std::vector<QString> expected = {QStringLiteral("Round 1_2_ _A_"),
                                           QStringLiteral("round 1_2_ _A_ (2)"), QStringLiteral("Sheet3"),
                                           QString(31, QLatin1Char('x')), QStringLiteral("Jump-off")};
    EXPECT_EQ(names, expected);
}

} // namespace
