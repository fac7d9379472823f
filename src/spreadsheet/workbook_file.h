#pragma once
// Whole workbook files of either format: read by what the file holds (not by its name), written in the
// format asked for. Both go through the same Workbook, so nothing above this layer knows the format.

#include "spreadsheet/workbook_format.h"
#include "spreadsheet/xls/xls_reader.h"

#include <QString>

namespace vireth {

xls::ReadResult readWorkbookByContent(const QString &path);
xls::ReadResult readWorkbookDataByContent(const QByteArray &file);

// Writes path through a temporary file and a rename: the old file stays whole until the new one is.
bool writeWorkbookAs(const Workbook &wb, const QString &path, WorkbookFormat format, QString *error);
// The complete file writeWorkbookAs would put under path, in memory (path only chooses the macro-enabled
// content type of an .xlsm name); nothing touches the disk.
bool buildWorkbookAs(const Workbook &wb, const QString &path, WorkbookFormat format, QByteArray *file,
                     QString *error);

} // namespace vireth
