#pragma once
// The parsed form of one section of a number format code, shared by the parser (number_format_parse.cpp:
// tokens and what kind of value the section shows) and the renderer (number_format.cpp). Internal to the
// spreadsheet layer; callers use NumberFormat.

#include "spreadsheet/number_format.h"

#include <QLocale>
#include <QString>

#include <vector>

namespace vireth::numfmt {

enum class Tok {
    Literal,
    Digit, // text holds '0', '#' or '?'
    DecimalPoint,
    Percent,
    Exponent, // text holds "+" or "-"
    TextValue,
    General,
    Year,
    Month,
    MonthName,
    Day,
    DayName,
    Hour,
    Minute,
    Second,
    SubSecond,
    AmPm,
    ElapsedHours,
    ElapsedMinutes,
    ElapsedSeconds,
    Comma,
    Slash,
};

struct Token {
    Tok kind;
    QString text;
    int width = 0; // letters of a date part (yy=2, mmm=3) or decimals of sub-seconds
};

enum class Op { None, Less, LessEq, Greater, GreaterEq, Equal, NotEqual };

bool isDateToken(Tok k);

} // namespace vireth::numfmt

namespace vireth {

struct NumberFormat::Section {
    std::vector<numfmt::Token> tokens;
    numfmt::Op op = numfmt::Op::None;
    double threshold = 0;
    bool date = false;
    bool hasDate = false;
    bool hasTime = false;
    bool ampm = false;
    bool general = false; // no placeholders at all, or an explicit "General"
    bool text = false;    // holds "@"
    bool fraction = false;
    bool grouping = false;
    int scale = 0;   // commas after the digits: divide by 1000 each
    int percent = 0; // multiply by 100 each
    int intDigits = 0;
    int fracDigits = 0;
    int expDigits = 0;
    bool exponent = false;
    int subSecondDigits = 0;
    bool empty = true;

    void parse(const QString &s);
    void classify();
    QString renderNumber(double v, const QLocale &locale, bool date1904) const;
    QString renderDate(double v, const QLocale &locale, bool date1904) const;
    QString renderFraction(double v) const;
    QString renderText(const QString &t) const;
};

} // namespace vireth
