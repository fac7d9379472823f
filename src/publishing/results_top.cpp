/*
 * Copies the snapshot's ranked competitors, sorts them and cuts the list to length, leaving the
 * snapshot itself untouched.
 */
#include "publishing/results_top.h"

#include <algorithm>

namespace vireth::publishing {

QVector<CompetitorResult> TopResults(const ResultsSnapshot &snapshot, int n) {
    QVector<CompetitorResult> ranked;
    if (n <= 0)
        return ranked;
    for (const CompetitorResult &c : snapshot.competitors) {
        if (c.rank)
            ranked.append(c);
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const CompetitorResult &a, const CompetitorResult &b) { return *a.rank < *b.rank; });
    // Without this test resize would pad a short list with empty competitors.
    if (ranked.size() > n)
        ranked.resize(n);
    return ranked;
}

} // namespace vireth::publishing
