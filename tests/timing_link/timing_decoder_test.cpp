// The four framers of the timing line and the decoding of display-board and timer-backup lines.

#include "support_events.h"

#include "timing_link/timing_decoder.h"
#include "timing_link/timing_event_format.h"

#include <gtest/gtest.h>

#include <QObject>

#include <cstdint>
#include <stdexcept>
#include <string>

using namespace vireth;
using vireth::test::clockTime;
using vireth::test::EventLog;

namespace {

// Builds the expected text with the formatter that EventLog uses. The line has to include its
// carriage return wherever the framer's output is compared.
QByteArray zivEvent(char address, int start, char mode, int32_t time, int place, const QByteArray &line) {
    return FormatZIVEvent(address, start, mode, time, place, line.constData());
}

// Bundles a decoder with its events, a log and a sender. Nothing is recorded until a test hooks
// the log or assigns a handler, since the framers run only for assigned events.
struct Decoder {
    TTimingDecoder decoder;
    TTimingEvents events;
    EventLog log;
    QObject sender;

    // Returns everything logged so far, not just the events of this chunk, so the result of the
    // last call covers the whole stream.
    QList<QByteArray> feed(const QByteArray &bytes) {
        decoder.Feed(&sender, bytes, events);
        return log.lines;
    }
};

} // namespace

TEST(DecodeZIVLine, FieldsOfBothLayouts) {
    // 45296 s in units of 1/10000 s, 452967890 with the milliseconds. The cases below subtract
    // what a rejected digit would have added: for 12:74 the expected 3 counts 0, which takes off 3
    // * 6000000, half an hour; the 'b' in .7b9 takes off 8 * 100.
    const int32_t clock = clockTime(12, 34, 56, 789);
    // The addressed layout is the plain one moved right by one column. The line with 'M' is read
    // as plain, so each field is taken one column early: the number from " 4", the mode from '2',
    // the hours from " 1", the minutes from ":3", the seconds from ":5" and the fraction from
    // ".78". Non-digits count 0, which gives 01:03:05.078.
    struct Case {
        const char *line;
        char address;
        int start;
        char mode;
        int32_t time;
        int place;
    } cases[] = {
        {" 42C    12:34:56.789 7", ' ', 42, 'C', clock, 7},
        {"B 42C    12:34:56.789 7", 'B', 42, 'C', clock, 7},
        {"L123.    12:34:56.78912", 'L', 123, '.', clock, 12},
        // 'M' is no board address; and a digit at position 17 rules the addressed layout out.
        {"M 42C    12:34:56.789 7", ' ', 4, '2', clockTime(1, 3, 5, 78), -1},
        {"A42C    12:34:56.789 7", ' ', 42, 'C', clock, 7},
        // Digits outside their range count 0: tens of minutes '7', tens of hours '3', tens of seconds '6'.
        {" 42C    12:74:56.789 7", ' ', 42, 'C', clock - 3 * 6000000, 7},
        {" 42C    32:34:56.789 7", ' ', 42, 'C', clock - 1 * 360000000, 7},
        {" 42C    12:34:66.789 7", ' ', 42, 'C', clock - 5 * 100000, 7},
        {"x4yC    1a:34:56.7b9 7", ' ', 40, 'C', clock - 2 * 36000000 - 8 * 100, 7},
        {" 99C    29:59:59.999 9", ' ', 99, 'C', clockTime(29, 59, 59, 999), 9},
        // Place of the plain layout by length.
        {"  5C    00:00:00.000", ' ', 5, 'C', 0, -1},
        {"  5C    00:00:00.000 ", ' ', 5, 'C', 0, -1},
        {"  5C    00:00:00.0003", ' ', 5, 'C', 0, 3},
        {"  5C    00:00:00.000x4", ' ', 5, 'C', 0, 4},
        {"  5C    00:00:00.00045", ' ', 5, 'C', 0, 45},
        {"  5C    00:00:00.0004 ", ' ', 5, 'C', 0, -1},
        {"  5C    00:00:00.000456", ' ', 5, 'C', 0, 45},
        // Place of the addressed layout: only a 23-character line has one, non-digits counting 0.
        {"A  5C    00:00:00.000", 'A', 5, 'C', 0, -1},
        {"A  5C    00:00:00.000 ", 'A', 5, 'C', 0, -1},
        {"A  5C    00:00:00.000 3", 'A', 5, 'C', 0, 3},
        {"A  5C    00:00:00.000  ", 'A', 5, 'C', 0, 0},
        {"A  5C    00:00:00 00012", 'A', 5, 'C', 0, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const QByteArray line(c.line);
        // The length is passed without a carriage return and has a part in the result, because it
        // decides whether the line has a place and where it stands.
        const TZIVLine got = DecodeZIVLine(line.constData(), static_cast<int>(line.size()));
        EXPECT_EQ(got.Address, c.address);
        EXPECT_EQ(got.StartNumber, c.start);
        EXPECT_EQ(got.Mode, c.mode);
        EXPECT_EQ(got.Time, c.time);
        EXPECT_EQ(got.Place, c.place);
    }
}

TEST(DecodeDulvikLine, UnvalidatedDigitsAndWrappingSums) {
    // 01:02:03 is 3723 s, so 37230000 units; the cases add the four digits of the fraction, in
    // which a space counts 0.
    const int32_t t = (3600 + 2 * 60 + 3) * 10000;
    struct Case {
        const char *line;
        char info;
        int32_t start;
        int32_t channel;
        char mode;
        int32_t time;
    } cases[] = {
        {"A0042  1C 01:02:03.4567   ", 'A', 42, 1, 'C', t + 4567},
        {"A0042  1C 01:02:03.45     ", 'A', 42, 1, 'C', t + 4500},
        {"A0042  1C 01:02:03.45 7   ", 'A', 42, 1, 'C', t + 4507},
        // A space at a start-number position counts (32 - 48) times its weight.
        {"A 042  1C 01:02:03.4567   ", 'A', -16000 + 42, 1, 'C', t + 4567},
        {"Z0042  x: 01:02:03.4567   ", 'Z', 42, 'x' - 48, ':', t + 4567},
        {"A0042  1C 9z:02:03.4567xxx", 'A', 42, 1, 'C', 0},
    };
    // The last case exceeds 32 bits: its time is the sum taken modulo 2^32.
    int64_t wide =
        int64_t('9' - 48) * 360000000 + int64_t('z' - 48) * 36000000 + 2 * 600000 + 3 * 10000 + 4567;
    // The digits are worth 9 and 122 - 48 = 74, so the sum is 5905234567; less 2^32 this leaves
    // 1610267271. The index has to keep pointing at the last case when cases are added.
    cases[5].time = static_cast<int32_t>(static_cast<uint32_t>(wide));
    // Makes sure that the case really goes beyond 32 bits and so tests the wrapping.
    ASSERT_NE(int64_t(cases[5].time), wide);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const QByteArray line(c.line);
        const TDulvikLine got = DecodeDulvikLine(line.constData(), static_cast<int>(line.size()));
        EXPECT_EQ(got.Info, c.info);
        EXPECT_EQ(got.StartNumber, c.start);
        EXPECT_EQ(got.Channel, c.channel);
        EXPECT_EQ(got.Mode, c.mode);
        EXPECT_EQ(got.Time, c.time);
    }
}

