#pragma once
// Reading Excel workbooks: BIFF8 (Excel 97-2003), BIFF5/7 (Excel 5.0/95) and bare BIFF3/4 worksheets.
// A file that is encrypted, not a workbook or damaged is refused with a reason; no input makes the
// reader crash, read outside its buffers, loop or take unbounded memory.

#include "spreadsheet/workbook.h"
#include "spreadsheet/xls/record_reader.h"

#include <QByteArray>
#include <QString>

namespace vireth::xls {

struct ReadResult {
    bool ok = false;
    short fileType = 8;  // 11 BIFF8, 5 BIFF5/7, 4 BIFF4 (and BIFF3), 8 failure
    int biffVersion = 0; // 80, 70, 50, 40, 30
    int codepage = -1;   // as found in the file's globals; -1 when it had none
    QString error;       // the reason a file was refused
    Workbook workbook;
};

ReadResult readWorkbook(const QString &path);
// The same for a file's contents held in memory (an OLE2 file or a bare BIFF stream).
ReadResult readWorkbookData(const QByteArray &file);
// Parses a BIFF stream (the contents of the "Workbook"/"Book" stream, or a bare BIFF2-4 file).
ReadResult readBiffStream(Bytes stream);

} // namespace vireth::xls
