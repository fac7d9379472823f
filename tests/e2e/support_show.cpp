/*
 * Plays one class on the real program and collects what it leaves on disk. RunShow prepares a
 * folder with settings and a start list, starts ziv-sim as the timing device and then the program,
 * plays the scenarios one after another and ends the program by signal. It then reads the dumped
 * workbook and both logs into a ShowResult. All processes meet only in that folder, through the
 * variables ShowEnvironment sets, so the folder must be complete before the first of them starts.
 * Errors return as text in failure, and the tests then query the cells by row and column, both
 * counted from 1.
 */
#include "support_show.h"

#include "results_sheet/data_file.h"
#include "spreadsheet/f1_book.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace vireth::e2e {

namespace {

// Goes both into the program's settings and to ziv-sim's --com option; the two must agree or the
// program looks for its device on another port.
constexpr int kComPort = 7;

QString python() {
    // Debian's interpreter has xlrd; a python3 earlier on PATH may not.
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

// An unreadable file gives an empty list, the same as an empty one. Latin-1 maps every byte to one
// character, so no byte of a log is lost or replaced.
QStringList readLines(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromLatin1(f.readAll());
    // Only the pair CR LF ends a line. A board line stored as "x\r\r\n" therefore keeps its own
    // carriage return and comes back as "x\r".
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // Text that ends in CR LF leaves an empty piece after the last split; a last line without its
    // ending is kept.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Whether a process holds a file open (Linux: its descriptors in /proc).
bool holdsOpen(qint64 pid, const QString &path) {
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    // Descriptors appear as links, and QDir lists links to terminals, sockets and pipes only with
    // the System filter. The target is compared as text, so the path must be the terminal's own
    // name, not a link to it. A process that has gone gives no entries and so false.
    for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        if (fd.symLinkTarget() == path)
            return true;
    }
    return false;
}

} // namespace

// A missing cell and a text cell both read as 0.0, so a check for 0 points does not show that
// anything was written; empty() tells the two apart.
double ShowResult::number(int row, int col) const {
    const auto it = cells.find({row, col});
    return it != cells.end() && it->type == QLatin1String("number") ? it->value.toDouble() : 0.0;
}

QString ShowResult::text(int row, int col) const {
    const auto it = cells.find({row, col});
    return it != cells.end() ? it->value : QString();
}

// A cell holding empty text counts as empty, as one that was deleted may remain in the sheet; a
// cell with the number 0 does not.
bool ShowResult::empty(int row, int col) const {
    const auto it = cells.find({row, col});
    return it == cells.end() || (it->type == QLatin1String("text") && it->value.isEmpty());
}

// Returns 0 when the start number is not found, which is no valid row. Only numeric cells of
// column 1 count, so the heading cannot match.
int ShowResult::rowOf(int startNumber) const {
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        if (it.key().second == 1 && it->type == QLatin1String("number") &&
            it->value.toDouble() == startNumber)
            return it.key().first;
    }
    return 0;
}

int ShowResult::lastRow() const {
    int last = 0;
    for (auto it = cells.begin(); it != cells.end(); ++it)
        last = std::max(last, it.key().first);
    return last;
}

// Row 1 takes the headings, so start number i stands in row i + 1. Columns 4 to 12 stay unwritten
// below the headings: a result found there later comes from the program or from the test's own
// additions.
void PlainStartList(TF1Book &book, int count) {
    const char *headings[] = {"Start No", "Horse",    "Rider",   "Nation", "Club", "Rank",
                              "Born",     "Horse ID", "Licence", "Points", "Time", "State"};
    for (int c = 0; c < 12; ++c)
        book.SetTextRC(1, c + 1, QString::fromLatin1(headings[c]));
    for (int i = 1; i <= count; ++i) {
        book.SetNumberRC(i + 1, 1, i);
        book.SetTextRC(i + 1, 2, QStringLiteral("Horse %1").arg(i));
        book.SetTextRC(i + 1, 3, QStringLiteral("Rider %1").arg(i));
    }
}

// The inserted values replace inherited ones, which keeps the user's own settings and documents
// out of the run. LC_ALL outranks the other locale variables, so it decides the decimal separator
// seen in the logs. A test that starts the program again with the same root gets the same folders.
QProcessEnvironment ShowEnvironment(const QString &root, const QString &locale) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), root + QStringLiteral("/docs"));
    env.insert(QStringLiteral("VIRETH_PORT_DIR"), root + QStringLiteral("/ports"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("LANG"), locale);
    return env;
}