TEST(DisplayBoardFramer, DeliversLinesOfTwentyToTwentyThreeCharacters) {
    const QByteArray base("  5C    00:00:01.000123456789");
    // Goes from two below the accepted range to three above it. The upper end matters because at
    // 25 characters the framer resets by itself, before the carriage return comes.
    for (int length = 18; length <= 26; ++length) {
        SCOPED_TRACE(length);
        Decoder d;
        d.log.hook(d.events, false, false, true, false);
        const QByteArray line = base.left(length);
        const QByteArray follow(" 42C    12:34:56.789 7");
        const auto lines = d.feed(line + '\r' + follow + '\r');
        QList<QByteArray> expected;
        if (length >= 20 && length <= 23) {
            // The digits after the time grow with the length and change the place: none at 20
            // characters, 1 at 21, 12 at 22 and 23. It is taken from the line decoder, since this
            // test is about which lines get delivered.
            const TZIVLine f = DecodeZIVLine(line.constData(), length);
            expected << zivEvent(' ', 5, 'C', 10000, f.Place, line + '\r');
        }
        // Whatever came before, the framer is idle again after the carriage return.
        expected << zivEvent(' ', 42, 'C', clockTime(12, 34, 56, 789), 7, follow + '\r');
        // The following line must arrive in every case, also after a line that was too short or
        // too long.
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(d.decoder.ZIVCount(), 0);
    }
}

