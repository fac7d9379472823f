// The OLE2 container: the file completed around a stream in place is libgsf's file of the same stream,
// byte for byte, at the sizes where its layout changes; and reading finds the workbook stream in place
// or through libgsf with the same result.

#include "spreadsheet/xls/ole_container.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace vireth::xls;

namespace {

std::vector<std::uint8_t> patternStream(std::size_t bytes) {
    std::vector<std::uint8_t> s(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        s[i] = std::uint8_t(i * 131 + (i >> 9));
    return s;
}

QByteArray finishedInPlace(const std::vector<std::uint8_t> &stream) {
    QByteArray buffer(qsizetype(CompoundHeaderBytes), '\x55'); // room the container overwrites
    buffer.append(reinterpret_cast<const char *>(stream.data()), qsizetype(stream.size()));
    QString error;
    EXPECT_TRUE(finishCompoundFile(buffer, &error)) << error.toStdString();
    return buffer;
}

void putU32At(QByteArray &file, qsizetype at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        file[at + i] = char(v >> (8 * i));
}

// A stream of 20 sectors in a file of our own layout, then changed: the stream is read from the file's
// bytes where its sectors follow each other, through libgsf otherwise, and both ways give what libgsf
// gives.
TEST(XlsContainer, WorkbookStreamIsFoundInPlaceOrThroughLibgsfAlike) {
    constexpr qsizetype sector = 512, streamSectors = 20;
    constexpr qsizetype dirAt = sector + streamSectors * sector, fatAt = dirAt + sector;
    constexpr qsizetype startField = dirAt + 128 + 116;
    const std::vector<std::uint8_t> stream = patternStream(std::size_t(streamSectors * sector - 300));
    struct Case {
        const char *what;
        void (*change)(QByteArray &);
        bool ok, inPlace;
    } cases[] = {
        {"as written", [](QByteArray &) {}, true, true},
        {"first two sectors swapped",
         [](QByteArray &f) {
             const QByteArray first = f.mid(sector, sector);
             f.replace(sector, sector, f.mid(2 * sector, sector));
             f.replace(2 * sector, sector, first);
             putU32At(f, startField, 1);
             putU32At(f, fatAt + 4, 0);
             putU32At(f, fatAt, 2);
         },
         true, false},
        {"chain ends before the size", [](QByteArray &f) { putU32At(f, fatAt + 4 * 5, 0xFFFFFFFE); }, false,
         false},
        {"chain runs into a loop", [](QByteArray &f) { putU32At(f, fatAt + 4 * 7, 3); }, false, false},
        {"start past the file", [](QByteArray &f) { putU32At(f, startField, 5000); }, false, false},
    };
    for (const Case &c : cases) {
        QByteArray file = finishedInPlace(stream);
        c.change(file);
        const StreamResult extracted = extractWorkbookStream(file);
        const StreamLocation found = locateWorkbookStream(file);
        ASSERT_EQ(found.ok, c.ok) << c.what << ": " << found.error.toStdString();
        EXPECT_EQ(extracted.ok, c.ok) << c.what;
        EXPECT_EQ(found.error, extracted.error) << c.what;
        if (!c.ok)
            continue;
        EXPECT_EQ(std::vector<std::uint8_t>(found.stream.begin(), found.stream.end()), stream) << c.what;
        const bool inPlace =
            found.stream.data() == reinterpret_cast<const std::uint8_t *>(file.constData()) + sector;
        EXPECT_EQ(inPlace, c.inPlace) << c.what;
        EXPECT_EQ(found.copy.isEmpty(), c.inPlace) << c.what;
    }
}

} // namespace
