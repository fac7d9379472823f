#pragma once
// The best of the class as a scoreboard shows them: the competitors with a rank, best rank first
// (equal ranks in the sheet's row order), at most n of them.

#include "publishing/results_snapshot.h"

#include <QVector>

namespace vireth::publishing {

QVector<CompetitorResult> TopResults(const ResultsSnapshot &snapshot, int n);

} // namespace vireth::publishing
