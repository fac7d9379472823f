/*
 * Parses the output of ResultsJson, CurrentJson and ClassJson back with Qt's own JSON reader and
 * checks keys, value types and values against snapshots filled by hand. ResultsOf and ObjectOf do
 * the parsing and report malformed JSON as a test failure. No feed, folder or event loop is
 * involved: each snapshot goes straight into the function under test.
 */
#include "publishing/results_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vireth::publishing;

namespace {

// A parse error is recorded without ending the test, and the array returned is then empty; the
// caller's size check stops it before it indexes.
QJsonArray ResultsOf(const ResultsSnapshot &s) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(ResultsJson(s), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << qPrintable(error.errorString());
    return doc.array();
}

QJsonObject ObjectOf(const QByteArray &json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << qPrintable(error.errorString());
    return doc.object();
}

TEST(ResultsJson, NumbersAreNumbersAndMissingValuesNull) {
    ResultsSnapshot s;
    CompetitorResult finished;
    finished.startNumber = 12;
    finished.rank = 1;
    finished.points = 4;
    finished.time = 61.25;
    finished.state = QStringLiteral("OK");
    CompetitorResult waiting;
    waiting.startNumber = 13;
    // Its rank is simply unset, while time and points hold values that must also come out as null.
    CompetitorResult broken; // a value no JSON number can carry is a missing one
    broken.startNumber = 14;
    broken.time = std::numeric_limits<double>::quiet_NaN();
    broken.points = std::numeric_limits<double>::infinity();
    s.competitors = {finished, waiting, broken};

    const QJsonArray list = ResultsOf(s);
    ASSERT_EQ(list.size(), 3);
    const QJsonObject a = list[0].toObject();
    // QJsonObject gives its keys sorted, hence the alphabetical list. The exact match also shows
    // that a class without two phases has no phase1 keys.
    EXPECT_EQ(a.keys(), (QStringList{"horse", "points", "rank", "rider", "startNumber", "state", "time"}));
    EXPECT_TRUE(a["rank"].isDouble());
    EXPECT_EQ(a["rank"].toInt(), 1);
    EXPECT_EQ(a["startNumber"].toInt(), 12);
    EXPECT_DOUBLE_EQ(a["points"].toDouble(), 4);
    EXPECT_DOUBLE_EQ(a["time"].toDouble(), 61.25);
    EXPECT_EQ(a["state"].toString(), "OK");
    for (int i : {1, 2})
        for (const char *key : {"rank", "points", "time"})
            EXPECT_TRUE(list[i].toObject()[key].isNull()) << i << " " << key;
}

TEST(ResultsJson, TwoPhasesAddTheFirstPhaseKeys) {
    ResultsSnapshot s = {};
    CompetitorResult c;
    c.startNumber = 3;
    c.phase1Points = 0;
    c.phase1Time = 40.5;
    s.competitors = {c};
    // The phase 1 values are already set here, so the twoPhases flag alone decides whether the
    // keys appear.
    EXPECT_FALSE(ResultsOf(s)[0].toObject().contains("phase1Time"));
    s.twoPhases = true;
    const QJsonObject o = ResultsOf(s)[0].toObject();
    EXPECT_DOUBLE_EQ(o["phase1Time"].toDouble(), 40.5);
    EXPECT_TRUE(o["phase1Points"].isDouble());
    // On a const object an absent key reads as undefined, not null, so the key itself has to be
    // there.
    EXPECT_TRUE(o["time"].isNull());
}

TEST(ResultsJson, NamesSurviveQuotesBreaksAndMarkupWhole) {
    ResultsSnapshot s;
    CompetitorResult c;
    // Holds a real line break, which must leave ResultsJson escaped and come back from the parser
    // unchanged.
    c.rider = QStringLiteral("Anna \"Nan\" O'Brien\\\n</script><b>Ü</b>");
    c.horse = QStringLiteral("Äpfelchen\t\u2603");
    s.competitors = {c};
    const QByteArray json = ResultsJson(s);
    // One line: the events stream puts it on a single data line.
    EXPECT_FALSE(json.contains('\n'));
    const QJsonObject o = ResultsOf(s)[0].toObject();
    EXPECT_EQ(o["rider"].toString(), c.rider);
    EXPECT_EQ(o["horse"].toString(), c.horse);
}

TEST(ResultsJson, CurrentAndClass) {
    ResultsSnapshot s;
    s.title = QStringLiteral("Speed 1.30 m");
    // An offset of 3600 seconds from UTC, which the updated text below shows as +01:00.
    s.updated = QDateTime(QDate(2027, 1, 2), QTime(10, 30), QTimeZone(3600));
    s.sequence = 7;
    // Three competitors: the first gets time and rank, the second a time only, the third neither.
    // ClassJson must therefore count 3 competitors, 2 finished and 1 ranked.
    s.competitors.resize(3);
    s.competitors[0].time = 50;
    s.competitors[0].rank = 1;
    s.competitors[1].time = 55;

    QJsonObject current = ObjectOf(CurrentJson(s));
    EXPECT_TRUE(current["startNumber"].isNull()) << "nobody named yet";
    EXPECT_TRUE(current["rank"].isNull());
    // The default of true is returned when the value is no boolean, so a missing key fails here
    // instead of passing as false.
    EXPECT_EQ(current["finished"].toBool(true), false);

    s.current.startNumber = 9;
    s.current.timeText = QStringLiteral("12,34");
    // No competitor in the list has rank 2, so the value can only come from s.current.
    s.current.rank = 2;
    s.current.finished = true;
    current = ObjectOf(CurrentJson(s));
    EXPECT_EQ(current["startNumber"].toInt(), 9);
    EXPECT_EQ(current["timeText"].toString(), "12,34");
    EXPECT_EQ(current["rank"].toInt(), 2);
    EXPECT_TRUE(current["finished"].toBool());

    const QJsonObject info = ObjectOf(ClassJson(s));
    EXPECT_EQ(info["title"].toString(), "Speed 1.30 m");
    EXPECT_EQ(info["updated"].toString(), "2027-01-02T10:30:00.000+01:00");
    EXPECT_EQ(info["twoPhases"].toBool(true), false);
    EXPECT_EQ(info["competitors"].toInt(), 3);
    EXPECT_EQ(info["finished"].toInt(), 2);
    EXPECT_EQ(info["ranked"].toInt(), 1);
    EXPECT_EQ(info["sequence"].toInt(), 7);
}

} // namespace
