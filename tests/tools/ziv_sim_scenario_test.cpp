// The scenario language of ziv-sim: the lines it makes must be the display-board lines the timing
// program reacts to, and script errors must be reported with their line.

#include "scenario.h"

#include "timing_link/timing_decoder.h"

#include <gtest/gtest.h>

using namespace vireth;
using namespace vireth::sim;

namespace {

// Positions count from 0 and must lie inside the line, as at() requires: the last column of a
// 22-character line is 21.
bool blanks(const QByteArray &line, std::initializer_list<int> positions) {
    for (int p : positions)
        if (line.at(p) != ' ')
            return false;
    return true;
}

TZIVLine decode(const QByteArray &line) {
    return DecodeZIVLine(line.constData(), static_cast<int>(line.size()));
}

} // namespace

TEST(ZivSimLines, AreTheBoardLinesThatTheTimingProgramReads) {
    // The addressed line is 23 characters long: 'A', the number in three columns, five blanks,
    // twelve of clock and two of rank. The rank 3 therefore arrives as " 3".
    const QByteArray start = StartNumberLine(17, 3);
    EXPECT_EQ(start, "A 17     00:00:00.000 3");
    EXPECT_EQ(decode(start).Address, 'A');
    EXPECT_EQ(decode(start).StartNumber, 17);
    EXPECT_EQ(decode(start).Place, 3);
    EXPECT_EQ(decode(StartNumberLine(999, std::nullopt)).Place, 0); // no rank shown

    // Finish: mode 'C', points at 1-2 and 20-21, time at 8-19.
    const QByteArray finish = FinishLine(65230, 425);
    // The clock ends in 230 and the decimals 25 follow without a gap, so 65230 ms with 4.25 points
    // reads 05.23025.
    EXPECT_EQ(finish, "  4C    00:01:05.23025");
    EXPECT_EQ(finish.size(), 22);
    EXPECT_EQ(decode(finish).Mode, 'C');
    // The decoder counts in ten-thousandths of a second, so the 65230 ms put in come back
    // multiplied by ten.
    EXPECT_EQ(decode(finish).Time, 652300);
    EXPECT_EQ(FinishLine(45120, 0), "  0C    00:00:45.12000");
    // Points of ten and more fill both columns 1 and 2: 1250 hundredths put "12" there.
    EXPECT_EQ(FinishLine(1000, 1250).mid(1, 2), "12");

    const QByteArray running = RunningLine(12340);
    EXPECT_EQ(decode(running).Mode, '.');
    EXPECT_EQ(decode(running).Time, 123400);
    EXPECT_TRUE(blanks(running, {20, 21}));

    // A standing time: no start number, no mode, no points; '4' at 14 for 40 s or more.
    const QByteArray standing = StandingLine(41500);
    EXPECT_TRUE(blanks(standing, {0, 1, 2, 3, 4, 20, 21}));
    // The clock starts at column 8, so column 14 holds the tens of seconds, here the 4 of 41.500.
    EXPECT_EQ(standing.at(14), '4');
    EXPECT_EQ(decode(standing).Time, 415000);

    EXPECT_TRUE(blanks(BlankLine(), {0, 1, 2, 3, 4, 14, 15, 16, 17, 18, 20, 21}));
    for (const QByteArray &line : {start, finish, running, standing, BlankLine()})
        EXPECT_TRUE(line.size() >= 20 && line.size() <= 23) << line.constData();
    // This is the largest time a script can give, one millisecond below 30 hours, and it still
    // fits the twelve clock columns.
    EXPECT_EQ(RunningLine(29LL * 3600000 + 59 * 60000 + 59999).mid(8, 12), "29:59:59.999");
}

