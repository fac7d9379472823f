/*
 * Turns the saved list of a show into rows and holds a results feed against them, with helpers for
 * a loopback port and JSON files. SavedRows replaces empty cells by 0 or -1, and
 * FeedMatchesTheList reads nulls in the feed the same way, so both must change together.
 */
#include "support_saved_list.h"

#include <QFile>
#include <QJsonObject>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace vireth::e2e {

QList<SavedRow> SavedRows(const ShowResult &show) {
    QList<SavedRow> rows;
    for (int row = 2; row <= show.lastRow(); ++row) {
        if (show.empty(row, 1))
            continue;
        rows.append({int(show.number(row, 1)),
                     show.empty(row, kSavedRank) ? 0 : int(show.number(row, kSavedRank)),
                     show.empty(row, kSavedTime) ? -1 : show.number(row, kSavedTime),
                     show.number(row, kSavedPoints), show.text(row, kSavedState), show.text(row, 3)});
    }
    return rows;
}

void FeedMatchesTheList(const QJsonArray &feed, const QList<SavedRow> &saved) {
    // A fatal failure leaves this function only; the calling test goes on.
    ASSERT_EQ(feed.size(), saved.size());
    for (int i = 0; i < saved.size(); ++i) {
        const QJsonObject c = feed[i].toObject();
        SCOPED_TRACE(QStringLiteral("row %1").arg(i + 2).toStdString());
        EXPECT_EQ(c["startNumber"].toInt(), saved[i].number);
        EXPECT_EQ(c["rank"].isNull() ? 0 : c["rank"].toInt(), saved[i].rank);
        // Points are compared only for a row with a time.
        if (saved[i].time < 0) {
            EXPECT_TRUE(c["time"].isNull());
        } else {
            EXPECT_DOUBLE_EQ(c["time"].toDouble(), saved[i].time);
            EXPECT_DOUBLE_EQ(c["points"].toDouble(), saved[i].points);
        }
        EXPECT_EQ(c["state"].toString(), saved[i].state);
    }
}

quint16 FreePort() {
    QTcpServer probe;
    // Port 0 lets the system choose; the probe releases the port on return.
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

QJsonDocument ReadJson(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()) : QJsonDocument();
}

} // namespace vireth::e2e
