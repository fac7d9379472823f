// End to end: ziv-sim plays a long scripted competition on a pseudo-terminal, or as a serial-to-Ethernet
// converter on a TCP port of the loopback, and ziv-monitor decodes it through the timing port component.
// Over either link every line arrives once, in order, and the capture holds exactly the bytes that were
// sent.

#include "timing_link/timing_event_format.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace vireth;

namespace {

const QString kBin = QStringLiteral(VIRETH_BINARY_DIR);

// Writes milliseconds as hh:mm:ss.mmm, for example 9999000 as 02:46:39.000.
QByteArray clock(int ms) {
    return QStringLiteral("%1:%2:%3.%4")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'))
        .toLatin1();
}

} // namespace

// The parameter chooses the link: true for TCP, false for the pseudo-terminal.
class ZivLink : public testing::TestWithParam<bool> {};

TEST_P(ZivLink, TenThousandLinesArriveInOrderAndTheCaptureIsExact) {
    const bool tcp = GetParam();
    int argc = 1;
    // QCoreApplication keeps references to argc and argv, so they are locals declared before it
    // and outlive it.
    char name[] = "ziv_link_test";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // The script and the lines it must produce, written out independently of the simulator's code.
    QByteArray script = "interval 0\n";
    QByteArray sent;
    QList<QByteArray> expected;
    // Four steps repeat: a start, two running times and a finish. At i = 1001 the script says
    // "running 1.001" and the line shows 00:00:01.001. At i = 9999 it says "finish 9999 8.25", as
    // 9999 % 97 is 8, and the line has " 8C", 02:46:39.000 and the digits 25. The remainders keep
    // the numbers within their columns of three and two characters.
    for (int i = 0; i < 10000; ++i) {
        QByteArray line;
        switch (i % 4) {
        case 0:
            script += "start " + QByteArray::number(i % 1000) + " rank " + QByteArray::number(i % 100) + "\n";
            line = "A" + QByteArray::number(i % 1000).rightJustified(3, ' ') + "     00:00:00.000" +
                   QByteArray::number(i % 100).rightJustified(2, ' ');
            break;
        case 1:
        case 2:
            script += "running " + QByteArray::number(i / 1000) + "." +
                      QByteArray::number(i % 1000).rightJustified(3, '0') + "\n";
            line = "   .    " + clock(i) + "  ";
            break;
        default:
            script += "finish " + QByteArray::number(i) + " " + QByteArray::number(i % 97) + ".25\n";
            line = " " + QByteArray::number(i % 97).rightJustified(2, ' ') + "C    " + clock(i * 1000) + "25";
            break;
        }
        line += '\r';
        sent += line;
        expected << line;
    }
    const QString scenario = dir.filePath("class.txt");
    {
        // The file is closed at the end of this block, so the script is complete on disk before
        // the simulator reads it.
        QFile f(scenario);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script);
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both programs get the same port folder, so COM9 means the simulator's terminal to the
    // monitor as well, and no real port is touched.
    env.insert("VIRETH_PORT_DIR", dir.filePath("ports"));

    QProcess sim;
    sim.setProcessEnvironment(env);
    // TCP port 0 lets the system choose a free port; the real one is known only from the line the
    // simulator prints.
    const QStringList link = tcp ? QStringList{"--tcp", "0"} : QStringList{"--pty", "--com", "9"};
    sim.start(kBin + "/tools/ziv_sim/ziv-sim",
              link + QStringList{"--scenario", scenario, "--hold", "--quiet", "--start-delay", "300"});
    ASSERT_TRUE(sim.waitForStarted(10000));
    ASSERT_TRUE(sim.waitForReadyRead(10000)) << sim.readAllStandardError().toStdString();
    // Where the simulator can be reached: its terminal, or the address it listens on.
    const QByteArray where = sim.readLine().trimmed();
    if (tcp) {
        ASSERT_TRUE(where.startsWith("127.0.0.1:")) << where.toStdString();
    } else {
        ASSERT_TRUE(where.startsWith("/dev/")) << where.toStdString();
        ASSERT_TRUE(QFile::exists(dir.filePath("ports/com9")));
    }

    const QString capture = dir.filePath("capture.bin");
    QProcess monitor;
    monitor.setProcessEnvironment(env);
    const QStringList source = tcp ? QStringList{"--tcp", QString::fromLatin1(where)}
                                   : QStringList{"--port", "COM9", "--baud", "115200"};
    monitor.start(kBin + "/tools/ziv_monitor/ziv-monitor",
                  source + QStringList{"--events", "ziv", "--capture", capture});
    ASSERT_TRUE(monitor.waitForStarted(10000));

    QList<QByteArray> got;
    QByteArray pending;
    // From here on this name hides the function clock(); all expected lines are already built.
    QElapsedTimer clock;
    clock.start();
    while (got.size() < expected.size() && clock.elapsed() < 120000) {
        monitor.waitForReadyRead(50);
        // A read can end anywhere in a line, so the unfinished rest stays in pending until its
        // newline arrives.
        pending += monitor.readAllStandardOutput();
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            got << pending.left(nl);
            pending.remove(0, nl + 1);
        }
        if (monitor.state() == QProcess::NotRunning)
            break;
    }
    // Has to be asked before terminate(), after which a stopped monitor proves nothing.
    const bool monitorEndedEarly = monitor.state() == QProcess::NotRunning;
    monitor.terminate();
    ASSERT_TRUE(monitor.waitForFinished(10000));
    EXPECT_EQ(monitor.exitStatus(), QProcess::NormalExit);
    EXPECT_FALSE(monitorEndedEarly);
    EXPECT_EQ(monitor.exitCode(), 0) << monitor.readAllStandardError().toStdString();
    // Collects what came after the loop ended. A line that was sent twice ends up here and makes
    // the count below wrong.
    pending += monitor.readAllStandardOutput();
    for (const QByteArray &rest : pending.split('\n'))
        if (!rest.isEmpty())
            got << rest;

    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(10000));
    EXPECT_EQ(sim.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("ports/com9"))) << "the simulator removes its link";

    // Must be fatal, because the loop below uses the same index for both lists.
    ASSERT_EQ(got.size(), expected.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        ASSERT_TRUE(got[i].startsWith("ZIV ")) << i;
        ASSERT_TRUE(got[i].endsWith(" " + EscapeEventBytes(expected[i])))
            << i << ": " << got[i].toStdString();
    }
    QFile f(capture);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE so that a failure does not print both byte strings in full. The
    // monitor has exited by now, so nothing more is written to the capture.
    EXPECT_TRUE(f.readAll() == sent);
}

INSTANTIATE_TEST_SUITE_P(Links, ZivLink, testing::Bool(), [](const testing::TestParamInfo<bool> &info) {
    return info.param ? "OverTcp" : "OverPseudoTerminal";
});
