#pragma once
// Excel number formats: the codes that cells carry ("0.00", "#,##0", "dd.mm.yyyy", "[h]:mm:ss",
// "0.00;[Red]-0.00;\"zero\";@") turned into the text a spreadsheet shows. Codes are parsed once into a
// list of sections; a section is chosen by sign or by condition and then rendered with the decimal and
// group separators of the locale passed in. Colours, fill characters and locale tags are accepted and
// skipped: they change how a cell is painted, not which characters it shows.

#include <QLocale>
#include <QString>

#include <memory>
#include <vector>

namespace vireth {

// The code of a built-in format index of the BIFF format table (0-49). Indexes that Excel leaves to the
// locale (14 and 22, the short date) follow the locale given; unknown ones are "General".
QString builtinNumberFormat(int index, const QLocale &locale = QLocale());

// The "General" display of a number: at most 11 characters of digits and decimal point (a minus sign and
// a leading zero not counted), switching to scientific notation for very large or very small values.
QString formatGeneral(double value, const QLocale &locale);

// The days of a date serial in the 1900 system (with its phantom 29 February 1900) or the 1904 system.
struct SerialDateTime {
    int year = 1900, month = 1, day = 0; // day 0 of January 1900 is serial 0 in the 1900 system
    int dayOfWeek = 6;                   // 0 = Sunday
    int hour = 0, minute = 0, second = 0;
    double subSecond = 0; // fraction of the second, 0 <= x < 1
};
// False for serials before the start of the date system or past the year 9999.
bool serialToDateTime(double serial, bool date1904, SerialDateTime &out);
// The serial of a calendar date (time 0:00); the inverse of serialToDateTime for valid dates.
double dateToSerial(int year, int month, int day, bool date1904);

class NumberFormat {
public:
    NumberFormat();
    explicit NumberFormat(const QString &code);
    ~NumberFormat();
    NumberFormat(const NumberFormat &) = delete;
    NumberFormat &operator=(const NumberFormat &) = delete;
    NumberFormat(NumberFormat &&) noexcept;
    NumberFormat &operator=(NumberFormat &&) noexcept;

    const QString &code() const { return code_; }
    bool isGeneral() const;
    bool isText() const;     // "@": numbers show as General, texts as typed
    bool isDateTime() const; // the number section shows a date or a time
    bool hasDate() const;    // ... with day, month or year parts
    bool hasTime() const;    // ... with hour, minute or second parts

    QString formatNumber(double value, const QLocale &locale, bool date1904 = false) const;
    QString formatText(const QString &text) const;

    struct Section;

private:
    QString code_;
    std::vector<std::unique_ptr<Section>> sections_;
};

} // namespace vireth