// Empty output stands for every failure: the interpreter does not start, runs longer than a minute
// or exits with an error.
QByteArray DumpWorkbook(const QString &path) {
    QProcess dump;
    const bool xlsx = path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
    dump.start(python(), {xlsx ? QStringLiteral(VIRETH_SHARED_DIR "/tools/xlsx_dump.py")
                               : QStringLiteral(VIRETH_SHARED_DIR "/tools/xls_dump.py"),
                          path});
    if (!dump.waitForFinished(60000) || dump.exitCode() != 0)
        return {};
    return dump.readAllStandardOutput();
}

// Returns an empty string on success, otherwise the reason. A start list already present under the
// same root is written anew.
QString PrepareShowFolder(const QString &root, const ShowSetup &setup) {
    for (const char *d : {"home", "config", "docs", "ports"})
        QDir(root).mkpath(QString::fromLatin1(d));

    {
        // Lies below the folder that ShowEnvironment passes as XDG_CONFIG_HOME.
        QSettings settings(root + QStringLiteral("/config/TORVALO/Vireth.conf"), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("Settings"));
        settings.setValue(QStringLiteral("Com Port"), kComPort);
        settings.setValue(QStringLiteral("Baud"), 2);
        settings.setValue(QStringLiteral("Save Automatic"), setup.saveAutomatic ? 1 : 0);
        settings.setValue(QStringLiteral("Sort Automatic"), setup.sortAutomatic ? 1 : 0);
        settings.setValue(QStringLiteral("Two Phases"), setup.twoPhases ? 1 : 0);
        settings.setValue(QStringLiteral("Presettings"), 0);
        settings.setValue(QStringLiteral("Debug enable"), setup.debug ? 1 : 0);
        settings.setValue(QStringLiteral("Language File"), QString());
        if (setup.network) {
            settings.setValue(QStringLiteral("Timer Network"), 1);
            settings.setValue(QStringLiteral("Timer Host"), QStringLiteral("127.0.0.1"));
            settings.setValue(QStringLiteral("Timer TCP Port"), setup.tcpPort);
        }
        // Comes after the fixed values, so an entry of the test with the same name wins.
        for (const auto &[name, value] : setup.settings)
            settings.setValue(name, value);
        settings.endGroup();
        settings.sync();
    }

    const QString startList = root + QLatin1Char('/') + setup.startListName;
    {
        TF1Book book;
        if (setup.startList)
            setup.startList(book);
        if (!book.Write(startList, StartListFileType(startList))) {
            return QStringLiteral("cannot write the start list: ") + book.LastError();
        }
    }
    return {};
}

