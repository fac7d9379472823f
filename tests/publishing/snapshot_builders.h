#pragma once
// Results snapshots made by hand, as the snapshot builder makes them from a sheet, for the tests of what
// reads them (the printed list here, the arena screen in app_shell).

#include "publishing/results_snapshot.h"

#include <QLocale>
#include <QString>

#include <optional>

// A competitor as the snapshot builder makes one: the texts in the list's "0.00" formats and locale's
// decimal separator.
inline vireth::publishing::CompetitorResult Competitor(int row, int startNumber, std::optional<int> rank,
                                                       const QString &rider, const QString &horse,
                                                       std::optional<double> points, std::optional<double> time,
                                                       const QString &state) {
    const QLocale locale;
    vireth::publishing::CompetitorResult c;
    c.row = row;
    c.startNumber = startNumber;
    c.rank = rank;
    c.rider = rider;
    c.horse = horse;
    c.points = points;
    c.time = time;
    c.pointsText = points ? locale.toString(*points, 'f', 2) : QString();
    c.timeText = time ? locale.toString(*time, 'f', 2) : QString();
    c.state = state;
    return c;
}

// A class of n competitors, ranked in row order: points every fourth a fault, times rising.
inline vireth::publishing::ResultsSnapshot LargeClass(int n) {
    vireth::publishing::ResultsSnapshot s;
    s.title = QStringLiteral("Grand Prix 1.45 m");
    for (int i = 0; i < n; ++i)
        s.competitors.append(Competitor(i + 2, 1001 + i, i + 1, QStringLiteral("Rider %1").arg(1001 + i),
                                        QStringLiteral("Horse %1").arg(1001 + i), (i / 4) * 4.0,
                                        50.0 + (i % 4) * 0.5 + i * 0.01, QStringLiteral("OK")));
    return s;
}