TEST(ZivSimScenario, DirectivesPacingAndEndings) {
    const ParseResult r = ParseScenario("# a class\n"
                                        "pause 300\n"
                                        "start 5 rank 1\r\n"
                                        "interval 20\n"
                                        "  repeat 2 finish 1:05.23 4.25\n"
                                        "\n"
                                        "pause 1000\n"
                                        "ending crlf\n"
                                        "run 0 0.1 step 0.05\n"
                                        "standing 45\n"
                                        "blank\n"
                                        "raw  42C \\x41\\\\ x\n");
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    QList<int> waits;
    QList<QByteArray> bytes;
    for (const SimLine &l : r.lines) {
        waits << l.waitMs;
        bytes << l.bytes;
    }
    // The first line waits only for its pause of 300. The later pause of 1000 is added to the
    // interval of 20 and falls on the first line of the run alone; the run's other two lines are
    // back at 20.
    EXPECT_EQ(waits, (QList<int>{300, 20, 20, 1020, 20, 20, 20, 20, 20}));
    // The "\r\n" after this row in the script ends the row only; the line sent takes the default
    // ending, a lone CR.
    EXPECT_EQ(bytes[0], StartNumberLine(5, 1) + "\r");
    EXPECT_EQ(bytes[1], FinishLine(65230, 425) + "\r");
    EXPECT_EQ(bytes[2], bytes[1]);
    EXPECT_EQ(bytes[3], RunningLine(0) + "\r\n");
    EXPECT_EQ(bytes[5], RunningLine(100) + "\r\n");
    EXPECT_EQ(bytes[6], StandingLine(45000) + "\r\n");
    EXPECT_EQ(bytes[7], BlankLine() + "\r\n");
    // One blank after "raw" separates it from the text and the second is kept as data. \x41
    // becomes A and the doubled backslash becomes one.
    EXPECT_EQ(bytes[8], QByteArray(" 42C A\\ x\r\n"));
}

TEST(ZivSimScenario, RunAfterIntervalZeroStepsATenthOfASecond) {
    const ParseResult r = ParseScenario("interval 0\nrun 0 0.3\n");
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    // Four lines mean times of 0, 100, 200 and 300 ms: the zero interval sets the wait between
    // lines but not the step between times.
    ASSERT_EQ(r.lines.size(), 4);
    EXPECT_EQ(r.lines[1].waitMs, 0);
    EXPECT_EQ(r.lines[3].bytes, RunningLine(300) + "\r");
}

TEST(ZivSimScenario, ErrorsNameTheirLine) {
    const std::pair<const char *, const char *> cases[] = {
        {"start 1000", "line 1: start takes"},
        {"start 5 rank 100", "line 1: rank"},
        {"\nfinish 45.12", "line 2: finish"},
        {"finish 45.12 100", "line 1: finish"},
        {"running 1:75.00", "line 1: running"},
        {"running 30:00:00.000", "line 1: running"},
        {"interval -1", "line 1: interval"},
        {"repeat 0 blank", "line 1: repeat"},
        {"repeat 2 pause 5", "line 1: pause"},
        {"run 5 1", "line 1: run"},
        {"raw \\xZZ", "line 1: raw"},
        {"ending lf", "line 1: ending"},
        {"jump 3", "line 1: unknown directive"},
    };
    for (const auto &[script, error] : cases) {
        const ParseResult r = ParseScenario(script);
        EXPECT_TRUE(r.error.startsWith(QLatin1String(error))) << script << " -> " << r.error.toStdString();
        // A failed parse hands back no lines, not even those read before the error.
        EXPECT_TRUE(r.lines.isEmpty());
    }
}

TEST(ZivSimReplay, SplitsACaptureIntoLinesEvenlyPaced) {
    const QList<SimLine> lines = ReplayLines("one\r\ntwo\rthree\r\r\nrest", 50);
    QList<QByteArray> pieces;
    for (const SimLine &l : lines)
        pieces << l.bytes;
    // In "three\r\r\n" the first CR is followed by another CR, so it ends its line alone and the
    // CR LF after it forms a line of its own. The tail without an ending is kept, so the pieces
    // joined give the capture again.
    EXPECT_EQ(pieces, (QList<QByteArray>{"one\r\n", "two\r", "three\r", "\r\n", "rest"}));
    EXPECT_EQ(lines[0].waitMs, 0);
    EXPECT_EQ(lines[1].waitMs, 50);
    EXPECT_TRUE(ReplayLines({}).isEmpty());
}
