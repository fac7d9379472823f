// TKXComThread on real pseudo-terminal pairs, opened by COM number through a temporary port map folder.

#include "support_events.h"
#include "support_pty.h"

#include "platform/message_box.h"
#include "timing_link/KXCom.h"
#include "timing_link/timing_event_format.h"
#include "timing_link/timing_journal.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <stdexcept>

using namespace vireth;
using vireth::test::EventLog;
using vireth::test::PumpFor;
using vireth::test::WaitFor;

namespace {

// A plain-layout line: 22 characters and the carriage return, 23 bytes in all. The offsets used to
// cut it in the tests below count on this length.
const QByteArray kLine(" 42C    12:34:56.789 7\r");
// Built with the formatter that EventLog uses, so a received event can be compared as one text
// line that covers all fields and the raw text with its carriage return.
const QByteArray kLineEvent =
    FormatZIVEvent(' ', 42, 'C', vireth::test::clockTime(12, 34, 56, 789), 7, kLine.constData());

// Links COM7 to the slave side of a fresh pseudo-terminal and prepares the port without opening
// it. Members are destroyed in reverse order, so the port goes before the terminal and the map
// folder it was opened through.
class KXComPty : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureApplication();
        ASSERT_TRUE(pty.valid());
        ASSERT_TRUE(map.map(7, pty.slavePath()));
        port.SetPort(7);
        port.SetBaud(9600);
    }

    // Kept apart from SetUp because several tests must install handlers, a journal or a capture
    // file before the first byte can arrive, and some tests need the port to stay closed.
    void open() {
        ASSERT_NO_THROW(port.OpenPort());
        ASSERT_TRUE(port.ok());
    }

    test::PortMapFolder map;
    test::PtyPair pty;
    TKXComThread port{nullptr};
    EventLog log;
};

} // namespace

TEST_F(KXComPty, JournalHoldsEveryReceivedByteBeforeTheLineIsHandled) {
    QTemporaryDir docs;
    ASSERT_TRUE(docs.isValid());
    TimingJournal journal(docs.path());
    ASSERT_TRUE(journal.Open());
    port.SetJournal(&journal);
    // Reads the journal back from disk on each call and unpacks it to the bare received bytes, so
    // the test sees what has reached the file and not what the journal object may still hold. A
    // file that cannot be opened counts as empty.
    const auto journalled = [&] {
        QFile file(journal.FilePath());
        return file.open(QIODevice::ReadOnly) ? JournalBytes(ReadJournal(file.readAll())) : QByteArray();
    };
    QByteArray inJournalAtEvent;
    // Takes its snapshot inside the event, the only moment that can show whether the bytes were
    // written before the line was handled.
    port.OnZIVReceived = [&](QObject *, char, int32_t, char, int32_t, int32_t, const char *) {
        inJournalAtEvent = journalled();
    };
    open();
    // The 256 byte values come first. They end in 123 to 255, which reset the display-board
    // framer, so the line that follows starts clean and raises the event.
    QByteArray sent;
    for (int i = 0; i < 256; ++i)
        sent.append(static_cast<char>(i));
    sent += kLine.left(5);
    ASSERT_TRUE(pty.write(sent));
    // Lets the first five characters be read on their own, so the line is spread over two reads
    // and the snapshot must hold bytes of both.
    PumpFor(30);
    ASSERT_TRUE(pty.write(kLine.mid(5)));
    sent += kLine.mid(5);
    ASSERT_TRUE(WaitFor([&] { return inJournalAtEvent.endsWith(kLine); }));
    // The handler has already run by now; this wait compares the whole stream, 256 + 23 = 279
    // bytes.
    ASSERT_TRUE(WaitFor([&] { return journalled().size() == sent.size(); }));
    EXPECT_TRUE(journalled() == sent);
    // Closing ends the receiving while the journal still exists: it is a local and is destroyed
    // before the fixture's port.
    port.ClosePort();
}

