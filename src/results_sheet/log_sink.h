#pragma once
// Where the results-sheet logic reports what it did: one complete activity-log line per call. The window
// appends it to its log memo; tests collect the lines.

#include <QString>

#include <functional>

namespace vireth {

using LogSink = std::function<void(const QString &line)>;

} // namespace vireth
