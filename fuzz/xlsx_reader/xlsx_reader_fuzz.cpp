// Fuzz target of the .xlsx reader: any bytes as a whole file. Whatever the reader accepts must write as
// .xlsx and read back. Bytes that do not begin as a zip archive are taken as the sheet part of a small
// package instead: there the quick scanner of plain XML must hand over exactly what expat does whenever
// it does not give up, and the reader must take the part (or refuse it) without fault either way.

#include "spreadsheet/xlsx/plain_xml_scanner.h"
#include "spreadsheet/xlsx/xlsx_reader.h"
#include "spreadsheet/xlsx/xlsx_writer.h"
#include "spreadsheet/xlsx/xml_events.h"
#include "spreadsheet/xlsx/zip_package.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace vireth;

// The events as one text, the text between tags joined (readers hand it over in any pieces).
struct EventLog : xlsx::XmlEvents {
    std::string log, pendingText;
    void flush() {
        if (!pendingText.empty())
            log += "T[" + pendingText + "]";
        pendingText.clear();
    }
    void start(std::string_view name, const char **a) override {
        flush();
        log += "<" + std::string(name);
        for (; *a; a += 2)
            log.append(" ").append(a[0]).append("=").append(a[1]);
        log += ">";
    }
    void end(std::string_view name) override {
        flush();
        log += "</" + std::string(name) + ">";
    }
    void text(const char *s, std::size_t n) override { pendingText.append(s, n); }
};

QByteArray packageWithSheet(const QByteArray &sheet) {
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    xlsx::ZipWriter zip;
    zip.add(QStringLiteral("_rels/.rels"),
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"" +
                rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    zip.add(QStringLiteral("xl/workbook.xml"),
            "<workbook xmlns:r=\"" + rel +
                "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    zip.add(QStringLiteral("xl/_rels/workbook.xml.rels"),
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"" +
                rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
    zip.add(QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
    QByteArray out;
    QString error;
    if (!zip.finish(&out, &error))
        std::abort();
    return out;
}

void checkScannerAgainstExpat(const QByteArray &xml, const QByteArray &package) {
    EventLog scanned;
    xlsx::PlainXmlScanner scanner(scanned);
    // Pieces of a few sizes, so that tokens are cut at every kind of place.
    const qsizetype piece = 1 + qsizetype(std::uint8_t(xml.isEmpty() ? 0 : xml.back()) % 64);
    bool plain = true;
    for (qsizetype i = 0; i < xml.size() && plain; i += piece)
        plain = scanner.feed(xml.constData() + i, std::size_t(std::min(piece, xml.size() - i)));
    if (!(plain && scanner.finish()))
        return;
    scanned.flush();
    xlsx::ZipReader zip;
    QString error;
    if (!zip.openMemory(package, &error))
        std::abort();
    EventLog parsed; // cannot start over, so expat reads it
    if (!xlsx::parsePart(zip, QStringLiteral("xl/worksheets/sheet1.xml"), parsed, &error))
        std::abort(); // the scanner took a part that is not well-formed
    parsed.flush();
    if (parsed.log != scanned.log)
        std::abort();
}

void readAndWriteBack(const QByteArray &file) {
    const xls::ReadResult r = xlsx::readWorkbookData(file);
    if (!r.ok)
        return;
    QByteArray written;
    QString error;
    if (!xlsx::buildWorkbookFile(r.workbook, &written, &error) || !xlsx::readWorkbookData(written).ok)
        std::abort(); // our own output must always be readable
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (bytes.startsWith("PK")) {
        readAndWriteBack(bytes);
        return 0;
    }
    const QByteArray package = packageWithSheet(bytes);
    checkScannerAgainstExpat(bytes, package);
    readAndWriteBack(package);
    return 0;
}
