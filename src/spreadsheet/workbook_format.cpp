/*
 * Tells workbook formats apart by comparing the first eight bytes of a file with known signatures,
 * and separately chooses a format for writing from a file name. sniffWorkbookFile opens the file,
 * reads those bytes and passes them to workbookFormatOf, which asks the three signature tests; a
 * failure on the way ends up as the error text of the result.
 */
#include "spreadsheet/workbook_format.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace vireth {

bool hasOle2Signature(const QByteArray &head) {
    static const char magic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    // Eight is spelled out because sizeof(magic) would count the closing zero as well.
    return head.size() >= 8 && std::memcmp(head.constData(), magic, 8) == 0;
}

bool hasBareBiffSignature(const QByteArray &head) {
    if (head.size() < 8)
        return false;
    const auto *b = reinterpret_cast<const unsigned char *>(head.constData());
    // Both fields are little-endian: 09 08 10 00 gives code 0x0809 and length 16, which passes.
    const unsigned code = b[0] | (b[1] << 8);
    const unsigned len = b[2] | (b[3] << 8);
    return (code == 0x0009 || code == 0x0209 || code == 0x0409 || code == 0x0809) && len >= 4 && len <= 20;
}

bool hasZipSignature(const QByteArray &head) {
    // A local file header, or the end record of an archive without members.
    return head.startsWith(QByteArrayLiteral("PK\x03\x04")) ||
           head.startsWith(QByteArrayLiteral("PK\x05\x06"));
}

WorkbookFormat workbookFormatOf(const QByteArray &head) {
    if (hasOle2Signature(head) || hasBareBiffSignature(head))
        return WorkbookFormat::Xls;
    if (hasZipSignature(head))
        return WorkbookFormat::Xlsx;
    return WorkbookFormat::Unknown;
}

QString notAWorkbookText(const QByteArray &head) {
    return QStringLiteral(
               "not a workbook: neither an Excel 97-2003 file (OLE2 signature or BOF record) nor an "
               "Office Open XML file (zip signature); it starts with %1")
        .arg(QString::fromLatin1(head.left(WorkbookSignatureBytes).toHex(' ')));
}

SniffResult sniffWorkbookFile(const QString &path) {
    SniffResult r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("cannot open %1: %2").arg(path, f.errorString());
        return r;
    }
    const QByteArray head = f.read(WorkbookSignatureBytes);
    if (head.isEmpty()) {
        // read() returns an empty array both on an error and at the end of the file; error() tells
        // them apart.
        r.error = f.error() != QFileDevice::NoError
                      ? QStringLiteral("cannot read %1: %2").arg(path, f.errorString())
                      : QStringLiteral("the file is empty");
        return r;
    }
    r.format = workbookFormatOf(head);
    if (r.format == WorkbookFormat::Unknown)
        r.error = notAWorkbookText(head);
    return r;
}

WorkbookFormat workbookFormatForName(const QString &path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Never Unknown: a name without a suffix, or one like a.xlsx.bak, gives Xls.
    return suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm") ? WorkbookFormat::Xlsx
                                                                              : WorkbookFormat::Xls;
}

} // namespace vireth
