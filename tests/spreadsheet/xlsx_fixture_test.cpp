// Our .xlsx reader against openpyxl's dumps of real workbooks from LibreOffice, Gnumeric, openpyxl and
// xlsxwriter, and our .xlsx writer against the same oracle: every fixture is read, written back and read
// again by both readers (openpyxl also for widths, merges, number formats, bold and italic).

#include "xls_test_support.h"

#include "spreadsheet/workbook_file.h"
#include "spreadsheet/xls/workbook_dump.h"
#include "spreadsheet/xlsx/xlsx_reader.h"
#include "spreadsheet/xlsx/xlsx_writer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vireth;
using namespace xls_test;

namespace {

QString xlsxDir() {
    return QStringLiteral(VIRETH_SHARED_DIR "/fixtures/xlsx");
}

QByteArray expectedOf(const QString &name, const char *kind = ".expected.txt") {
    return readAll(xlsxDir() + QLatin1Char('/') + name + QLatin1String(kind));
}

QStringList xlsxFixtures(bool refused) {
    QStringList out;
    for (const QString &name : QDir(xlsxDir()).entryList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Name))
        if (records(expectedOf(name)).value(0).startsWith("error") == refused)
            out.push_back(name);
    return out;
}

// openpyxl's dump of a file (with --formats: widths, merges, number formats, bold/italic too).
QByteArray openpyxlDump(const QString &path, bool formats, int *rc) {
    QProcess p;
    QStringList args{QStringLiteral(VIRETH_SHARED_DIR "/tools/xlsx_dump.py")};
    if (formats)
        args << QStringLiteral("--formats");
    p.start(python(), args << path);
    p.waitForFinished(120000);
    *rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

// The lines of a --formats dump, '#' lines left out; widths compared as doubles.
std::string compareFormatDumps(const QByteArray &expected, const QByteArray &actual) {
    const QList<QByteArray> e = records(expected), a = records(actual);
    std::string diff;
    for (qsizetype i = 0; i < std::max(e.size(), a.size()) && diff.size() < 2000; ++i) {
        const QByteArray le = e.value(i, "<missing>"), la = a.value(i, "<missing>");
        if (le.startsWith("colwidth\t") && la.startsWith("colwidth\t")) {
            const QList<QByteArray> fe = le.split('\t'), fa = la.split('\t');
            if (fe.mid(0, 3) == fa.mid(0, 3) && fe.value(3).toDouble() == fa.value(3).toDouble())
                continue;
        } else if (sameRecord(le, la)) {
            continue;
        }
        diff += "line " + std::to_string(i + 1) + ": expected [" + le.toStdString() + "] actual [" +
                la.toStdString() + "]\n";
    }
    return diff;
}

std::string fixtureName(const ::testing::TestParamInfo<QString> &info) {
    std::string s = info.param.toStdString();
    for (char &c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return s;
}

class XlsxFixture : public ::testing::TestWithParam<QString> {
protected:
    QString path() const { return xlsxDir() + QLatin1Char('/') + GetParam(); }
};

TEST_P(XlsxFixture, ReaderMatchesOpenpyxl) {
    const xls::ReadResult r = xlsx::readWorkbook(path());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.fileType, xlsx::FileTypeXlsx);
    EXPECT_EQ(compareDumps(expectedOf(GetParam()), xls::dumpWorkbook(r)), "");
}

TEST_P(XlsxFixture, RewriteReadsTheSameInOpenpyxlAndOurs) {
    const xls::ReadResult r = xlsx::readWorkbook(path());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("rewritten.xlsx"));
    QString error;
    ASSERT_TRUE(xlsx::writeWorkbook(r.workbook, out, &error)) << error.toStdString();

    const xls::ReadResult back = xlsx::readWorkbook(out);
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    EXPECT_EQ(compareDumps(expectedOf(GetParam()), xls::dumpWorkbook(back)), "") << "our reader on our file";
    EXPECT_EQ(back.workbook.date1904, r.workbook.date1904);

    const QByteArray formats = expectedOf(GetParam(), ".formats.txt");
    int rc = 0;
    const QByteArray oracle = openpyxlDump(out, !formats.isEmpty(), &rc);
    ASSERT_EQ(rc, 0) << oracle.toStdString();
    if (formats.isEmpty())
        EXPECT_EQ(compareDumps(expectedOf(GetParam()), oracle), "") << "openpyxl on our file";
    else
        EXPECT_EQ(compareFormatDumps(formats, oracle), "") << "openpyxl on our file, with formats";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, XlsxFixture, ::testing::ValuesIn(xlsxFixtures(false)), fixtureName);

TEST(XlsxFixtures, ArePresent) {
    // Without the shared fixtures the table above would be empty and nothing would be checked.
    EXPECT_GE(xlsxFixtures(false).size(), 35);
    EXPECT_EQ(xlsxFixtures(true).size(), 3);
}

// The three files openpyxl refuses: the .xlsx reader refuses each with its reason. Read by content (as
// the program opens files), the renamed .xls is what it is: an .xls start list.
TEST(XlsxRefused, EachWithItsReason) {
    const struct {
        const char *file;
        const char *reason;
    } cases[] = {
        {"bad_truncated.xlsx", "damaged zip archive"},
        {"bad_not_workbook.xlsx", "another kind of Office document"},
        {"bad_xls_renamed.xlsx", "Excel 97-2003"},
    };
    for (const auto &c : cases) {
        const QString path = xlsxDir() + QLatin1Char('/') + QLatin1String(c.file);
        const xls::ReadResult r = xlsx::readWorkbook(path);
        EXPECT_FALSE(r.ok) << c.file;
        EXPECT_EQ(r.fileType, 8) << c.file;
        EXPECT_TRUE(r.error.contains(QLatin1String(c.reason))) << c.file << ": " << r.error.toStdString();

        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const xls::ReadResult fromMemory = xlsx::readWorkbookData(f.readAll());
        EXPECT_FALSE(fromMemory.ok) << c.file;
        EXPECT_TRUE(fromMemory.error.contains(QLatin1String(c.reason))) << c.file;
    }
    const xls::ReadResult renamed =
        readWorkbookByContent(xlsxDir() + QStringLiteral("/bad_xls_renamed.xlsx"));
    ASSERT_TRUE(renamed.ok) << renamed.error.toStdString();
    EXPECT_EQ(renamed.fileType, 11);
    EXPECT_EQ(compareDumps(readAll(fixtureDir() + QStringLiteral("/gen_startlist_xlwt.xls.expected.txt")),
                           xls::dumpWorkbook(renamed)),
              "");
}

// An .xlsx start list under an .xls name is read by its content too, and a rewrite as .xls keeps it.
TEST(XlsxByContent, XlsxUnderXlsNameAndBackToXls) {
    QTemporaryDir dir;
    const QString renamed = dir.filePath(QStringLiteral("list.xls"));
    ASSERT_TRUE(QFile::copy(xlsxDir() + QStringLiteral("/lo_gen_startlist_xlwt.xlsx"), renamed));
    const xls::ReadResult r = readWorkbookByContent(renamed);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.fileType, xlsx::FileTypeXlsx);

    const QString asXls = dir.filePath(QStringLiteral("out.xls"));
    QString error;
    ASSERT_TRUE(writeWorkbookAs(r.workbook, asXls, WorkbookFormat::Xls, &error)) << error.toStdString();
    int rc = 0;
    const QByteArray oracle = oracleDump(asXls, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(compareDumps(expectedOf(QStringLiteral("lo_gen_startlist_xlwt.xlsx")), oracle), "");
}

} // namespace