TEST_F(KXComPty, OpensByComNumberAndDecodesLinesSplitAcrossReads) {
    log.hook(port, false, false, true, false);
    open();
    EXPECT_TRUE(port.PollTimerActive());
    // Pieces far apart in time arrive in separate reads.
    const QList<QByteArray> pieces = {kLine.left(1), kLine.mid(1, 9), kLine.mid(10, 12),
                                      kLine.mid(22) + "\n" + kLine.left(3), kLine.mid(3)};
    // The cuts lie after 1, 10 and 22 characters. The fourth piece therefore holds the carriage
    // return that ends the first line, a line feed and the first three characters of the second
    // line, so a single read both finishes a line and begins another.
    for (const QByteArray &piece : pieces) {
        ASSERT_TRUE(pty.write(piece));
        PumpFor(30);
    }
    ASSERT_TRUE(WaitFor([&] { return log.lines.size() >= 2; }));
    // Goes on pumping after the second line has come, so that a surplus event would show up in the
    // comparison.
    PumpFor(30);
    EXPECT_EQ(log.lines, (QList<QByteArray>{kLineEvent, kLineEvent}));
    EXPECT_EQ(log.senders.value(0), &port);

    // Closing keeps the decoder's state: a line started before is finished after reopening.
    ASSERT_TRUE(pty.write(kLine.left(8)));
    // The eight characters must have gone through the decoder before the port closes; otherwise
    // the test would not show that the decoder's state survives closing.
    ASSERT_TRUE(WaitFor([&] { return port.Decoder().ZIVCount() == 8; }));
    port.ClosePort();
    EXPECT_FALSE(port.ok());
    EXPECT_FALSE(port.PollTimerActive());
    open();
    ASSERT_TRUE(pty.write(kLine.mid(8)));
    ASSERT_TRUE(WaitFor([&] { return log.lines.size() == 3; }));
    EXPECT_EQ(log.lines.last(), kLineEvent);
}

TEST_F(KXComPty, CaptureFileHoldsEveryByteAsReceived) {
    QTemporaryDir dir;
    const QString capture = dir.filePath("raw.cap");
    port.SetDebugFile(capture);
    ASSERT_EQ(port.DebugFile(), capture);
    log.hook(port, false, false, true, false);
    open();
    QByteArray sent;
    for (int i = 0; i < 256; ++i)
        sent.append(static_cast<char>(i));
    sent += kLine + "\r\n\xff\x00" + kLine;
    // Chunks of 37 bytes do not line up with the content: the first line starts at offset 256 and
    // the seventh cut is at 259, three characters into it.
    for (qsizetype at = 0; at < sent.size(); at += 37) {
        ASSERT_TRUE(pty.write(sent.mid(at, 37)));
        PumpFor(5);
    }
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(capture).size() >= sent.size(); }));
    // Leaves time for bytes written twice to reach the file, where they would break the comparison
    // below.
    PumpFor(30);
    port.SetDebugFile("");
    QFile f(capture);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), sent);
    // Capturing does not take bytes away from the decoder: both lines still raise their events.
    EXPECT_EQ(log.lines.size(), 2);
}

