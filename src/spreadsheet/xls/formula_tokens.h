#pragma once
// Checks whether a BIFF8 parsed formula can be written back on its own. Formulas that depend on tables
// this writer does not keep (defined names, references to other sheets through EXTERNSHEET, shared and
// array formulas, add-in functions) are kept by the reader as their cached value instead.

#include "spreadsheet/xls/record_reader.h"

namespace vireth::xls {

bool isSelfContainedFormula(Bytes tokens);

} // namespace vireth::xls
