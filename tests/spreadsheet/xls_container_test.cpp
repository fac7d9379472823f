// The OLE2 container on its own (libgsf, where it is there, is compared with in
// xls_container_vs_gsf.cpp): the workbook stream is found in place where its sectors follow each other
// and copied otherwise, short streams go to the mini-stream and come back from it, damaged chains and
// directories are refused, and the directory's tree of names is searched as its format says.

#include "compound_file_builder.h"
#include "xls_test_support.h"

#include "spreadsheet/xls/ole_container.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace vireth::xls;

namespace {

using xls_test::finishedInPlace;
using xls_test::patternStream;
using xls_test::putU32;

// A stream of 20 sectors in a file of our own layout, then changed: the stream is read from the file's
// bytes where its sectors follow each other, copied otherwise, and both ways give the same.
TEST(XlsContainer, WorkbookStreamIsFoundInPlaceOrCopiedAlike) {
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
             putU32(f, startField, 1);
             putU32(f, fatAt + 4, 0);
             putU32(f, fatAt, 2);
         },
         true, false},
        {"chain ends before the size", [](QByteArray &f) { putU32(f, fatAt + 4 * 5, 0xFFFFFFFE); }, false,
         false},
        {"chain runs into a loop", [](QByteArray &f) { putU32(f, fatAt + 4 * 7, 3); }, false, false},
        {"start past the file", [](QByteArray &f) { putU32(f, startField, 5000); }, false, false},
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

// A short stream in our layout: header, the mini-stream (the stream in 64-byte sectors), one sector of
// mini-FAT, the directory, the FAT. Changed, it is read or refused.
TEST(XlsContainer, ShortStreamsLiveInTheMiniStream) {
    constexpr qsizetype sector = 512;
    const std::vector<std::uint8_t> stream = patternStream(1000); // 16 mini sectors in 2 sectors
    constexpr qsizetype miniFatAt = sector + 2 * sector, dirAt = miniFatAt + sector;
    struct Case {
        const char *what;
        void (*change)(QByteArray &);
        bool ok;
    } cases[] = {
        {"as written", [](QByteArray &) {}, true},
        {"mini chain runs into a loop", [](QByteArray &f) { putU32(f, miniFatAt + 4 * 9, 2); }, false},
        {"mini chain ends before the size", [](QByteArray &f) { putU32(f, miniFatAt + 4 * 3, 0xFFFFFFFE); },
         false},
        {"mini-stream shorter than the stream's last sector",
         [](QByteArray &f) { putU32(f, dirAt + 120, 960); }, false},
        {"no mini-FAT", [](QByteArray &f) { putU32(f, 0x3C, 0xFFFFFFFE); }, false},
        {"stream as long as the cutoff, so not in the mini-stream",
         [](QByteArray &f) { putU32(f, 0x38, 1000); }, true},
        {"mini-stream's sectors not in the FAT", [](QByteArray &f) { putU32(f, dirAt + 116, 40); }, false},
    };
    for (const Case &c : cases) {
        QByteArray file = finishedInPlace(stream);
        ASSERT_EQ(file.size(), 6 * sector); // header, two sectors of mini-stream, mini-FAT, directory, FAT
        c.change(file);
        const StreamLocation found = locateWorkbookStream(file);
        ASSERT_EQ(found.ok, c.ok) << c.what << ": " << found.error.toStdString();
        if (!c.ok) {
            EXPECT_TRUE(found.error.startsWith(QLatin1String("damaged OLE2 container"))) << c.what;
            continue;
        }
        const std::vector<std::uint8_t> got(found.stream.begin(), found.stream.end());
        if (std::strcmp(c.what, "as written") == 0) {
            EXPECT_EQ(got, stream);
            EXPECT_EQ(found.stream.data(), reinterpret_cast<const std::uint8_t *>(file.constData()) + sector);
        } else {
            // Read from the stream's own sectors, which are the mini-stream's: the same bytes, and what
            // pads the mini-stream after them.
            EXPECT_EQ(std::vector<std::uint8_t>(got.begin(), got.begin() + 1000), stream) << c.what;
        }
    }
}

TEST(XlsContainer, DirectoryTreesAreSearchedForTheWorkbookStream) {
    for (const xls_test::DirectoryCase &c : xls_test::directoryCases()) {
        const StreamResult r = extractWorkbookStream(xls_test::compoundFileOf(c.entries));
        EXPECT_EQ(r.ok ? r.stream.at(0) : '\0', c.found) << c.what << ": " << r.error.toStdString();
        EXPECT_EQ(r.ok, r.error.isEmpty()) << c.what;
    }
}

// A directory whose workbook stream hangs beside the root (libgsf leaked what it read of it).
TEST(XlsContainer, AWorkbookBesideTheRootIsRefusedWithItsReason) {
    const QByteArray file =
        xls_test::readAll(xls_test::fixtureDir() + QStringLiteral("/fuzz/gsf_leaks_on_this_directory.bin"));
    ASSERT_FALSE(file.isEmpty());
    const StreamLocation found = locateWorkbookStream(file);
    EXPECT_FALSE(found.ok);
    EXPECT_EQ(found.error, QStringLiteral("no workbook stream in the OLE2 container"));
}

} // namespace
