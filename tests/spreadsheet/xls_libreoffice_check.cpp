// Interoperability: LibreOffice converts every fixture and our rewrite of it to the same CSV (first
// sheet), and calculates the formulas of a sorted list to the values written with them. Slow (LibreOffice
// takes seconds to start), so it carries the label "slow" and converts all files of one side in a single
// call.

#include "converter_csv.h"
#include "formula_list.h"
#include "xls_test_support.h"

#include "spreadsheet/xls/xls_reader.h"
#include "spreadsheet/xls/xls_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

using namespace vireth;

namespace {

TEST(XlsLibreOffice, ConvertsOurRewritesLikeTheOriginals) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir root(dir.path());
    for (const char *sub : {"rewritten", "a", "b", "profile"})
        ASSERT_TRUE(root.mkpath(QLatin1String(sub)));

    xls_test::Rewrites files;
    ASSERT_EQ(xls_test::rewriteFixtures(root.filePath(QStringLiteral("rewritten")), &files), "");
    const QStringList &originals = files.originals, &rewrites = files.rewrites, &names = files.names;
    ASSERT_GT(names.size(), 40);
    const QString profile = root.filePath(QStringLiteral("profile"));
    ASSERT_TRUE(converter_csv::libreOfficeToCsv(originals, root.filePath(QStringLiteral("a")), profile));
    ASSERT_TRUE(converter_csv::libreOfficeToCsv(rewrites, root.filePath(QStringLiteral("b")), profile));

    // LibreOffice recalculates formulas on loading, and in some fixtures gets another result.
    const QStringList &recalculatedByLibreOffice = xls_test::recalculatedElsewhere();
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString csv = QFileInfo(name).completeBaseName() + QStringLiteral(".csv");
        const QByteArray a = xls_test::readAll(root.filePath(QStringLiteral("a/") + csv));
        const QByteArray b = xls_test::readAll(root.filePath(QStringLiteral("b/") + csv));
        ASSERT_FALSE(a.isEmpty()) << "LibreOffice did not convert the original";
        EXPECT_FALSE(b.isEmpty()) << "LibreOffice did not convert our file";
        if (recalculatedByLibreOffice.contains(name))
            EXPECT_EQ(b.count('\n'), a.count('\n'));
        else
            EXPECT_EQ(b.toStdString(), a.toStdString());
    }
}

} // namespace

// LibreOffice calculates the formulas of a sorted list on loading: in both formats they must refer to
// their own rows, and so come to the values written beside them for readers that do not calculate.
TEST(XlsLibreOffice, CalculatesSortedFormulasToTheirWrittenValues) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TF1Book book;
    formula_list::fill(book);
    formula_list::sortByBib(book);
    const QStringList files = {dir.filePath(QStringLiteral("sorted.xls")),
                               dir.filePath(QStringLiteral("sorted.xlsx"))};
    ASSERT_TRUE(book.Write(files[0], TF1Book::FileTypeExcel97)) << book.LastError().toStdString();
    ASSERT_TRUE(book.Write(files[1], TF1Book::FileTypeXlsx)) << book.LastError().toStdString();
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const QString out = dir.filePath(QFileInfo(file).suffix());
        ASSERT_TRUE(QDir().mkpath(out));
        ASSERT_TRUE(converter_csv::libreOfficeToCsv({file}, out, dir.filePath(QStringLiteral("profile"))));
        const QList<QByteArray> lines = xls_test::readAll(out + QStringLiteral("/sorted.csv")).split('\n');
        ASSERT_GT(lines.size(), formula_list::Rows);
        for (int bib = 1; bib <= formula_list::Rows; ++bib) {
            // Bib b is in row b + 1 now: its time and points, their total and the horse / rider label.
            const formula_list::Entry &e =
                *std::find_if(std::begin(formula_list::Entries), std::end(formula_list::Entries),
                              [bib](const formula_list::Entry &x) { return x.bib == bib; });
            const QByteArray total = QByteArray::number(e.time + e.points);
            const QByteArray label = QByteArray(e.horse) + " / " + e.rider;
            EXPECT_EQ(lines[bib].toStdString(),
                      (QByteArray::number(bib) + ',' + e.rider + ',' + e.horse + ',' +
                       QByteArray::number(e.time) + ',' + QByteArray::number(e.points) + ',' + total + ',' +
                       label + ',' + total + ',' + label)
                          .toStdString());
        }
    }
}
