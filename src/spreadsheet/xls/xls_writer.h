#pragma once
// Writing workbooks as Excel 97-2003 files (BIFF8 in an OLE2 "Workbook" stream).
//
// Worksheets are written with their cells, formats, column widths, row heights, merged ranges and print
// settings. Chart and macro sheets are not kept by the reader and so not written. Sheet names are made
// valid for Excel on the way out (at most 31 characters, none of []:*?/\, unique, not empty).

#include "spreadsheet/workbook.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace vireth::xls {

// The BIFF8 "Workbook" stream of a workbook.
std::vector<std::uint8_t> buildWorkbookStream(const Workbook &wb);
// The complete .xls file in memory.
bool buildWorkbookFile(const Workbook &wb, QByteArray *file, QString *error);
// Writes path; an existing file is replaced only once the new one is complete on disk.
bool writeWorkbook(const Workbook &wb, const QString &path, QString *error);

// Sheet names as they will be written (exposed for the tests and for callers that show them).
std::vector<QString> validSheetNames(const Workbook &wb);

} // namespace vireth::xls
