// Interoperability: Gnumeric's raw CSV of every fixture and of our rewrite of it holds the same values
// (first sheet). Raw CSV shows how a number was stored: a NUMBER record prints with all the digits of
// the double (71.79000000000000625), an RK record as the short decimal it is (71.79). Our rewrite of a
// list that has its times as RK numbers must print them short again. Slow (a Gnumeric start per file),
// so it carries the label "slow".

#include "xls_test_support.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using namespace vireth;

namespace {

// Converts every file to its raw CSV in outDir, a few conversions at a time.
bool convertToRawCsv(const QStringList &files, const QString &outDir) {
    const int parallel = std::max(2, QThread::idealThreadCount());
    std::vector<std::unique_ptr<QProcess>> running;
    bool ok = true;
    auto finishOne = [&] {
        auto &p = running.front();
        ok = p->waitForFinished(300000) && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0 && ok;
        running.erase(running.begin());
    };
    for (const QString &file : files) {
        if (int(running.size()) >= parallel)
            finishOne();
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QStringLiteral("ssconvert"),
                 {QStringLiteral("-T"), QStringLiteral("Gnumeric_stf:stf_assistant"), QStringLiteral("-O"),
                  QStringLiteral("format=raw"), file,
                  outDir + QLatin1Char('/') + QFileInfo(file).fileName() + QStringLiteral(".csv")});
        running.push_back(std::move(p));
    }
    while (!running.empty())
        finishOne();
    return ok;
}

// The fields of a CSV text, row by row (quoted fields may hold commas, quotes and line breaks).
std::vector<std::vector<QString>> parseCsv(const QString &text) {
    std::vector<std::vector<QString>> rows(1);
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"'))
                field += text[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                field += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            rows.back().push_back(field);
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            rows.back().push_back(field);
            field.clear();
            rows.emplace_back();
        } else if (c != QLatin1Char('\r')) {
            field += c;
        }
    }
    rows.back().push_back(field);
    return rows;
}

// The values of a raw CSV: numbers as the doubles their digits round to (the same double may print
// with more or fewer digits), other fields as they are. Gnumeric's range ends at the rows and columns it
// counts as used, which depends on formatting records beside the cells: empty rows and columns at the
// edges are left out.
std::vector<std::vector<QString>> values(const QByteArray &csv) {
    auto rows = parseCsv(QString::fromUtf8(csv));
    for (auto &row : rows) {
        for (QString &f : row) {
            bool number = false;
            const double d = f.toDouble(&number);
            if (number && !f.isEmpty())
                f = QString::number(d, 'g', 17);
        }
        while (!row.empty() && row.back().isEmpty())
            row.pop_back();
    }
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
    while (!rows.empty() && rows.front().empty())
        rows.erase(rows.begin());
    return rows;
}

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
    ASSERT_TRUE(convertToRawCsv(files.originals, root.filePath(QStringLiteral("a"))));
    ASSERT_TRUE(convertToRawCsv(files.rewrites, root.filePath(QStringLiteral("b"))));

    for (const QString &name : files.names) {
        SCOPED_TRACE(name.toStdString());
        const QString csv = name + QStringLiteral(".csv");
        const QByteArray a = xls_test::readAll(root.filePath(QStringLiteral("a/") + csv));
        const QByteArray b = xls_test::readAll(root.filePath(QStringLiteral("b/") + csv));
        ASSERT_FALSE(a.isEmpty()) << "Gnumeric did not convert the original";
        EXPECT_FALSE(b.isEmpty()) << "Gnumeric did not convert our file";
        if (xls_test::recalculatedElsewhere().contains(name))
            EXPECT_EQ(values(b).size(), values(a).size());
        else
            EXPECT_EQ(values(b), values(a));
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
    ASSERT_TRUE(convertToRawCsv({file}, dir.path()));
    EXPECT_EQ(xls_test::readAll(file + QStringLiteral(".csv")),
              QByteArray("71.79\n64.57\n75.54\n0.41875\n332834.03\n"));
}

} // namespace
