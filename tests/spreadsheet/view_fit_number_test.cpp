// Numbers shortened to a column width, here counted in characters.

#include "spreadsheet/view/fit_number.h"

#include "locale_scope.h"

#include <gtest/gtest.h>

namespace {

// The last resort is "#". For 123456.789 the rounded 123457 needs six characters, so width 5 gives
// 1E+05 and width 4 only "#". Rounding can also lengthen the whole part, as 99.96 becomes 100.
TEST(FitNumber, GeneralNumbersGiveUpDecimalsThenTurnScientific) {
    struct {
        double value;
        int width;
        bool comma;
        const char *shown;
    } cases[] = {
        {1.0 / 3, 20, false, "0.3333333333"}, // fits: unchanged
        {1.0 / 3, 8, false, "0.333333"},
        {1.0 / 3, 5, true, "0,333"},
        {-2.0 / 3, 6, false, "-0.667"},
        {0.41666666666, 6, true, "0,4167"},
        {123456.789, 6, false, "123457"},
        {123456.789, 5, false, "1E+05"},
        {123456.789, 7, false, "123457"},
        {123456.789, 4, false, "#"},
        {0.000012345, 6, false, "1E-05"},
        {0.000012345, 8, false, "0.000012"},
        {99.96, 3, false, "100"},
        {1e20, 4, false, "#"},
    };
    for (const auto &c : cases) {
        // The function learns the width only through this callback, which says whether a candidate
        // text fits; here one character counts as one unit.
        const QString shown = vireth::fitGeneralNumber(c.value, c.comma ? commaLocale() : pointLocale(),
                                                       [&](const QString &s) { return s.size() <= c.width; });
        EXPECT_EQ(shown.toStdString(), c.shown) << c.value << " in " << c.width;
    }
}

} // namespace
