#pragma once
// Formulas as .xlsx files write them ("D2+E2", "C2&\" / \"&B2", "SUM($D$2:D9)", no leading '='). The
// relative rows of their references can be moved, as a spreadsheet does when it moves the formula's cell
// to another row; the text is otherwise left as it was written.

#include <QString>

namespace vireth::xlsx {

// The formula with every relative row of its cell references (D2, $D2, D2:E9, 'Other sheet'!D2) and row
// ranges (2:2) moved by rowOffset; absolute rows ($2), texts in quotes, function names (LOG10(...)),
// sheet names and structured references stay. A reference whose row would leave the sheet becomes
// #REF!, as in Excel.
QString moveRelativeRows(const QString &formula, int rowOffset);

} // namespace vireth::xlsx
