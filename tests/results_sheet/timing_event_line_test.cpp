// The time and points that the handler reads from fixed columns of a raw display-board line.

#include "results_sheet/timing_event_line.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace vireth {
namespace {

// One raw line with the texts and numbers expected from it. The '#' is swapped for the separator
// under test, so one table serves both languages.
struct ShownCase {
    const char *name;
    QByteArray line;
    const char *time; // '#' = decimal separator
    double timeValue;
    const char *points;
    double pointsValue;
};

// A plain line: positions 0-2 (points head), 3 mode, 4-7 blank, 8-19 clock, 20-21 (points tail), CR.
QByteArray plain(const char *head, char mode, const char *clock, const char *tail) {
    // The widths are not checked here. Head must be 3 characters, clock 12 and tail 2, or the
    // later columns shift; with the mode, the four blanks and the CR that makes 23 bytes.
    return QByteArray(head) + mode + "    " + clock + tail + "\r";
}

// The time text drops the colons and the third decimal, and its value is read from those digits,
// not converted: 00:01:05.230 shows as 000105#23 and counts 105.23, not 65.23 seconds. Points need
// a character right behind the clock: with the tail " 5" a head of 8 still gives "0". In
// ShortLineHasNoPointsTail the clock ends at position 19, so the CR at 20 is taken as the tail and
// the text ends in it, while the value is still 4.
const ShownCase kShown[] = {
    {"Seconds", plain("  4", 'C', "00:00:45.120", "00"), "000045#12", 45.12, " 4#00", 4.0},
    {"MinutesGoInFrontOfSeconds", plain("   ", 'C', "00:01:05.230", "  "), "000105#23", 105.23, "0", 0.0},
    {"BlankLeadingDigits", plain(" 12", 'C', "  :  : 5.230", "2 "), "     5#23", 5.23, "12#2 ", 12.2},
    {"CBeforeSecondsCountsAsBlank", plain("   ", 'C', "    C:45.120", "  "), "    45#12", 45.12, "0", 0.0},
    {"BlankTailMeansNoPoints", plain("  8", 'C', "00:00:45.120", " 5"), "000045#12", 45.12, "0", 0.0},
    {"FractionalPoints", plain("  0", 'C', "00:00:45.120", "25"), "000045#12", 45.12, " 0#25", 0.25},
    {"UnreadableTimeCountsZero", plain("   ", 'C', "ab:cd:ef.ghi", "  "), "abcdef#gh", 0.0, "0", 0.0},
    {"BlankInsideTheDigitsIsUnreadable", plain("   ", 'C', "00:0 :45.120", "  "), "000 45#12", 0.0, "0", 0.0},
    {"ShortLineHasNoPointsTail", QByteArray("  4C    00:00:45.120\r"), "000045#12", 45.12, " 4#\r", 4.0},
};

class ShownValueTest : public ::testing::TestWithParam<std::tuple<ShownCase, QLocale::Language>> {
protected:
    // shownNumber gets no separator as an argument and goes by the default locale, so that must be
    // set before the test body runs.
    void SetUp() override { QLocale::setDefault(QLocale(std::get<1>(GetParam()))); }
    // The default locale holds for the whole process; left changed, it would reach the tests that
    // run afterwards.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_P(ShownValueTest, TextsAndValues) {
    const ShownCase &c = std::get<0>(GetParam());
    const QString sep = QLocale().decimalPoint();
    const ZivLineText line(c.line);
    const QString time = line.timeText(sep);
    const QString points = line.pointsText(sep);
    // The expected text gets the same separator that was handed to timeText, so only the layout of
    // the digits is compared.
    EXPECT_EQ(time, QString::fromLatin1(c.time).replace(QLatin1Char('#'), sep));
    EXPECT_EQ(points, QString::fromLatin1(c.points).replace(QLatin1Char('#'), sep));
    EXPECT_DOUBLE_EQ(shownNumber(time), c.timeValue);
    EXPECT_DOUBLE_EQ(shownNumber(points), c.pointsValue);
}

INSTANTIATE_TEST_SUITE_P(Lines, ShownValueTest,
                         ::testing::Combine(::testing::ValuesIn(kShown),
                                            ::testing::Values(QLocale::German, QLocale::English)),
                         [](const auto &info) {
                             // GoogleTest needs unique names made of letters, digits and
                             // underscores, hence the language as a suffix: the same case runs
                             // once with a comma and once with a point.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == QLocale::German ? "_Comma" : "_Point");
                         });

// Text that cannot be read as a number gives 0 and no error, so a caller cannot tell it from a
// real 0. Blanks around the digits do no harm.
TEST(ShownNumber, OnlyTheCurrentSeparatorAndNoGrouping) {
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_DOUBLE_EQ(shownNumber(QStringLiteral(" 45,12 ")), 45.12);
    EXPECT_DOUBLE_EQ(shownNumber(QStringLiteral("45.12")), 0.0); // a thousands separator, not a decimal
    EXPECT_DOUBLE_EQ(shownNumber(QStringLiteral("1.234")), 0.0);
    QLocale::setDefault(QLocale(QLocale::English));
    EXPECT_DOUBLE_EQ(shownNumber(QStringLiteral("45.12")), 45.12);
    EXPECT_DOUBLE_EQ(shownNumber(QStringLiteral("45,12")), 0.0);
    EXPECT_DOUBLE_EQ(shownNumber(QString()), 0.0);
    QLocale::setDefault(QLocale::c());
}

// The sheet holds seconds, whatever the board's clock shows; the shown text stays as it is.
TEST(ShownTimeSeconds, ClockDigitsBecomeSeconds) {
    // Hours and minutes are converted here: 01:02:03.450 is 3600 + 120 + 3.45 = 3723.45. Blank
    // hours and minutes count as zero, but a blank between digits, as in "00:0 :45.120", makes the
    // whole value 0.
    const struct {
        const char *clock;
        double seconds;
    } cases[] = {
        {"00:00:59.990", 59.99}, {"00:01:00.000", 60.0},  {"00:01:05.230", 65.23}, {"01:02:03.450", 3723.45},
        {"  :  : 5.230", 5.23},  {"    C:45.120", 45.12}, {"00:0 :45.120", 0.0},   {"ab:cd:ef.ghi", 0.0},
    };
    for (QLocale::Language language : {QLocale::German, QLocale::English}) {
        QLocale::setDefault(QLocale(language));
        const QString sep = QLocale().decimalPoint();
        for (const auto &c : cases) {
            const ZivLineText line(plain("   ", 'C', c.clock, "  "));
            EXPECT_DOUBLE_EQ(shownTimeSeconds(line.timeText(sep)), c.seconds)
                << c.clock << " " << sep.toStdString();
            // Written and read back, the value is the same number (no rounding residue).
            EXPECT_FALSE(numbersDiffer(shownTimeSeconds(line.timeText(sep)), c.seconds)) << c.clock;
        }
    }
    QLocale::setDefault(QLocale::c());
}

// The three answers are not exclusive: a blank board also counts as a standing time, and so does
// an ignored one. Code that treats them differently has to ask for the special cases first.
TEST(ZivLineText, BoardStates) {
    struct Case {
        QByteArray line;
        bool blank, standing, ignoredStanding;
    };
    // The position of the digits decides. A 5 at position 14, in the seconds, makes a real
    // standing time; a lone 5 at position 18, in the decimals, makes one that is ignored. A mode
    // character at position 3 rules out all three states.
    const Case cases[] = {
        {"                      \r", true, true, false},
        {"                   9  \r", true, true, false}, // position 19 is not looked at
        {"        00:00:05.000  \r", false, true, false},
        {"              5.0     \r", false, true, false},
        {"                  5   \r", false, true, true},
        {"  4C    00:00:45.12000\r", false, false, false},
        {"   .    00:00:12.300  \r", false, false, false},
        {"  ", false, false, false}, // too short: positions past the end are no blanks
    };
    for (const Case &c : cases) {
        const ZivLineText line(c.line);
        EXPECT_EQ(line.isBlankBoard(), c.blank) << c.line.constData();
        EXPECT_EQ(line.isStandingTime(), c.standing) << c.line.constData();
        EXPECT_EQ(line.isIgnoredStandingTime(), c.ignoredStanding) << c.line.constData();
    }
}

// Plain != would call 0.1 + 0.2 and 0.3 different, because the sum is 0.30000000000000004 as a
// double. The sign of zero does not count either.
TEST(NumbersDiffer, ByTheirGeneralText) {
    EXPECT_FALSE(numbersDiffer(45.12, 45.12));
    EXPECT_FALSE(numbersDiffer(0.1 + 0.2, 0.3)); // equal to 15 significant digits
    EXPECT_TRUE(numbersDiffer(45.12, 45.13));
    EXPECT_FALSE(numbersDiffer(0.0, -0.0));
}

} // namespace
} // namespace vireth
