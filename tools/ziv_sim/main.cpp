// ziv-sim: plays a timing device on a serial port or on a pseudo-terminal that it makes itself, or behind a
// serial-to-Ethernet converter in its TCP server mode, sending a raw capture or a scripted competition (see
// README, "Timing link tools").

#include "platform/serial_device_names.h"
#include "scenario.h"
#include "sim_device.h"
#include "sim_tcp_server.h"
#include "timing_link/timing_journal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <functional>
#include <thread>

using namespace vireth;
using namespace vireth::sim;

namespace {

const char *const kUsage =
    "usage: ziv-sim (--port COMn|DEVICE --baud B | --pty [--com N] | --tcp PORT [--bind ADDRESS])\n"
    "               (--replay CAPTURE | --scenario FILE)\n"
    "               [--speed X] [--interval MS] [--start-delay MS] [--hold] [--linger MS] [--quiet]\n"
    "               [--stamps]\n";

// Set once and never cleared, so a stop is final. The device and the server take it by reference
// and therefore see the change in the middle of a wait.
volatile sig_atomic_t g_stop = 0;
void onSignal(int) {
    g_stop = 1;
}

// A baud or com of 0 means not given. tcp needs -1 for that, because 0 is a valid request.
struct Options {
    QString port;
    int baud = 0;
    bool pty = false;
    int com = 0;
    int tcp = -1; // the TCP port to serve on (0: any free one), -1 without --tcp
    QString bind = QStringLiteral("127.0.0.1");
    QString replay;
    QString scenario;
    double speed = 1.0;
    int interval = DefaultIntervalMs;
    int startDelay = 0;
    bool hold = false;
    int linger = 500;
    bool quiet = false;
    bool stamps = false;
};

// Returns false after a message on stderr, which makes main return 2. Combinations are checked
// after the loop, so the order of the options does not matter.
bool parse(const QStringList &args, Options &o) {
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        // Gives an empty string when the command line ends here. number() then fails, and a
        // missing --port, --replay or --scenario value is caught by the checks after the loop,
        // which count it as not given.
        auto value = [&]() -> QString { return i + 1 < args.size() ? args[++i] : QString(); };
        // Writes out only when the value is in range, so a refused one leaves the default alone:
        // --com 1000 is answered with "from 1 to 999".
        auto number = [&](int min, int max, int &out) {
            bool ok = false;
            const int n = value().toInt(&ok);
            if (!ok || n < min || n > max) {
                std::fprintf(stderr, "ziv-sim: %s takes a number from %d to %d\n", qPrintable(a), min, max);
                return false;
            }
            out = n;
            return true;
        };
        if (a == "--port") {
            o.port = value();
        } else if (a == "--baud") {
            if (!number(1, 4000000, o.baud))
                return false;
        } else if (a == "--pty") {
            o.pty = true;
        } else if (a == "--com") {
            if (!number(1, 999, o.com))
                return false;
        } else if (a == "--tcp") {
            if (!number(0, 65535, o.tcp))
                return false;
        } else if (a == "--bind") {
            o.bind = value();
        } else if (a == "--replay") {
            o.replay = value();
        } else if (a == "--scenario") {
            o.scenario = value();
        } else if (a == "--speed") {
            bool ok = false;
            o.speed = value().toDouble(&ok);
            if (!ok || !(o.speed > 0) || o.speed > 1e6) {
                std::fprintf(stderr, "ziv-sim: --speed takes a factor above 0\n");
                return false;
            }
        } else if (a == "--interval") {
            if (!number(0, 3600000, o.interval))
                return false;
        } else if (a == "--start-delay") {
            if (!number(0, 3600000, o.startDelay))
                return false;
        } else if (a == "--linger") {
            if (!number(0, 3600000, o.linger))
                return false;
        } else if (a == "--hold") {
            o.hold = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--stamps") {
            o.stamps = true;
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else {
            std::fprintf(stderr, "ziv-sim: unknown argument '%s'\n%s", qPrintable(a), kUsage);
            return false;
        }
    }
    const int links = (o.pty ? 1 : 0) + (o.port.isEmpty() ? 0 : 1) + (o.tcp >= 0 ? 1 : 0);
    // The two isEmpty() results are equal when both or neither of --replay and --scenario are
    // given; exactly one is needed.
    if (links != 1 || o.replay.isEmpty() == o.scenario.isEmpty()) {
        std::fprintf(stderr, "%s", kUsage);
        return false;
    }
    if (!o.port.isEmpty() && o.baud == 0) {
        std::fprintf(stderr, "ziv-sim: --port needs --baud\n");
        return false;
    }
    if (o.com != 0 && !o.pty) {
        std::fprintf(stderr, "ziv-sim: --com belongs to --pty\n");
        return false;
    }
    return true;
}

// Removes the comN link on every way out, if this run made it.
class ComLink {
public:
    // m_path is set only after make has succeeded, so a file that was already there is not
    // removed. The second test spares a real file that has taken the link's place since.
    ~ComLink() {
        if (!m_path.isEmpty() && QFileInfo(m_path).isSymLink())
            QFile::remove(m_path);
    }
    // Returns an error text, empty on success. Number 3 gives com3 in the port map folder. The
    // object remembers a single path, so it is meant for one call.
    QString make(int number, const QString &target) {
        const QString dir = PortMapDir();
        if (!QDir().mkpath(dir))
            return QStringLiteral("cannot make the port map folder %1").arg(dir);
        const QString path = dir + QStringLiteral("/com%1").arg(number);
        const QFileInfo existing(path);
        // exists() follows links and is false for one whose target has gone, as after the end of
        // an earlier pseudo-terminal. isSymLink() finds those too.
        if (existing.isSymLink() || existing.exists()) {
            // A link left behind by an earlier run is replaced; anything else is not ours to touch.
            if (!existing.isSymLink() || !QFile::remove(path))
                return QStringLiteral("%1 exists and is not a link").arg(path);
        }
        if (!QFile::link(target, path))
            return QStringLiteral("cannot make the link %1").arg(path);
        // Only from here on does the destructor have something to remove.
        m_path = path;
        return {};
    }

private:
    QString m_path;
};

// Sleeps in slices of at most 20 ms so that a stop is noticed soon: 50 ms are slept as 20, 20 and
// about 10. A time already past returns at once. Callers must look at g_stop afterwards, as the
// return does not tell which of the two ended the wait.
void sleepUntil(std::chrono::steady_clock::time_point when) {
    while (!g_stop && std::chrono::steady_clock::now() < when) {
        const auto left = when - std::chrono::steady_clock::now();
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(20)));
    }
}