TEST_F(KXComPty, SendFileReportsProgressOverTheLine) {
    QTemporaryDir dir;
    // The cases give chunks of 1, 10, 3 and 1 bytes: a file below 100 bytes, a file cut by
    // percent, a buffer smaller than one percent, and an empty file.
    struct Case {
        int size;
        int bufSize;
    } cases[] = {{50, 65534}, {1000, 65534}, {1000, 3}, {0, 65534}};
    // Opened once for all cases, so each transfer after the first also shows that the one before
    // left the sender free.
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        port.SetBufSize(c.bufSize);
        const QString file = dir.filePath(QStringLiteral("send%1.bin").arg(c.size));
        QByteArray content;
        for (int i = 0; i < c.size; ++i)
            content.append(static_cast<char>('a' + i % 26));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QList<std::pair<int, int>> reports;
        port.OnSendFileComplete = [&](QObject *Sender, int percent, int bytes) {
            EXPECT_EQ(Sender, &port);
            reports.append({percent, bytes});
        };
        port.SendFile(file);
        // An empty file has nothing to transfer and may be finished before SendFile returns.
        EXPECT_TRUE(port.SendFileInProgress() || c.size == 0);
        QByteArray received;
        // The other side is read while waiting, so the terminal's buffer cannot fill up and stall
        // the transfer. A timeout of 0 keeps the read from holding up the event loop.
        ASSERT_TRUE(WaitFor([&] {
            received += pty.read(0);
            return !port.SendFileInProgress();
        }));
        // The sender may be done while its last bytes are still on their way through the terminal.
        // The result is not checked here because the comparison below fails if bytes are missing.
        WaitFor([&] {
            received += pty.read(0);
            return received.size() >= c.size;
        });
        EXPECT_EQ(received, content);
        // Fatal, because first and last must not be called on an empty list.
        ASSERT_GE(reports.size(), 2);
        EXPECT_EQ(reports.first(), std::make_pair(0, 0));
        EXPECT_EQ(reports.last(), std::make_pair(100, c.size));
        // One percent of the file, at most the buffer size and at least 1. With 1000 bytes and a
        // buffer of 3 the chunk is 3, which makes 334 chunks and 336 reports; with 50 bytes, 50 /
        // 100 is 0, so the chunk is 1 and there are 52 reports.
        const int chunk = std::max(1, std::min(c.bufSize, c.size / 100));
        // One report per chunk written, then the closing one.
        EXPECT_EQ(reports.size(), 2 + (c.size + chunk - 1) / chunk);
        // Skips the opening and the closing report. The byte count is cumulative and capped by the
        // file size: chunk 334 of 3 bytes gives 1000, not 1002. For the empty file there are just
        // two reports, so the loop does not run and nothing is divided by 0.
        for (int i = 1; i + 1 < reports.size(); ++i) {
            EXPECT_EQ(reports[i].second, std::min(c.size, i * chunk));
            EXPECT_EQ(reports[i].first, reports[i].second * 100 / c.size);
        }
    }
}

TEST_F(KXComPty, SendFileWhileRunningFailsAndAbortReportsTheFullSize) {
    QTemporaryDir dir;
    const QString file = dir.filePath("big.bin");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1000, 'z'));
    }
    open();
    QList<std::pair<int, int>> reports;
    port.OnSendFileComplete = [&](QObject *, int percent, int bytes) { reports.append({percent, bytes}); };
    port.SendFile(file);
    ASSERT_TRUE(port.SendFileInProgress());
    QString error;
    // Records the message and then passes the error on to the component's own handler, so the
    // caller still gets EAbort and not the EComError.
    port.TComPort::OnError = [&](TComPort *ComPort, EComError &E, TComAction &Action) {
        error = E.Message();
        port.KXComOnError(ComPort, E, Action);
    };
    EXPECT_THROW(port.SendFile(file), EAbort);
    EXPECT_EQ(error, "File does not exist or send file already in progress");
    // The refused call must leave the running transfer alone.
    EXPECT_TRUE(port.SendFileInProgress());
    EXPECT_THROW(port.SendFile(dir.filePath("none.bin")), EAbort);

    port.AbortSendFile();
    EXPECT_FALSE(port.SendFileInProgress());
    // An abort closes the series with 100 percent and the full file size, whatever part was really
    // sent, so a listener cannot tell it from a completed transfer by this report.
    EXPECT_EQ(reports.last(), std::make_pair(100, 1000));
    const auto count = reports.size();
    port.AbortSendFile(); // nothing running: nothing happens
    EXPECT_EQ(reports.size(), count);
}

