#pragma once
// BIFF8 parsed formulas ("rgce" bytes). Formulas that depend on tables this writer does not keep (defined
// names, references to other sheets through EXTERNSHEET, shared and array formulas, add-in functions) are
// kept by the reader as their cached value instead; the ones it keeps can have their relative row
// references moved, as a spreadsheet does when it moves the formula's cell to another row.

#include "spreadsheet/xls/record_reader.h"

#include <QByteArray>

namespace vireth::xls {

bool isSelfContainedFormula(Bytes tokens);

// Moves every relative row of the cell and area references of a self-contained formula by rowOffset
// (absolute rows stay). A row that would leave the sheet turns its reference into a deleted one, which
// Excel shows as #REF!. False (tokens untouched) for a formula that is not self-contained.
bool moveRelativeRows(QByteArray &tokens, int rowOffset);

} // namespace vireth::xls
