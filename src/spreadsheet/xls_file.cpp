/*
 * Reads and writes whole workbook files through plain calls that give back a type code, a bool or
 * bytes; a failure ends in 8 or false, with a non-empty text in *error when the caller passes one,
 * and a success leaves *error as it was.
 */
#include "spreadsheet/xls_file.h"

#include "spreadsheet/workbook.h"
#include "spreadsheet/workbook_file.h"

namespace vireth {

short readWorkbookFile(const QString &path, Workbook &out, QString *error) {
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("No file name given");
        return 8;
    }
    xls::ReadResult r = readWorkbookByContent(path);
    // A result marked ok but carrying type 8 counts as a failure too, so a return of 8 can mean
    // nothing else.
    if (!r.ok || r.fileType == 8) {
        if (error)
            *error = r.error.isEmpty() ? QStringLiteral("The file could not be read") : r.error;
        return 8;
    }
    // A workbook of chart sheets only offers no worksheet to show.
    if (r.workbook.sheetCount() == 0) {
        if (error)
            *error = QStringLiteral("The workbook holds no worksheet");
        return 8;
    }
    // The first write to out: a read that failed above leaves the caller's workbook untouched.
    out = std::move(r.workbook);
    return r.fileType;
}

bool writeWorkbookFile(const QString &path, const Workbook &book, WorkbookFormat format, QString *error) {
    QString message;
    if (!writeWorkbookAs(book, path, format, &message)) {
        if (error)
            *error = message.isEmpty() ? QStringLiteral("The file could not be written") : message;
        return false;
    }
    return true;
}

bool buildWorkbookFileBytes(const QString &path, const Workbook &book, WorkbookFormat format, QByteArray *file,
                            QString *error) {
    // The builder gets a local string, so error may be null here, and a failure without a message
    // still gets the general text.
    QString message;
    if (!buildWorkbookAs(book, path, format, file, &message)) {
        if (error)
            *error = message.isEmpty() ? QStringLiteral("The file could not be written") : message;
        return false;
    }
    return true;
}

} // namespace vireth
