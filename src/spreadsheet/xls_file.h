#pragma once
// Reading and writing a whole workbook file for TF1Book: the file-type code of what was read (the codes
// of TF1Book, 8 for a failure; .xls or .xlsx told by the content) and a message for the operator's log
// when something goes wrong.

#include "spreadsheet/workbook_format.h"

#include <QByteArray>
#include <QString>

namespace vireth {

class Workbook;

short readWorkbookFile(const QString &path, Workbook &out, QString *error);
bool writeWorkbookFile(const QString &path, const Workbook &book, WorkbookFormat format, QString *error);
// The bytes writeWorkbookFile would write to path, without touching the disk.
bool buildWorkbookFileBytes(const QString &path, const Workbook &book, WorkbookFormat format, QByteArray *file,
                            QString *error);

} // namespace vireth