TEST(DisplayBoardFramer, ResetsOnControlAndHighBytes) {
    const QByteArray good(" 42C    12:34:56.789 7\r");
    const QByteArray goodEvent = zivEvent(' ', 42, 'C', clockTime(12, 34, 56, 789), 7, good);
    // In the cases with a bad byte inside a line, that byte clears what was collected before it.
    // The remaining 16 characters are fewer than 20, so the carriage return delivers nothing and
    // only the good line after it counts.
    struct Case {
        const char *name;
        QByteArray stream;
        int events;
    } cases[] = {
        {"CR LF between lines", good + "\n" + good + "\r\n", 2},
        {"control byte inside a line", QByteArray(" 42C \x01  12:34:56.789 7\r") + good, 1},
        {"byte above 122 inside a line", QByteArray(" 42C {  12:34:56.789 7\r") + good, 1},
        {"byte 255 inside a line", QByteArray(" 42C \xff  12:34:56.789 7\r") + good, 1},
        {"NUL inside a line", QByteArray(" 42C ", 5) + QByteArray(1, '\0') + "  12:34:56.789 7\r" + good, 1},
        {"garbage line first", QByteArray(30, 'x') + "\r" + good, 1},
        {"25 characters then carriage return", QByteArray(25, '1') + "\r" + good, 1},
        // Without a break, 25 ordinary characters reset the framer and collecting starts anew.
        {"resynchronises after 25 characters", QByteArray(25, '#') + good, 1},
        {"nothing but noise", QByteArray("\x80\x81\xfe\r\n\t zzz{|}~\r"), 0},
    };
    // A new decoder for each case, so no state of one stream can help or disturb the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Decoder d;
        d.log.hook(d.events, false, false, true, false);
        const auto lines = d.feed(c.stream);
        ASSERT_EQ(lines.size(), c.events);
        for (const QByteArray &l : lines)
            EXPECT_EQ(l, goodEvent);
    }
}

TEST(DisplayBoardFramer, EverySplitOfTheStreamGivesTheSameEvents) {
    // Mixes both layouts, a line feed, noise, an over-long run and a place of two digits. The run
    // of 40 is too long for the display-board framer and leaves 15 characters after its reset at
    // 25, too few for a line.
    const QByteArray stream = QByteArray(" 42C    12:34:56.789 7\r\n"
                                         "A 17     00:00:00.000 3\r"
                                         "noise\x01\xff"
                                         "  5.    00:01:05.230\r"
                                         "B 42C    12:34:56.789 7\r") +
                              QByteArray(40, 'q') + "\r  9C    00:00:45.120 40\r";
    EventLog reference;
    {
        Decoder d;
        d.log.hook(d.events, true, false, true, false);
        reference.lines = d.feed(stream);
        // Six string-mode lines (one is the tail of the run of q), then five display-board lines.
        ASSERT_EQ(reference.lines.size(), 11);
        // The string framer empties its buffer at the 35th byte, so 40 letters leave five. The
        // string lines have the indices 0 to 5, which makes index 6 the first display-board event.
        EXPECT_TRUE(reference.lines[4] == FormatStringEvent("qqqqq\r"));
        EXPECT_TRUE(reference.lines[6].startsWith("ZIV"));
    }
    // Two chunks at every cut, three chunks at every pair of cuts, and one byte per chunk.
    for (int a = 0; a <= stream.size(); ++a) {
        // First cuts at multiples of 7 are combined with every second cut. For the others the step
        // of stream.size() ends the loop after b == a, where the middle chunk is empty and the
        // stream is in effect cut in two.
        for (int b = a; b <= stream.size(); b += (a % 7 == 0 ? 1 : stream.size())) {
            Decoder d;
            d.log.hook(d.events, true, false, true, false);
            d.feed(stream.left(a));
            d.feed(stream.mid(a, b - a));
            // The log adds up over the three calls, so this last result holds the events of all
            // chunks.
            const auto lines = d.feed(stream.mid(b));
            ASSERT_EQ(lines.size(), reference.lines.size()) << "cuts " << a << " " << b;
            // With several chunks the string events of one chunk come before its display-board
            // events, so only the events of each kind keep one order.
            QList<QByteArray> strings, boards, expectStrings, expectBoards;
            for (const auto &l : lines)
                (l.startsWith("STRING") ? strings : boards) << l;
            for (const auto &l : reference.lines)
                (l.startsWith("STRING") ? expectStrings : expectBoards) << l;
            ASSERT_EQ(strings, expectStrings) << "cuts " << a << " " << b;
            ASSERT_EQ(boards, expectBoards) << "cuts " << a << " " << b;
        }
    }
    // One byte per chunk is the hardest split, as no line is ever complete within a chunk. Only
    // the display-board framer is hooked, so its events are compared with that part of the
    // reference.
    Decoder single;
    single.log.hook(single.events, false, false, true, false);
    for (char c : stream)
        single.feed(QByteArray(1, c));
    QList<QByteArray> boards;
    for (const auto &l : reference.lines)
        if (l.startsWith("ZIV"))
            boards << l;
    EXPECT_EQ(single.log.lines, boards);
}