void printStamp(const char *what, long long number) {
    // Monotonic clock, so that a watcher on this machine can time what follows.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The nanoseconds are padded to nine digits: 12 s and 450 ns print as 12.000000450, not as
    // 12.450.
    std::printf("%s %lld %lld.%09ld\n", what, number, static_cast<long long>(now.tv_sec), now.tv_nsec);
    std::fflush(stdout);
}

// sent counts the lines that write accepted in full. It can be below the total without failed
// being set, when a signal ended the run.
struct Played {
    qsizetype sent = 0;
    bool failed = false; // a write failed (not a stop)
};

// Sends the lines at their pace, from startDelay on, through write (false: the other side is gone).
Played play(const QList<SimLine> &lines, const Options &o,
            const std::function<bool(const QByteArray &bytes)> &write) {
    using clock = std::chrono::steady_clock;
    Played played;
    // next is a point in time, not a pause. Waits are added to it and not to the current time, so
    // the time spent in write does not pile up as delay.
    auto next = clock::now() + std::chrono::milliseconds(o.startDelay);
    for (const SimLine &line : lines) {
        // Counted in microseconds to keep fractions of a millisecond: 100 ms at speed 2 become
        // 50000 µs, and 1 ms at speed 3 becomes 333 µs.
        next += std::chrono::microseconds(static_cast<qint64>(line.waitMs * 1000.0 / o.speed));
        // Never catch up in a burst after a stall: the pacing goes on from now.
        if (clock::now() > next + std::chrono::milliseconds(200))
            next = clock::now();
        sleepUntil(next);
        // sleepUntil returns early on a stop, and the line that was waiting must then not be sent.
        if (g_stop)
            break;
        if (!write(line.bytes)) {
            // write returns false on a stop as well as on an error; g_stop tells the two apart.
            played.failed = !g_stop;
            break;
        }
        ++played.sent;
        // Taken after write has returned, so the stamp marks the end of sending this line.
        if (o.stamps)
            printStamp("sent", static_cast<long long>(played.sent));
    }
    return played;
}

// Goes to stderr, as stdout carries the path or address and the stamps.
void reportSent(const Played &played, const QList<SimLine> &lines) {
    std::fprintf(stderr, "ziv-sim: sent %lld of %lld lines\n", static_cast<long long>(played.sent),
                 static_cast<long long>(lines.size()));
}

