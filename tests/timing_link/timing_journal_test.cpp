// The journal of the timing port: its text form, reading it back (whole, cut off, damaged) and the writer.

#include "support_pty.h"

#include "timing_link/timing_journal.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace vireth;

namespace {

QTime at(int h, int m, int s, int ms = 0) {
    return QTime(h, m, s, ms);
}

// Gives 256 bytes, 0x00 to 0xff in order, so that a chunk holds NUL, both line ends, the backslash
// and the values above 126.
QByteArray allByteValues() {
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(static_cast<char>(i));
    return bytes;
}

// A file that cannot be opened reads as empty, so a missing journal shows up in the comparisons
// and not as an error here.
QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps what the file holds and creates it if it is missing. The tests use it to imitate a record
// cut off by a power cut and to put a plain file where a folder is expected.
bool appendFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(bytes) == bytes.size();
}

// A record ends after a line end in the data, and CR LF counts as one: "a\b", CR LF, "c", LF, "d"
// gives three records, the last without any line end. A backslash in the data is written as \x5c,
// so a backslash in the text can only start an escape.
TEST(JournalFormat, BoardLinesReadByEyeOneRecordEach) {
    const QByteArray text =
        FormatJournalRecords(at(14, 2, 17, 305), "A 17       .00:00:04.100  \r 17C    00:00:45.120 4\r");
    // The first space after the time is the separator. In the second record the space that follows
    // it belongs to the data, which starts with " 17C".
    EXPECT_EQ(text, "14:02:17.305 A 17       .00:00:04.100  \\x0d\n"
                    "14:02:17.305  17C    00:00:45.120 4\\x0d\n");
    EXPECT_EQ(FormatJournalRecords(at(0, 0, 0), "a\\b\r\nc\nd"),
              "00:00:00.000 a\\x5cb\\x0d\\x0a\n00:00:00.000 c\\x0a\n00:00:00.000 d\n");
}

struct RoundTripCase {
    const char *name;
    QList<QByteArray> chunks;
};

// GoogleTest finds this by the type of its argument and prints the case's name when a test fails,
// instead of the object's raw bytes.
void PrintTo(const RoundTripCase &c, std::ostream *os) {
    *os << c.name;
}

class JournalRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(JournalRoundTrip, BytesComeBackExactly) {
    // JournalHeaderStart is only the beginning of the header line; the rest of that line is free
    // text.
    QByteArray text = QByteArray(JournalHeaderStart) + " test\n";
    QByteArray sent;
    int ms = 0;
    for (const QByteArray &chunk : GetParam().chunks) {
        // Each chunk gets its own time, 7 ms after the one before: 7, 14, 21 and so on. A chunk
        // stands for one read from the port.
        text += FormatJournalRecords(QTime::fromMSecsSinceStartOfDay(ms += 7), chunk);
        sent += chunk;
    }
    // The journal has to stay plain ASCII whatever arrives. Where char is signed, bytes from 0x80
    // up are negative, so the test c >= 32 catches them too.
    for (const char c : std::as_const(text))
        ASSERT_TRUE((c >= 32 && c <= 126) || c == '\n') << "raw byte " << int(c) << " in the text";
    ASSERT_TRUE(IsJournal(text));
    const JournalContents contents = ReadJournal(text);
    EXPECT_EQ(JournalBytes(contents), sent);
    EXPECT_FALSE(contents.truncated);
    EXPECT_EQ(contents.damagedLines, 0);
}

// The cases aim at the borders between chunks: a time split over three reads, a CR and its LF in
// separate reads, and a backslash followed by "x0d" in the next read, which must not come back as
// a CR. The last argument turns the case names into test names, so they must be unique and hold
// only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Chunks, JournalRoundTrip,
    testing::Values(RoundTripCase{"EveryByteValue", {allByteValues(), allByteValues()}},
                    RoundTripCase{"LineSplitAcrossReads", {"A 1", "7    .00:0", "0:04.100  \r"}},
                    RoundTripCase{"CrWithoutLfAndLfAlone", {"\r\r\n\n", "\r", "\n", "x\r\n\r"}},
                    RoundTripCase{"BackslashesAndEscapeLookalikes", {"\\x41\\", "\\", "x0d"}},
                    RoundTripCase{"TrailingSpaces", {"  17C  ", "   "}}),
    [](const testing::TestParamInfo<RoundTripCase> &info) { return std::string(info.param.name); });

