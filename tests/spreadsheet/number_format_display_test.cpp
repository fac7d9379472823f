// Displayed texts of numbers and texts through Excel number format codes, in a point locale (en_US) and a
// comma locale (de_DE).

#include "spreadsheet/number_format.h"

#include "locale_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using vireth::NumberFormat;

namespace {

// One row of the display tables: a value, a format code and the text expected in each locale. The
// tables feed DisplayTest, which runs its single body once per row, so a new display rule usually
// needs just a new row. Date systems, text sections, classification and damaged codes need other
// calls and have their own tests further down.
struct Case {
    double value;
    const char *code;
    const char *point; // en_US
    const char *comma; // de_DE
};

// The printed case names the ctest test: ctest's test lists cannot hold square brackets, so a format's
// brackets ([Red], [h]) are printed as parentheses.
void PrintTo(const Case &c, std::ostream *os) {
    // Changes a copy, so the test still formats with the real brackets: "[h]:mm" is only printed
    // as "(h):mm". GoogleTest finds PrintTo through the argument's namespace, so it has to stay in
    // the same one as Case.
    std::string code = c.code;
    std::replace(code.begin(), code.end(), '[', '(');
    std::replace(code.begin(), code.end(), ']', ')');
    *os << c.value << " with \"" << code << "\"";
}

// Holds no state of its own; it only gives both tables below a common test body.
class DisplayTest : public ::testing::TestWithParam<Case> {};

TEST_P(DisplayTest, ShowsValueInBothLocales) {
    const Case &c = GetParam();
    // One parsed format serves both locales, since the locale is passed with each call and is not
    // part of the format.
    const NumberFormat f(QString::fromUtf8(c.code));
    EXPECT_EQ(f.formatNumber(c.value, pointLocale()).toStdString(), c.point);
    EXPECT_EQ(f.formatNumber(c.value, commaLocale()).toStdString(), c.comma);
}

const Case numberCases[] = {
    // fixed decimals, rounding half up on the decimal value the user sees
    {70.1, "0.00", "70.10", "70,10"},
    {2.675, "0.00", "2.68", "2,68"},
    {-2.5, "0.0", "-2.5", "-2,5"},
    {-0.001, "0.00", "0.00", "0,00"},
    {9.996, "0.00", "10.00", "10,00"},
    {0.006, "0.00", "0.01", "0,01"},
    {3, "000", "003", "003"},
    {5, "0.##", "5.", "5,"},
    {0.5, "#.##", ".5", ",5"},
    {1.5, "0.0?", "1.5 ", "1,5 "},
    {1234.5, ".00", "1234.50", "1234,50"},
    // thousands: grouping and scaling
    {1234567.891, "#,##0.00", "1,234,567.89", "1.234.567,89"},
    {999.5, "#,##0", "1,000", "1.000"},
    {1234567, "#,##0,", "1,235", "1.235"},
    {1234567890, "0.0,,", "1234.6", "1234,6"},
    {-1234.5, "#,##0.00_);(#,##0.00)", "(1,234.50)", "(1.234,50)"},
    {1234.5, "_(* #,##0.00_)", " 1,234.50 ", " 1.234,50 "},
    // percent and scientific
    {0.256, "0%", "26%", "26%"},
    {0.256, "0.0%", "25.6%", "25,6%"},
    {12345.6789, "0.00E+00", "1.23E+04", "1,23E+04"},
    {0.000123, "0.00E+00", "1.23E-04", "1,23E-04"},
    {9.999, "0.00E+00", "1.00E+01", "1,00E+01"},
    {12345.6789, "##0.0E+0", "12.3E+3", "12,3E+3"},
    {0, "0.00E+00", "0.00E+00", "0,00E+00"},
    // literals, escapes, colours and conditions
    {12.5, "\"Time: \"0.0\" s\"", "Time: 12.5 s", "Time: 12,5 s"},
    {7, "0\\ \\p\\t", "7 pt", "7 pt"},
    {5, "[Blue]0.00;[Red]-0.00;\"zero\"", "5.00", "5,00"},
    {-5, "[Blue]0.00;[Red]-0.00;\"zero\"", "-5.00", "-5,00"},
    {0, "[Blue]0.00;[Red]-0.00;\"zero\"", "zero", "zero"},
    {-5, "0.00;(0.00)", "(5.00)", "(5,00)"},
    {0, "0.00;(0.00)", "0.00", "0,00"},
    {-3, "0;;", "", ""},
    {1500, "[>=1000]#,##0;0", "1,500", "1.500"},
    {500, "[>=1000]#,##0;0", "500", "500"},
    {12, "[$EUR-407] 0.00", "EUR 12.00", "EUR 12,00"},
    {12, "0.00 [$€-407]", "12.00 €", "12,00 €"},
    {4, "0*-", "4", "4"},
    // General: eleven characters, scientific beyond them
    {1.0 / 3.0, "General", "0.3333333333", "0,3333333333"},
    {2.0 / 3.0, "General", "0.6666666667", "0,6666666667"},
    {1e20, "General", "1E+20", "1E+20"},
    {-1e20, "General", "-1E+20", "-1E+20"},
    {123456789012.0, "General", "1.23457E+11", "1,23457E+11"},
    {12345678901.0, "General", "12345678901", "12345678901"},
    {123.456789012345, "General", "123.456789", "123,456789"},
    {-1234.5, "General", "-1234.5", "-1234,5"},
    {0.1 + 0.2, "General", "0.3", "0,3"},
    {1e-10, "General", "1E-10", "1E-10"},
    {0, "General", "0", "0"},
    {70.1, "", "70.1", "70,1"},
    {65, "\"Nr. \"General", "Nr. 65", "Nr. 65"},
    {-4, "General;(General)", "(4)", "(4)"},
    // "@" shows numbers as General
    {12.5, "@", "12.5", "12,5"},
    // fractions: best approximation within the denominator's digits, or a fixed denominator
    {1.5, "# ?/?", "1 1/2", "1 1/2"},
    {-1.25, "# ?/?", "-1 1/4", "-1 1/4"},
    {0.3333, "# ?\?/??", " 1/3 ", " 1/3 "},
    {3.14159, "# ?\?/??", "3 14/99", "3 14/99"},
    {2, "# ?/?", "2", "2"},
    {0.99, "# ?/?", "1", "1"},
    {1.5, "?/?", "3/2", "3/2"},
    {0.3, "# ?/16", "5/16", "5/16"},
    {0.25, "0 ?/100", "0 25/100", "0 25/100"},
};
// Makes a separate test of each row, so one wrong text does not hide the rows after it.
INSTANTIATE_TEST_SUITE_P(Numbers, DisplayTest, ::testing::ValuesIn(numberCases));

// The counted 29 February 1900 shifts the weekdays before it, so serial 1 shows as a Sunday
// although the real day was a Monday. Serials past 31 December 9999 and negative ones show hashes
// under a date code. Times are fractions of a day, which is why seconds are divided by 86400.
// Rounding comes before splitting into parts: 0.999999 is 86399.9 seconds and rounds to a full
// day, shown as 00:00:00 by hh but as 24:00:00 by [h].
const Case dateCases[] = {
    {36892, "dd.mm.yyyy", "01.01.2001", "01.01.2001"},
    {36892.75, "yyyy-mm-dd hh:mm", "2001-01-01 18:00", "2001-01-01 18:00"},
    {36892, "d-mmm-yy", "1-Jan-01", "1-Jan-01"},
    {36892, "dddd, d. mmmm yyyy", "Monday, 1. January 2001", "Montag, 1. Januar 2001"},
    {36892, "ddd mmmmm", "Mon J", "Mo J"},
    // the 1900 system counts a 29 February 1900 and a day 0
    {60, "yyyy-mm-dd", "1900-02-29", "1900-02-29"},
    {61, "yyyy-mm-dd", "1900-03-01", "1900-03-01"},
    {59, "yyyy-mm-dd", "1900-02-28", "1900-02-28"},
    {1, "yyyy-mm-dd dddd", "1900-01-01 Sunday", "1900-01-01 Sonntag"},
    {0, "yyyy-mm-dd", "1900-01-00", "1900-01-00"},
    {2958465, "dd.mm.yyyy", "31.12.9999", "31.12.9999"},
    {2958466, "dd.mm.yyyy", "########", "########"},
    {-1, "dd.mm.yyyy", "########", "########"},
    // times: minutes after hours or before seconds, rounding to the finest part shown
    {0.5, "h:mm AM/PM", "12:00 PM", "12:00 PM"},
    {0.25, "h:mm am/pm", "6:00 am", "6:00 am"},
    {0.0, "hh:mm A/P", "12:00 A", "12:00 A"},
    {0.75, "h:mm:ss", "18:00:00", "18:00:00"},
    {1.5, "[h]:mm", "36:00", "36:00"},
    {1.5, "[mm]:ss", "2160:00", "2160:00"},
    {45.12 / 86400, "mm:ss.00", "00:45.12", "00:45,12"},
    {65.46 / 86400, "m:ss.0", "1:05.5", "1:05,5"},
    {0.999999, "hh:mm:ss", "00:00:00", "00:00:00"},
    {0.999999, "[h]:mm:ss", "24:00:00", "24:00:00"},
    {36892.5, "m/d/yy h:mm", "1/1/01 12:00", "1/1/01 12:00"},
};
INSTANTIATE_TEST_SUITE_P(DatesAndTimes, DisplayTest, ::testing::ValuesIn(dateCases));

// The two systems lie 1462 days apart: 36892 - 35430 for 1 January 2001. Reading the same serial
// 35430 in the wrong system therefore gives 31 December 1996, four years and a day too early.
TEST(NumberFormatDates, Date1904SystemStartsFourYearsLater) {
    const NumberFormat f(QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(f.formatNumber(0, pointLocale(), true), QStringLiteral("1904-01-01"));
    EXPECT_EQ(f.formatNumber(35430, pointLocale(), true), QStringLiteral("2001-01-01"));
    EXPECT_EQ(f.formatNumber(35430, pointLocale(), false), QStringLiteral("1996-12-31"));
    EXPECT_EQ(vireth::dateToSerial(2001, 1, 1, true), 35430);
    EXPECT_EQ(vireth::dateToSerial(2001, 1, 1, false), 36892);
    // The neighbours of the counted leap day: 28 February is 59 and 1 March is 61, so 60 belongs
    // to no real date.
    EXPECT_EQ(vireth::dateToSerial(1900, 2, 28, false), 59);
    EXPECT_EQ(vireth::dateToSerial(1900, 3, 1, false), 61);
}

TEST(NumberFormatDates, SerialsRoundTripThroughCalendarDates) {
    for (bool date1904 : {false, true}) {
        // Only whole days can make the round trip, because dateToSerial takes no time of day. The
        // list steps over 60, and its largest serial is still before the year 10000 in both
        // systems.
        for (double serial : {1.0, 59.0, 61.0, 366.0, 36892.0, 45000.0, 2000000.0}) {
            vireth::SerialDateTime dt;
            // The result says whether the serial has a date; dt is used only after it was true.
            ASSERT_TRUE(vireth::serialToDateTime(serial, date1904, dt)) << serial;
            EXPECT_EQ(vireth::dateToSerial(dt.year, dt.month, dt.day, date1904), serial) << serial;
        }
    }
}

TEST(NumberFormatText, TextSectionWrapsTextOthersShowItAsIs) {
    // A fourth section, or a lone section with "@", puts its literals around the text. Codes with
    // number or date sections alone leave the text as it is, so "DNF" in a "0.00" column stays
    // readable.
    struct TextCase {
        const char *code, *text, *shown;
    } cases[] = {
        {"0.00;-0.00;0;\"[\"@\"]\"", "abc", "[abc]"},
        {"@\" km\"", "12", "12 km"},
        {"0.00", "DNF", "DNF"},
        {"General", "OK", "OK"},
        {"dd.mm.yyyy", "unknown", "unknown"},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(NumberFormat(QString::fromUtf8(c.code)).formatText(QString::fromUtf8(c.text)).toStdString(),
                  c.shown)
            << c.code;
}

TEST(NumberFormatKinds, ClassifiesCodes) {
    EXPECT_TRUE(NumberFormat(QStringLiteral("General")).isGeneral());
    EXPECT_FALSE(NumberFormat(QStringLiteral("0.00")).isGeneral());
    EXPECT_TRUE(NumberFormat(QStringLiteral("@")).isText());
    EXPECT_TRUE(NumberFormat(QStringLiteral("dd.mm.yyyy")).isDateTime());
    EXPECT_TRUE(NumberFormat(QStringLiteral("dd.mm.yyyy")).hasDate());
    EXPECT_FALSE(NumberFormat(QStringLiteral("dd.mm.yyyy")).hasTime());
    EXPECT_TRUE(NumberFormat(QStringLiteral("[h]:mm:ss")).hasTime());
    EXPECT_FALSE(NumberFormat(QStringLiteral("[h]:mm:ss")).hasDate());
    // Letters count as date parts only outside quotes and colour names: " days" and [Red] both
    // contain a d, yet neither makes the code a date.
    EXPECT_FALSE(NumberFormat(QStringLiteral("0.00\" days\"")).isDateTime());
    EXPECT_FALSE(NumberFormat(QStringLiteral("[Red]0.00")).isDateTime());
}

TEST(NumberFormatBuiltins, ShortDateFollowsLocaleOthersAreFixed) {
    // Number 14 takes its order and separators from the locale, and 22 is the same date with a
    // time added. The codes below need no locale, and 30 comes back as General.
    EXPECT_EQ(vireth::builtinNumberFormat(14, pointLocale()), QStringLiteral("m/d/yyyy"));
    EXPECT_EQ(vireth::builtinNumberFormat(14, commaLocale()), QStringLiteral("dd.mm.yyyy"));
    EXPECT_EQ(vireth::builtinNumberFormat(22, commaLocale()), QStringLiteral("dd.mm.yyyy h:mm"));
    EXPECT_EQ(vireth::builtinNumberFormat(2), QStringLiteral("0.00"));
    EXPECT_EQ(vireth::builtinNumberFormat(49), QStringLiteral("@"));
    EXPECT_EQ(vireth::builtinNumberFormat(30), QStringLiteral("General"));
    // every built-in code renders a birth date and a time without breaking
    for (int i = 0; i < 50; ++i) {
        const NumberFormat f(vireth::builtinNumberFormat(i, commaLocale()));
        EXPECT_FALSE(f.formatNumber(36892.5, commaLocale()).isEmpty()) << i;
        // A negative serial has no date, so the date codes must answer with some filler text here,
        // not with an empty one.
        EXPECT_FALSE(f.formatNumber(-36892.5, commaLocale()).isEmpty()) << i;
    }
}

// The loops check no text; they pass when each pairing of code and value returns without a crash
// or a hang. The codes break off inside a quote, bracket, escape or exponent, or repeat a
// placeholder far beyond normal use.
TEST(NumberFormatRobustness, OddCodesAndValuesNeverBreak) {
    const char *codes[] = {"\"unterminated",
                           "[Red",
                           "0.00;",
                           ";;;;;;",
                           "\\",
                           "_",
                           "*",
                           "[>abc]0",
                           "E+",
                           "0E+",
                           "[h",
                           "yyyyyyyy mmmmmmmm dddddd",
                           "#,##0,,,,,,,,,,",
                           "0.000000000000000000000000000000",
                           "??????????????????????????????0",
                           "[<0]\"neg\";[>0]\"pos\""};
    // Besides the extremes of double, NaN and infinity, the list ends with 2958466, the first
    // serial past the year 9999.
    const double values[] = {0, -1, 1e308, -1e308, 1e-308, std::nan(""), INFINITY, 36892.123456, 2958466};
    for (const char *code : codes)
        for (double v : values) {
            const NumberFormat f(QString::fromUtf8(code));
            (void)f.formatNumber(v, commaLocale());
            (void)f.formatText(QStringLiteral("x"));
        }
    // The last three checks do fix results. A section chosen by its condition shows its literal
    // without an added minus sign.
    EXPECT_EQ(NumberFormat(QStringLiteral("[<0]\"neg\";[>0]\"pos\"")).formatNumber(-2, pointLocale()),
              QStringLiteral("neg"));
    EXPECT_EQ(NumberFormat(QStringLiteral("0.00")).formatNumber(std::nan(""), pointLocale()),
              QStringLiteral("#NUM!"));
    // A "0" code writes out all 21 digits, where General would turn to 1E+20.
    EXPECT_EQ(NumberFormat(QStringLiteral("0")).formatNumber(1e20, pointLocale()),
              QStringLiteral("100000000000000000000"));
}

} // namespace
