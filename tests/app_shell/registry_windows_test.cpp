// The settings store and the version caption against Windows itself: the registry's own value types and
// the version resource linked into the built program, read back through the Windows API rather than
// through the code under test.
#include "app_shell/Kxtools.h"
#include "app_shell/settings_store.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>

#include <windows.h>

#include <string>

namespace {

// A key of its own for each test, so that neither the program's other tests, which share this registry,
// nor the tests of this file, which ctest runs at the same time, disturb each other.
QString TestRoot() {
    // Valid only while a test runs, since current_test_info() is null otherwise. The suite's name
    // is not part of the key, so two tests of the same name would share it.
    return QStringLiteral("Software\\TORVALO\\ViRethRegistryTest-%1")
        .arg(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
}

// The result is a temporary; its c_str() lasts to the end of the full expression, long enough for
// the call it is passed to.
std::wstring Wide(const QString &s) {
    return s.toStdWString();
}

// Removes the key with everything below it. The result is ignored because the key need not exist
// yet.
void DeleteTestKey() {
    RegDeleteTreeW(HKEY_CURRENT_USER, TestRoot().toStdWString().c_str());
}

// Only the member matching the stored type is filled: number for REG_DWORD, text for REG_SZ. A 0
// or an empty text alone proves nothing, so check exists or type as well.
struct RawValue {
    bool exists = false;
    DWORD type = REG_NONE;
    DWORD number = 0;
    QString text;
};

RawValue Raw(const QString &key, const QString &name) {
    RawValue v;
    wchar_t data[512] = {};
    DWORD size = sizeof data;
    // Any type is accepted and reported as stored. The size counts bytes, not characters; a value
    // larger than the buffer fails the call and looks like a missing one.
    if (RegGetValueW(HKEY_CURRENT_USER, Wide(key).c_str(), Wide(name).c_str(), RRF_RT_ANY | RRF_NOEXPAND,
                     &v.type, data, &size) != ERROR_SUCCESS)
        return v;
    v.exists = true;
    if (v.type == REG_DWORD)
        memcpy(&v.number, data, sizeof v.number);
    if (v.type == REG_SZ)
        v.text = QString::fromWCharArray(data);
    return v;
}

// Creates the key if needed. The size is in bytes and includes the terminating null: "12" takes (2
// + 1) * 2 = 6. A failed ASSERT leaves only this helper, and the calling test goes on.
void PutString(const QString &key, const QString &name, const QString &text) {
    const std::wstring t = Wide(text);
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, Wide(key).c_str(), Wide(name).c_str(), REG_SZ, t.c_str(),
                              DWORD((t.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        TestKey = TestRoot() + QStringLiteral("\\Settings");
        // Also done before the test, as a run that was aborted never reached TearDown and may have
        // left values behind.
        DeleteTestKey();
    }
    void TearDown() override { DeleteTestKey(); }
    QString TestKey;
};

TEST_F(Registry, DefaultsAreWrittenBackAsDwordAndString) {
    // The value is missing at this point, so the read itself has to store the default that Raw
    // finds next.
    EXPECT_EQ(ReadRegistryInteger(TestKey, QStringLiteral("Com Port"), 1), 1);
    const RawValue port = Raw(TestKey, QStringLiteral("Com Port"));
    ASSERT_TRUE(port.exists);
    EXPECT_EQ(port.type, DWORD(REG_DWORD));
    EXPECT_EQ(port.number, 1u);

    EXPECT_EQ(ReadRegistryString(TestKey, QStringLiteral("Language File"), QStringLiteral("C:\\P\\english.lng")),
              QStringLiteral("C:\\P\\english.lng"));
    const RawValue language = Raw(TestKey, QStringLiteral("Language File"));
    ASSERT_TRUE(language.exists);
    EXPECT_EQ(language.type, DWORD(REG_SZ));
    EXPECT_EQ(language.text, QStringLiteral("C:\\P\\english.lng"));
}

TEST_F(Registry, IntegersKeepTheirValueAsThirtyTwoBitNumbers) {
    // The smallest value is written as a subtraction because 2147483648 does not fit an int, even
    // with a minus before it.
    for (const int32_t value : {0, 7, -1, 2147483647, int32_t(-2147483647 - 1)}) {
        SCOPED_TRACE(value);
        WriteRegistryInteger(TestKey, QStringLiteral("Window Top"), value);
        const RawValue raw = Raw(TestKey, QStringLiteral("Window Top"));
        EXPECT_EQ(raw.type, DWORD(REG_DWORD));
        // Negative numbers are stored as their unsigned bit pattern: -1 becomes 4294967295.
        EXPECT_EQ(raw.number, DWORD(uint32_t(value)));
        // The default 99 is not among the values, so a read that fell back to it would be noticed.
        EXPECT_EQ(ReadRegistryInteger(TestKey, QStringLiteral("Window Top"), 99), value);
    }
}

TEST_F(Registry, ANumberStoredAsTextIsReplacedByTheDefault) {
    PutString(TestKey, QStringLiteral("Window Top"), QStringLiteral("12"));
    // The default differs from the stored "12", so a result of 0 shows that the text was not
    // converted.
    EXPECT_EQ(ReadRegistryInteger(TestKey, QStringLiteral("Window Top"), 0), 0);
    const RawValue raw = Raw(TestKey, QStringLiteral("Window Top"));
    EXPECT_EQ(raw.type, DWORD(REG_DWORD));
    EXPECT_EQ(raw.number, 0u);
}

TEST_F(Registry, AnEmptyStoredTextIsReturnedAndAnEmptyDefaultWritesNothing) {
    PutString(TestKey, QStringLiteral("Language File"), QString());
    // A default that is not empty tells a stored empty text from a missing value.
    EXPECT_EQ(ReadRegistryString(TestKey, QStringLiteral("Language File"), QStringLiteral("x.lng")), QString());
    EXPECT_EQ(Raw(TestKey, QStringLiteral("Language File")).text, QString());

    EXPECT_EQ(ReadRegistryString(TestKey, QStringLiteral("Missing"), QString()), QString());
    EXPECT_FALSE(Raw(TestKey, QStringLiteral("Missing")).exists);
}

TEST(DocumentsFolder, IsThePersonalShellFolderWithoutATrailingBackslash) {
    const RawValue personal = Raw(vireth::settings::ShellFoldersKey, vireth::settings::Personal);
    ASSERT_TRUE(personal.exists);
    // One backslash at most is taken off: "D:\Docs\" becomes "D:\Docs".
    QString expected = personal.text;
    if (expected.endsWith(QLatin1Char('\\')))
        expected.chop(1);
    EXPECT_EQ(GetUserDocumentsDir(), expected);
    EXPECT_FALSE(GetUserDocumentsDir().endsWith(QLatin1Char('\\')));
}

TEST(VersionResource, TheProgramCarriesItsFileVersionInTheAustrianTranslation) {
    EXPECT_EQ(vireth::GetFileVersionText(QStringLiteral(VIRETH_PROGRAM)), QStringLiteral("1.5.5.1"));
    // A program without a version resource (this test) has no version text, and no caption suffix.
    int argc = 1;
    // QCoreApplication takes modifiable arguments and keeps a reference to argc, so all three
    // variables must outlive it.
    char name[] = "test";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    EXPECT_EQ(vireth::GetProgramVersion(), QString());
}

} // namespace