TEST_F(KXComPty, ADeviceLostInTheMiddleOfAFileLeavesTheSenderFree) {
    QTemporaryDir dir;
    const QString file = dir.filePath("big.bin");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Larger than the terminal's buffer: nobody reads the other side, so the transfer stalls midway.
        f.write(QByteArray(400000, 'z'));
    }
    open();
    QList<std::pair<int, int>> reports;
    port.OnSendFileComplete = [&](QObject *, int percent, int bytes) { reports.append({percent, bytes}); };
    port.SendFile(file);
    // The first report is the opening one, so two reports mean that at least one chunk has been
    // written and the file is truly under way.
    ASSERT_TRUE(WaitFor([&] { return reports.size() >= 2; }));
    pty.closeMaster();
    // Nothing in the test closes the port; it has to notice the lost device and close by itself.
    ASSERT_TRUE(WaitFor([&] { return !port.ok(); }));
    EXPECT_FALSE(port.SendFileInProgress());
    EXPECT_LT(reports.last().first, 100) << "an unfinished file is not reported as complete";

    // The sender takes the next file once the device is back.
    test::PtyPair again;
    ASSERT_TRUE(again.valid());
    // The old link has to go first, since QFile::link does not replace an existing name and map
    // would return false.
    QFile::remove(map.path() + "/com7");
    ASSERT_TRUE(map.map(7, again.slavePath()));
    open();
    const auto before = reports.size();
    ASSERT_NO_THROW(port.SendFile(file));
    EXPECT_TRUE(port.SendFileInProgress());
    EXPECT_EQ(reports.value(before), std::make_pair(0, 0));
}

TEST_F(KXComPty, AFailedOpenKeepsItsReason) {
    // The map folder has a link for COM7 only, so COM8 leads to no device.
    port.SetPort(8);
    EXPECT_THROW(port.OpenPort(), EAbort);
    // The exception is the silent one, so the text kept by the port is what tells the user which
    // port failed.
    EXPECT_TRUE(port.LastErrorText().contains("COM8")) << qPrintable(port.LastErrorText());
}

TEST_F(KXComPty, LinesArrivingWhileAHandlerWaitsAreHandledAfterItInOrder) {
    MessageBoxRecorder boxes;
    QList<int> seen;
    int depth = 0;
    int deepest = 0;
    int reentered = 0;
    port.OnReentered = [&](QObject *) { ++reentered; };
    // The number is padded to two digits to keep the fixed columns of the plain layout: line(2)
    // begins with a space, then 02C.
    const auto line = [](int startNumber) {
        return QByteArray(" ") + QByteArray::number(startNumber).rightJustified(2, '0') +
               "C    00:00:45.120  \r";
    };
    port.OnZIVReceived = [&](QObject *, char, int32_t startNumber, char, int32_t, int32_t, const char *text) {
        // The counter goes up on entry and down on exit; a handler started inside another would
        // bring deepest to 2.
        ++depth;
        deepest = std::max(deepest, depth);
        seen << startNumber;
        EXPECT_EQ(QByteArray(text), line(startNumber));
        if (seen.size() == 1) {
            // The handler waits (as a modal box does) while lines come, one split across two reads.
            const QByteArray second = line(2);
            ASSERT_TRUE(pty.write(second.left(7)));
            PumpFor(40);
            // Completes the second line and brings the whole third one, so both wait for the first
            // handler to return.
            ASSERT_TRUE(pty.write(second.mid(7) + "\n" + line(3)));
            PumpFor(40);
            EXPECT_EQ(seen.size(), 1); // nothing handled inside this one
        }
        --depth;
    };
    open();
    ASSERT_TRUE(pty.write(line(1)));
    ASSERT_TRUE(WaitFor([&] { return seen.size() >= 3; }));
    PumpFor(30);
    EXPECT_EQ(seen, (QList<int>{1, 2, 3}));
    EXPECT_EQ(deepest, 1);
    // Two writes arrived during the same wait, yet the re-entrance is reported once for the whole
    // episode.
    EXPECT_EQ(reentered, 1);
    EXPECT_TRUE(boxes.shown().isEmpty());
    // Whatever was set aside during the wait has been worked off, and the port is ready for the
    // next read.
    EXPECT_TRUE(port.PendingBytes().isEmpty());
    EXPECT_FALSE(port.Busy());

    // A later episode reports again.
    seen.clear();
    ASSERT_TRUE(pty.write(line(1)));
    ASSERT_TRUE(WaitFor([&] { return seen.size() >= 3; }));
    EXPECT_EQ(reentered, 2);
}

