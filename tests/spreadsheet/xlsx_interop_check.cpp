// Interoperability of our .xlsx files: LibreOffice and Gnumeric make of our rewrite of every readable
// .xlsx fixture what they make of the original (first sheet, as CSV). Where a program loses something of
// the original itself, the list below names the file and the one kind of difference allowed there, and
// why. Slow (program starts), so labelled "slow"; LibreOffice converts all files in a single start.

#include "converter_csv.h"
#include "xls_test_support.h"

#include "spreadsheet/date_serial.h"
#include "spreadsheet/xlsx/ooxml_values.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace vireth;

namespace {

QString xlsxFixtureDir() {
    return QStringLiteral(VIRETH_SHARED_DIR "/fixtures/xlsx");
}

using Fields = std::vector<std::vector<QString>>;
// Whether a field of the original's CSV and the field of ours at the same place (row counted from 1)
// differ only by what the program itself does with the original.
using Allowed = std::function<bool(std::size_t row, const QString &original, const QString &ours)>;

struct Allowance {
    QString file;
    Allowed allowed;
};

// "" when the two CSVs hold the same fields, or differ only where allowed; else the first differences.
std::string compareFields(const Fields &original, const Fields &ours, const Allowed &allowed) {
    std::string diff;
    int shown = 0;
    for (std::size_t r = 0; r < std::max(original.size(), ours.size()) && shown < 5; ++r) {
        static const std::vector<QString> none;
        const auto &a = r < original.size() ? original[r] : none;
        const auto &b = r < ours.size() ? ours[r] : none;
        for (std::size_t c = 0; c < std::max(a.size(), b.size()) && shown < 5; ++c) {
            const QString fa = c < a.size() ? a[c] : QString(), fb = c < b.size() ? b[c] : QString();
            if (fa == fb || (allowed && allowed(r + 1, fa, fb)))
                continue;
            diff += "row " + std::to_string(r + 1) + " column " + std::to_string(c + 1) + ": original [" +
                    fa.toStdString() + "] ours [" + fb.toStdString() + "]\n";
            ++shown;
        }
    }
    return diff;
}

Allowed allowanceFor(const std::vector<Allowance> &list, const QString &name) {
    for (const Allowance &a : list)
        if (a.file == name)
            return a.allowed;
    return {};
}

// The readable fixtures, and our rewrite of each in dir as "ours_NAME".
xls_test::Rewrites rewrites(const QDir &dir, std::string *error) {
    xls_test::Rewrites files;
    *error = xls_test::rewriteFixtures(dir.path(), &files, xlsxFixtureDir(), WorkbookFormat::Xlsx);
    for (QString &path : files.rewrites) {
        const QString renamed = dir.filePath(QStringLiteral("ours_") + QFileInfo(path).fileName());
        if (!QFile::rename(path, renamed))
            *error += "cannot rename " + path.toStdString();
        path = renamed;
    }
    return files;
}

TEST(XlsxLibreOffice, ConvertsOurRewritesLikeTheOriginals) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QDir root(tmp.path());
    for (const char *sub : {"rewritten", "csv", "profile"})
        ASSERT_TRUE(root.mkpath(QLatin1String(sub)));
    std::string error;
    const xls_test::Rewrites files = rewrites(QDir(root.filePath(QStringLiteral("rewritten"))), &error);
    ASSERT_EQ(error, "");
    ASSERT_GT(files.names.size(), 30);
    ASSERT_TRUE(converter_csv::libreOfficeToCsv(files.originals + files.rewrites,
                                                root.filePath(QStringLiteral("csv")),
                                                root.filePath(QStringLiteral("profile"))));

    const std::vector<Allowance> allowances = {
        // LibreOffice writes an error value as a formula without text (<f></f><v>#NULL!</v>) and, reading
        // its own file, computes that empty formula to Err:520. We write the error value as a value
        // (t="e", no formula), which LibreOffice shows as the error, as in the .xls this file came from.
        {QStringLiteral("lo_error_types.xlsx"),
         [](std::size_t, const QString &original, const QString &ours) {
             return original == QLatin1String("Err:520") && ours.startsWith(QLatin1Char('#'));
         }},
    };
    for (const QString &name : files.names) {
        SCOPED_TRACE(name.toStdString());
        const QString base = QFileInfo(name).completeBaseName();
        const QByteArray a = xls_test::readAll(root.filePath(QStringLiteral("csv/") + base + ".csv"));
        const QByteArray b = xls_test::readAll(root.filePath(QStringLiteral("csv/ours_") + base + ".csv"));
        ASSERT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("csv/ours_") + base + ".csv")))
            << "LibreOffice did not convert our file";
        EXPECT_EQ(compareFields(converter_csv::parseCsv(QString::fromUtf8(a)),
                                converter_csv::parseCsv(QString::fromUtf8(b)),
                                allowanceFor(allowances, name)),
                  "");
    }
}

TEST(XlsxGnumeric, ReadsOurRewritesLikeTheOriginals) {
    if (QStandardPaths::findExecutable(QStringLiteral("ssconvert")).isEmpty())
        GTEST_SKIP() << "Gnumeric (ssconvert) is not installed";
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QDir root(tmp.path());
    for (const char *sub : {"rewritten", "csv"})
        ASSERT_TRUE(root.mkpath(QLatin1String(sub)));
    std::string error;
    const xls_test::Rewrites files = rewrites(QDir(root.filePath(QStringLiteral("rewritten"))), &error);
    ASSERT_EQ(error, "");
    ASSERT_GT(files.names.size(), 30);
    ASSERT_TRUE(converter_csv::gnumericToRawCsv(files.originals + files.rewrites,
                                                root.filePath(QStringLiteral("csv"))));

    const std::vector<Allowance> allowances = {
        // Three things Gnumeric itself does not read in this file, all of them standard: the _xHHHH_
        // escapes of texts (it shows "line1_x000D__x000A_line2" as it stands; we write CR as &#13; and LF
        // as it is, which it reads), cells without an r attribute (it leaves row 3 empty), and a date
        // cell (t="d", "2024-06-01T12:00:00": it keeps only the year; ours is the date's serial).
        {QStringLiteral("edge_inline_strings.xlsx"),
         [](std::size_t row, const QString &original, const QString &ours) {
             if (xlsx::decodeEscapes(original) == ours || (row == 3 && original.isEmpty()))
                 return true;
             bool number = false;
             const double serial = ours.toDouble(&number);
             SerialDateTime date;
             return number && serialToDateTime(serial, false, date) && original == QString::number(date.year);
         }},
    };
    for (const QString &name : files.names) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray a = xls_test::readAll(root.filePath(QStringLiteral("csv/") + name + ".csv"));
        const QByteArray b = xls_test::readAll(root.filePath(QStringLiteral("csv/ours_") + name + ".csv"));
        ASSERT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("csv/ours_") + name + ".csv")))
            << "Gnumeric did not convert our file";
        EXPECT_EQ(
            compareFields(converter_csv::values(a), converter_csv::values(b), allowanceFor(allowances, name)),
            "");
    }
}

} // namespace
