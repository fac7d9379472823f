// Damaged input: truncated files and streams, and random corruption of real workbooks, must be refused
// with a reason or read into a workbook that writes back; never a crash (the sanitizer build runs this).

#include "xls_test_support.h"

#include "spreadsheet/xls/ole_container.h"
#include "spreadsheet/xls/xls_reader.h"
#include "spreadsheet/xls/xls_writer.h"

#include <gtest/gtest.h>

#include <random>

using namespace vireth;

namespace {

// A few fixtures covering the container, the shared strings, formulas and old formats.
const char *const Samples[] = {"gen_startlist_xlwt.xls", "sst_flag_switch.xls", "formula_stress.xls",
                               "biff5_cp1251_ru.xls",    "biff4_raw.xls",       "merge_cells.xls"};

// The rule for any damaged input: a refusal carries a reason and file type 8, and a success yields
// a workbook whose written stream can be read again. Only that the second read succeeds is
// checked, not that its content is the same, since damage may have changed the content.
void expectSane(const xls::ReadResult &r, const std::string &what) {
    if (!r.ok) {
        EXPECT_FALSE(r.error.isEmpty()) << what;
        EXPECT_EQ(r.fileType, 8) << what;
        return;
    }
    const std::vector<std::uint8_t> stream = xls::buildWorkbookStream(r.workbook);
    EXPECT_TRUE(xls::readBiffStream(xls::Bytes(stream.data(), stream.size())).ok) << what;
}

xls::Bytes bytesOf(const QByteArray &a) {
    return xls::Bytes(reinterpret_cast<const std::uint8_t *>(a.constData()), std::size_t(a.size()));
}

TEST(XlsDamage, TruncatedFilesAndStreams) {
    for (const char *name : Samples) {
        const QByteArray file =
            xls_test::readAll(xls_test::fixtureDir() + QLatin1Char('/') + QLatin1String(name));
        // A fixture that cannot be read would otherwise pass as a series of empty inputs.
        ASSERT_FALSE(file.isEmpty()) << name;
        const xls::StreamResult s = xls::extractWorkbookStream(file);
        ASSERT_TRUE(s.ok) << name;
        // The cuts run from nothing at step 0 to 39/40 of the size, so the complete file is not
        // among them.
        for (int step = 0; step < 40; ++step) {
            const qsizetype fileCut = file.size() * step / 40;
            expectSane(xls::readWorkbookData(file.left(fileCut)),
                       std::string(name) + " file cut at " + std::to_string(fileCut));
            // The stream is also cut by itself, so the record reader meets truncation that the
            // container code could refuse first. With 4000 bytes, step 1 cuts at 100 + 1 = 101 and
            // step 2 at 200 + 2 = 202.
            const qsizetype streamCut = s.stream.size() * step / 40 + step % 3; // also inside headers
            expectSane(xls::readBiffStream(bytesOf(s.stream.left(streamCut))),
                       std::string(name) + " stream cut at " + std::to_string(streamCut));
        }
    }
}

TEST(XlsDamage, RandomCorruption) {
    // The generator runs on through all samples and rounds, so a failing round comes back only
    // when the test is replayed from its start. Plain remainders are used because the output of
    // mt19937 is fixed by the standard, while that of the library's distributions is not.
    std::mt19937 rng(20240601); // fixed: a failure must be reproducible
    for (const char *name : Samples) {
        const QByteArray file =
            xls_test::readAll(xls_test::fixtureDir() + QLatin1Char('/') + QLatin1String(name));
        const xls::StreamResult s = xls::extractWorkbookStream(file);
        ASSERT_TRUE(s.ok) << name;
        for (int round = 0; round < 60; ++round) {
            // Fresh copies each round keep damage from piling up; the first write detaches them
            // from the originals.
            QByteArray stream = s.stream;
            QByteArray whole = file;
            const int flips = 1 + int(rng() % 16);
            for (int i = 0; i < flips; ++i) {
                // A position can be drawn twice and a byte can get its old value, so flips is an
                // upper limit on the bytes changed. Both arrays must be non-empty for the
                // remainder.
                stream[qsizetype(rng() % std::uint32_t(stream.size()))] = char(rng());
                whole[qsizetype(rng() % std::uint32_t(whole.size()))] = char(rng());
            }
            const std::string what = std::string(name) + " round " + std::to_string(round);
            expectSane(xls::readBiffStream(bytesOf(stream)), what + " (stream)");
            expectSane(xls::readWorkbookData(whole), what + " (file)");
        }
    }
}

TEST(XlsDamage, ForeignAndEmptyFilesAreRefused) {
    // The last case starts with the compound file signature and is longer than the 512-byte
    // header, so it has to be refused for what follows the signature.
    const QByteArray cases[] = {QByteArray(), QByteArray("PK\x03\x04 not a workbook"), QByteArray(4096, '\0'),
                                QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\xFF')};
    for (const QByteArray &c : cases) {
        const xls::ReadResult r = xls::readWorkbookData(c);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.isEmpty());
    }
    const xls::ReadResult missing = xls::readWorkbook(QStringLiteral("/nonexistent/folder/start.xls"));
    EXPECT_FALSE(missing.ok);
    // A file that cannot be opened is reported differently from one with the wrong content.
    EXPECT_TRUE(missing.error.contains(QLatin1String("cannot open")));
}

} // namespace
