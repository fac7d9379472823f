/*
 * Checks how settings are read from and written to an INI file below the configuration folder. A
 * read takes the default when a number is missing or unusable and writes it back, so reading can
 * change the file; an empty text default is the exception. Writes that change nothing leave the
 * file untouched, and a batch holds its changes until the outermost one ends. The tests write
 * through the program's own functions or plant raw text with Store, then look at the result
 * through Stored or, where the file's identity matters, directly on disk.
 */
#include "shell_test_support.h"

#include <QDateTime>

#include <sys/stat.h>

namespace key = vireth::settings;

namespace {

class SettingsStore : public shell_test::Isolated {};

TEST_F(SettingsStore, MissingIntegerReturnsDefaultAndWritesItBack) {
    EXPECT_EQ(ReadRegistryInteger(key::Key, key::FontSizeOfHeader, 16), 16);
    EXPECT_EQ(Stored().value(key::FontSizeOfHeader), QStringLiteral("16"));
    // Read again with another default: the stored value wins now.
    EXPECT_EQ(ReadRegistryInteger(key::Key, key::FontSizeOfHeader, 30), 16);
}

// Unusable text is not merely skipped: the default replaces it in the file. The limits are those
// of a signed 32-bit number, so 2147483647 is kept while 4294967296 becomes 0 instead of being cut
// down to its low bits.
TEST_F(SettingsStore, UnusableIntegersAreReplacedByTheDefault) {
    struct Case {
        const char *stored;
        int32_t expected;
    };
    const Case cases[] = {
        {"abc", 0},         // a text where a number belongs
        {"", 0},            // empty
        {"12abc", 0},       // not wholly a number
        {"4294967296", 0},  // beyond 32 bits
        {"-2147483649", 0}, // below 32 bits
        {"42", 42},         // a number is taken
        {"-1", -1},         // negative numbers are numbers
        {"2147483647", 2147483647},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        Store(key::WindowTop, QString::fromLatin1(c.stored));
        EXPECT_EQ(ReadRegistryInteger(key::Key, key::WindowTop, 0), c.expected);
        // The file must hold the number that was returned, so the next read finds a usable value.
        EXPECT_EQ(Stored().value(key::WindowTop), QString::number(c.expected));
    }
}

TEST_F(SettingsStore, StringReadsKeepEmptyValuesAndNeverWriteAnEmptyDefault) {
    EXPECT_EQ(ReadRegistryString(key::Key, key::LanguageFile, QString()), QString());
    // The read above had nothing to write back, so not even the file was created.
    EXPECT_FALSE(QFile::exists(SettingsFile())) << "an empty default is not written";

    EXPECT_EQ(ReadRegistryString(key::Key, key::LanguageFile, QStringLiteral("/x/english.lng")),
              QStringLiteral("/x/english.lng"));
    EXPECT_EQ(Stored().value(key::LanguageFile), QStringLiteral("/x/english.lng"));

    // Writing an empty text does create the entry, and from then on the default offered by a read
    // no longer applies.
    WriteRegistryString(key::Key, key::LanguageFile, QString());
    EXPECT_EQ(ReadRegistryString(key::Key, key::LanguageFile, QStringLiteral("/x/english.lng")), QString())
        << "an existing empty text is a value, not a missing one";
    EXPECT_EQ(Stored().value(key::LanguageFile), QString());
}

TEST_F(SettingsStore, TextsAndNumbersSurviveTheRoundTrip) {
    // Backslash, comma, semicolon, brackets and equals sign can all carry meaning in an INI file,
    // so the path comes back intact only if writing and reading escape them alike.
    const QString path = QStringLiteral("C:\\Programme\\Vireth\\deutsch, neu;[1]=x.lng");
    WriteRegistryString(key::Key, key::LanguageFile, path);
    WriteRegistryInteger(key::Key, key::Baud, -1);
    WriteRegistryInteger(key::Key, key::PresettingValueName(-1, QStringLiteral("Time")), 14);
    EXPECT_EQ(ReadRegistryString(key::Key, key::LanguageFile, QString()), path);
    EXPECT_EQ(ReadRegistryInteger(key::Key, key::Baud, 0), -1);
    // The name is spelled out here, so the read also confirms the form that PresettingValueName
    // built for the write.
    EXPECT_EQ(ReadRegistryInteger(key::Key, QStringLiteral("Presettings-1Time"), 0), 14);
}

TEST_F(SettingsStore, TheStoreFollowsTheConfigurationFolderOfTheMoment) {
    WriteRegistryInteger(key::Key, key::ComPort, 3);
    EXPECT_EQ(key::StoreFilePath(key::Key), SettingsFile());
    QTemporaryDir other;
    // The folder changes while the process runs. The next read must look in the new place, find
    // nothing there, return its default 1 and write that to a new file, while the 3 in the first
    // folder stays.
    setenv("XDG_CONFIG_HOME", qPrintable(other.path()), 1);
    EXPECT_EQ(ReadRegistryInteger(key::Key, key::ComPort, 1), 1);
    EXPECT_TRUE(QFile::exists(other.path() + QStringLiteral("/TORVALO/Vireth.conf")));
    EXPECT_EQ(Stored().value(key::ComPort), QStringLiteral("3"));
}

TEST_F(SettingsStore, DocumentsFolderComesWithoutTrailingSeparator) {
    setenv("XDG_DOCUMENTS_DIR", qPrintable(DocumentsDir() + QStringLiteral("/")), 1);
    EXPECT_EQ(GetUserDocumentsDir(), DocumentsDir());
    setenv("XDG_DOCUMENTS_DIR", qPrintable(DocumentsDir()), 1);
    EXPECT_EQ(GetUserDocumentsDir(), DocumentsDir());
    EXPECT_FALSE(QFile::exists(SettingsFile())) << "finding the folder writes no setting";
}

// The file as it lies on disk (not through Qt's shared in-process copy), and which file it is: a write
// of the store replaces the file, so a new identity means it was written.
struct OnDisk {
    QByteArray bytes;
    QByteArray identity;
    // Equal only if both content and identity match, so a rewrite with the same bytes still counts
    // as a difference.
    bool operator==(const OnDisk &) const = default;
};
// A file that cannot be opened or queried leaves the members empty.
OnDisk ReadOnDisk(const QString &path) {
    OnDisk d;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        d.bytes = f.readAll();
        d.identity = f.fileTime(QFileDevice::FileModificationTime).toString(Qt::ISODateWithMs).toUtf8();
    }
    struct stat st {};
    // The inode number is added because two writes within the same millisecond would carry the
    // same modification time.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        d.identity += ' ' + QByteArray::number(qulonglong(st.st_ino));
    return d;
}

