/*
 * Fills an in-memory workbook cell by cell and checks what is made of it: the competitor list, the
 * snapshots with their sequence numbers, the class title, and whether a shown time has reached the
 * list. Heading and Competitor write into the default columns, and a test adds the cells it cares
 * about before it calls CompetitorsOf or Build. Where change detection matters, one
 * SnapshotBuilder is kept through the whole test, since its answer depends on the calls before.
 * The finish check works on hand-made results and needs no sheet.
 */
#include "publishing/snapshot_builder.h"

#include "spreadsheet/f1_book.h"

#include <gtest/gtest.h>

using namespace vireth;
using namespace vireth::publishing;

namespace {

// Must match the columns of a default ColumnLayout: the tests write with these numbers and read
// back through ColumnLayout{}, so a changed default would leave the cells unread.
constexpr int kNumber = 1, kHorse = 2, kRider = 3, kPoints = 10, kTime = 11, kState = 12;

void Heading(TF1Book &book) {
    book.SetTextRC(1, kNumber, QStringLiteral("No."));
    book.SetTextRC(1, kRider, QStringLiteral("Rider"));
    book.SetTextRC(1, kRankColumn, QStringLiteral("Rank"));
}

// Rank, points, time and state stay empty, so without further cells this is a competitor who has
// no result yet.
void Competitor(TF1Book &book, int row, int number, const QString &rider) {
    book.SetNumberRC(row, kNumber, number);
    book.SetTextRC(row, kRider, rider);
    book.SetTextRC(row, kHorse, rider + QStringLiteral("'s horse"));
}

TEST(SnapshotBuilder, CompetitorsAreTheNumberedRowsInRowOrder) {
    TF1Book book;
    Heading(book);
    book.SetNumberRC(1, kNumber, 77); // a number in the heading row is still the heading
    Competitor(book, 2, 5, QStringLiteral("Ann"));
    book.SetTextRC(3, kRider, QStringLiteral("a note row without a number"));
    book.SetTextRC(4, kNumber, QStringLiteral("12")); // a text is no start number
    Competitor(book, 5, 3, QStringLiteral("Bea"));
    book.SetNumberRC(5, kRankColumn, 1);
    book.SetNumberRC(5, kPoints, 4);
    book.SetNumberRC(5, kTime, 61.25);
    book.SetTextRC(5, kState, QStringLiteral("OK"));
    book.SetTextRC(2, kRankColumn, QStringLiteral("–")); // not a rank
    // Rows 6 to 8 are empty, so the list has to go on past a gap to reach this one.
    Competitor(book, 9, 8, QStringLiteral("Cid"));

    const QVector<CompetitorResult> list = CompetitorsOf(book, ColumnLayout{});
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].row, 2);
    EXPECT_EQ(list[0].startNumber, 5);
    EXPECT_FALSE(list[0].rank);
    EXPECT_FALSE(list[0].time);
    EXPECT_EQ(list[1].row, 5);
    EXPECT_EQ(list[1].startNumber, 3);
    EXPECT_EQ(list[1].rider, "Bea");
    EXPECT_EQ(list[1].horse, "Bea's horse");
    EXPECT_EQ(list[1].rank, 1);
    EXPECT_EQ(list[1].points, 4.0);
    EXPECT_EQ(list[1].time, 61.25);
    // Compared with the book's own text, so the check holds whatever format or decimal separator
    // the cell is shown with.
    EXPECT_EQ(list[1].timeText, book.TextRC(5, kTime));
    EXPECT_EQ(list[1].state, "OK");
    EXPECT_EQ(list[2].row, 9);
}

TEST(SnapshotBuilder, TwoPhasesReadTheFirstPhaseColumns) {
    TF1Book book;
    Heading(book);
    Competitor(book, 2, 1, QStringLiteral("Ann"));
    // 0 is a stored value and not a missing one: phase1Points must come back set to 0.0, which an
    // unset optional would not equal.
    book.SetNumberRC(2, 13, 0);
    book.SetNumberRC(2, 14, 33.5);
    book.SetNumberRC(2, kTime, 29.0);
    ColumnLayout layout;
    layout.twoPhase = true;
    layout.pointsPhase1 = 13;
    layout.timePhase1 = 14;
    const QVector<CompetitorResult> list = CompetitorsOf(book, layout);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].phase1Points, 0.0);
    EXPECT_EQ(list[0].phase1Time, 33.5);
    EXPECT_EQ(list[0].time, 29.0);
}

