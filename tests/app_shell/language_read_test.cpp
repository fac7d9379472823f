// Reading and splitting language files: byte-order marks, the ANSI code page, NUL, line ends, and files
// that cannot be read.

#include "app_shell/language_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vireth;

namespace {

// Takes numbers rather than a string literal so that zero bytes survive: a QByteArray made from a
// plain literal ends at its first NUL, which would cut the UTF-16 inputs short. The unsigned
// element type lets values such as 0xEF stand in the braces without a narrowing error; the cast to
// char keeps the bit pattern.
QByteArray bytes(std::initializer_list<unsigned char> list) {
    QByteArray b;
    for (unsigned char c : list) {
        b.append(static_cast<char>(c));
    }
    return b;
}

struct DecodeCase {
    const char *name;
    QByteArray input;
    QString expected;
};
// GoogleTest finds this overload through the argument's namespace and uses it when it prints a
// parameter, so a case shows up by its name instead of as a dump of its members.
void PrintTo(const DecodeCase &c, std::ostream *os) {
    *os << c.name;
}

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

// QString compares a null string equal to an empty one, so a case that expects QString() passes
// for either result.
TEST_P(DecodeTest, DecodesAsTheMarkSays) {
    EXPECT_EQ(DecodeTextFile(GetParam().input), GetParam().expected);
}

// "Zeit ä €" in each encoding, with and without its mark.
const QString Sample = QStringLiteral("Zeit \u00E4 \u20AC");

// The sample's euro sign, U+20AC, shows the differences: E2 82 AC in UTF-8, AC 20 in little-endian
// UTF-16, 20 AC in big-endian and the single byte 80 in Windows-1252. The lambda at the end turns
// each case name into part of the test name, so names must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Encodings, DecodeTest,
    testing::Values(
        DecodeCase{"Utf8WithMark",
                   bytes({0xEF, 0xBB, 0xBF, 'Z', 'e', 'i', 't', ' ', 0xC3, 0xA4, ' ', 0xE2, 0x82, 0xAC}),
                   Sample},
        DecodeCase{"Utf16LeWithMark",
                   bytes({0xFF, 0xFE, 'Z', 0, 'e', 0, 'i', 0, 't', 0, ' ', 0, 0xE4, 0, ' ', 0, 0xAC, 0x20}),
                   Sample},
        DecodeCase{"Utf16BeWithMark",
                   bytes({0xFE, 0xFF, 0, 'Z', 0, 'e', 0, 'i', 0, 't', 0, ' ', 0, 0xE4, 0, ' ', 0x20, 0xAC}),
                   Sample},
        // Without a mark the bytes are Windows-1252, also when they would be valid UTF-8.
        DecodeCase{"AnsiWithoutMark", bytes({'Z', 'e', 'i', 't', ' ', 0xE4, ' ', 0x80}), Sample},
        DecodeCase{"Utf8BytesWithoutMarkAreAnsi", bytes({0xC3, 0xA4}), QStringLiteral("\u00C3\u00A4")},
        DecodeCase{"AnsiTypographicRange", bytes({0x84, 0x93, 0x94, 0x96, 0x9C, 0x8A}),
                   QStringLiteral("\u201E\u201C\u201D\u2013\u0153\u0160")},
        DecodeCase{"AnsiUnassignedBytesStayControls", bytes({0x81, 0x8D, 0x8F, 0x90, 0x9D}),
                   QStringLiteral("\u0081\u008D\u008F\u0090\u009D")},
        // FF FE is tested first, so a UTF-32 LE mark reads as UTF-16 LE followed by a NUL: nothing.
        DecodeCase{"Utf32LeMarkIsUtf16LeThenNul", bytes({0xFF, 0xFE, 0, 0, 'A', 0, 0, 0}), QString()},
        DecodeCase{"MarkOnlyIsEmpty", bytes({0xEF, 0xBB, 0xBF}), QString()},
        DecodeCase{"EmptyFile", QByteArray(), QString()},
        // The mark is a mark only at the very start.
        DecodeCase{"Utf8MarkInsideIsAnsi", bytes({'a', 0xEF, 0xBB, 0xBF}),
                   QStringLiteral("a\u00EF\u00BB\u00BF")},
        DecodeCase{"NulEndsAnsiText", bytes({'a', '\r', '\n', 'b', 0, 'c', '\n'}), QStringLiteral("a\r\nb")},
        DecodeCase{"NulEndsUtf8Text", bytes({0xEF, 0xBB, 0xBF, 'a', 0, 'b'}), QStringLiteral("a")},
        DecodeCase{"NulEndsUtf16Text", bytes({0xFF, 0xFE, 'a', 0, 0, 0, 'b', 0}), QStringLiteral("a")},
        // A NUL byte inside a UTF-16 character is not a NUL character.
        DecodeCase{"ZeroByteInsideUtf16CharacterIsNotNul", bytes({0xFE, 0xFF, 0x01, 0x00, 0, 'b'}),
                   QStringLiteral("\u0100b")},
        DecodeCase{"OddUtf16TailDropped", bytes({0xFF, 0xFE, 'a', 0, 'b'}), QStringLiteral("a")}),
    [](const auto &info) { return std::string(info.param.name); });

