#pragma once
// What the publishing tests share: an application object for the signal spies and snapshots made to
// order.

#include "publishing/results_snapshot.h"

#include <functional>

namespace vireth::publishing::test {

void EnsureApplication();

// Runs the test thread's events until done() holds (true) or ms have passed (false).
bool WaitUntil(const std::function<bool()> &done, int ms = 5000);

// A snapshot of count competitors with start numbers 1..count, the first half ranked and timed.
std::shared_ptr<ResultsSnapshot> MakeSnapshot(int count, quint64 sequence = 1);

} // namespace vireth::publishing::test