TEST(DisplayBoardFramer, PassesTheSenderAndAStringThatEndsAtTheCarriageReturn) {
    Decoder d;
    QObject *sender = nullptr;
    std::string text;
    d.events.OnZIVReceived = [&](QObject *Sender, char, int32_t, char, int32_t, int32_t,
                                 const char *ZIVString) {
        sender = Sender;
        text = ZIVString;
    };
    // The run of w fills the framer's buffer first. If the text were not ended right after the
    // carriage return, leftovers of the run could follow it.
    d.feed(QByteArray(40, 'w') + "\r" + " 42C    12:34:56.789 7\r");
    EXPECT_EQ(sender, &d.sender);
    EXPECT_EQ(text, " 42C    12:34:56.789 7\r");
}

TEST(TimerBackupFramer, DeliversLinesOfTwentySixToTwentyNineCharacters) {
    // The fields end with the fraction at column 23. The letters after it only lengthen the line,
    // so the expected fields are the same at each length and just the text differs.
    const QByteArray base("A0042  1C 01:02:03.4567ABCDEFGH");
    for (int length = 24; length <= 31; ++length) {
        SCOPED_TRACE(length);
        Decoder d;
        d.log.hook(d.events, false, true, false, false);
        const QByteArray line = base.left(length);
        // The line feed between the lines must not become part of the second one: its event is
        // expected with exactly 26 characters and the carriage return.
        const auto lines = d.feed(line + '\r' + "\n" + base.left(26) + '\r');
        QList<QByteArray> expected;
        const int32_t t = (3600 + 2 * 60 + 3) * 10000 + 4567;
        if (length >= 26 && length <= 29)
            expected << FormatDulvikEvent('A', 42, 1, 'C', t, (line + '\r').constData());
        expected << FormatDulvikEvent('A', 42, 1, 'C', t, (base.left(26) + '\r').constData());
        EXPECT_EQ(lines, expected);
    }
}