// As a converter in TCP server mode: each client that connects, one at a time, gets the whole scenario.
int serveTcp(const QList<SimLine> &lines, const Options &o) {
    SimTcpServer server;
    const QString error = server.listen(o.bind, o.tcp);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "ziv-sim: %s\n", qPrintable(error));
        return 3;
    }
    // Printed only once the server is listening, so whoever reads the line can connect at once.
    // With --tcp 0 it is also where the chosen port shows.
    std::printf("%s\n", qPrintable(server.where()));
    std::fflush(stdout);
    long long clients = 0;
    while (!g_stop) {
        const QString peer = server.accept(g_stop);
        // accept returns an empty text only on a stop.
        if (peer.isEmpty())
            break;
        ++clients;
        if (o.stamps)
            printStamp("client", clients);
        if (!o.quiet)
            std::fprintf(stderr, "ziv-sim: client %s connected\n", qPrintable(peer));
        const Played played = play(lines, o, [&](const QByteArray &bytes) {
            return server.writeAll(bytes.constData(), bytes.size(), g_stop);
        });
        if (played.failed) {
            std::fprintf(stderr, "ziv-sim: client %s gone after %lld lines\n", qPrintable(peer),
                         static_cast<long long>(played.sent));
            // closeClient is skipped here because accept begins by dropping the old client.
            continue;
        }
        if (!o.quiet)
            reportSent(played, lines);
        server.drain(10000, g_stop);
        // With --hold the connection stays until the client leaves or a signal comes; otherwise it
        // stays for the linger time.
        if (o.hold) {
            while (!g_stop && server.clientConnected())
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } else {
            sleepUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(o.linger));
        }
        server.closeClient();
    }
    return 0;
}

} // namespace

// Reads and checks the input before any link is opened, so a bad script never reaches a device.
// Returns 2 for wrong arguments or input, 3 when the link cannot be opened or a write fails, and 0
// otherwise, including after a signal.
int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    Options o;
    if (!parse(QCoreApplication::arguments(), o))
        return 2;

    QList<SimLine> lines;
    if (!o.scenario.isEmpty()) {
        QFile file(o.scenario);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "ziv-sim: cannot read %s\n", qPrintable(o.scenario));
            return 2;
        }
        const ParseResult parsed = ParseScenario(file.readAll());
        if (!parsed.error.isEmpty()) {
            std::fprintf(stderr, "ziv-sim: %s: %s\n", qPrintable(o.scenario), qPrintable(parsed.error));
            return 2;
        }
        lines = parsed.lines;
    } else {
        QFile file(o.replay);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "ziv-sim: cannot read %s\n", qPrintable(o.replay));
            return 2;
        }
        QByteArray capture = file.readAll();
        // The program's journal replays as the capture of the bytes it holds.
        if (IsJournal(capture)) {
            const JournalContents contents = ReadJournal(capture);
            const QString damage = JournalDamageText(contents);
            if (!damage.isEmpty())
                std::fprintf(stderr, "ziv-sim: %s: %s\n", qPrintable(o.replay), qPrintable(damage));
            capture = JournalBytes(contents);
        }
        lines = ReplayLines(capture, o.interval);
    }

    // Installed before the comN link is made: a signal then ends the waits and main returns
    // normally, which runs the destructor that removes the link.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Writing to a closed connection then fails with an error that play can report, instead of
    // killing the process.
    std::signal(SIGPIPE, SIG_IGN);

    if (o.tcp >= 0)
        return serveTcp(lines, o);

    SimDevice device;
    // Declared after device and so destroyed before it: the link disappears before the
    // pseudo-terminal it points to.
    ComLink link;
    if (o.pty) {
        QString error = device.openPty();
        if (error.isEmpty() && o.com != 0)
            error = link.make(o.com, device.slavePath());
        if (!error.isEmpty()) {
            std::fprintf(stderr, "ziv-sim: %s\n", qPrintable(error));
            return 3;
        }
        // Comes after the comN link has been made, so a program waiting for this line can already
        // open either name.
        std::printf("%s\n", qPrintable(device.slavePath()));
        std::fflush(stdout);
    } else {
        const QString path = ResolveSerialDevice(o.port);
        const QString error = device.openPort(path, o.baud);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "ziv-sim: %s\n", qPrintable(error));
            return 3;
        }
    }

    const Played played = play(lines, o, [&](const QByteArray &bytes) {
        return device.writeAll(bytes.constData(), bytes.size(), g_stop);
    });
    if (played.failed) {
        std::fprintf(stderr, "ziv-sim: write failed after %lld lines\n", static_cast<long long>(played.sent));
        return 3;
    }
    if (!o.quiet)
        reportSent(played, lines);
    // Returning from main ends the device, so the reader first gets up to 10 s to take what was
    // written, then the linger time or, with --hold, until a signal.
    device.drain(10000, g_stop);
    if (o.hold) {
        while (!g_stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } else {
        sleepUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(o.linger));
    }
    return 0;
}
