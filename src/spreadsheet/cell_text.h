#pragma once
// The texts of a cell that users see: the displayed text (the value through its number format) and the
// entry (what one would type to get the cell), plus storing a parsed entry back. Shared by TF1Book and
// its grid so that both show exactly the same.

#include "spreadsheet/entry_parse.h"
#include "spreadsheet/number_format.h"

#include <QLocale>
#include <QString>

#include <memory>
#include <unordered_map>

namespace vireth {

class Workbook;

// The format code that an XF shows its numbers with; the locale decides the short date formats.
QString formatCodeOfXf(const Workbook &book, std::uint16_t xf, const QLocale &locale);

// A cell's value as a number: numbers and numeric formula results as they are, booleans 0/1, anything
// else 0.
double cellNumber(const Workbook &book, int sheet, int row, int col);

// Stores what an entry means, keeping the cell's format. A date or time typed into a cell without a
// date format gives the cell the locale's short date (or h:mm:ss) so that it still reads as typed.
void storeEntry(Workbook &book, int sheet, int row, int col, const Entry &entry);

class CellFormatter {
public:
    QString displayText(const Workbook &book, int sheet, int row, int col, const QLocale &locale) const;
    QString entryText(const Workbook &book, int sheet, int row, int col, const QLocale &locale) const;
    // The parsed format of an XF (cached; the cache must be cleared when the workbook is replaced).
    const NumberFormat &formatOf(const Workbook &book, std::uint16_t xf, const QLocale &locale) const;
    void clear();

private:
    mutable std::unordered_map<QString, std::unique_ptr<NumberFormat>> cache_;
};

} // namespace vireth
