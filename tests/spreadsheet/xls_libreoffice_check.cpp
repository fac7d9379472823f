// Interoperability: LibreOffice converts every fixture and our rewrite of it to the same CSV (first
// sheet). Slow (LibreOffice takes seconds to start), so it carries the label "slow" and converts all
// files of one side in a single call.

#include "xls_test_support.h"

#include "spreadsheet/xls/xls_reader.h"
#include "spreadsheet/xls/xls_writer.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace vireth;

namespace {

bool convertToCsv(const QStringList &files, const QString &outDir, const QString &profileDir) {
    QProcess p;
    QStringList args = {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profileDir).toString(),
                        QStringLiteral("--headless"),
                        QStringLiteral("--convert-to"),
                        QStringLiteral("csv"),
                        QStringLiteral("--outdir"),
                        outDir};
    args += files;
    p.start(QStringLiteral("soffice"), args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST(XlsLibreOffice, ConvertsOurRewritesLikeTheOriginals) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir root(dir.path());
    for (const char *sub : {"rewritten", "a", "b", "profile"})
        ASSERT_TRUE(root.mkpath(QLatin1String(sub)));

    QStringList originals, rewrites, names;
    for (const QString &name : xls_test::fixtureNames()) {
        const QString path = xls_test::fixtureDir() + QLatin1Char('/') + name;
        const QByteArray expected = xls_test::readAll(path + QStringLiteral(".expected.txt"));
        if (xls_test::records(expected).value(0).startsWith("error"))
            continue;
        const xls::ReadResult r = xls::readWorkbook(path);
        ASSERT_TRUE(r.ok) << name.toStdString();
        const QString out = root.filePath(QStringLiteral("rewritten/") + name);
        QString error;
        ASSERT_TRUE(xls::writeWorkbook(r.workbook, out, &error)) << error.toStdString();
        originals << path;
        rewrites << out;
        names << name;
    }
    ASSERT_GT(names.size(), 40);
    const QString profile = root.filePath(QStringLiteral("profile"));
    ASSERT_TRUE(convertToCsv(originals, root.filePath(QStringLiteral("a")), profile));
    ASSERT_TRUE(convertToCsv(rewrites, root.filePath(QStringLiteral("b")), profile));

    // LibreOffice recalculates formulas on loading. In these files it recalculates formulas that we keep
    // as their cached value (shared formulas, BIFF5 formulas, references through names or other
    // sheets), and its result differs from the value Excel stored (VBA functions, ERROR.TYPE of #NULL!,
    // GETPIVOTDATA). There our file shows what Excel saved: only the shape of the CSV is compared.
    const QStringList recalculatedByLibreOffice = {
        QStringLiteral("biff5_cp1251_ru.xls"), QStringLiteral("biff5_mac_cp10000.xls"),
        QStringLiteral("error_types.xls"), QStringLiteral("formula_stress.xls"),
        QStringLiteral("number_format.xls")};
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
