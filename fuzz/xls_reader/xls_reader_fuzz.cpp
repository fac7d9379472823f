// Fuzz target of the workbook reader: any bytes, as a whole file (OLE2 container or bare BIFF stream)
// and as a BIFF stream on its own. Whatever the reader accepts must write and read back. Where libgsf is
// there (Linux), our OLE2 container must also agree with libgsf's on every compound file: both refuse
// it, or both give the same workbook stream.

#include "spreadsheet/xls/xls_reader.h"
#include "spreadsheet/xls/xls_writer.h"

#ifdef VIRETH_COMPARE_WITH_GSF
#include "gsf_oracle.h"
#include "spreadsheet/workbook_format.h"
#include "spreadsheet/xls/ole_container.h"
#endif

#include <cstdint>
#include <cstdlib>

namespace {

#ifdef VIRETH_COMPARE_WITH_GSF
// Sectors of 64 bytes are left out: a directory entry (128 bytes) is then longer than its sector, and
// libgsf reads the entry's second half from whatever follows the sector, past the end of the file for the
// last one; we read it only where the file has it.
void compareWithGsf(const QByteArray &file) {
    if (!vireth::hasOle2Signature(file) || (file.size() >= 0x20 && file[0x1E] == 6 && file[0x1F] == 0))
        return;
    const vireth::gsf_oracle::Stream theirs = vireth::gsf_oracle::workbookStream(file);
    const vireth::xls::StreamResult ours = vireth::xls::extractWorkbookStream(file);
    if (theirs.ok != ours.ok || (ours.ok && theirs.bytes != ours.stream))
        std::abort();
}
#endif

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
#ifdef VIRETH_COMPARE_WITH_GSF
    compareWithGsf(file);
#endif
    checkRoundTrip(vireth::xls::readWorkbookData(file));
    checkRoundTrip(vireth::xls::readBiffStream(vireth::xls::Bytes(data, size)));
    return 0;
}
