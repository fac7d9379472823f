// The best N of a class as a scoreboard shows them.

#include "publishing/results_top.h"
#include "publishing_test_support.h"

#include <gtest/gtest.h>

using namespace vireth::publishing;

namespace {

QList<int> StartNumbers(const QVector<CompetitorResult> &results) {
    QList<int> numbers;
    for (const CompetitorResult &c : results)
        numbers.append(c.startNumber);
    return numbers;
}

TEST(TopResults, BestRankFirstEqualRanksInRowOrderUnrankedLeftOut) {
    ResultsSnapshot s;
    // An unsorted sheet: ranks written, rows not yet in rank order; two share rank 2.
    s.competitors = {
        Competitor(2, 10, 3, "C", "c", 4, 50, "OK"), Competitor(3, 11, std::nullopt, "X", "x", {}, {}, ""),
        Competitor(4, 12, 2, "B1", "b", 0, 55, "OK"), Competitor(5, 13, 1, "A", "a", 0, 51, "OK"),
        Competitor(6, 14, 2, "B2", "b", 0, 55, "OK"), Competitor(7, 15, std::nullopt, "Y", "y", {}, {}, "DNF"),
    };
    const struct {
        int n;
        QList<int> expected;
    } cases[] = {
        {5, {13, 12, 14, 10}},
        {2, {13, 12}},
        {0, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StartNumbers(TopResults(s, c.n)), c.expected) << c.n;
}

} // namespace
