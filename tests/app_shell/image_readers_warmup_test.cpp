// The picture read in the background at start: it reads, the thread ends with its future, and the
// image plugins it loaded serve the window's own thread afterwards.

#include "app_shell/image_readers_warmup.h"
#include "shell_test_support.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

TEST(ImageReadersWarmup, ReadsItsPictureAndLeavesTheReadersToTheWindowsThread) {
    shell_test::App();
    std::future<bool> warm = vireth::WarmImageReadersInBackground();
    ASSERT_TRUE(warm.valid());
    EXPECT_TRUE(warm.get());

    // Every plugin is asked again for a picture read here, now by the thread that loaded none of them.
    QImage made(3, 2, QImage::Format_ARGB32);
    made.fill(Qt::red);
    QByteArray bytes;
    QBuffer out(&bytes);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_TRUE(made.save(&out, "PNG"));
    QImage read;
    ASSERT_TRUE(read.loadFromData(bytes));
    EXPECT_EQ(read.size(), QSize(3, 2));
    EXPECT_EQ(read.pixelColor(2, 1), QColor(Qt::red));
}
