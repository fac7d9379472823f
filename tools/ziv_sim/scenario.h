#pragma once
// Scripts of a timing device for ziv-sim: what a display board is sent during a competition, line by
// line, with the time between lines. The script format is described in README.md ("Timing link tools").

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace vireth::sim {

struct SimLine {
    int waitMs = 0;   // time since the previous line (0 before the first one, pauses included)
    QByteArray bytes; // the line with its ending
};

struct ParseResult {
    QList<SimLine> lines;
    QString error; // "line N: what is wrong"; empty when the script is good
};

constexpr int DefaultIntervalMs = 100;

// Display-board lines in the layouts the timing program reads (22 or 23 characters, no ending).
// Times are in milliseconds, below 30 hours; points in hundredths, 0 to 9999.
QByteArray StartNumberLine(int startNumber, std::optional<int> rank);
QByteArray RunningLine(qint64 timeMs);
QByteArray FinishLine(qint64 timeMs, int pointsHundredths);
QByteArray StandingLine(qint64 timeMs);
QByteArray BlankLine();

// "45.12", "1:05.23", "1:02:03.456": milliseconds, or nothing if the text is not such a time.
std::optional<qint64> ParseTime(const QString &text);
// "4", "4.25": hundredths, or nothing.
std::optional<int> ParsePoints(const QString &text);
// Undoes \xHH and \\ escapes; nothing if an escape is malformed.
std::optional<QByteArray> Unescape(const QString &text);

ParseResult ParseScenario(const QByteArray &script);
// A raw capture paced evenly: one piece per line (up to a carriage return and a line feed right after
// it), intervalMs apart.
QList<SimLine> ReplayLines(const QByteArray &capture, int intervalMs = DefaultIntervalMs);

} // namespace vireth::sim
