#pragma once
// The results page of the publish folder: a static HTML page, complete in itself, that its browser
// reloads every 15 seconds. Every text from the list is HTML-escaped.

#include "publishing/results_snapshot.h"

#include <QByteArray>

namespace vireth::publishing {

QByteArray StaticResultsPage(const ResultsSnapshot &snapshot);

} // namespace vireth::publishing
