/*
 * Checks how log lines become bytes and how those bytes reach the disk. The first tests stay in
 * memory and compare the output of the line encoder and the Windows-1252 table with literal bytes.
 * Later tests write whole files with WriteLogFile or add lines through LiveLogFile, then read the
 * file back raw, so line ends and encoding are checked on disk too. Tests that touch the disk use
 * a temporary folder of their own, so they share no state and can run in any order.
 */
#include "app_shell/ansi_codepage.h"
#include "app_shell/log_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A file that can't be opened reads as empty, so comparing the result with non-empty bytes also
// proves that the file exists.
QByteArray ReadAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// CR LF follows each line, the last one included: no lines give zero bytes, while one empty line
// gives two.
TEST(LogFileBytes, LinesEndInCrLfAndAreWindows1252WithoutMark) {
    struct Case {
        QStringList lines;
        QByteArray bytes;
    };
    // The euro sign tells Windows-1252 from Latin-1: U+20AC becomes the single byte 0x80, which
    // Latin-1 can't supply. In the last case the symbol U+240D turns back into a real carriage
    // return, so that line ends in CR CR LF.
    const Case cases[] = {
        {{}, QByteArray()},
        {{QString()}, QByteArray("\r\n")},
        {{QStringLiteral("Baudrate set to: 2400"), QStringLiteral("Data receive timeout")},
         QByteArray("Baudrate set to: 2400\r\nData receive timeout\r\n")},
        {{QStringLiteral("Reiter: J\u00fcrgen M\u00fcller \u20ac")},
         QByteArray("Reiter: J\xfcrgen M\xfcller \x80\r\n")},
        {{QStringLiteral("\u0160koda \u2013 \u201cok\u201d")}, QByteArray("\x8akoda \x96 \x93ok\x94\r\n")},
        // No Windows-1252 form: a question mark, never a multi-byte sequence.
        {{QStringLiteral("\u4e2d\u03a9")}, QByteArray("??\r\n")},
        // A display-board line keeps its carriage return, shown on screen as a symbol.
        {{QStringLiteral("A 12  1    12.34 1 \u240D")}, QByteArray("A 12  1    12.34 1 \r\r\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(vireth::LogFileBytes(c.lines), c.bytes);
    }
}

// Windows-1252 leaves a few byte values unassigned. They must still decode to distinct characters
// that the encoder knows, or the round trip would lose them.
TEST(Windows1252, EveryByteDecodesAndEncodesBack) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = vireth::DecodeWindows1252(all);
    ASSERT_EQ(text.size(), 256);
    // 0x80 and 0x9F are the ends of the range where Windows-1252 differs from Latin-1; 0xE9 lies
    // where both agree.
    EXPECT_EQ(text[0x80], QChar(0x20AC));
    EXPECT_EQ(text[0x9F], QChar(0x0178));
    EXPECT_EQ(text[0xE9], QChar(0x00E9));
    EXPECT_EQ(vireth::EncodeWindows1252(text), all);
}

// The second text is shorter (8 bytes against 23), so a write that did not cut the old content off
// would leave a visible tail.
TEST(WriteLogFile, ReplacesTheEarlierFileInsteadOfAppending) {
    QTemporaryDir dir;
    const QString path = vireth::LogFilePath(dir.path(), vireth::ActivityLogFileName);
    ASSERT_TRUE(vireth::WriteLogFile(path, {QStringLiteral("first run"), QStringLiteral("more of it")}));
    ASSERT_TRUE(vireth::WriteLogFile(path, {QStringLiteral("second")}));
    EXPECT_EQ(ReadAll(path), QByteArray("second\r\n"));
}

TEST(WriteLogFile, CreatesAMissingDocumentsFolder) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Documents/TorvaloVirethZIVLog.txt");
    ASSERT_TRUE(vireth::WriteLogFile(path, {QStringLiteral("x")}));
    EXPECT_EQ(ReadAll(path), QByteArray("x\r\n"));
}

TEST(WriteLogFile, AnUnwritableFolderFailsWithAReasonAndKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = vireth::LogFilePath(dir.path(), vireth::ActivityLogFileName);
    ASSERT_TRUE(vireth::WriteLogFile(path, {QStringLiteral("kept")}));
    // Without write permission on the folder no entry can be added or replaced, yet the old file
    // itself stays writable. A writer that truncated it in place would succeed here and lose
    // "kept".
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (QFileInfo(dir.path()).isWritable()) {
        QFile::setPermissions(dir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    }
    QString error;
    EXPECT_FALSE(vireth::WriteLogFile(path, {QStringLiteral("new")}, &error));
    EXPECT_FALSE(error.isEmpty());
    // Restored before the end of the test, because the temporary folder can't delete its content
    // without write permission.
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ReadAll(path), QByteArray("kept\r\n"));
}

