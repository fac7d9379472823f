#pragma once
// Reading Office Open XML workbooks (.xlsx, and .xlsm read as data) into the same Workbook the .xls reader
// fills: cell values (formulas as their cached results, with the expression text kept), number formats,
// fonts, fills, borders, alignment, column widths, row heights, merged ranges, sheets and the active
// sheet. Sheets are read whole up to the format's 1,048,576 rows and 16,384 columns. A file that is not
// such a workbook, or is damaged, is refused with a reason; no input makes the reader crash.

#include "spreadsheet/xls/xls_reader.h"

#include <QByteArray>
#include <QString>

namespace vireth::xlsx {

// The file-type code reported for an .xlsx workbook (beside the .xls codes 11, 5 and 4).
constexpr short FileTypeXlsx = 20;

xls::ReadResult readWorkbook(const QString &path);
xls::ReadResult readWorkbookData(const QByteArray &file);

} // namespace vireth::xlsx
