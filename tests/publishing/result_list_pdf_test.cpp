// The printed result list as a reader of the PDF sees it (poppler's pdftotext): the class title, the date
// of printing, the table in the sheet's row order with the snapshot's own number texts, the heading on
// every page and "Page n of m" at each foot; and the PDF put beside the list whole or not at all.

#include "publishing/result_list_print.h"
#include "publishing_test_support.h"
#include "../spreadsheet/locale_scope.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vireth::publishing;

namespace {

const QDateTime PrintedAt(QDate(2026, 7, 18), QTime(14, 5));

QString PdfOf(const ResultsSnapshot &snapshot, const QTemporaryDir &dir) {
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    QString error;
    EXPECT_TRUE(SaveResultListPdf(snapshot, path, PrintedAt, &error)) << error.toStdString();
    return PdfText(path);
}

// The lines of a page that begin with a digit: the table's rows (the heading, the date line and the foot
// begin with a letter).
QStringList TableLines(const QString &page) {
    QStringList lines;
    for (const QString &line : page.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (!t.isEmpty() && t.front().isDigit())
            lines.append(t);
    }
    return lines;
}

// A row that holds exactly these cells, in this order, apart by white space.
QRegularExpression RowOf(const QStringList &cells) {
    QStringList escaped;
    for (const QString &c : cells)
        escaped << QRegularExpression::escape(c);
    return QRegularExpression(QStringLiteral("^") + escaped.join(QStringLiteral("\\s+")) + QStringLiteral("$"));
}

class ResultListPdf : public ::testing::Test {
protected:
    void SetUp() override { ensureGuiApp(); }
};

TEST_F(ResultListPdf, ShowsTitleDateAndEveryCompetitorInRowOrderWithTheSnapshotsTexts) {
    // A comma locale: the numbers on paper are the snapshot's texts, never reformatted with a point.
    const LocaleScope locale(commaLocale());
    ResultsSnapshot s;
    s.title = QStringLiteral("Springprüfung Kl. M*");
    s.competitors = {
        Competitor(2, 4, 1, QStringLiteral("Søren Ågård"), QStringLiteral("Balou"), 0, 51.77, QStringLiteral("OK")),
        Competitor(3, 8, 2, QStringLiteral("Chloé Dubois"), QStringLiteral("Éclair"), 4, 49.2, QStringLiteral("OK")),
        // Not started yet: no rank, no result; retired: no rank, a state only.
        Competitor(4, 12, std::nullopt, QStringLiteral("Paul Jansen"), QStringLiteral("Nabucco"), std::nullopt,
                   std::nullopt, QString()),
        Competitor(5, 3, std::nullopt, QStringLiteral("Léa Durand"), QStringLiteral("Célestine"), std::nullopt,
                   std::nullopt, QStringLiteral("DNF")),
    };
    QTemporaryDir dir;
    const QString text = PdfOf(s, dir);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains(s.title));
    EXPECT_TRUE(text.contains(QStringLiteral("Printed 18.07.26 14:05"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Rank\\s+No\\.\\s+Rider\\s+Horse\\s+Points\\s+Time\\s+State"))));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of 1")));

    const QList<QStringList> expected = {
        {"1", "4", "Søren Ågård", "Balou", "0,00", "51,77", "OK"},
        {"2", "8", "Chloé Dubois", "Éclair", "4,00", "49,20", "OK"},
        {"12", "Paul Jansen", "Nabucco"},
        {"3", "Léa Durand", "Célestine", "DNF"},
    };
    const QStringList lines = TableLines(text);
    ASSERT_EQ(lines.size(), expected.size()) << text.toStdString();
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(RowOf(expected[i]).match(lines[i]).hasMatch()) << lines[i].toStdString();
}

TEST_F(ResultListPdf, TwoPhasesPrintTheFirstPhaseBeforeTheSecond) {
    const LocaleScope locale(pointLocale());
    ResultsSnapshot s;
    s.title = QStringLiteral("Two phases");
    s.twoPhases = true;
    CompetitorResult c = Competitor(2, 7, 1, QStringLiteral("Anna Berg"), QStringLiteral("Quintana"), 0, 31.5,
                                    QStringLiteral("OK"));
    c.phase1PointsText = QStringLiteral("0.00");
    c.phase1TimeText = QStringLiteral("58.10");
    s.competitors = {c};
    QTemporaryDir dir;
    const QString text = PdfOf(s, dir);
    EXPECT_TRUE(text.contains(QRegularExpression(
        QStringLiteral("Rank\\s+No\\.\\s+Rider\\s+Horse\\s+Points 1\\s+Time 1\\s+Points\\s+Time\\s+State"))))
        << text.toStdString();
    const QStringList lines = TableLines(text);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(RowOf({"1", "7", "Anna Berg", "Quintana", "0.00", "58.10", "0.00", "31.50", "OK"})
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
}

TEST_F(ResultListPdf, ThousandCompetitorsRunOverPagesEachWithHeadingAndFoot) {
    const LocaleScope locale(pointLocale());
    const ResultsSnapshot s = LargeClass(1000);
    QTemporaryDir dir;
    const QString text = PdfOf(s, dir);
    QStringList pages = text.split(QLatin1Char('\f'));
    // pdftotext ends the last page with a form feed too.
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    ASSERT_GT(pages.size(), 10);
    const int m = pages.size();
    int next = 1001;
    for (int n = 1; n <= m; ++n) {
        const QString &page = pages[n - 1];
        EXPECT_TRUE(page.contains(s.title)) << n;
        EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("Rank\\s+No\\.\\s+Rider\\s+Horse"))))
            << n;
        EXPECT_TRUE(page.contains(QStringLiteral("Page %1 of %2").arg(n).arg(m))) << n;
        for (const QString &line : TableLines(page)) {
            const CompetitorResult &c = s.competitors[next - 1001];
            EXPECT_TRUE(RowOf({QString::number(next - 1000), QString::number(next), c.rider, c.horse, c.pointsText,
                               c.timeText, c.state})
                            .match(line)
                            .hasMatch())
                << "page " << n << ": " << line.toStdString();
            ++next;
        }
    }
    EXPECT_EQ(next, 2001) << "every competitor once, in row order";
}

TEST_F(ResultListPdf, AnEmptyClassStillPrintsItsTitleAndHeading) {
    ResultsSnapshot s;
    s.title = QStringLiteral("Nobody yet");
    QTemporaryDir dir;
    const QString text = PdfOf(s, dir);
    EXPECT_TRUE(text.contains(QStringLiteral("Nobody yet")));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of 1")));
    EXPECT_TRUE(TableLines(text).isEmpty());
}

TEST(ResultListPdfPath, StandsBesideTheListUnderItsName) {
    const struct {
        const char *list;
        const char *pdf;
    } cases[] = {
        {"/shows/2026/Class 12.xls", "/shows/2026/Class 12.pdf"},
        {"/shows/Grand.Prix.xlsx", "/shows/Grand.Prix.pdf"},
        {"relative/list.xls", "relative/list.pdf"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ResultListPdfPath(QLatin1String(c.list)), QLatin1String(c.pdf)) << c.list;
}

} // namespace