// A power cut can end the file anywhere; whatever is read must be what was received, in order.
TEST(JournalRead, FileCutAnywhereGivesAPrefixOfWhatWasReceived) {
    const QByteArray received = "A 17       .00:00:04.100  \r\\\x01 17C    00:00:45.120 4\r\n";
    QByteArray text = QByteArray(JournalHeaderStart) + "\n";
    // The first 20 bytes end in the middle of a time, after "00:00:04", and the second call goes
    // on with ".100". So the text also holds a record without a line end of its own.
    text += FormatJournalRecords(at(10, 0, 0), received.left(20));
    text += FormatJournalRecords(at(10, 0, 1), received.mid(20));
    // Runs from 0 to size() inclusive, so the empty file and the complete one are tested as well.
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
        const JournalContents contents = ReadJournal(text.left(cut));
        const QByteArray bytes = JournalBytes(contents);
        EXPECT_TRUE(received.startsWith(bytes)) << "cut at " << cut << ": " << bytes.toStdString();
        // A time stamp or an escape that stops at the end of the file counts as cut off, not as
        // damage.
        EXPECT_EQ(contents.damagedLines, 0) << "cut at " << cut;
        // Text that does not end in a newline is truncated. The test cut > 0 comes first because
        // the empty text has no last character; it counts as not truncated.
        EXPECT_EQ(contents.truncated, cut > 0 && text[cut - 1] != '\n') << "cut at " << cut;
    }
    // Cut inside the escape of the last CR: the record gives everything before it.
    const JournalContents cutEscape = ReadJournal(text.left(text.size() - 7));
    // The text ends in "4\x0d\x0a" and a newline. Without its last 7 characters it ends in "4\x",
    // so both the CR and the LF are lost, which is what chopped(2) takes off.
    EXPECT_EQ(JournalBytes(cutEscape), received.chopped(2));
}

TEST(JournalRead, DamagedLinesAreSkippedCountedAndTheRestRead) {
    const char raw[] = "# Torvalo Vireth journal\r\n"
                       "10:00:00.000 one\\x0d\r\n"
                       "\0\0\0\0\0\0\n"
                       "# 10:00:01.000 a note\n"
                       "10:00:02.000 bad \\q escape\n"
                       "25:00:00.000 no such hour\n"
                       "10:00:03.000two\n"
                       "\n"
                       "10:00:04.000 raw \x01 byte\n"
                       "10:00:04.500 cut by a power cut \\x\n"
                       "10:00:0\n"
                       "10:00:05.000 three\\x0d\n";
    const JournalContents contents = ReadJournal(QByteArray(raw, sizeof raw - 1));
    // The record cut in its escape gives the text before the escape, including the space, and
    // "three" follows directly because no line end was recorded.
    EXPECT_EQ(JournalBytes(contents), "one\rcut by a power cut three\r");
    EXPECT_EQ(contents.damagedLines, 5);
    EXPECT_EQ(contents.firstDamagedLine, 3);
    EXPECT_EQ(JournalDamageText(contents), "5 damaged lines skipped (the first is line 3)");
    // Without damage the text is empty. A journal without a header line can still be read.
    EXPECT_EQ(JournalDamageText(ReadJournal("10:00:00.000 one\n")), "");
    EXPECT_FALSE(contents.truncated);
    EXPECT_FALSE(IsJournal("A 17       .00:00:04.100  \r"));
}

TEST(JournalRead, FromTimeTakesTheRecordsAtAndAfterIt) {
    QByteArray text;
    text += FormatJournalRecords(at(9, 59, 59, 999), "early\r");
    text += FormatJournalRecords(at(10, 0, 0), "on time\r");
    text += FormatJournalRecords(at(10, 30, 0, 500), "later\r");
    const JournalContents contents = ReadJournal(text);
    // The start time is inclusive: the record at exactly 10:00:00.000 is taken, the one a
    // millisecond earlier is not.
    EXPECT_EQ(JournalBytes(contents, ParseTimeOfDay("10:00")), "on time\rlater\r");
    EXPECT_EQ(JournalBytes(contents, ParseTimeOfDay("10:30:00.5")), "later\r");
    EXPECT_EQ(JournalBytes(contents, ParseTimeOfDay("10:30:00.501")), "");
}

