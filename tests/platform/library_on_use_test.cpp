// A library loaded on first use: found by the name the system loads it by, its functions by their names,
// and a library or a function that is not there told with its name, never a crash.

#include "platform/library_on_use.h"

#include <gtest/gtest.h>

namespace vireth {
namespace {

TEST(LibraryOnUse, LoadsOnFirstUseAndGivesItsFunctionsByName) {
    LibraryOnUse library(QStringLiteral(VIRETH_TEST_LIBRARY));
    EXPECT_EQ(library.Function("zip_libzip_version"), nullptr) << "nothing before it is loaded";
    QString error;
    ASSERT_TRUE(library.Load(&error)) << qPrintable(error);
    const char *(*version)() = nullptr;
    ASSERT_TRUE(library.Resolve(version, "zip_libzip_version", &error)) << qPrintable(error);
    const QString text = QString::fromLatin1(version());
    EXPECT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.at(0).isDigit()) << qPrintable(text);

    int (*missing)(int) = nullptr;
    EXPECT_FALSE(library.Resolve(missing, "vireth_no_such_function", &error));
    EXPECT_EQ(missing, nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("vireth_no_such_function"))) << qPrintable(error);
    EXPECT_TRUE(error.contains(QStringLiteral(VIRETH_TEST_LIBRARY))) << qPrintable(error);
}

TEST(LibraryOnUse, ALibraryThatIsNotThereFailsWithTheReasonEveryTime) {
    LibraryOnUse library(QStringLiteral("libvireth-not-there.so.7"));
    QString first, second;
    EXPECT_FALSE(library.Load(&first));
    EXPECT_TRUE(first.contains(QStringLiteral("libvireth-not-there"))) << qPrintable(first);
    EXPECT_FALSE(library.Load(&second));
    EXPECT_EQ(second, first);
    void (*function)() = nullptr;
    EXPECT_FALSE(library.Resolve(function, "anything", &second));
}

} // namespace
} // namespace vireth
