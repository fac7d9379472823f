/*
 * Turns one snapshot into three compact JSON documents: the list of competitors, the one on course
 * and a summary of the class. MakeSnapshotJson builds them from the same snapshot, so they
 * describe the same moment. Both NumberOrNull overloads map a missing number to null, so its key
 * stays present whether or not there is a value. The functions keep no state and only read the
 * snapshot.
 */
#include "publishing/results_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace vireth::publishing {
namespace {

QJsonValue NumberOrNull(const std::optional<double> &value) {
    // NaN and infinity have no JSON form: they are missing values.
    if (!value || !std::isfinite(*value))
        return QJsonValue(QJsonValue::Null);
    return QJsonValue(*value);
}

QJsonValue NumberOrNull(const std::optional<int> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonObject CompetitorObject(const CompetitorResult &c, bool twoPhases) {
    // QJsonObject keeps its keys sorted, so the order of these inserts does not show in the
    // output.
    QJsonObject o;
    o.insert(QStringLiteral("rank"), NumberOrNull(c.rank));
    o.insert(QStringLiteral("startNumber"), c.startNumber);
    o.insert(QStringLiteral("rider"), c.rider);
    o.insert(QStringLiteral("horse"), c.horse);
    o.insert(QStringLiteral("points"), NumberOrNull(c.points));
    o.insert(QStringLiteral("time"), NumberOrNull(c.time));
    o.insert(QStringLiteral("state"), c.state);
    if (twoPhases) {
        o.insert(QStringLiteral("phase1Points"), NumberOrNull(c.phase1Points));
        o.insert(QStringLiteral("phase1Time"), NumberOrNull(c.phase1Time));
    }
    return o;
}

} // namespace

QByteArray ResultsJson(const ResultsSnapshot &snapshot) {
    QJsonArray list;
    for (const CompetitorResult &c : snapshot.competitors)
        list.append(CompetitorObject(c, snapshot.twoPhases));
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

QByteArray CurrentJson(const ResultsSnapshot &snapshot) {
    const CurrentCompetitor &c = snapshot.current;
    QJsonObject o;
    o.insert(QStringLiteral("startNumber"), NumberOrNull(c.startNumber));
    o.insert(QStringLiteral("rider"), c.rider);
    o.insert(QStringLiteral("horse"), c.horse);
    o.insert(QStringLiteral("timeText"), c.timeText);
    o.insert(QStringLiteral("pointsText"), c.pointsText);
    o.insert(QStringLiteral("rank"), NumberOrNull(c.rank));
    o.insert(QStringLiteral("finished"), c.finished);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray ClassJson(const ResultsSnapshot &snapshot) {
    int finished = 0, ranked = 0;
    for (const CompetitorResult &c : snapshot.competitors) {
        finished += c.time.has_value();
        ranked += c.rank.has_value();
    }
    QJsonObject o;
    o.insert(QStringLiteral("title"), snapshot.title);
    // The ISO text of a plain local time carries no offset, hence the conversion: 14:30:05.250 at
    // two hours ahead of UTC ends in "T14:30:05.250+02:00".
    o.insert(QStringLiteral("updated"),
             snapshot.updated.isValid()
                 ? QJsonValue(snapshot.updated.toOffsetFromUtc(snapshot.updated.offsetFromUtc())
                                  .toString(Qt::ISODateWithMs))
                 : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("twoPhases"), snapshot.twoPhases);
    // QJsonValue has no unsigned 64-bit form; a double holds whole numbers exactly up to 2^53.
    o.insert(QStringLiteral("sequence"), static_cast<double>(snapshot.sequence));
    o.insert(QStringLiteral("competitors"), static_cast<int>(snapshot.competitors.size()));
    o.insert(QStringLiteral("finished"), finished);
    o.insert(QStringLiteral("ranked"), ranked);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

SnapshotJson MakeSnapshotJson(const ResultsSnapshot &snapshot) {
    // The three members share the type QByteArray, so a swapped order would still compile and put
    // the data into the wrong feed.
    return {ResultsJson(snapshot), CurrentJson(snapshot), ClassJson(snapshot)};
}

} // namespace vireth::publishing
