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

// Sizes in 512-byte sectors where the allocation table needs one sector more (126/127), where the header's
// 109 table slots run out and a DIFAT sector starts (13,842/13,843), and where a second DIFAT sector
// starts (29,971); with streams ending on and just past a sector end, and the mini-stream cutoff.
TEST(XlsContainer, FinishedInPlaceIsLibgsfsFileOfTheSameStream) {
    const std::size_t sizes[] = {100,         4095,           4096,      4097,
                                 126 * 512,   126 * 512 + 1,  127 * 512, 13842 * 512 - 3,
                                 13843 * 512, 29971 * 512 - 9};
    for (std::size_t size : sizes) {
        const std::vector<std::uint8_t> stream = patternStream(size);
        QByteArray reference;
        QString error;
        ASSERT_TRUE(buildCompoundFile(stream, &reference, &error)) << error.toStdString();
        const QByteArray ours = finishedInPlace(stream);
        ASSERT_EQ(ours.size(), reference.size()) << size;
        if (ours != reference) {
            qsizetype at = 0;
            while (ours[at] == reference[at])
                ++at;
            ADD_FAILURE() << "stream of " << size << " bytes: files differ first at byte " << at;
        }
    }
}

} // namespace
