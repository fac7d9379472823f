// Interoperability: LibreOffice converts every fixture and our rewrite of it to the same CSV (first
// sheet). Slow (LibreOffice takes seconds to start), so it carries the label "slow" and converts all
// files of one side in a single call.

#include "converter_csv.h"
#include "xls_test_support.h"

#include "spreadsheet/xls/xls_reader.h"
#include "spreadsheet/xls/xls_writer.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
