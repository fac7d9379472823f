// Our OLE2 container against libgsf's, the library the program used before: the file written around a
// stream is libgsf's file of the same stream, byte for byte, at every size where the layout changes; and
// reading every fixture, and the same files damaged at random, gives what libgsf gives (refused by both,
// or the same stream by both).
//
// Where the two differ on purpose, the compound file format decides, and none of it is reachable by the
// files here: with sectors of 64 bytes a directory entry is longer than its sector, and libgsf reads its
// second half from whatever follows, past the end of the file for the last sector (we read it only
// where the file has it); libgsf computes mini-stream offsets and the mini-FAT's length in 32 bits, which
// wrap for a mini-stream past 4 GiB (we do not wrap); and of several workbook streams whose names differ
// only in case, the first by libgsf's order of upper-case names is taken, where GLib's and Qt's tables of
// upper case could differ for letters no workbook name holds.

#include "compound_file_builder.h"
#include "xls_test_support.h"

#include "gsf_oracle.h"
#include "spreadsheet/xls/compound_file_reader.h"
#include "spreadsheet/xls/ole_container.h"

#include <gtest/gtest.h>

#include <random>

using namespace vireth;

namespace {

using xls_test::finishedInPlace;
using xls_test::patternStream;

qsizetype firstDifference(const QByteArray &a, const QByteArray &b) {
    qsizetype at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    return at;
}

// Where both readers must agree: refused by both, or the same bytes from both.
std::string disagreement(const QByteArray &file) {
    const gsf_oracle::Stream theirs = gsf_oracle::workbookStream(file);
    const xls::StreamResult ours = xls::extractWorkbookStream(file);
    if (theirs.ok != ours.ok)
        return "libgsf " + std::string(theirs.ok ? "reads" : "refuses") + " (" + theirs.error.toStdString() +
               "), we " + (ours.ok ? "read" : "refuse") + " (" + ours.error.toStdString() + ")";
    if (ours.ok && ours.stream != theirs.bytes)
        return "streams differ (" + std::to_string(ours.stream.size()) + " and " +
               std::to_string(theirs.bytes.size()) + " bytes)";
    // The reader finding the stream in place gives the same bytes as the one that copies it.
    const xls::StreamLocation found = xls::locateWorkbookStream(file);
    if (found.ok != ours.ok ||
        (ours.ok && QByteArray::fromRawData(reinterpret_cast<const char *>(found.stream.data()),
                                            qsizetype(found.stream.size())) != ours.stream))
        return "the stream found in place is not the one extracted";
    return {};
}

// Sizes where the mini-stream's sectors and its mini-FAT fill up (64 and 512 bytes), where the stream
// leaves the mini-stream (4,096), where the allocation table needs one sector more (126/127 sectors),
// where the header's 109 table slots run out and a DIFAT sector starts (13,842/13,843), and where a
// second DIFAT sector starts (29,971).
TEST(XlsContainerVsGsf, WrittenFileIsLibgsfsFileOfTheSameStream) {
    const std::size_t sizes[] = {1,           63,
                                 64,          65,
                                 511,         512,
                                 513,         4095,
                                 4096,        4097,
                                 126 * 512,   126 * 512 + 1,
                                 127 * 512,   13842 * 512 - 3,
                                 13843 * 512, 29971 * 512 - 9};
    for (std::size_t size : sizes) {
        const std::vector<std::uint8_t> stream = patternStream(size);
        QByteArray reference;
        ASSERT_TRUE(gsf_oracle::compoundFile(stream, &reference)) << size;
        const QByteArray ours = finishedInPlace(stream);
        EXPECT_EQ(ours.size(), reference.size()) << size;
        if (ours != reference)
            ADD_FAILURE() << "stream of " << size << " bytes: files differ first at byte "
                          << firstDifference(ours, reference);
        QByteArray built;
        QString error;
        ASSERT_TRUE(xls::buildCompoundFile(stream, &built, &error)) << error.toStdString();
        EXPECT_TRUE(built == ours) << size;
        EXPECT_EQ(disagreement(ours), "") << size;
        const xls::StreamResult back = xls::extractWorkbookStream(ours);
        EXPECT_EQ(std::vector<std::uint8_t>(back.stream.begin(), back.stream.end()), stream) << size;
    }
}

// Files of 4,096-byte sectors (version 4), which other writers make: short and long streams.
TEST(XlsContainerVsGsf, FilesOfLargeSectorsGiveTheirStream) {
    for (std::size_t size : {std::size_t(100), std::size_t(4095), std::size_t(4096), std::size_t(40000),
                             std::size_t(1100 * 4096 + 7)}) {
        const std::vector<std::uint8_t> stream = patternStream(size);
        QByteArray file;
        ASSERT_TRUE(gsf_oracle::compoundFile(stream, &file, 4096)) << size;
        ASSERT_EQ(file[0x1A], 4) << size;
        EXPECT_EQ(disagreement(file), "") << size;
        const xls::StreamResult ours = xls::extractWorkbookStream(file);
        EXPECT_EQ(std::vector<std::uint8_t>(ours.stream.begin(), ours.stream.end()), stream) << size;
    }
}

QStringList containerFixtures() {
    QStringList paths;
    for (const QString &name : xls_test::fixtureNames())
        paths << xls_test::fixtureDir() + QLatin1Char('/') + name;
    const QDir fuzz(xls_test::fixtureDir() + QStringLiteral("/fuzz"));
    for (const QString &name : fuzz.entryList(QDir::Files, QDir::Name))
        paths << fuzz.filePath(name);
    return paths;
}

TEST(XlsContainerVsGsf, EveryFixtureGivesLibgsfsStream) {
    const QStringList paths = containerFixtures();
    ASSERT_GT(paths.size(), 40);
    for (const QString &path : paths) {
        const QByteArray file = xls_test::readAll(path);
        if (file.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
            EXPECT_EQ(disagreement(file), "") << path.toStdString();
        }
    }
}

TEST(XlsContainerVsGsf, DirectoryTreesGiveLibgsfsStream) {
    for (const xls_test::DirectoryCase &c : xls_test::directoryCases()) {
        const QByteArray file = xls_test::compoundFileOf(c.entries);
        EXPECT_EQ(disagreement(file), "") << c.what;
        const gsf_oracle::Stream theirs = gsf_oracle::workbookStream(file);
        EXPECT_EQ(theirs.ok && !theirs.bytes.isEmpty() ? theirs.bytes[0] : '\0', c.found) << c.what;
    }
}

// Positions outside the workbook stream's own bytes: the header, the tables, the directory.
std::vector<qsizetype> structurePositions(const QByteArray &file) {
    const xls::Bytes bytes(reinterpret_cast<const std::uint8_t *>(file.constData()),
                           std::size_t(file.size()));
    const xls::CompoundStream s = xls::findCompoundWorkbookStream(bytes);
    std::vector<bool> inStream(std::size_t(file.size()));
    for (xls::Bytes piece : s.pieces)
        for (std::size_t i = 0; i < piece.size(); ++i)
            inStream[std::size_t(piece.data() - bytes.data()) + i] = true;
    std::vector<qsizetype> out;
    for (qsizetype i = 0; i + 4 <= file.size(); i += 4)
        if (!inStream[std::size_t(i)])
            out.push_back(i);
    return out;
}

void putU32At(QByteArray &file, qsizetype at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        file[at + i] = char(v >> (8 * i));
}

// Containers of several writers (one and two streams, upper-case names, BIFF5, many sheets) and ours
// of a short, a long and a DIFAT-sized stream.
std::vector<std::pair<std::string, QByteArray>> damageSamples() {
    std::vector<std::pair<std::string, QByteArray>> samples;
    for (const char *name : {"gen_startlist_xlwt.xls", "gen_startlist_lo.xls", "gen_startlist_gnumeric.xls",
                             "gen_startlist_gnumeric_dsf.xls", "book_stream_upper.xls", "biff5_quattro.xls",
                             "many_sheets_66.xls", "wps_write.xls", "numbers_minimal.xls"})
        samples.emplace_back(name, xls_test::readAll(xls_test::fixtureDir() + QLatin1Char('/') + name));
    for (std::size_t size : {std::size_t(1000), std::size_t(20 * 512 - 300), std::size_t(13843 * 512)})
        samples.emplace_back("ours of " + std::to_string(size), finishedInPlace(patternStream(size)));
    return samples;
}

// Sector marks, small sector numbers and sizes, and numbers past any table.
const std::uint32_t FieldValues[] = {0,          1,          2,          3,         6,      9,
                                     12,         64,         0x200,      0xFFF,     0x1000, 0x7FFFFFFF,
                                     0xFFFFFFFC, 0xFFFFFFFD, 0xFFFFFFFE, 0xFFFFFFFF};

// Every 4-byte field of the header, the directory and the tables, one at a time, set to each of the
// values above and to its own value plus and minus one. In a large file the FAT's middle is left out:
// its entries are all alike.
TEST(XlsContainerVsGsf, EveryStructureFieldDamagedIsRefusedOrReadAlike) {
    for (const auto &[name, file] : damageSamples()) {
        ASSERT_FALSE(file.isEmpty()) << name;
        ASSERT_EQ(disagreement(file), "") << name;
        std::vector<qsizetype> positions = structurePositions(file);
        if (positions.size() > 2048) {
            // Ours, laid out as header, stream, directory, FAT, DIFAT: the header's fields and first FAT
            // slots, the directory entries' links, start and size, the FAT's last entries, the DIFAT's first
            // slots and its link to a next one.
            const qsizetype dir = positions[128];
            std::vector<qsizetype> chosen;
            for (qsizetype at = 0x2C; at < 0x5C; at += 4)
                chosen.push_back(at);
            for (qsizetype e = dir; e < dir + 256; e += 128)
                for (qsizetype field : {64, 68, 72, 76, 116, 120})
                    chosen.push_back(e + field);
            chosen.insert(chosen.end(), positions.end() - 136, positions.end() - 124);
            chosen.insert(chosen.end(), positions.end() - 4, positions.end());
            positions = chosen;
        }
        int failures = 0;
        for (qsizetype at : positions) {
            const std::uint32_t own =
                xls::u32(xls::Bytes(reinterpret_cast<const std::uint8_t *>(file.constData()),
                                    std::size_t(file.size())),
                         std::size_t(at));
            std::vector<std::uint32_t> values(std::begin(FieldValues), std::end(FieldValues));
            values.push_back(own + 1);
            values.push_back(own - 1);
            QByteArray damaged = file;
            for (std::uint32_t v : values) {
                putU32At(damaged, at, v);
                const std::string d = disagreement(damaged);
                if (!d.empty() && ++failures <= 5)
                    ADD_FAILURE() << name << ": the field at " << at << " set to " << v << ": " << d;
            }
        }
        EXPECT_EQ(failures, 0) << name;
    }
}

// Several changes at once, bytes as well as fields, and files cut short.
TEST(XlsContainerVsGsf, RandomlyDamagedContainersAreRefusedOrReadAlike) {
    std::mt19937 rng(20270102); // fixed: a failure must be reproducible
    for (const auto &[name, file] : damageSamples()) {
        const std::vector<qsizetype> structure = structurePositions(file);
        const int rounds = file.size() > (1 << 20) ? 40 : 400;
        for (int round = 0; round < rounds; ++round) {
            QByteArray damaged = file;
            const int changes = 2 + int(rng() % 3);
            for (int c = 0; c < changes; ++c) {
                // Header fields most often: they steer everything else.
                const qsizetype at = rng() % 3 == 0 ? qsizetype(0x1C + 4 * (rng() % 121))
                                                    : structure[rng() % structure.size()];
                switch (rng() % 3) {
                case 0:
                    putU32At(damaged, at, FieldValues[rng() % std::size(FieldValues)]);
                    break;
                case 1:
                    putU32At(damaged, at, std::uint32_t(rng()));
                    break;
                default:
                    damaged[at + qsizetype(rng() % 4)] = char(rng());
                    break;
                }
            }
            if (rng() % 10 == 0)
                damaged.truncate(qsizetype(rng() % std::uint32_t(damaged.size())));
            const std::string d = disagreement(damaged);
            if (!d.empty())
                ADD_FAILURE() << name << ", round " << round << ": " << d;
        }
    }
}

} // namespace
