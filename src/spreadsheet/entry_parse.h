#pragma once
// What a typed entry means, as a spreadsheet reads what a user types into a cell: a number in the
// locale's notation or in C notation, TRUE or FALSE, a date or a time in the locale's short notation,
// and anything else a text. A leading apostrophe keeps the rest as text ("'007" stays "007"); an entry
// starting with "=" is kept as a text as well, since the control evaluates no formulas and must not lose
// what was typed. The reverse, the entry text of a stored value, lives here too.

#include <QLocale>
#include <QString>

namespace vireth {

struct Entry {
    enum class Kind { Empty, Number, Text, Boolean };
    Kind kind = Kind::Empty;
    double number = 0;
    QString text;
    bool boolean = false;
    bool isDate = false; // the number is a date serial (with or without time)
    bool isTime = false; // the number is a time of day (or holds one besides the date)
};

Entry parseEntry(const QString &typed, const QLocale &locale, bool date1904 = false);

// A number in the locale's notation (group separators where they belong) or in C notation.
bool parseNumber(const QString &typed, const QLocale &locale, double *out);

// The entry text of a number: up to 15 significant digits with the locale's decimal point, no groups.
QString numberEntryText(double value, const QLocale &locale);
// The entry text of a date/time serial: the locale's short date with a four-digit year and/or h:mm:ss.
QString dateEntryText(double serial, bool date1904, bool withDate, bool withTime, const QLocale &locale);

} // namespace vireth