ShowResult RunShow(const ShowSetup &given) {
    ShowResult result;
    ShowSetup setup = given;
    if (setup.network && setup.tcpPort == 0) {
        // A port free a moment ago; the simulator takes it again for each of its starts.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) {
            result.failure = QStringLiteral("no free TCP port on the loopback");
            return result;
        }
        // Settled before PrepareShowFolder writes it to the settings, and kept for all devices of
        // the show. The probe closes at the end of this block and frees the port for the
        // simulator.
        setup.tcpPort = probe.serverPort();
    }
    // Removed with its contents when RunShow returns. The paths in the result can be used
    // afterwards only if the test gave its own root.
    QTemporaryDir tmp;
    const QString root = setup.root.isEmpty() ? tmp.path() : setup.root;
    result.documentsDir = root + QStringLiteral("/docs");
    result.startListPath = root + QLatin1Char('/') + setup.startListName;
    result.failure = PrepareShowFolder(root, setup);
    if (!result.failure.isEmpty())
        return result;
    const QString startList = result.startListPath;
    QByteArray listBefore;
    // The write permission goes only after PrepareShowFolder has written the list; the bytes read
    // here are compared with the file at the end.
    if (setup.readOnlyList) {
        QFile list(result.startListPath);
        if (list.open(QIODevice::ReadOnly))
            listBefore = list.readAll();
        QFile::setPermissions(result.startListPath, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    }
    const QProcessEnvironment env = ShowEnvironment(root, setup.locale);

    // The device first, so that the program finds its COM port when it starts; it waits before the first
    // line until the program has opened the port (checked below, so a slow start fails clearly).
    constexpr int startDelayMs = 4000;
    // One scenario for each appearance of the device: scenarios[0] is the first, and scenarios[i]
    // belongs to returns[i - 1].
    QList<QByteArray> scenarios{setup.scenario};
    for (const ShowSetup::Return &r : setup.returns)
        scenarios << r.scenario;

    // Lives across all devices, while each simulator lives for one pass of the loop. Being
    // declared after tmp, it is destroyed before the folder is removed.
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    const auto stopProgram = [&] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    };

    QByteArray simErrors;
    bool sent = true;
    for (int i = 0; i < scenarios.size() && sent; ++i) {
        const QString file = root + QStringLiteral("/show%1.sim").arg(i);
        {
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly) || f.write(scenarios[i]) != scenarios[i].size()) {
                result.failure = QStringLiteral("cannot write the scenario");
                stopProgram();
                return result;
            }
        }
        // Counted from the end of the previous simulator, whose link is gone by then.
        if (i > 0)
            QThread::msleep(static_cast<unsigned long>(setup.returns[i - 1].gapMs));
        QElapsedTimer sinceSimStart;
        sinceSimStart.start();
        auto sim = std::make_unique<QProcess>();
        sim->setProcessEnvironment(env);
        const QStringList link =
            setup.network
                ? QStringList{QStringLiteral("--tcp"), QString::number(setup.tcpPort)}
                : QStringList{QStringLiteral("--pty"), QStringLiteral("--com"), QString::number(kComPort)};
        sim->start(QStringLiteral(VIRETH_ZIV_SIM),
                   link + QStringList{QStringLiteral("--scenario"), file, QStringLiteral("--start-delay"),
                                      QStringLiteral("2500"), QStringLiteral("--hold")});
        if (!sim->waitForReadyRead(10000)) {
            result.failure = QStringLiteral("ziv-sim did not start: ") +
                             QString::fromLocal8Bit(sim->readAllStandardError());
            stopProgram();
            return result;
        }
        // On a pseudo-terminal this is the device path that holdsOpen looks for in the program;
        // over the network it is not used.
        const QString slave = QString::fromLocal8Bit(sim->readLine()).trimmed();

        // Started on the first pass only. On a return the same process must find the device again,
        // which is what those shows test.
        if (i == 0) {
            program.start(QStringLiteral(VIRETH_PROGRAM), {startList});
            if (!program.waitForStarted(10000)) {
                result.failure = QStringLiteral("the program did not start");
                sim->terminate();
                sim->waitForFinished(5000);
                return result;
            }
        }
        // At the start the program opens its port; on a return it finds the device again by itself. A
        // converter starts sending when the program has connected, so that need not be in time.
        QByteArray errors;
        // A TCP connection has no device path to look for, so the simulator's own report is
        // awaited. That wait also ends when the simulator dies, hence the second look for the
        // report. The text stays in errors for the next wait, because the report of the sent lines
        // may already have arrived with it.
        const bool opened =
            setup.network
                ? WaitUntil(
                      [&] {
                          sim->waitForReadyRead(50);
                          errors += sim->readAllStandardError();
                          return errors.contains(" connected\n") || sim->state() == QProcess::NotRunning;
                      },
                      60000) &&
                      errors.contains(" connected\n")
                : WaitUntil([&] { return holdsOpen(program.processId(), slave); }, 60000) &&
                      sinceSimStart.elapsed() <= startDelayMs - 200;
        if (!opened) {
            result.failure = QStringLiteral("the program did not open its port before the first line "
                                            "(device %1, %2 ms)")
                                 .arg(i + 1)
                                 .arg(sinceSimStart.elapsed());
            stopProgram();
            sim->terminate();
            sim->waitForFinished(5000);
            return result;
        }
        if (i == 0 && setup.whilePlaying)
            setup.whilePlaying();
        sent = WaitUntil(
            [&] {
                // No event loop turns while RunShow waits, so QProcess takes in output and notices
                // the end of the process only inside such wait calls.
                sim->waitForReadyRead(100);
                errors += sim->readAllStandardError();
                return errors.contains(" lines\n") || sim->state() == QProcess::NotRunning;
            },
            240000);
        simErrors += errors;
        if (i + 1 < scenarios.size() || !sent) {
            // The device goes away: its terminal closes and its COM link is removed.
            sim->terminate();
            sim->waitForFinished(5000);
        } else {
            // The device is still there while the program works off the last lines and ends, so
            // the end of the show is not mixed with a lost link. beforeEnd runs while the program
            // is still alive.
            QThread::msleep(static_cast<unsigned long>(setup.processAfterMs));
            if (setup.beforeEnd)
                setup.beforeEnd();
            ::kill(static_cast<pid_t>(program.processId()), setup.killHard ? SIGKILL : SIGTERM);
            const bool ended = program.waitForFinished(30000);
            if (!ended)
                stopProgram();
            result.programOutput = QString::fromLocal8Bit(program.readAll());
            // An end by signal is reported as -1, as after killHard; a normal exit keeps its own
            // code.
            result.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
            sim->terminate();
            sim->waitForFinished(5000);
            if (!ended) {
                result.failure = QStringLiteral("the program did not end: ") + result.programOutput;
                return result;
            }
        }
    }
    if (!sent) {
        stopProgram();
        result.failure = QStringLiteral("the show did not end: ") + QString::fromLocal8Bit(simErrors) +
                         QString::fromLocal8Bit(program.readAll());
        return result;
    }

    if (setup.readOnlyList) {
        QFile list(startList);
        result.listUnchanged = list.open(QIODevice::ReadOnly) && list.readAll() == listBefore;
    }
    // With the list's own file refused, the results are in the copy beside the logs.
    result.dump =
        DumpWorkbook(setup.readOnlyList ? root + QStringLiteral("/docs/startlist-unsaved.xls") : startList);
    // Cell lines hold row, column, type and value between tabs, below a line naming their sheet.
    // After "sheet", "1", a line with 2, 11, number, 41.1 becomes the cell {2, 11}. Only sheet 1
    // is kept, and a line without a value gives an empty one.
    const QList<QByteArray> rows = result.dump.split('\n');
    int sheet = 0;
    for (const QByteArray &row : rows) {
        if (row.isEmpty() || row.startsWith('#'))
            continue;
        const QList<QByteArray> f = row.split('\t');
        if (f.value(0) == "sheet") {
            sheet = f.value(1).toInt();
            continue;
        }
        if (sheet == 1 && f.size() >= 3)
            result.cells.insert({f[0].toInt(), f[1].toInt()},
                                {QString::fromUtf8(f[2]), QString::fromUtf8(f.value(3))});
    }
    result.log = readLines(root + QStringLiteral("/docs/TorvaloVirethActivityLog.txt"));
    result.zivLog = readLines(root + QStringLiteral("/docs/TorvaloVirethZIVLog.txt"));
    // Says that the workbook gave at least one cell, not that the program ended normally: a killed
    // run counts too.
    result.ran = !result.cells.isEmpty();
    if (!result.ran)
        result.failure = QStringLiteral("the saved workbook could not be read");
    return result;
}

