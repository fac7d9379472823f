// Replays the reader's fuzz entry point over the shared fixtures and over the fuzz target's seeds (past
// crashers among them, and the damaged files the fuzzer found libgsf failing on), so that plain and
// sanitizer builds check them on every run.

#include "xls_test_support.h"

// The fuzz target's own source: the replay runs exactly what the fuzzer runs.
#include "../../fuzz/xls_reader/xls_reader_fuzz.cpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

QStringList replayFiles() {
    QStringList files;
    for (const QString &name : xls_test::fixtureNames())
        files.push_back(xls_test::fixtureDir() + QLatin1Char('/') + name);
    for (const char *folder :
         {VIRETH_SOURCE_DIR "/fuzz/xls_reader/seeds", VIRETH_SHARED_DIR "/fixtures/xls/fuzz"}) {
        const QDir seeds(QString::fromUtf8(folder));
        for (const QString &name : seeds.entryList(QDir::Files))
            files.push_back(seeds.filePath(name));
    }
    return files;
}

TEST(XlsFuzzReplay, EveryInputRunsThroughTheFuzzEntryPoint) {
    const QStringList files = replayFiles();
    ASSERT_FALSE(files.isEmpty());
    for (const QString &path : files) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray bytes = xls_test::readAll(path);
        ASSERT_FALSE(bytes.isEmpty());
        // In a block of exactly its size, as the fuzzer hands it over: a read one byte past the end is
        // then past the block, where the address sanitizer sees it (a QByteArray has room behind it).
        const std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
        // Aborts (and so fails the test program) when the reader accepts what it cannot write back.
        EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
    }
}

} // namespace