// The result is in milliseconds since midnight, and -1 stands for text that is no time, because 0
// is midnight. For example 9:05:07 is 32400000 + 300000 + 7000 = 32707000. Digits after the point
// are a fraction, so ".5" is 500 ms, and more than three of them are refused.
TEST(JournalRead, TimesOfDay) {
    const struct {
        const char *text;
        int ms;
    } cases[] = {{"10:00", 36000000}, {"9:05:07", 32707000}, {"23:59:59.999", 86399999},
                 {"00:00:00.5", 500}, {"24:00", -1},         {"10:60", -1},
                 {"10", -1},          {"10:00:00.1234", -1}, {"", -1},
                 {"ten o'clock", -1}};
    for (const auto &c : cases)
        EXPECT_EQ(ParseTimeOfDay(QString::fromLatin1(c.text)), c.ms) << c.text;
    EXPECT_EQ(FormatTimeOfDay(86399999), "23:59:59.999");
}

TEST(JournalStateNotes, StatesComeBackExactlyAndOtherNotesAreNone) {
    // The states cover a byte sequence outside ASCII, quotes, a comma, text that looks like an
    // escape, and the empty state.
    const QString states[] = {"DISQ", "Uitgesl.", QString::fromUtf8("Disqualifi\xc3\xa9"),
                              "say \"no\", \\x41", ""};
    for (const QString &state : states) {
        const QByteArray note = FormatStateAppliedNote({17, state});
        // The two quotes around the state must be the only ones, so quotes inside the state have
        // to be escaped. The reader relies on this to find where the state ends.
        EXPECT_EQ(note.count('"'), 2) << note.toStdString();
        const std::optional<AppliedState> back = ParseStateAppliedNote(note);
        ASSERT_TRUE(back) << note.toStdString();
        EXPECT_EQ(back->startNumber, 17);
        EXPECT_EQ(back->state.toStdString(), state.toStdString());
    }
    EXPECT_EQ(FormatStateAppliedNote({17, "DISQ"}), "State applied: start number 17, \"DISQ\"");
    // Most of these are near misses: no quotes, a start number that is no number or is 0, a bare
    // quote inside the state, an unfinished escape. In the last one a single quote must not serve
    // as both the opening and the closing one.
    const char *notStates[] = {"Torvalo Vireth started",
                               "COM5 opened at 9600 baud",
                               "State applied: start number 17, DISQ",
                               "State applied: start number x, \"DISQ\"",
                               "State applied: start number 0, \"DISQ\"",
                               "State applied: start number 17, \"a\"b\"",
                               "State applied: start number 17, \"\\x4\"",
                               "State applied: start number 17, \""};
    for (const char *text : notStates)
        EXPECT_FALSE(ParseStateAppliedNote(text)) << text;
}

TEST(JournalRead, NotesKeepTheirTimeAndTheirPlaceAmongTheRecords) {
    const QByteArray text = QByteArray(JournalHeaderStart) +
                            " 2026-12-16: ...\n"
                            "# 14:00:00.000 Torvalo Vireth started\n"
                            "14:02:17.305 A 17  \\x0d\n"
                            "# 14:03:00.500 State applied: start number 17, \"DISQ\"\n"
                            "# a note without a time\n"
                            "14:04:00.000 A 18  \\x0d\n";
    const JournalContents contents = ReadJournal(text);
    ASSERT_EQ(contents.records.size(), 2);
    // The header line and the note without a time are not in this list, and neither counts as
    // damage.
    ASSERT_EQ(contents.notes.size(), 2);
    EXPECT_EQ(contents.notes[0].msOfDay, 14 * 3600000);
    EXPECT_EQ(contents.notes[0].recordsBefore, 0);
    EXPECT_EQ(contents.notes[1].text, "State applied: start number 17, \"DISQ\"");
    EXPECT_EQ(contents.notes[1].msOfDay, ParseTimeOfDay("14:03:00.500"));
    // recordsBefore gives a note its place among the records: one record precedes this note, so it
    // belongs between records 0 and 1.
    EXPECT_EQ(contents.notes[1].recordsBefore, 1);
    EXPECT_EQ(contents.damagedLines, 0);
}

