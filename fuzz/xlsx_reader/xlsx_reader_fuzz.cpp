// Fuzz target of the .xlsx reader: any bytes as a whole file. Whatever the reader accepts must write as
// .xlsx and read back.

#include "spreadsheet/xlsx/xlsx_reader.h"
#include "spreadsheet/xlsx/xlsx_writer.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray file = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const vireth::xls::ReadResult r = vireth::xlsx::readWorkbookData(file);
    if (!r.ok)
        return 0;
    QByteArray written;
    QString error;
    if (!vireth::xlsx::buildWorkbookFile(r.workbook, &written, &error) ||
        !vireth::xlsx::readWorkbookData(written).ok)
        std::abort(); // our own output must always be readable
    return 0;
}
