#pragma once
// Writing workbooks as Office Open XML (.xlsx): worksheets with their cells (formulas read from .xlsx
// files with their expression and cached result), number formats, fonts, fills, borders, alignment,
// column widths, row heights, merged ranges, print settings, the active sheet and the date system.
// Numbers are written in their shortest round-trip form, so every double reads back bit for bit.

#include "spreadsheet/workbook.h"

#include <QByteArray>
#include <QString>

namespace vireth::xlsx {

// The complete file in memory. A macro-enabled name (.xlsm) gets the macro-enabled content type, so that
// spreadsheets accept the name; the macros themselves are not kept by the model.
bool buildWorkbookFile(const Workbook &wb, QByteArray *file, QString *error, bool macroEnabled = false);
// Writes path; an existing file is replaced only once the new one is complete on disk.
bool writeWorkbook(const Workbook &wb, const QString &path, QString *error);

} // namespace vireth::xlsx
