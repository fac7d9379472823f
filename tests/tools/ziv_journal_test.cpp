// The program's journal fed back through the timing tools: ziv-monitor decodes it as it decodes the raw
// capture of the same bytes, and ziv-sim sends exactly those bytes.

#include "timing_link/timing_journal.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace vireth;

namespace {

// Writes the same board bytes as a journal and as a raw capture, then hands them to the tools as
// separate processes. The monitor test compares the output of two runs, so it needs no copy of the
// decoded text. The simulator test takes the receiving end of the pseudo-terminal itself and
// compares raw bytes.
const QString kBin = QStringLiteral(VIRETH_BINARY_DIR);

// A short class as the board sends it: lines split across reads, a CR LF, a byte above 127.
const QByteArray kBoard = "A 17       .00:00:00.000  \r"
                          "   .    00:00:04.100  \r"
                          " 4C    00:01:05.230 7\r\n"
                          " 4C    00:01:05.230 7\r"
                          "A 18\xe9      00:00:00.000  \r";

struct Files {
    QString journal, capture;
};

// Cuts the 121 bytes at 10, 31, 60 and 61, all inside board lines, so one piece is a single byte
// and a reader must join records to get whole lines. The pieces get the times 14:00:00 to
// 14:00:04.
Files writeFiles(const QTemporaryDir &dir, bool damaged) {
    QByteArray journal = QByteArray(JournalHeaderStart) + " 2026-12-16\n";
    const qsizetype cuts[] = {0, 10, 31, 60, 61, kBoard.size()};
    for (int i = 0; i + 1 < int(std::size(cuts)); ++i) {
        journal += FormatJournalRecords(QTime(14, 0, i), kBoard.mid(cuts[i], cuts[i + 1] - cuts[i]));
        // The zeros go in after the third piece, at byte 60, in the middle of the third board
        // line. That line decodes only if the reader joins the records on both sides of the
        // damage.
        if (damaged && i == 2)
            journal += QByteArray(8, '\0') + '\n';
    }
    const Files files{dir.filePath("journal.txt"), dir.filePath("capture.bin")};
    QFile j(files.journal), c(files.capture);
    // On failure both names are empty, and the tool run on them fails the test.
    if (!j.open(QIODevice::WriteOnly) || !c.open(QIODevice::WriteOnly))
        return {};
    // Both files are flushed and closed when the function returns, before a tool opens them.
    j.write(journal);
    c.write(kBoard);
    return files;
}

struct ToolRun {
    int exitCode = -1;
    QByteArray out, err;
};

ToolRun monitorFile(const QString &file) {
    QProcess p;
    // Both kinds of file get the same arguments, so their outputs can be compared byte for byte.
    p.start(kBin + "/tools/ziv_monitor/ziv-monitor", {"--file", file, "--chunk", "7"});
    ToolRun run;
    if (!p.waitForFinished(20000))
        return run;
    run.exitCode = p.exitCode();
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

TEST(ZivJournal, MonitorDecodesAJournalAsTheCaptureOfItsBytes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Files files = writeFiles(dir, false);
    const ToolRun fromCapture = monitorFile(files.capture);
    const ToolRun fromJournal = monitorFile(files.journal);
    ASSERT_EQ(fromCapture.exitCode, 0) << fromCapture.err.toStdString();
    ASSERT_EQ(fromJournal.exitCode, 0) << fromJournal.err.toStdString();
    // Keeps the next comparison from passing on two empty outputs.
    EXPECT_GE(fromCapture.out.count("ZIV "), 4) << fromCapture.out.toStdString();
    EXPECT_EQ(fromJournal.out, fromCapture.out);
    EXPECT_EQ(fromJournal.err, "");

    // A damaged line (zeros a power cut left) is skipped and named; the rest decodes.
    QTemporaryDir damagedDir;
    const ToolRun fromDamaged = monitorFile(writeFiles(damagedDir, true).journal);
    // Damage is reported on standard error but is not a failure of the run.
    EXPECT_EQ(fromDamaged.exitCode, 0);
    EXPECT_EQ(fromDamaged.out, fromCapture.out);
    EXPECT_TRUE(fromDamaged.err.contains("1 damaged line skipped (the first is line "))
        << fromDamaged.err.toStdString();
}

TEST(ZivJournal, SimulatorReplaysTheJournalsBytesExactly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Files files = writeFiles(dir, false);
    QProcess sim;
    sim.start(kBin + "/tools/ziv_sim/ziv-sim",
              {"--pty", "--replay", files.journal, "--interval", "0", "--start-delay", "300", "--hold"});
    ASSERT_TRUE(sim.waitForStarted(10000));
    ASSERT_TRUE(sim.waitForReadyRead(10000)) << sim.readAllStandardError().toStdString();
    // The first line printed is the terminal's path, and the test can't open it before it has read
    // this.
    const QByteArray path = sim.readLine().trimmed();
    ASSERT_TRUE(path.startsWith("/dev/")) << path.toStdString();
    // O_NOCTTY keeps the terminal from becoming the test's controlling one, and O_NONBLOCK keeps a
    // read without data from hanging.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios tio{};
    ASSERT_EQ(tcgetattr(fd, &tio), 0);
    // In its default mode the terminal would turn CR into LF and hold input back until a line
    // ends, so the bytes would differ. Raw mode must be set before the board data arrives.
    cfmakeraw(&tio);
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &tio), 0);

    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (got.size() < kBoard.size() && clock.elapsed() < 20000) {
        // Waits at most 100 ms at a time, so the 20 second limit is checked even when nothing
        // arrives.
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 100) > 0 && (pfd.revents & POLLIN)) {
            char buffer[256];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, n);
        }
    }
    ::close(fd);
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(20000));
    // The simulator is ended by a termination signal and must still exit in order with 0.
    EXPECT_EQ(sim.exitCode(), 0);
    EXPECT_TRUE(got == kBoard) << got.toStdString();
    // These are the five board lines, with CR LF as one ending, not the nine records the cuts make
    // of them.
    EXPECT_TRUE(sim.readAllStandardError().contains("sent 5 of 5 lines"));
}

} // namespace