// Gives each test its own folder and a clock that stands still until the test moves it, so that
// times and file names are known exactly.
class JournalWriter : public testing::Test {
protected:
    void SetUp() override {
        test::EnsureApplication();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its folder.
        ASSERT_TRUE(dir.isValid());
    }
    // The function reads the fixture's now at each call, so a change to now moves the time of a
    // journal that is already open. It holds a pointer to the fixture, which the journal must not
    // outlive.
    TimingJournal::Clock clock() {
        return [this] { return now; };
    }
    QString dayFile(const QDate &day) const { return dir.filePath(JournalFileName(day)); }

    QTemporaryDir dir;
    QDateTime now{QDate(2026, 12, 16), QTime(14, 2, 17, 305)};
};

TEST_F(JournalWriter, AppendsRecordsToTheDaysFileWithAHeader) {
    TimingJournal journal(dir.path(), clock());
    ASSERT_TRUE(journal.Open()) << journal.ErrorText().toStdString();
    EXPECT_EQ(journal.FilePath(), dayFile(now.date()));
    // Spelled out on purpose: dayFile() asks the same function as the journal for the name and
    // would not notice a changed name.
    EXPECT_TRUE(journal.FilePath().endsWith("TorvaloVirethJournal-2026-12-16.txt"));
    // A note has to stay on one line, so the line break in it comes out as a space.
    journal.AppendNote("COM5 opened\nat 9600 baud");
    journal.Append("A 17  \r");
    now = now.addMSecs(100);
    journal.Append(" 17C");
    // Written through at once: another reader sees it before any sync.
    const QByteArray text = readFile(journal.FilePath());
    EXPECT_TRUE(IsJournal(text));
    EXPECT_TRUE(text.endsWith("# 14:02:17.305 COM5 opened at 9600 baud\n"
                              "14:02:17.305 A 17  \\x0d\n"
                              "14:02:17.405  17C\n"))
        << text.toStdString();
    EXPECT_EQ(JournalBytes(ReadJournal(text)), "A 17  \r 17C");
}

TEST_F(JournalWriter, SyncsWithinASecondOfAWriteAndOnRequest) {
    TimingJournal journal(dir.path(), clock());
    ASSERT_TRUE(journal.Open());
    // Opening a new file already writes its header. This sync gives the checks below a known start
    // with nothing pending.
    journal.Sync();
    EXPECT_FALSE(journal.SyncPending());
    journal.Append("x");
    EXPECT_TRUE(journal.SyncPending());
    journal.Sync();
    EXPECT_FALSE(journal.SyncPending());
    journal.Append("y");
    // Nothing calls Sync() this time; the journal has to do it by itself while the wait runs. The
    // 10000 ms are the longest wait, not the delay expected.
    EXPECT_TRUE(test::WaitFor([&] { return !journal.SyncPending(); }, 10000));
}

TEST_F(JournalWriter, NextRunAfterACutRecordStartsOnAFreshLineAndKeepsTheFile) {
    const QString path = dayFile(now.date());
    {
        // The inner scope destroys the first journal before the file is changed, as if that run
        // had ended.
        TimingJournal first(dir.path(), clock());
        ASSERT_TRUE(first.Open());
        first.Append("A 17  \r");
    }
    // Ends inside an escape and without a newline. If the next record were put straight behind it,
    // "\x0" and the "1" of its time would read as the byte 0x01.
    ASSERT_TRUE(appendFile(path, "14:02:17.400  17C  \\x0"));
    TimingJournal second(dir.path(), clock());
    ASSERT_TRUE(second.Open());
    now = now.addSecs(60);
    second.Append(" 18C\r");
    const JournalContents contents = ReadJournal(readFile(path));
    EXPECT_EQ(JournalBytes(contents), "A 17  \r 17C   18C\r");
    EXPECT_EQ(contents.damagedLines, 0);
    // The second run goes on with the existing file and must not write a second header into it.
    EXPECT_EQ(readFile(path).count(JournalHeaderStart), 1);
}

TEST_F(JournalWriter, MidnightMovesToTheNextDaysFile) {
    now = QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59, 950));
    TimingJournal journal(dir.path(), clock());
    ASSERT_TRUE(journal.Open());
    journal.Append("before\r");
    // 23:59:59.950 plus 100 ms is 00:00:00.050 on the next day. Records carry only the time of day
    // and the file name carries the date, so the journal must change files before it writes this
    // record, without another Open().
    now = now.addMSecs(100);
    journal.Append("after\r");
    EXPECT_EQ(journal.FilePath(), dayFile(QDate(2026, 12, 17)));
    EXPECT_EQ(JournalBytes(ReadJournal(readFile(dayFile(QDate(2026, 12, 16))))), "before\r");
    EXPECT_EQ(JournalBytes(ReadJournal(readFile(dayFile(QDate(2026, 12, 17))))), "after\r");
}

