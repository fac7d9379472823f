#pragma once
// What the shows with live results hold against the saved list: its competitors in row order, and a
// results feed (the server's or the publish folder's) compared with them row for row.

#include "support_show.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QString>

namespace vireth::e2e {

// Columns of the plain start list.
constexpr int kSavedRank = 6, kSavedPoints = 10, kSavedTime = 11, kSavedState = 12;

// A competitor of the saved list: rank 0 without one, time -1 without one.
struct SavedRow {
    int number, rank;
    double time, points;
    QString state;
    QString rider;
};

QList<SavedRow> SavedRows(const ShowResult &show);

// The feed against the saved list, row for row (gtest expectations).
void FeedMatchesTheList(const QJsonArray &feed, const QList<SavedRow> &saved);

// A port of the loopback that was free a moment ago; 0 when none was.
quint16 FreePort();

QJsonDocument ReadJson(const QString &path);

} // namespace vireth::e2e
