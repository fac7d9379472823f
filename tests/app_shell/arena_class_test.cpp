// A class through the main window with "Save Automatic", "Sort Automatic" and "PDF Automatic" on and the
// arena screen opened by its button: the display-board lines go through the handler the timing port
// feeds, and after each finish the arena shows that competitor, their time, faults and rank, and below
// them the best of the class as the sheet ranks them, not the snapshot before. The PDF written after the
// last save holds the saved list's ranking, row for row.

#include "../publishing/pdf_result_rows.h"
#include "app_shell/Unit1.h"
#include "app_shell/arena_screen.h"
#include "app_shell/finish_actions.h"
#include "app_shell/results_window.h"
#include "app_shell/settings_store.h"
#include "board_lines.h"
#include "platform/message_box.h"
#include "publishing/result_list_pdf_worker.h"
#include "spreadsheet/f1_book.h"
#include "window_test_support.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace key = vireth::settings;
using namespace vireth::test::board;

namespace {

constexpr int kRider = 3, kRank = 6, kPoints = 10, kTime = 11;
constexpr int kTop = 3;

void Settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

struct Finish {
    int bib;
    double time;
    int points;
    int place; // the board's place, the one the class ranks the competitor at
};
// The last to go wins: after the last finish every row moves.
const Finish kClass[] = {{1, 45.12, 4, 1}, {2, 41.00, 0, 1}, {3, 43.50, 0, 2},
                         {4, 39.80, 8, 4}, {5, 44.00, 0, 3}, {6, 38.25, 0, 1}};

// One competitor of the sheet with a rank, as the arena's lines of the best show them.
struct Ranked {
    int rank, number;
    QString rider, points, time;
};
QVector<Ranked> RankedOf(const TF1Book &sheet) {
    QVector<Ranked> ranked;
    for (int row = 2; row <= sheet.LastRow(); ++row) {
        if (sheet.TextRC(row, kRank).isEmpty() || sheet.TextRC(row, 1).isEmpty())
            continue;
        ranked.append({int(sheet.NumberRC(row, kRank)), int(sheet.NumberRC(row, 1)),
                       sheet.TextRC(row, kRider), sheet.TextRC(row, kPoints), sheet.TextRC(row, kTime)});
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked &a, const Ranked &b) { return a.rank < b.rank; });
    return ranked;
}

class ArenaClass : public shell_test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        Store(key::LanguageFile, QString());
        Store(key::ComPort, 0);
        Store(key::SaveAutomatic, 1);
        Store(key::SortAutomatic, 1);
        Store(key::PdfAutomatic, 1);
        Store(key::Presettings, 0);
        Store(key::ArenaTop, kTop);
        listPath = DocumentsDir() + QStringLiteral("/class.xls");
        TF1Book book;
        const char *headings[] = {"Start No", "Horse", "Rider", "Nation", "Club", "Rank",
                                  "Born",     "ID",    "Lic",   "Points", "Time", "State"};
        for (int c = 0; c < 12; ++c)
            book.SetTextRC(1, c + 1, QString::fromLatin1(headings[c]));
        for (int k = 1; k <= 8; ++k) {
            book.SetNumberRC(k + 1, 1, k);
            book.SetTextRC(k + 1, 2, QStringLiteral("Horse %1").arg(k));
            book.SetTextRC(k + 1, kRider, QStringLiteral("Rider %1").arg(k));
        }
        ASSERT_TRUE(book.Write(listPath));
    }
    // A competitor's round through the window's display-board handler, as one chunk of the port.
    void Receive(TForm1 &f, const Finish &r) {
        QByteArray round = StartLine(r.bib, 0);
        // Four running lines at the least: they end the last competitor's finish.
        for (int i = 0; i < 5; ++i)
            round += RunningLine(10.0 * i);
        round += StartLine(r.bib, r.place);
        for (int i = 0; i < 3; ++i)
            round += FinishLine(r.time, r.points);
        TKXComThread port(nullptr);
        port.OnZIVReceived = f.TimingPort->OnZIVReceived;
        port.ProcessChunk(&port, round);
    }
    // The save handed to the writer is on disk, and its PDF too.
    void WaitForSaveAndPdf(TForm1 &f) {
        f.Finish->WaitForSaves();
        Settle();
        f.PdfWriter->WaitUntilIdle();
        Settle();
    }

    QString listPath;
};