// The condition is tested before the first sleep, so one already met costs no time. A condition
// that itself blocks can stretch the limit by one call.
bool WaitUntil(const std::function<bool()> &done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

QByteArray ReadAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Both places of %1 take the start number. Finish(3, "43.30", 8) names 3, runs the clock, names 3
// again with rank 1 and repeats "finish 43.30 8" three times. The closing line break lets blocks
// be joined directly.
QByteArray Finish(int bib, const char *time, int points) {
    return QStringLiteral("start %1\nrun 0 1 step 0.5\nstart %1 rank 1\nrepeat 3 finish %2 %3\n")
        .arg(bib)
        .arg(QLatin1String(time))
        .arg(points)
        .toLatin1();
}

// Takes a copy and replaces its start list, scenario and returns; the link and the other settings
// remain the caller's choice. The log lines are looked up with a decimal point, so the locale must
// use one.
void ExpectALinkAwayForThreeSecondsCostsNoResult(ShowSetup setup, const QString &lostPattern,
                                                 const QString &reopenedPattern) {
    constexpr int kPoints = 10, kTime = 11;
    setup.startList = [](TF1Book &book) { PlainStartList(book, 6); };
    setup.scenario = "interval 30\n" + Finish(1, "41.10", 0) + Finish(2, "42.20", 4);
    setup.returns = {{3000, "interval 30\n" + Finish(3, "43.30", 8)}};
    const ShowResult show = RunShow(setup);
    ASSERT_TRUE(show.ran) << qPrintable(show.failure);

    const struct {
        int bib;
        double time, points;
    } expected[] = {{1, 41.10, 0}, {2, 42.20, 4}, {3, 43.30, 8}};
    for (const auto &e : expected) {
        SCOPED_TRACE(e.bib);
        // Looked up by start number, because sorting moves the rows.
        const int row = show.rowOf(e.bib);
        ASSERT_GT(row, 0);
        EXPECT_DOUBLE_EQ(show.number(row, kTime), e.time);
        EXPECT_DOUBLE_EQ(show.number(row, kPoints), e.points);
    }

    const QStringList &log = show.log;
    const QStringList lost = log.filter(QRegularExpression(lostPattern));
    // One entry for the whole absence, however often the program tries to reconnect meanwhile.
    ASSERT_EQ(lost.size(), 1) << qPrintable(log.join('\n'));
    const QStringList reopened = log.filter(QRegularExpression(reopenedPattern));
    ASSERT_EQ(reopened.size(), 1) << qPrintable(log.join('\n'));
    const auto lostAt = log.indexOf(lost[0]);
    const auto reopenedAt = log.indexOf(reopened[0]);
    ASSERT_GT(reopenedAt, lostAt);
    EXPECT_LT(log.indexOf(QStringLiteral("Time added: 000042.20 @Start number:2")), lostAt);
    // Start number 3 is played only by the returned device. A missing entry gives -1 and fails
    // here as well.
    EXPECT_GT(log.indexOf(QStringLiteral("Time added: 000043.30 @Start number:3")), reopenedAt);
}

} // namespace vireth::e2e
