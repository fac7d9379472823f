#pragma once
// What the publishing tests share: an application object for the signal spies and snapshots made to
// order.

#include "publishing/results_snapshot.h"

namespace vireth::publishing::test {

void EnsureApplication();

// A snapshot of count competitors with start numbers 1..count, the first half ranked and timed.
std::shared_ptr<ResultsSnapshot> MakeSnapshot(int count, quint64 sequence = 1);

} // namespace vireth::publishing::test
