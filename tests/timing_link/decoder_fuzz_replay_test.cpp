// The fuzz check of the decoder (fuzz/decoder) over its seeds and a fixed set of generated streams, so
// that plain test runs keep the decoder equal to a byte-at-a-time reading of its rules.

#include "decoder_check.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <random>

TEST(DecoderFuzzReplay, Seeds) {
    const QDir seeds(QStringLiteral(VIRETH_SOURCE_DIR "/fuzz/decoder/seeds"));
    const auto files = seeds.entryInfoList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QFileInfo &info : files) {
        QFile f(info.filePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_EQ(vireth::fuzz::CheckDecoder(reinterpret_cast<const uint8_t *>(bytes.constData()),
                                             static_cast<std::size_t>(bytes.size())),
                  "")
            << info.fileName().toStdString();
    }
}

TEST(DecoderFuzzReplay, GeneratedBoardStreams) {
    // Mostly board characters, some line ends, a little noise: lines of every length get built.
    std::mt19937 random(20261216);
    const std::string board = "0123456789:. ABCLM";
    const std::string special = "\r\r\r\n\x01\x7b\xff";
    const unsigned rarity[] = {4, 30, 200};
    for (int round = 0; round < 3000; ++round) {
        std::string input;
        input += static_cast<char>(random() & 15);
        input += static_cast<char>(random() % 12);
        const int cuts = static_cast<int>(random() % 5);
        for (int c = 0; c < cuts; ++c)
            input += static_cast<char>(random() % 30);
        input += '\xff';
        // Line ends and noise from frequent to rare, so that over-long runs are built too.
        const unsigned every = rarity[round % 3];
        const int length = static_cast<int>(random() % 400);
        for (int i = 0; i < length; ++i)
            input +=
                random() % every == 0 ? special[random() % special.size()] : board[random() % board.size()];
        ASSERT_EQ(vireth::fuzz::CheckDecoder(reinterpret_cast<const uint8_t *>(input.data()), input.size()),
                  "")
            << "round " << round;
    }
}
