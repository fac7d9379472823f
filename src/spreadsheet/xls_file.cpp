#include "spreadsheet/xls_file.h"

#include "spreadsheet/workbook.h"

namespace vireth {

short readWorkbookFile(const QString &path, Workbook &out, QString *error) {
    Q_UNUSED(out);
    if (error)
        *error = QStringLiteral("No .xls reader is built in: %1").arg(path);
    return 8;
}

bool writeWorkbookFile(const QString &path, const Workbook &book, QString *error) {
    Q_UNUSED(book);
    if (error)
        *error = QStringLiteral("No .xls writer is built in: %1").arg(path);
    return false;
}

} // namespace vireth
