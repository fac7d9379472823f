#pragma once
// Which kind of workbook a file holds, told from its first bytes: an Excel 97-2003 file is an OLE2
// compound file (or, from Excel 4 and older, a bare BIFF stream starting with its BOF record); an Office
// Open XML workbook is a zip archive. The name of a file says nothing: lists are renamed by hand, and a
// file of anything else is refused before any of it beyond the signature is read.

#include <QByteArray>
#include <QString>

namespace vireth {

enum class WorkbookFormat { Xls, Xlsx, Unknown };

// The bytes needed to tell the formats apart.
constexpr int WorkbookSignatureBytes = 8;

bool hasOle2Signature(const QByteArray &head);
bool hasBareBiffSignature(const QByteArray &head);
bool hasZipSignature(const QByteArray &head);

WorkbookFormat workbookFormatOf(const QByteArray &head);

struct SniffResult {
    WorkbookFormat format = WorkbookFormat::Unknown;
    QString error; // why the file is refused (Unknown): cannot be opened, empty, or not a workbook
};
// Reads only the first bytes of path.
SniffResult sniffWorkbookFile(const QString &path);
// The operator's reason for a file whose first bytes match no workbook format.
QString notAWorkbookText(const QByteArray &head);

// The format a file of this name is written in: .xlsx and .xlsm are Office Open XML, everything else .xls.
WorkbookFormat workbookFormatForName(const QString &path);

} // namespace vireth
