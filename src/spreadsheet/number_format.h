#pragma once
// Excel number formats: the codes that cells carry ("0.00", "#,##0", "dd.mm.yyyy", "[h]:mm:ss",
// "0.00;[Red]-0.00;\"zero\";@") turned into the text a spreadsheet shows. Codes are parsed once into a
// list of sections; a section is chosen by sign or by condition and then rendered with the decimal and
// group separators of the locale passed in. Colours, fill characters and locale tags are accepted and
// skipped: they change how a cell is painted, not which characters it shows.

#include "spreadsheet/date_serial.h"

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