TEST(StringFramer, LengthsAndWhatAShortLineLeavesBehind) {
    // A line needs at least two characters before its carriage return. A shorter one is neither
    // delivered nor dropped but stays in the buffer, so "A\r" comes out in front of "XY\r". The
    // 35th byte empties the buffer: 34 letters and their carriage return vanish, and of 70 letters
    // and "bc" only "bc" is left.
    struct Case {
        const char *name;
        QByteArray stream;
        QList<QByteArray> delivered;
    } cases[] = {
        {"two characters", "AB\r", {"AB\r"}},
        {"one character leads the next line", "A\rXY\r", {"A\rXY\r"}},
        {"lone carriage returns", "\r\rZ\r", {"\r\rZ\r"}},
        {"33 characters", QByteArray(33, 'a') + '\r', {QByteArray(33, 'a') + '\r'}},
        {"34 characters are lost", QByteArray(34, 'a') + "\rOK\r", {"OK\r"}},
        {"line feed and controls stay", "\nA\tB\r", {"\nA\tB\r"}},
        {"a byte above 122 resets", "AB{CD\r", {"CD\r"}},
        {"long run keeps its tail", QByteArray(70, 'a') + "bc\r", {"bc\r"}},
        {"two lines", "one\rtwo\r", {"one\r", "two\r"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Decoder d;
        d.log.hook(d.events, true, false, false, false);
        QList<QByteArray> expected;
        for (const auto &l : c.delivered)
            expected << FormatStringEvent(l);
        EXPECT_EQ(d.feed(c.stream), expected);
    }
}

TEST(StringFramer, HandsOverItsOwnBufferAndEmptiesItAfterwards) {
    Decoder d;
    QList<QByteArray> seen;
    d.events.OnStringReceived = [&](QObject *, QByteArray &buffer) {
        seen << buffer;
        // The handler gets the framer's own buffer by reference, so it can change it. The buffer
        // has to be emptied after the handler returns, or this text would lead the next line.
        buffer.append("junk that must not reach the next line");
    };
    d.feed("one\rtw");
    // An unfinished line stays in the buffer between two chunks.
    EXPECT_EQ(d.decoder.StringBuffer(), QByteArray("tw"));
    d.feed("o\r");
    EXPECT_EQ(seen, (QList<QByteArray>{"one\r", "two\r"}));
    EXPECT_TRUE(d.decoder.StringBuffer().isEmpty());
}

TEST(PacketFramer, SizesAndRemainders) {
    // Seven bytes at size 3 give two packets and keep "g" for the next chunk. At size 0 or below,
    // each chunk is passed on as it came, and an empty chunk gives no packet.
    struct Case {
        const char *name;
        int size;
        QList<QByteArray> chunks;
        QList<QByteArray> packets;
        QByteArray remainder;
    } cases[] = {
        {"size 3", 3, {"ab", "cdefg"}, {"abc", "def"}, "g"},
        {"size 0 delivers chunks", 0, {"ab", "", "cdefg"}, {"ab", "cdefg"}, ""},
        {"size 1 delivers bytes", 1, {"ab", "c"}, {"a", "b", "c"}, ""},
        {"negative size as 0", -4, {"ab", "c"}, {"ab", "c"}, ""},
        {"exact multiple", 2, {"abcd"}, {"ab", "cd"}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Decoder d;
        d.log.hook(d.events, false, false, false, true);
        d.decoder.SetPacketSize(c.size);
        for (const auto &chunk : c.chunks)
            d.feed(chunk);
        QList<QByteArray> expected;
        for (const auto &p : c.packets)
            expected << FormatPacketEvent(p);
        EXPECT_EQ(d.log.lines, expected);
        // The bytes of an incomplete packet are held back, not delivered short.
        EXPECT_EQ(d.decoder.PendingPacketBytes(), c.remainder);
    }
}

TEST(PacketFramer, PacketIsAWorkingCopyAndSizeChangesKeepTheRemainder) {
    Decoder d;
    QList<QByteArray> seen;
    d.events.OnPacketReceived = [&](QObject *, QByteArray &buffer) {
        seen << buffer;
        // Overwrites the packet in the handler. If it shared its bytes with the pending data, the
        // later packets would show '#' here.
        buffer.fill('#');
    };
    d.decoder.SetPacketSize(2);
    d.feed("abcde");
    EXPECT_EQ(seen, (QList<QByteArray>{"ab", "cd"}));
    // The byte "e" is left over from size 2. The new size counts it in, so "fg" is enough to
    // complete a packet of three.
    d.decoder.SetPacketSize(3);
    d.feed("fg");
    EXPECT_EQ(seen, (QList<QByteArray>{"ab", "cd", "efg"}));
}

TEST(Framers, RunInOrderAndOnlyWhileAssigned) {
    const QByteArray one(" 42C    12:34:56.789 7\r");
    const QByteArray two("  7.    00:00:12.340\r");
    Decoder d;
    d.log.hook(d.events, true, false, true, false);
    // Both lines come in one chunk. The string framer goes through the whole chunk before the
    // display-board framer starts, hence two string events first and not an alternation by line.
    const auto lines = d.feed(one + two);
    EXPECT_EQ(lines, (QList<QByteArray>{FormatStringEvent(one), FormatStringEvent(two),
                                        zivEvent(' ', 42, 'C', clockTime(12, 34, 56, 789), 7, one),
                                        zivEvent(' ', 7, '.', clockTime(0, 0, 12, 340), -1, two)}));

    // An unassigned framer keeps its state and loses what passes meanwhile.
    Decoder e;
    e.log.hook(e.events, false, false, true, false);
    e.feed(one.left(10));
    EXPECT_EQ(e.decoder.ZIVCount(), 10);
    const auto saved = e.events.OnZIVReceived;
    // The other 13 characters now pass without a handler: the count stays at 10 and they are lost
    // to this framer. After the handler is back, the same 13 have to be fed again to complete the
    // line.
    e.events.OnZIVReceived = nullptr;
    e.feed(one.mid(10));
    EXPECT_EQ(e.decoder.ZIVCount(), 10);
    e.events.OnZIVReceived = saved;
    e.feed(one.mid(10));
    EXPECT_EQ(e.log.lines, QList<QByteArray>{zivEvent(' ', 42, 'C', clockTime(12, 34, 56, 789), 7, one)});
}

TEST(Framers, AHandlerThatThrowsLeavesTheFramerIdle) {
    Decoder d;
    int calls = 0;
    d.events.OnZIVReceived = [&](QObject *, char, int32_t, char, int32_t, int32_t, const char *) {
        if (++calls == 1)
            throw std::runtime_error("handler failed");
    };
    const QByteArray line(" 42C    12:34:56.789 7\r");
    // The exception leaves Feed in the middle of the chunk, so the five characters after the
    // carriage return are dropped and the count below is 0, not 5.
    EXPECT_THROW(d.feed(line + line.left(5)), std::runtime_error);
    EXPECT_EQ(d.decoder.ZIVCount(), 0);
    // A complete line is recognised at once. Had the five characters stayed, the line would have
    // grown to 27 characters and been lost.
    d.feed(line);
    EXPECT_EQ(calls, 2);
}
