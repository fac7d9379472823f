// Our reader against the independent dumps of real workbooks from many writers, and our writer against
// the same oracle: every fixture is read, written back and read again by both readers.

#include "xls_test_support.h"

#include "spreadsheet/xls/workbook_dump.h"
#include "spreadsheet/xls/xls_reader.h"
#include "spreadsheet/xls/xls_writer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vireth;
using namespace xls_test;

namespace {

QByteArray expectedDump(const QString &name) {
    return readAll(fixtureDir() + QLatin1Char('/') + name + QStringLiteral(".expected.txt"));
}

// The fixtures the oracle reads (refused = false) or refuses (refused = true).
QStringList fixtures(bool refused) {
    QStringList out;
    for (const QString &name : fixtureNames())
        if (records(expectedDump(name)).value(0).startsWith("error") == refused)
            out.push_back(name);
    return out;
}

class XlsFixture : public ::testing::TestWithParam<QString> {
protected:
    QString path() const { return fixtureDir() + QLatin1Char('/') + GetParam(); }
    QByteArray expected() const { return expectedDump(GetParam()); }
};
class XlsRefusedFixture : public XlsFixture {};

std::string fixtureName(const ::testing::TestParamInfo<QString> &info) {
    std::string s = info.param.toStdString();
    for (char &c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return s;
}

// The file type code follows the BIFF version the oracle reports in its header line.
short fileTypeOf(const QByteArray &dump) {
    if (dump.contains("# biff=80"))
        return 11;
    if (dump.contains("# biff=70") || dump.contains("# biff=50"))
        return 5;
    return 4;
}

TEST_P(XlsFixture, ReaderMatchesIndependentDump) {
    const xls::ReadResult r = xls::readWorkbook(path());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.fileType, fileTypeOf(expected()));
    EXPECT_EQ(compareDumps(expected(), xls::dumpWorkbook(r)), "");
}

TEST_P(XlsFixture, RewrittenFileReadsTheSameInBothReaders) {
    const xls::ReadResult r = xls::readWorkbook(path());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("rewritten.xls"));
    QString error;
    ASSERT_TRUE(xls::writeWorkbook(r.workbook, out, &error)) << error.toStdString();

    const xls::ReadResult back = xls::readWorkbook(out);
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    EXPECT_EQ(back.fileType, 11);
    EXPECT_EQ(compareDumps(expected(), xls::dumpWorkbook(back)), "") << "our reader on our file";

    int rc = 0;
    const QByteArray oracle = oracleDump(out, &rc);
    EXPECT_EQ(rc, 0) << oracle.toStdString();
    EXPECT_EQ(compareDumps(expected(), oracle), "") << "the independent reader on our file";
}

// Files the oracle refuses: encrypted and foreign files must be refused with their reason; damaged
// ones may be refused or recovered, and what is recovered must be a workbook that can be written.
TEST_P(XlsRefusedFixture, IsRefusedWithAReasonOrRecovered) {
    const xls::ReadResult r = xls::readWorkbook(path());
    const QString name = GetParam();
    if (name.startsWith(QLatin1String("enc_"))) {
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(QLatin1String("encrypted"))) << r.error.toStdString();
    } else if (name.startsWith(QLatin1String("not_xls")) || name == QLatin1String("bad_too_small.xls")) {
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(QLatin1String("not an Excel workbook"))) << r.error.toStdString();
    }
    if (!r.ok) {
        EXPECT_EQ(r.fileType, 8);
        EXPECT_FALSE(r.error.isEmpty());
        return;
    }
    EXPECT_GT(r.workbook.sheetCount(), 0);
    QByteArray file;
    QString error;
    ASSERT_TRUE(xls::buildWorkbookFile(r.workbook, &file, &error)) << error.toStdString();
    EXPECT_TRUE(xls::readWorkbookData(file).ok);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, XlsFixture, ::testing::ValuesIn(fixtures(false)), fixtureName);
INSTANTIATE_TEST_SUITE_P(Fixtures, XlsRefusedFixture, ::testing::ValuesIn(fixtures(true)), fixtureName);

TEST(XlsFixtures, ArePresent) {
    // Without the shared fixtures the tables above would be empty and nothing would be checked.
    EXPECT_GT(fixtures(false).size(), 40);
    EXPECT_GT(fixtures(true).size(), 5);
}

} // namespace