TEST_F(KXComPty, PollTimerSkipsWhileBusyAndBusyClearsWhenAHandlerThrows) {
    MessageBoxRecorder boxes;
    bool busyInside = false;
    int calls = 0;
    port.OnZIVReceived = [&](QObject *, char, int32_t, char, int32_t, int32_t, const char *) {
        ++calls;
        busyInside = port.Busy();
        // Many poll intervals pass inside the handler; no step may start meanwhile.
        PumpFor(60);
        throw std::runtime_error("handler failed");
    };
    open();
    ASSERT_TRUE(pty.write(kLine));
    // The step runs from the event loop; what escapes it is the application's to catch.
    bool thrown = false;
    QElapsedTimer clock;
    clock.start();
    // WaitFor is no use here, as the exception leaves processEvents and would end the test. This
    // loop catches it and gives up after 5 seconds.
    while (!thrown && clock.elapsed() < 5000) {
        try {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        } catch (const std::runtime_error &) {
            thrown = true;
        }
    }
    ASSERT_TRUE(thrown);
    EXPECT_TRUE(busyInside);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(boxes.shown().isEmpty());
    // The flag must be cleared on the way out of the exception as well. If it stayed set, each
    // later poll would skip its step and the second line below would never be handled.
    EXPECT_FALSE(port.Busy());
    // The component goes on working.
    port.OnZIVReceived = [&](QObject *, char, int32_t, char, int32_t, int32_t, const char *) { ++calls; };
    ASSERT_TRUE(pty.write(kLine));
    EXPECT_TRUE(WaitFor([&] { return calls == 2; }));
}

TEST_F(KXComPty, AVanishedDeviceClosesThePortOnceAndIsReportedOnce) {
    log.hook(port, false, false, true, false);
    int lost = 0;
    QString reason;
    port.OnPortLost = [&](QObject *Sender, const QString &why) {
        EXPECT_EQ(Sender, &port);
        ++lost;
        reason = why;
    };
    open();
    ASSERT_TRUE(pty.write(kLine));
    // A line has to come through first, so the loss hits a port that is known to be working.
    ASSERT_TRUE(WaitFor([&] { return log.lines.size() == 1; }));
    pty.closeMaster();
    ASSERT_TRUE(WaitFor([&] { return !port.ok(); }));
    // Many further polls would fit into this time; a port that kept polling the dead device would
    // report the loss again.
    PumpFor(200);
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(port.PollTimerActive());
    EXPECT_EQ(log.lines.size(), 1);
}

TEST_F(KXComPty, SettingsAPseudoTerminalRefusesDoNotKeepThePortClosed) {
    // Set before opening, so the port has to apply them while it opens. The terminal does not take
    // them all, and the open must succeed nevertheless.
    port.SetParity(paEven);
    port.SetDataBits(db7);
    port.SetStopBits(sb2);
    open();
    int statusEvents = 0;
    port.OnStatusChanged = [&](QObject *, bool, bool, bool, bool) { ++statusEvents; };
    // Called directly, so the count does not depend on a change of the modem lines.
    port.KXComOnStatusChanged(&port);
    EXPECT_EQ(statusEvents, 1);
    // The one switch moves two settings together: output waits for CTS, and RTS follows the
    // handshake. Switching it off has to take both back.
    EXPECT_NO_THROW(port.SetHWHandshake(true));
    EXPECT_TRUE(port.HWHandshake());
    EXPECT_TRUE(port.Options().testFlag(opOutputCTSFlow));
    EXPECT_EQ(port.FlowControl().RTSControl, rcHandshake);
    port.SetHWHandshake(false);
    EXPECT_EQ(port.FlowControl().RTSControl, rcDisable);
    EXPECT_FALSE(port.Options().testFlag(opOutputCTSFlow));
    port.SetParity(paNone);
    port.SetDataBits(db8);
    EXPECT_TRUE(port.ok());
}