TEST(SnapshotBuilder, PublishesOnlyWhatChanged) {
    TF1Book book;
    Heading(book);
    Competitor(book, 2, 1, QStringLiteral("Ann"));
    SnapshotBuilder builder;
    CurrentCompetitor current;
    current.startNumber = 1;
    current.timeText = QStringLiteral("1.0");

    const SnapshotPtr first = builder.Build(book, ColumnLayout{}, QStringLiteral("Class"), current);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->sequence, 1u);
    EXPECT_EQ(first->title, "Class");
    // With the same sheet, layout, title and competitor Build returns null and uses up no sequence
    // number: the next snapshot is 2, not 3.
    EXPECT_FALSE(builder.Build(book, ColumnLayout{}, QStringLiteral("Class"), current)) << "nothing changed";

    // The running time changes the panel alone: the list is the last one's, shared.
    current.timeText = QStringLiteral("1.1");
    const SnapshotPtr running = builder.Build(book, ColumnLayout{}, QStringLiteral("Class"), current);
    ASSERT_TRUE(running);
    EXPECT_EQ(running->sequence, 2u);
    EXPECT_EQ(running->current.timeText, "1.1");
    // Equal pointers prove that the vector's buffer is shared; a list read anew would have equal
    // contents at another address. constData() does not detach, so the check itself cannot split
    // them.
    EXPECT_EQ(running->competitors.constData(), first->competitors.constData());

    // A finish in the sheet is read again.
    book.SetNumberRC(2, kTime, 45.5);
    // The competitor shown is the same as in the last call, so the new time cell alone has to
    // bring this snapshot about.
    const SnapshotPtr finished = builder.Build(book, ColumnLayout{}, QStringLiteral("Class"), current);
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->competitors[0].time, 45.5);
    EXPECT_FALSE(first->competitors[0].time) << "an earlier snapshot never changes";

    // The title, the layout and an invalidation each make a new one.
    EXPECT_TRUE(builder.Build(book, ColumnLayout{}, QStringLiteral("Final"), current));
    ColumnLayout moved;
    moved.rider = kHorse;
    // The rider now comes from the horse column, so the changed name proves that the rows were
    // read again under the new layout.
    const SnapshotPtr relaid = builder.Build(book, moved, QStringLiteral("Final"), current);
    ASSERT_TRUE(relaid);
    EXPECT_EQ(relaid->competitors[0].rider, "Ann's horse");
    // Nothing differs from the previous call here; Invalidate alone makes the next Build return a
    // snapshot.
    builder.Invalidate();
    EXPECT_TRUE(builder.Build(book, moved, QStringLiteral("Final"), current));
}

// A setting with text in it wins and is trimmed; a blank one gives way to the file name without
// folder and last extension, so "speed.class.xlsx" becomes "speed.class". With neither, the title
// is empty.
TEST(SnapshotBuilder, ClassTitle) {
    const struct {
        const char *setting, *path, *title;
    } cases[] = {
        {"", "/shows/Spring/GP 1.45 m.xls", "GP 1.45 m"},
        {"  ", "C:/lists/speed.class.xlsx", "speed.class"},
        {"Grand Prix", "/shows/gp.xls", "Grand Prix"},
        {" Grand Prix ", "", "Grand Prix"},
        {"", "", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ClassTitleOf(QString::fromUtf8(c.setting), QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.title))
            << c.setting << " | " << c.path;
}

} // namespace

namespace {

TEST(SnapshotBuilder, FinishWrittenWhenTheRowHoldsTheBoardsTime) {
    CompetitorResult one;
    one.startNumber = 1;
    one.time = 45.12;
    CompetitorResult two; // two phases: the first phase is written, the second runs
    two.startNumber = 2;
    two.phase1Time = 38.5;
    const QVector<CompetitorResult> list = {one, two};
    const struct {
        std::optional<int> number;
        const char *timeText;
        bool finished;
    } cases[] = {
        {1, "45,12", true},   {1, " 45.12 ", true}, {1, "45,13", false}, {1, "3,5", false},
        {2, "38,50", true},   {2, "12,0", false},   {3, "45,12", false}, {std::nullopt, "45,12", false},
        {1, "???,??", false},
    };
    for (const auto &c : cases) {
        CurrentCompetitor current;
        current.startNumber = c.number;
        current.timeText = QString::fromUtf8(c.timeText);
        EXPECT_EQ(FinishWritten(list, current), c.finished) << c.number.value_or(0) << " " << c.timeText;
    }
}

} // namespace
