#pragma once
// The results snapshot as the data feeds give it: the same JSON for /api/*.json, the /events stream and the
// publish folder. Numbers are JSON numbers and missing values null, as a video mixer's data source reads
// them; the texts are escaped by QJsonDocument.

#include "publishing/results_snapshot.h"

#include <QByteArray>

namespace vireth::publishing {

// An array with one object per competitor in the sheet's row order: rank, startNumber, rider, horse, points,
// time, state, and with two phases phase1Points and phase1Time.
QByteArray ResultsJson(const ResultsSnapshot &snapshot);
// The competitor on course: startNumber, rider, horse, timeText, pointsText, rank, finished.
QByteArray CurrentJson(const ResultsSnapshot &snapshot);
// The class: title, updated (ISO 8601 with offset), twoPhases, sequence and the counts (competitors,
// finished: with a time, ranked: with a rank).
QByteArray ClassJson(const ResultsSnapshot &snapshot);

// All three, made once per snapshot and shared by every reader of it.
struct SnapshotJson {
    QByteArray results;
    QByteArray current;
    QByteArray classInfo;
};
SnapshotJson MakeSnapshotJson(const ResultsSnapshot &snapshot);

} // namespace vireth::publishing
