// A two-phase class of sixty competitors on the simulated timing device: clear first phases go on to the
// second phase, faulty ones stop after the first, some competitors start the first phase again after a
// false start. The expected ranking is computed here from the competitors' results, independently of the
// program's sorting, and compared with the saved workbook.

#include "support_show.h"

#include "spreadsheet/f1_book.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace vireth::e2e {
namespace {

// Two-phase jumping forces the "1st Jump off" presetting: the second phase goes to columns 16 (time) and
// 15 (points); the first phase to the phase-1 columns 11 and 10.
constexpr int kP1Points = 10, kP1Time = 11, kState = 12, kP2Points = 15, kP2Time = 16, kRank = 6;
constexpr int kCompetitors = 60;

struct Competitor {
    int bib = 0;
    int p1Time = 0; // hundredths of a second
    int p1Points = 0;
    int p2Time = 0;
    int p2Points = 0;
    bool falseStart = false;
    bool secondPhase() const { return p1Points == 0; }
};

QString seconds(int hundredths) {
    return QStringLiteral("%1.%2").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

std::vector<Competitor> DrawClass() {
    std::mt19937 random(20261216);
    // Distinct first-phase times (45.00 to 58.99 s) keep the ranks free of ties; second phases are faster.
    std::vector<int> p1(1400), p2(1400);
    std::iota(p1.begin(), p1.end(), 4500);
    std::iota(p2.begin(), p2.end(), 3000);
    std::shuffle(p1.begin(), p1.end(), random);
    std::shuffle(p2.begin(), p2.end(), random);
    std::vector<Competitor> field;
    for (int i = 0; i < kCompetitors; ++i) {
        Competitor c;
        c.bib = i + 1;
        c.p1Time = p1[i];
        const int faults[] = {0, 0, 4, 8, 12};
        c.p1Points = faults[random() % 5];
        if (c.secondPhase()) {
            c.p2Time = p2[i];
            c.p2Points = random() % 3 == 0 ? 4 : 0;
        }
        c.falseStart = !c.secondPhase() && c.bib % 3 == 0;
        field.push_back(c);
    }
    return field;
}

QByteArray Scenario(const std::vector<Competitor> &field) {
    QString s = QStringLiteral("interval 15\n");
    for (const Competitor &c : field) {
        s += QStringLiteral("start %1 rank 0\nrun 0 2 step 0.5\n").arg(c.bib);
        if (c.falseStart) {
            // A first run that the timekeeper cancels: written, then deleted by the new run.
            s += QStringLiteral("repeat 3 finish %1 12\nstart %2 rank 0\nrun 0 2 step 0.5\n")
                     .arg(seconds(c.p1Time - 300))
                     .arg(c.bib);
        }
        s += QStringLiteral("repeat 3 finish %1 %2\n").arg(seconds(c.p1Time)).arg(c.p1Points);
        if (c.secondPhase()) {
            s += QStringLiteral("run 0 2 step 0.5\nstart %1 rank 1\nrepeat 3 finish %2 %3\n")
                     .arg(c.bib)
                     .arg(seconds(c.p2Time))
                     .arg(c.p2Points);
        }
    }
    return s.toLatin1();
}

// Second-phase finishers by second-phase points and time, then the others by first-phase points and time.
std::vector<int> ExpectedOrder(std::vector<Competitor> field) {
    std::stable_sort(field.begin(), field.end(), [](const Competitor &a, const Competitor &b) {
        if (a.secondPhase() != b.secondPhase())
            return a.secondPhase();
        if (a.secondPhase())
            return std::pair(a.p2Points, a.p2Time) < std::pair(b.p2Points, b.p2Time);
        return std::pair(a.p1Points, a.p1Time) < std::pair(b.p1Points, b.p1Time);
    });
    std::vector<int> order;
    for (const Competitor &c : field)
        order.push_back(c.bib);
    return order;
}

TEST(TwoPhaseShow, SixtyCompetitorsEndInTheRightRanks) {
    const std::vector<Competitor> field = DrawClass();
    ShowSetup setup;
    setup.twoPhases = true;
    setup.startList = [](TF1Book &book) { PlainStartList(book, kCompetitors); };
    setup.scenario = Scenario(field);
    setup.processAfterMs = 4000;
    const ShowResult show = RunShow(setup);
    ASSERT_TRUE(show.ran) << qPrintable(show.failure);

    // Every competitor's phases in the right columns.
    for (const Competitor &c : field) {
        SCOPED_TRACE(c.bib);
        const int row = show.rowOf(c.bib);
        ASSERT_GT(row, 0);
        EXPECT_DOUBLE_EQ(show.number(row, kP1Time), c.p1Time / 100.0);
        EXPECT_DOUBLE_EQ(show.number(row, kP1Points), c.p1Points);
        EXPECT_EQ(show.text(row, kState), "OK");
        if (c.secondPhase()) {
            EXPECT_DOUBLE_EQ(show.number(row, kP2Time), c.p2Time / 100.0);
            EXPECT_DOUBLE_EQ(show.number(row, kP2Points), c.p2Points);
        } else {
            EXPECT_TRUE(show.empty(row, kP2Time));
            EXPECT_TRUE(show.empty(row, kP2Points));
        }
        if (c.falseStart) {
            const QString number = QString::number(c.bib);
            const int deleted = static_cast<int>(show.log.indexOf("Deleted State Nr. " + number));
            ASSERT_GE(deleted, 0);
            EXPECT_EQ(show.log.value(deleted + 1), "Deleted Time+Points 1st Phase, Nr. " + number);
            EXPECT_GE(
                show.log.indexOf("Time added: 0000" + seconds(c.p1Time - 300) + " @Start number:" + number),
                0);
        }
    }

    // The ranking.
    const std::vector<int> order = ExpectedOrder(field);
    for (int i = 0; i < kCompetitors; ++i) {
        EXPECT_DOUBLE_EQ(show.number(i + 2, 1), order[i]) << "row " << i + 2;
        EXPECT_DOUBLE_EQ(show.number(i + 2, kRank), i + 1) << "row " << i + 2;
    }
}

} // namespace
} // namespace vireth::e2e
