// What typed entries become, in a point and a comma locale.

#include "spreadsheet/entry_parse.h"

#include "locale_scope.h"

#include <gtest/gtest.h>

using vireth::Entry;

namespace {

// Checks how typed text is sorted into empty, number, boolean and text entries, and how stored
// numbers and dates are turned back into text for editing. The locale is passed to the functions
// directly, so no book or default locale takes part. A table of cases covers the parsing, and
// separate tests cover booleans, the date and time marks and the way back. Dates are day serials
// with the time as a fraction, so 36954.5 is noon on 4 March 2001.
struct Case {
    const char *typed;
    bool comma; // de_DE when true, en_US otherwise
    Entry::Kind kind;
    double number;    // for numbers
    const char *text; // for texts
};

void PrintTo(const Case &c, std::ostream *os) {
    *os << '"' << c.typed << "\" in " << (c.comma ? "de_DE" : "en_US");
}

class EntryTest : public ::testing::TestWithParam<Case> {};

TEST_P(EntryTest, ParsesAsTyping) {
    const Case &c = GetParam();
    const Entry e = vireth::parseEntry(QString::fromUtf8(c.typed), c.comma ? commaLocale() : pointLocale());
    // A wrong kind ends the case here, because the number or text would then mean nothing. The
    // columns that a kind does not use hold 0 or "" in the table and are not compared.
    ASSERT_EQ(int(e.kind), int(c.kind));
    if (c.kind == Entry::Kind::Number) {
        EXPECT_DOUBLE_EQ(e.number, c.number);
    }
    if (c.kind == Entry::Kind::Text) {
        EXPECT_EQ(e.text.toStdString(), c.text);
    }
}

constexpr auto N = Entry::Kind::Number;
constexpr auto T = Entry::Kind::Text;

// "1.234" fits German digit grouping and gives 1234, while "12.5" does not and falls back to the
// point as decimal sign. Input that looks like a number, date or time but is out of range stays a
// text: 1e999 overflows, 31 February does not exist and 25:00 is past the day. "12:30" is 750 of
// 1440 minutes, about 0.5208.
const Case cases[] = {
    {"", false, Entry::Kind::Empty, 0, ""},
    {"12.5", false, N, 12.5, ""},
    {"1,234.5", false, N, 1234.5, ""},
    {"-0.25", false, N, -0.25, ""},
    {" 7 ", false, N, 7, ""},
    {"1e3", false, N, 1000, ""},
    {"1,5", false, T, 0, "1,5"},
    {"12,5", true, N, 12.5, ""},
    {"12.5", true, N, 12.5, ""}, // C notation is understood in a comma locale too
    {"1.234,5", true, N, 1234.5, ""},
    {"1.234", true, N, 1234, ""}, // the locale's reading comes first
    {"'12", false, T, 0, "12"},
    {"'", false, Entry::Kind::Empty, 0, ""},
    {"=A1+1", false, T, 0, "=A1+1"},
    {"OK", false, T, 0, "OK"},
    {"DNF", true, T, 0, "DNF"},
    {"nan", false, T, 0, "nan"},
    {"inf", true, T, 0, "inf"},
    {"1e999", false, T, 0, "1e999"},
    {"12abc", false, T, 0, "12abc"},
    {"3/4/2001", false, N, 36954, ""}, // month first in en_US
    {"04.03.2001", true, N, 36954, ""},
    {"04.03.01", true, N, 36954, ""},
    {"2001-03-04", true, N, 36954, ""},
    {"31.02.2001", true, T, 0, "31.02.2001"},
    {"12:30", false, N, 0.5208333333333334, ""},
    {"00:01:05,5", true, N, 65.5 / 86400, ""},
    {"25:00", false, T, 0, "25:00"},
    {"04.03.2001 12:00", true, N, 36954.5, ""},
};
INSTANTIATE_TEST_SUITE_P(Typed, EntryTest, ::testing::ValuesIn(cases));

TEST(EntryParse, BooleansInAnyCase) {
    for (const char *s : {"TRUE", "true", "True", " FALSE "}) {
        const Entry e = vireth::parseEntry(QString::fromUtf8(s), pointLocale());
        ASSERT_EQ(int(e.kind), int(Entry::Kind::Boolean)) << s;
        // Once trimmed, the true words have four letters and FALSE has five, so the length gives
        // the expected value.
        EXPECT_EQ(e.boolean, QString::fromUtf8(s).trimmed().size() == 4) << s;
    }
}

TEST(EntryParse, DatesAndTimesAreMarked) {
    const Entry date = vireth::parseEntry(QStringLiteral("04.03.2001"), commaLocale());
    EXPECT_TRUE(date.isDate);
    EXPECT_FALSE(date.isTime);
    const Entry time = vireth::parseEntry(QStringLiteral("12:30"), commaLocale());
    EXPECT_TRUE(time.isTime);
    EXPECT_FALSE(time.isDate);
    // Only the separator differs from the time above: with a comma this is the number 12.3, with
    // neither mark set.
    const Entry plain = vireth::parseEntry(QStringLiteral("12,30"), commaLocale());
    EXPECT_FALSE(plain.isDate || plain.isTime);
    // 1904 system: the same day has a serial 1462 days smaller
    EXPECT_EQ(vireth::parseEntry(QStringLiteral("04.03.2001"), commaLocale(), true).number, 36954 - 1462);
}

TEST(EntryText, NumbersReadBackAsTheyWouldBeTyped) {
    // Numbers are written with up to 15 significant digits. 999999999999999 still fits and stays
    // plain, while 1e15 needs a sixteenth digit and switches to an exponent.
    struct {
        double v;
        const char *point, *comma;
    } cases[] = {
        {0, "0", "0"},
        {70.1, "70.1", "70,1"},
        {-1234.5, "-1234.5", "-1234,5"},
        {1.0 / 3.0, "0.333333333333333", "0,333333333333333"},
        {1e20, "1E+20", "1E+20"},
        {123456789012345.0, "123456789012345", "123456789012345"},
        {-42, "-42", "-42"},
        {999999999999999.0, "999999999999999", "999999999999999"},
        {-999999999999999.0, "-999999999999999", "-999999999999999"},
        {1e15, "1E+15", "1E+15"},
        {-1e15, "-1E+15", "-1E+15"},
        {1234567890123456789.0, "1.23456789012346E+18", "1,23456789012346E+18"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(vireth::numberEntryText(c.v, pointLocale()).toStdString(), c.point);
        EXPECT_EQ(vireth::numberEntryText(c.v, commaLocale()).toStdString(), c.comma);
        // and typing it again gives the same number (to 15 digits)
        double back = 0;
        ASSERT_TRUE(vireth::parseNumber(vireth::numberEntryText(c.v, commaLocale()), commaLocale(), &back));
        // The comparison is with the value rounded to 15 digits, since a number such as 1/3 does
        // not survive the text exactly.
        EXPECT_DOUBLE_EQ(back, std::stod(QString::number(c.v, 'g', 15).toStdString()));
    }
    EXPECT_EQ(vireth::dateEntryText(36954, false, true, false, commaLocale()), QStringLiteral("04.03.2001"));
    EXPECT_EQ(vireth::dateEntryText(36954.5, false, true, true, pointLocale()),
              QStringLiteral("3/4/2001 12:00:00"));
    // A negative serial has no date, so it is written as a plain number.
    EXPECT_EQ(vireth::dateEntryText(-5, false, true, false, pointLocale()), QStringLiteral("-5"));
}

} // namespace