TEST(WriteLogFile, APathThatIsAFolderFails) {
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(vireth::WriteLogFile(dir.path(), {QStringLiteral("x")}, &error));
}

// Both files exist beforehand, so starting a run has to put "last run" in place of "two runs ago";
// one earlier run is kept.
TEST(LiveLogFile, EachLineIsOnDiskAsItIsAppendedAndThePreviousRunIsKept) {
    QTemporaryDir dir;
    const QString path = vireth::LogFilePath(dir.path(), vireth::ActivityLogFileName);
    const QString previous = vireth::PreviousLogFilePath(path);
    ASSERT_TRUE(vireth::WriteLogFile(previous, {QStringLiteral("two runs ago")}));
    ASSERT_TRUE(vireth::WriteLogFile(path, {QStringLiteral("last run")}));

    vireth::LiveLogFile log(path);
    ASSERT_TRUE(log.Append(QStringLiteral("Program loaded: \u00e9")));
    // Read while the writer is still alive: nothing waits for a close or a flush.
    EXPECT_EQ(ReadAll(path), QByteArray("Program loaded: \xe9\r\n"));
    ASSERT_TRUE(log.Append(QStringLiteral("A   7  1       2\r")));
    EXPECT_EQ(ReadAll(path), QByteArray("Program loaded: \xe9\r\nA   7  1       2\r\r\n"));
    // Still "last run" after two appends: moving the old file aside happens once per writer, not
    // once per line.
    EXPECT_EQ(ReadAll(previous), QByteArray("last run\r\n"));

    // A second writer on the same path is a new run: it starts anew once, however many lines follow.
    vireth::LiveLogFile next(path);
    ASSERT_TRUE(next.Append(QStringLiteral("one")));
    ASSERT_TRUE(next.Append(QStringLiteral("two")));
    EXPECT_EQ(ReadAll(path), QByteArray("one\r\ntwo\r\n"));
    EXPECT_TRUE(ReadAll(previous).startsWith("Program loaded:"));
}

TEST(LiveLogFile, AFileThatCannotBeMadeFailsOnceWithAReason) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path leads through a plain file, so the missing folder can't be created either.
    vireth::LiveLogFile log(blocker.fileName() + QStringLiteral("/below/") + vireth::ActivityLogFileName);
    EXPECT_FALSE(log.Append(QStringLiteral("x")));
    EXPECT_TRUE(log.Failed());
    EXPECT_FALSE(log.ErrorText().isEmpty());
    EXPECT_FALSE(log.Append(QStringLiteral("y")));
}

// A documents folder on a share or in a synced folder can go and come back under the running program:
// the next line starts a new file that says what is missing, and nothing is taken for a previous run.
TEST(LiveLogFile, AFileGoneFromItsFolderIsStartedAgainWithAGapLine) {
    // Builds the expected bytes of a restarted log: the line that tells of the gap, then the first
    // line written after it.
    const auto gap = [](const char *line) {
        return vireth::LogFileBytes({vireth::GoneLogFileLine, QString::fromLatin1(line)});
    };
    // Each change runs between the lines "before" and "after"; the last case changes nothing and
    // shows that the gap line does not appear without cause.
    const struct {
        const char *name;
        std::function<bool(const QString &folder, const QString &path)> change;
        QByteArray after;
    } cases[] = {
        {"FolderRemovedAndMadeAgain",
         [](const QString &folder, const QString &) {
             return QDir(folder).removeRecursively() && QDir().mkpath(folder);
         },
         gap("after")},
        {"FolderRemoved",
         [](const QString &folder, const QString &) { return QDir(folder).removeRecursively(); },
         gap("after")},
        {"FileReplacedByAnother",
         [](const QString &, const QString &path) {
             // Another file now has the same name. Its content must survive, with the gap line and
             // the new line added behind it.
             return QFile::remove(path) && vireth::WriteLogFile(path, {QStringLiteral("synced copy")});
         },
         "synced copy\r\n" + gap("after")},
        {"NothingHappened", [](const QString &, const QString &) { return true; }, "before\r\nafter\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Documents"));
        const QString path = vireth::LogFilePath(folder, vireth::ActivityLogFileName);
        vireth::LiveLogFile log(path);
        ASSERT_TRUE(log.Append(QStringLiteral("before")));
        ASSERT_TRUE(c.change(folder, path));
        EXPECT_TRUE(log.Append(QStringLiteral("after")));
        EXPECT_EQ(ReadAll(path), c.after);
        EXPECT_FALSE(QFileInfo::exists(vireth::PreviousLogFilePath(path)));
        EXPECT_FALSE(log.Failed());
    }
}

} // namespace