TEST_F(SettingsStore, WritingTheValueAlreadyStoredLeavesTheFileAlone) {
    WriteRegistryInteger(key::Key, key::Baud, 2);
    WriteRegistryString(key::Key, key::LanguageFile, QStringLiteral("/x/deutsch.lng"));
    const OnDisk before = ReadOnDisk(SettingsFile());
    WriteRegistryInteger(key::Key, key::Baud, 2);
    WriteRegistryString(key::Key, key::LanguageFile, QStringLiteral("/x/deutsch.lng"));
    EXPECT_EQ(ReadOnDisk(SettingsFile()), before);

    // A number stored as a text of another form, or a text where a number belongs, is rewritten.
    Store(key::Baud, QStringLiteral("02"));
    // "02" has the value 2 but not its text, so the comparison with what is stored has to be made
    // on the text.
    WriteRegistryInteger(key::Key, key::Baud, 2);
    EXPECT_EQ(Stored().value(key::Baud), QStringLiteral("2"));
    WriteRegistryInteger(key::Key, key::Baud, 3);
    EXPECT_EQ(Stored().value(key::Baud), QStringLiteral("3"));
}

TEST_F(SettingsStore, ABatchReadsOnceAndWritesItsChangesWhenItEnds) {
    WriteRegistryInteger(key::Key, key::Baud, 1);
    // At this point the file holds Baud=1 and no font size.
    const OnDisk before = ReadOnDisk(SettingsFile());
    {
        // The object's lifetime is the batch: its destructor ends it, so the braces decide when
        // the file is written.
        const key::Batch outer;
        // The default is written back as in any read, but this write too waits for the end of the
        // batch.
        EXPECT_EQ(ReadRegistryInteger(key::Key, key::FontSizeOfHeader, 16), 16);
        {
            const key::Batch inner;
            WriteRegistryInteger(key::Key, key::Baud, 3);
        }
        // The inner batch has ended by now, yet the 3 exists only in memory; ending a nested batch
        // does not write.
        EXPECT_EQ(ReadRegistryInteger(key::Key, key::Baud, 0), 3) << "the batch reads its own writes";
        EXPECT_EQ(ReadOnDisk(SettingsFile()), before) << "nothing reaches the disk before the outer end";
    }
    const QByteArray after = ReadOnDisk(SettingsFile()).bytes;
    EXPECT_TRUE(after.contains("Baud=3")) << after.constData();
    // QSettings writes spaces in key names as %20, which shows only in the raw bytes.
    EXPECT_TRUE(after.contains("Font%20Size%20of%20Header=16")) << after.constData();

    // A batch that changes nothing writes nothing.
    const OnDisk settled = ReadOnDisk(SettingsFile());
    {
        const key::Batch batch;
        EXPECT_EQ(ReadRegistryInteger(key::Key, key::Baud, 0), 3);
        // Equal to the stored value, so the batch has no change to write when it ends.
        WriteRegistryInteger(key::Key, key::Baud, 3);
    }
    EXPECT_EQ(ReadOnDisk(SettingsFile()), settled);
}

TEST_F(SettingsStore, PresettingNamesCarryTheIndexWithoutSeparator) {
    EXPECT_EQ(key::PresettingValueName(3, QStringLiteral("Startnumber")),
              QStringLiteral("Presettings3Startnumber"));
    // A negative index keeps its sign: -1 is the index of a combo box with nothing selected.
    EXPECT_EQ(key::PresettingValueName(-1, QStringLiteral("State")), QStringLiteral("Presettings-1State"));
}

} // namespace