// The expected lines carry no line-end characters, and an end at the very end of the text opens no
// further line.
struct SplitCase {
    const char *name;
    QString text;
    QStringList lines;
};
void PrintTo(const SplitCase &c, std::ostream *os) {
    *os << c.name;
}

class SplitTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, SplitsAtEveryKindOfLineEnd) {
    EXPECT_EQ(SplitTextLines(GetParam().text), GetParam().lines);
}

// "a\n\n\r\n\rb" shows the counting: LF ends "a", the next LF, the CR LF pair and the lone CR each
// end an empty line, and "b" is left, which makes five entries. Empty text gives no line at all,
// while a lone "\n" gives one empty line.
INSTANTIATE_TEST_SUITE_P(LineEnds, SplitTest,
                         testing::Values(SplitCase{"Empty", "", {}},
                                         SplitCase{"LastLineWithoutEnd", "a", {"a"}},
                                         SplitCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
                                         SplitCase{"Lf", "a\nb\n", {"a", "b"}},
                                         SplitCase{"Cr", "a\rb\r", {"a", "b"}},
                                         SplitCase{"Mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
                                         SplitCase{"LoneLineEnd", "\n", {""}},
                                         SplitCase{"EmptyLinesKept", "a\n\n\r\n\rb", {"a", "", "", "", "b"}},
                                         // LF then CR is two line ends, not one.
                                         SplitCase{"LfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
                                         SplitCase{"BlanksKept", " a \r\n\t", {" a ", "\t"}},
                                         SplitCase{"TrailingEmptyLineBeforeLastEnd", "a\r\n\r\n", {"a", ""}}),
                         [](const auto &info) { return std::string(info.param.name); });

class ReadTextFileTest : public testing::Test {
protected:
    // Returning destroys the QFile, which flushes and closes it, so the content is on disk before
    // the caller reads the path. The check is an EXPECT because a fatal ASSERT cannot be used in a
    // function that returns a value.
    QString write(const QString &name, const QByteArray &content) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    // GoogleTest builds a new fixture for each test, so each gets its own folder, deleted with its
    // files when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(ReadTextFileTest, ReadsAndDecodesTheWholeFile) {
    const QString path = write("de.lng", bytes({0xEF, 0xBB, 0xBF, 'S', 't', 'a', 'r', 't', 'n', 'r',
                                                '.',  '\r', '\n', 'P', 'f', 'e', 'r', 'd', ':', ' '}));
    // The mark is gone from the result, but the CR LF and the blank after the colon stay: reading
    // neither splits nor trims.
    EXPECT_EQ(ReadTextFile(path), QStringLiteral("Startnr.\r\nPferd: "));
}

TEST_F(ReadTextFileTest, RaisesForWhatCannotBeRead) {
    EXPECT_THROW(ReadTextFile(dir.filePath("missing.lng")), LanguageFileError);
    // A directory exists but has no text to read, so it must raise the same error as a missing
    // file.
    EXPECT_THROW(ReadTextFile(dir.path()), LanguageFileError);

    const QString locked = write("locked.lng", "text\n");
    // An empty permission set takes read access from the owner too.
    QFile::setPermissions(locked, QFileDevice::Permissions{});
    // Tries a plain open first: where it succeeds despite the permissions, the file is not
    // unreadable for this process and the expectation would fail.
    if (QFile f(locked); !f.open(QIODevice::ReadOnly)) { // root reads everything
        EXPECT_THROW(ReadTextFile(locked), LanguageFileError);
    }
}

TEST_F(ReadTextFileTest, RefusesFilesFarLargerThanALanguageFile) {
    // The limit itself is still accepted. Each 'a' without a mark decodes to one character, so the
    // text length can be compared directly with the byte count.
    const QString limit = write("limit.lng", QByteArray(LanguageFileMaxBytes, 'a'));
    EXPECT_EQ(ReadTextFile(limit).size(), LanguageFileMaxBytes);
    // One byte over the limit is enough to be refused.
    const QString huge = write("huge.lng", QByteArray(LanguageFileMaxBytes + 1, 'a'));
    EXPECT_THROW(ReadTextFile(huge), LanguageFileError);
}

} // namespace
