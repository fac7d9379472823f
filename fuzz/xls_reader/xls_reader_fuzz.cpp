// Fuzz target of the workbook reader: any bytes, as a whole file (OLE2 container or bare BIFF stream)
// and as a BIFF stream on its own. Whatever the reader accepts must write and read back.

#include "spreadsheet/xls/xls_reader.h"
#include "spreadsheet/xls/xls_writer.h"

#include <cstdint>
#include <cstdlib>

namespace {

void checkRoundTrip(const vireth::xls::ReadResult &r) {
    if (!r.ok)
        return;
    const std::vector<std::uint8_t> stream = vireth::xls::buildWorkbookStream(r.workbook);
    const vireth::xls::ReadResult back =
        vireth::xls::readBiffStream(vireth::xls::Bytes(stream.data(), stream.size()));
    if (!back.ok)
        std::abort(); // our own output must always be readable
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray file = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    checkRoundTrip(vireth::xls::readWorkbookData(file));
    checkRoundTrip(vireth::xls::readBiffStream(vireth::xls::Bytes(data, size)));
    return 0;
}