TEST_F(JournalWriter, AFolderThatCannotBeWrittenIsReportedAndTriedAgain) {
    const QString blocked = dir.filePath("docs");
    // A plain file in the folder's place blocks it for every user, also for one whom permission
    // bits would not stop.
    ASSERT_TRUE(appendFile(blocked, "a file where the folder should be"));
    TimingJournal journal(blocked, clock());
    QStringList failures;
    QObject::connect(&journal, &TimingJournal::writeFailed, [&](const QString &why) { failures << why; });
    EXPECT_FALSE(journal.Open());
    EXPECT_FALSE(journal.ErrorText().isEmpty());
    journal.Append("lost\r");
    journal.Append("lost too\r");
    // One report for the whole outage, not one for each lost write.
    EXPECT_EQ(failures.size(), 1);
    // The folder becomes writable: the next bytes are journalled without a restart, in a file that starts
    // with its header.
    int resumed = 0;
    QObject::connect(&journal, &TimingJournal::writeResumed, [&] { ++resumed; });
    ASSERT_TRUE(QFile::remove(blocked));
    journal.Append("kept\r");
    EXPECT_TRUE(journal.IsOpen());
    // The bytes that came during the outage are not kept for later; only what arrives after it is
    // in the file.
    EXPECT_EQ(JournalBytes(ReadJournal(readFile(journal.FilePath()))), "kept\r");
    EXPECT_TRUE(IsJournal(readFile(journal.FilePath())));
    EXPECT_EQ(resumed, 1);
}

// The documents folder removed and made again under the running program (a share that reconnected, a
// synced folder): the next bytes go into a new file, which notes the gap, and the window hears of it.
TEST_F(JournalWriter, AFileGoneFromItsFolderIsStartedAgainWithANoteOfTheGap) {
    const QString folder = dir.filePath("Documents");
    const struct {
        const char *name;
        // Each lambda has a type of its own; std::function lets them share one array.
        std::function<bool()> change;
        bool gone;
    } cases[] = {
        {"FolderRemovedAndMadeAgain",
         [&] { return QDir(folder).removeRecursively() && QDir().mkpath(folder); }, true},
        {"FolderRemoved", [&] { return QDir(folder).removeRecursively(); }, true},
        {"NothingHappened", [] { return true; }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left behind. The journal of that case is already destroyed,
        // as it lives inside the loop body.
        QDir(folder).removeRecursively();
        TimingJournal journal(folder, clock());
        QStringList reopened, failures;
        QObject::connect(&journal, &TimingJournal::reopened, [&](const QString &text) { reopened << text; });
        QObject::connect(&journal, &TimingJournal::writeFailed, [&](const QString &why) { failures << why; });
        ASSERT_TRUE(journal.Open());
        journal.Append("before\r");
        // On Unix, writing to a file that has been deleted still succeeds. No write error reveals
        // the loss, so the journal has to notice it in another way, and writeFailed must stay
        // silent.
        ASSERT_TRUE(c.change());
        now = now.addSecs(1);
        journal.Append("after\r");
        // This second write goes to the file already started again, so it must not bring another
        // reopened signal.
        journal.Append("and on\r");
        const QByteArray text = readFile(journal.FilePath());
        EXPECT_TRUE(IsJournal(text)) << text.toStdString();
        const JournalContents contents = ReadJournal(text);
        // What was written before the folder went is lost with it; only the untouched file still
        // has "before".
        EXPECT_EQ(JournalBytes(contents), c.gone ? "after\rand on\r" : "before\rafter\rand on\r");
        EXPECT_EQ(reopened.size(), c.gone ? 1 : 0);
        EXPECT_TRUE(failures.isEmpty());
        // The untouched file may hold no notes at all, so the list is checked before its first
        // entry is used. recordsBefore == 0 means that the note stands ahead of the first record
        // of the new file.
        const bool gapNoted = !contents.notes.isEmpty() &&
                              contents.notes[0].text.startsWith("Journal file was gone") &&
                              contents.notes[0].recordsBefore == 0;
        EXPECT_EQ(gapNoted, c.gone) << text.toStdString();
    }
}

} // namespace
