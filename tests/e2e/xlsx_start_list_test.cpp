// An .xlsx start list at a show: the program opens the list named on its command line, writes a class's
// finishes into it, saves it as .xlsx under its own name after each one, and LibreOffice opens what it
// saved with every result in place.

#include "support_show.h"

#include "spreadsheet/workbook_format.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vireth::e2e {
namespace {

constexpr int kPoints = 10, kTime = 11, kState = 12;

const char *const kScenario = R"(interval 30
start 1 rank 0
run 0 2 step 0.5
start 1 rank 1
repeat 3 finish 45.12 4
start 3 rank 0
run 0 2 step 0.5
start 3 rank 1
repeat 3 finish 40.01 0
start 2 rank 0
run 0 2 step 0.5
start 2 rank 3
repeat 3 finish 51.50 8
)";

// The saved list as LibreOffice reads it: its first sheet as CSV lines.
QStringList LibreOfficeCsv(const QString &path, QString *why) {
    QTemporaryDir profile, out;
    QProcess soffice;
    soffice.start(QStringLiteral("soffice"),
                  {QStringLiteral("-env:UserInstallation=file://") + profile.path(),
                   QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("csv"),
                   QStringLiteral("--outdir"), out.path(), path});
    if (!soffice.waitForFinished(180000) || soffice.exitCode() != 0) {
        *why = QStringLiteral("soffice failed: ") + QString::fromLocal8Bit(soffice.readAllStandardError());
        return {};
    }
    QFile csv(QDir(out.path()).filePath(QStringLiteral("startlist.csv")));
    if (!csv.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("LibreOffice wrote no CSV");
        return {};
    }
    return QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(XlsxStartList, FinishesAreSavedAsXlsxThatLibreOfficeReads) {
    QTemporaryDir keep;
    ShowSetup setup;
    setup.root = keep.path();
    setup.startListName = QStringLiteral("startlist.xlsx");
    setup.startList = [](TF1Book &book) { PlainStartList(book, 5); };
    setup.scenario = kScenario;
    const ShowResult show = RunShow(setup);
    ASSERT_TRUE(show.ran) << show.failure.toStdString() << show.programOutput.toStdString();

    // Saved in place, as .xlsx (a zip), never as an .xls under the .xlsx name.
    EXPECT_EQ(sniffWorkbookFile(show.startListPath).format, WorkbookFormat::Xlsx);
    EXPECT_TRUE(show.log.contains(QStringLiteral("File opened: ") + show.startListPath))
        << show.log.join('\n').toStdString();
    EXPECT_GE(show.log.filter(QRegularExpression(QStringLiteral("^File saved: .*startlist\\.xlsx$"))).size(),
              3);

    const struct {
        int bib;
        double time, points;
    } finishes[] = {{1, 45.12, 4}, {3, 40.01, 0}, {2, 51.50, 8}};
    for (const auto &f : finishes) {
        const int row = show.rowOf(f.bib);
        ASSERT_GT(row, 0) << f.bib;
        EXPECT_DOUBLE_EQ(show.number(row, kTime), f.time) << f.bib;
        EXPECT_DOUBLE_EQ(show.number(row, kPoints), f.points) << f.bib;
        EXPECT_EQ(show.text(row, kState), QStringLiteral("OK")) << f.bib;
    }

    QString why;
    const QStringList csv = LibreOfficeCsv(show.startListPath, &why);
    ASSERT_FALSE(csv.isEmpty()) << why.toStdString();
    EXPECT_EQ(csv.size(), 6); // headings and five competitors
    for (const auto &f : finishes) {
        const QStringList row = csv.value(show.rowOf(f.bib) - 1).split(QLatin1Char(','));
        EXPECT_EQ(row.value(0), QString::number(f.bib));
        EXPECT_EQ(row.value(kTime - 1).toDouble(), f.time) << csv.join('\n').toStdString();
        EXPECT_EQ(row.value(kPoints - 1).toDouble(), f.points);
        EXPECT_EQ(row.value(kState - 1), QStringLiteral("OK"));
    }
}

} // namespace
} // namespace vireth::e2e
