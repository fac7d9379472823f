// Interoperability: Gnumeric's raw CSV of every fixture and of our rewrite of it holds the same values
// (first sheet). Raw CSV shows how a number was stored: a NUMBER record prints with all the digits of
// the double (71.79000000000000625), an RK record as the short decimal it is (71.79). Our rewrite of a
// list that has its times as RK numbers must print them short again. Slow (a Gnumeric start per file),
// so it carries the label "slow".

#include "converter_csv.h"
#include "xls_test_support.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vireth;

namespace {

TEST(XlsGnumeric, ReadsOurRewritesLikeTheOriginals) {
    if (QStandardPaths::findExecutable(QStringLiteral("ssconvert")).isEmpty())
        GTEST_SKIP() << "Gnumeric (ssconvert) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir root(dir.path());
    for (const char *sub : {"rewritten", "a", "b"})
        ASSERT_TRUE(root.mkpath(QLatin1String(sub)));
    xls_test::Rewrites files;
    ASSERT_EQ(xls_test::rewriteFixtures(root.filePath(QStringLiteral("rewritten")), &files), "");
    ASSERT_GT(files.names.size(), 40);
    ASSERT_TRUE(converter_csv::gnumericToRawCsv(files.originals, root.filePath(QStringLiteral("a"))));
    ASSERT_TRUE(converter_csv::gnumericToRawCsv(files.rewrites, root.filePath(QStringLiteral("b"))));

    for (const QString &name : files.names) {
        SCOPED_TRACE(name.toStdString());
        const QString csv = name + QStringLiteral(".csv");
        const QByteArray a = xls_test::readAll(root.filePath(QStringLiteral("a/") + csv));
        const QByteArray b = xls_test::readAll(root.filePath(QStringLiteral("b/") + csv));
        ASSERT_FALSE(a.isEmpty()) << "Gnumeric did not convert the original";
        EXPECT_FALSE(b.isEmpty()) << "Gnumeric did not convert our file";
        if (xls_test::recalculatedElsewhere().contains(name))
            EXPECT_EQ(converter_csv::values(b).size(), converter_csv::values(a).size());
        else
            EXPECT_EQ(converter_csv::values(b), converter_csv::values(a));
    }
}

// A list written by Python's xlwt keeps its hundredths as RK numbers; our rewrite must too, or Gnumeric
// shows 71.79 as 71.79000000000000625.
TEST(XlsGnumeric, HundredthsStayShortInTheRawCsv) {
    if (QStandardPaths::findExecutable(QStringLiteral("ssconvert")).isEmpty())
        GTEST_SKIP() << "Gnumeric (ssconvert) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Workbook wb;
    const double times[] = {71.79, 64.57, 75.54, 0.41875, 332834.03};
    for (int i = 0; i < 5; ++i)
        wb.setNumber(0, i, 0, times[i]);
    const QString file = dir.filePath(QStringLiteral("times.xls"));
    QString error;
    ASSERT_TRUE(xls::writeWorkbook(wb, file, &error)) << error.toStdString();
    ASSERT_TRUE(converter_csv::gnumericToRawCsv({file}, dir.path()));
    EXPECT_EQ(xls_test::readAll(file + QStringLiteral(".csv")),
              QByteArray("71.79\n64.57\n75.54\n0.41875\n332834.03\n"));
}

} // namespace