TEST_F(ArenaClass, TheArenaFollowsEveryFinishAndTheLastPdfHoldsTheSavedRanking) {
    form = std::make_unique<TForm1>();
    TForm1 &f = *form;
    ASSERT_TRUE(vireth::OpenStartListAtStart(f, listPath));
    f.show();
    Settle();
    f.ArenaScreenB->click();
    Settle();
    ASSERT_TRUE(f.Arena);
    ASSERT_TRUE(f.Arena->isVisible());
    const vireth::ArenaScreen &arena = *f.Arena;

    for (const Finish &r : kClass) {
        SCOPED_TRACE(testing::Message() << "after the finish of " << r.bib);
        Receive(f, r);
        WaitForSaveAndPdf(f);

        EXPECT_EQ(arena.NumberL->text(), QString::number(r.bib));
        EXPECT_EQ(arena.RiderL->text(), QStringLiteral("Rider %1").arg(r.bib));
        EXPECT_EQ(arena.HorseL->text(), QStringLiteral("Horse %1").arg(r.bib));
        EXPECT_DOUBLE_EQ(arena.TimeL->text().toDouble(), r.time) << arena.TimeL->text().toStdString();
        // The faults in the board's own form (" 4.0"), after their caption.
        const QString faults = arena.FaultsL->text();
        ASSERT_TRUE(faults.startsWith(QStringLiteral("Faults "))) << faults.toStdString();
        EXPECT_DOUBLE_EQ(faults.mid(7).trimmed().toDouble(), r.points) << faults.toStdString();

        const QVector<Ranked> ranked = RankedOf(*f.Data);
        const auto own =
            std::find_if(ranked.begin(), ranked.end(), [&](const Ranked &c) { return c.number == r.bib; });
        ASSERT_NE(own, ranked.end()) << "the finish is ranked in the sheet";
        EXPECT_EQ(own->rank, r.place) << "the board's place is the class's rank";
        EXPECT_EQ(arena.RankL->text(), QStringLiteral("Rank %1").arg(own->rank));

        ASSERT_EQ(arena.TopLabels.size(), kTop);
        for (int i = 0; i < kTop; ++i) {
            SCOPED_TRACE(testing::Message() << "line " << i + 1 << " of the best");
            const auto &line = arena.TopLabels[i];
            if (i >= ranked.size()) {
                EXPECT_TRUE(line[vireth::TopNumber]->text().isEmpty());
                continue;
            }
            EXPECT_EQ(line[vireth::TopRank]->text(), QString::number(ranked[i].rank) + QLatin1Char('.'));
            EXPECT_EQ(line[vireth::TopNumber]->text(), QString::number(ranked[i].number));
            EXPECT_EQ(line[vireth::TopRider]->text(), ranked[i].rider);
            EXPECT_EQ(line[vireth::TopPoints]->text(), ranked[i].points);
            EXPECT_EQ(line[vireth::TopTime]->text(), ranked[i].time);
        }
    }

    // The sheet ranks the winner, who went last, on top.
    EXPECT_EQ(f.Data->NumberRC(2, 1), 6);
    TF1Book saved;
    ASSERT_NE(saved.ReadEx(listPath), TF1Book::FileTypeFailure);
    const QString text = vireth::test::PdfLayoutText(DocumentsDir() + QStringLiteral("/class.pdf"));
    const QVector<vireth::test::PdfResultRow> rows = vireth::test::PdfResultRows(text);
    ASSERT_EQ(rows.size(), 8) << text.toStdString();
    for (int i = 0; i < rows.size(); ++i) {
        const int row = i + 2;
        SCOPED_TRACE(testing::Message() << "row " << row << " of the saved list");
        EXPECT_EQ(rows[i].rank, saved.TextRC(row, kRank));
        EXPECT_EQ(rows[i].startNumber, int(saved.NumberRC(row, 1)));
        EXPECT_EQ(rows[i].rider, saved.TextRC(row, kRider));
        if (saved.TextRC(row, kTime).isEmpty())
            continue;
        ASSERT_GE(rows[i].rest.size(), 2) << rows[i].rest.join(QLatin1Char('|')).toStdString();
        EXPECT_DOUBLE_EQ(rows[i].rest[0].toDouble(), saved.NumberRC(row, kPoints));
        EXPECT_DOUBLE_EQ(rows[i].rest[1].toDouble(), saved.NumberRC(row, kTime));
    }
    EXPECT_TRUE(boxes->shown().isEmpty()) << boxes->texts().join(QLatin1Char('|')).toStdString();
}

} // namespace
