// ziv-monitor: prints every timing event of a capture file, a live serial port or a network link (a
// serial-to-Ethernet converter in its TCP server mode), one line per event,
// through a TKXComThread with its events assigned (see README, "Timing link tools").

#include "platform/serial_device_names.h"
#include "timer_network/timer_address.h"
#include "timing_link/KXCom.h"
#include "timing_link/timing_event_format.h"
#include "timing_link/timing_journal.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace vireth;

namespace {

// Printed to stdout for --help, and to stderr after an unknown argument or when the choice of link
// is wrong.
const char *const kUsage =
    "usage: ziv-monitor --file CAPTURE [--chunk N] [options]\n"
    "       ziv-monitor --port COMn|DEVICE --baud B [--capture FILE] [options]\n"
    "       ziv-monitor --tcp HOST:PORT [--capture FILE] [options]\n"
    "options: --packet-size N (default 0)  --events LIST from ziv,dulvik,string,packet (default all)\n";

// Read end first, write end second. Both stay -1 until monitorPort makes the pipe, which has to
// happen before onSignal is installed.
int g_signalPipe[2] = {-1, -1};

// Runs in signal context, where few calls are allowed; write() is one of them. The byte only wakes
// the notifier in monitorPort, and everything else is done there, in the event loop.
void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &byte, 1);
}

// Filled by parse and read-only afterwards. A baud of 0 means that none was given, and a chunk of
// 0 that the file is decoded in one piece. Only decodeFile looks at chunk.
struct Options {
    QString file;
    qint64 chunk = 0;
    QString port;
    int baud = 0;
    QString tcp;
    // Filled from tcp while the arguments are parsed, so a malformed address is reported before
    // any link is set up.
    TimerAddress address;
    QString capture;
    int packetSize = 0;
    bool ziv = true, dulvik = true, string = true, packet = true;
};

// Text that is no number, or that overflows 64 bits, fails through ok. value is written even then,
// so callers use it only after true.
bool parseInt(const QString &text, qint64 &value, qint64 min) {
    bool ok = false;
    value = text.toLongLong(&ok);
    return ok && value >= min;
}

// Returns false with a message on stderr for anything it does not understand.
bool parse(const QStringList &args, Options &o) {
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        // Moves i on, so that the loop does not take the value for the next option.
        auto next = [&](QString &out) {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "ziv-monitor: %s needs a value\n", qPrintable(a));
                return false;
            }
            out = args[++i];
            return true;
        };
        QString v;
        qint64 n = 0;
        if (a == "--file") {
            if (!next(o.file))
                return false;
        } else if (a == "--chunk") {
            if (!next(v) || !parseInt(v, n, 1)) {
                std::fprintf(stderr, "ziv-monitor: --chunk takes a number of bytes above 0\n");
                return false;
            }
            o.chunk = n;
        } else if (a == "--port") {
            if (!next(o.port))
                return false;
        } else if (a == "--tcp") {
            if (!next(o.tcp))
                return false;
            const QString problem = ParseTimerAddress(o.tcp, o.address);
            if (!problem.isEmpty()) {
                std::fprintf(stderr, "ziv-monitor: --tcp %s: %s\n", qPrintable(o.tcp), qPrintable(problem));
                return false;
            }
        } else if (a == "--baud") {
            // The upper bound keeps the cast to int below within range.
            if (!next(v) || !parseInt(v, n, 1) || n > 100000000) {
                std::fprintf(stderr, "ziv-monitor: --baud takes bits per second\n");
                return false;
            }
            o.baud = static_cast<int>(n);
        } else if (a == "--capture") {
            if (!next(o.capture))
                return false;
        } else if (a == "--packet-size") {
            // The shift binds tighter than the comparison: n may be at most 1073741824, which
            // still fits an int.
            if (!next(v) || !parseInt(v, n, 0) || n > 1 << 30) {
                std::fprintf(stderr, "ziv-monitor: --packet-size takes a number of bytes, 0 or more\n");
                return false;
            }
            o.packetSize = static_cast<int>(n);
        } else if (a == "--events") {
            if (!next(v))
                return false;
            // The list replaces the default instead of adding to it: "ziv,packet" leaves string
            // and dulvik off. If the option is repeated, the last list counts.
            o.ziv = o.dulvik = o.string = o.packet = false;
            for (const QString &e : v.split(',', Qt::SkipEmptyParts)) {
                if (e == "ziv")
                    o.ziv = true;
                else if (e == "dulvik")
                    o.dulvik = true;
                else if (e == "string")
                    o.string = true;
                else if (e == "packet")
                    o.packet = true;
                else {
                    std::fprintf(stderr, "ziv-monitor: unknown event '%s'\n", qPrintable(e));
                    return false;
                }
            }
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            // Leaves the process with status 0 at once. A false from parse, in contrast, makes
            // main return 2.
            std::exit(0);
        } else {
            std::fprintf(stderr, "ziv-monitor: unknown argument '%s'\n%s", qPrintable(a), kUsage);
            return false;
        }
    }
    // Counts the sources given, and the sum must be exactly 1: --file with --tcp makes 2, no
    // source at all makes 0, and both are refused.
    if ((o.file.isEmpty() ? 0 : 1) + (o.port.isEmpty() ? 0 : 1) + (o.tcp.isEmpty() ? 0 : 1) != 1) {
        std::fprintf(stderr, "ziv-monitor: give one of --file, --port and --tcp\n%s", kUsage);
        return false;
    }
    if (!o.port.isEmpty() && o.baud == 0) {
        std::fprintf(stderr, "ziv-monitor: --port needs --baud\n");
        return false;
    }
    // --capture is refused only with a file; with --tcp it passes, because monitorPort opens the
    // capture for both kinds of link.
    if (!o.file.isEmpty() && (!o.capture.isEmpty() || o.baud != 0)) {
        std::fprintf(stderr, "ziv-monitor: --capture and --baud belong to --port\n");
        return false;
    }
    if (!o.tcp.isEmpty() && o.baud != 0) {
        std::fprintf(stderr, "ziv-monitor: --baud belongs to --port\n");
        return false;
    }
    return true;
}

// Writes by length, so a zero byte inside the line would not cut it short. With flush set, a
// reader behind a pipe sees each line as it comes; without it, lines collect in the stdio buffer.
void emitLine(const QByteArray &line, bool flush) {
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    if (flush)
        std::fflush(stdout);
}

// Assigns handlers for the chosen events only. The lambdas copy flush because they run long after
// this call has returned.
void hook(TKXComThread &port, const Options &o, bool flush) {
    if (o.string)
        port.OnStringReceived = [flush](QObject *, QByteArray &buffer) {
            emitLine(FormatStringEvent(buffer), flush);
        };
    if (o.dulvik)
        port.OnDulvikBackupReceived = [flush](QObject *, char Info, int32_t StartNumber, int32_t Channel,
                                              char Mode, int32_t Time, const char *DulvikString) {
            emitLine(FormatDulvikEvent(Info, StartNumber, Channel, Mode, Time, DulvikString), flush);
        };
    if (o.ziv)
        port.OnZIVReceived = [flush](QObject *, char Address, int32_t StartNumber, char Mode, int32_t Time,
                                     int32_t Place, const char *ZIVString) {
            emitLine(FormatZIVEvent(Address, StartNumber, Mode, Time, Place, ZIVString), flush);
        };
    if (o.packet)
        port.OnPacketReceived = [flush](QObject *, QByteArray &buffer) {
            emitLine(FormatPacketEvent(buffer), flush);
        };
}

// Feeds the file straight into the port's decoder, with no link opened and no event loop. Returns
// 2 if the file cannot be read, otherwise 0, even when a journal is reported as damaged: what
// ReadJournal got out of it is still decoded.
int decodeFile(TKXComThread &port, const Options &o) {
    QFile file(o.file);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "ziv-monitor: cannot read %s: %s\n", qPrintable(o.file),
                     qPrintable(file.errorString()));
        return 2;
    }
    QByteArray bytes = file.readAll();
    // The program's journal holds the same bytes with their times; they are decoded as a capture would be.
    if (IsJournal(bytes)) {
        const JournalContents contents = ReadJournal(bytes);
        const QString damage = JournalDamageText(contents);
        if (!damage.isEmpty())
            std::fprintf(stderr, "ziv-monitor: %s: %s\n", qPrintable(o.file), qPrintable(damage));
        bytes = JournalBytes(contents);
    }
    if (o.chunk == 0) {
        port.ProcessChunk(&port, bytes);
    } else {
        // Ten bytes with --chunk 4 go in as 4, 4 and 2, since mid() stops at the end of the data.
        // A cut may fall in the middle of a line.
        for (qsizetype at = 0; at < bytes.size(); at += o.chunk)
            port.ProcessChunk(&port, bytes.mid(at, o.chunk));
    }
    // In file mode emitLine does not flush, so the buffered lines go out here.
    std::fflush(stdout);
    return 0;
}

// Runs a serial or network link until a signal or the loss of the link. Handlers, target and
// capture file are all set before OpenPort, so nothing that opening triggers is missed. Returns 2
// if the setup fails, 3 if the link was lost, and otherwise the result of the event loop.
int monitorPort(QCoreApplication &app, TKXComThread &port, const Options &o) {
    if (::pipe(g_signalPipe) != 0) {
        std::perror("ziv-monitor: pipe");
        return 2;
    }
    // Installed for live links only; while a file is decoded, Ctrl+C keeps its default action and
    // ends the process.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Brings the signal into the event loop, where Qt and the port may be called. A signal that
    // arrives before app.exec() is not lost: its byte waits in the pipe and fires the notifier
    // once the loop runs.
    QSocketNotifier stop(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &app, [&] {
        // What has arrived but not yet been read is decoded before leaving.
        if (port.ok() && !port.Busy())
            port.KXComPortRxChar(&port);
        app.quit();
    });

    QString reason;
    // Keeps the message for the catch block around OpenPort, then passes the error on to
    // KXComOnError, so the port's own handling still takes place.
    port.TComPort::OnError = [&](TComPort *ComPort, EComError &E, TComAction &Action) {
        reason = E.Message();
        port.KXComOnError(ComPort, E, Action);
    };
    int exitCode = 0;
    // quit() makes exec() return 0, so the loss is remembered in exitCode for the return at the
    // end.
    port.OnPortLost = [&](QObject *, const QString &why) {
        std::fprintf(stderr, "ziv-monitor: %s lost: %s\n", qPrintable(port.LinkName()), qPrintable(why));
        exitCode = 3;
        app.quit();
    };
    if (!o.tcp.isEmpty()) {
        port.SetNetworkTarget(o.address.host, o.address.port);
        port.OnLinkOpened = [&](QObject *) {
            std::fprintf(stderr, "ziv-monitor: connected to %s\n", qPrintable(port.LinkName()));
            std::fflush(stderr);
        };
    } else {
        port.SetDeviceName(o.port);
        if (BaudRateFromValue(o.baud) != brDefault)
            port.SetBaud(o.baud);
        else
            port.SetCustomBaudRate(o.baud);
    }
    if (!o.capture.isEmpty()) {
        // Done before the port is opened, so the capture can start with the first byte and a bad
        // path ends the run without touching the link. Failure shows only in DebugFile() being
        // empty afterwards.
        port.SetDebugFile(o.capture);
        if (port.DebugFile().isEmpty()) {
            std::fprintf(stderr, "ziv-monitor: cannot open capture file %s\n", qPrintable(o.capture));
            return 2;
        }
    }
    try {
        port.OpenPort();
    } catch (const std::exception &) {
        // Prints the text saved by OnError, not that of the exception.
        std::fprintf(stderr, "ziv-monitor: %s\n", qPrintable(reason));
        return 2;
    }
    // Serial only; for --tcp the matching line comes from OnLinkOpened.
    if (o.tcp.isEmpty()) {
        std::fprintf(stderr, "ziv-monitor: listening on %s (%s)\n", qPrintable(o.port),
                     qPrintable(ResolveSerialDevice(o.port)));
        std::fflush(stderr);
    }
    const int loop = app.exec();
    // The port is closed before the capture is detached, so the link is never open without its
    // capture.
    port.ClosePort();
    port.SetDebugFile(QString());
    std::fflush(stdout);
    return exitCode != 0 ? exitCode : loop;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    Options o;
    if (!parse(QCoreApplication::arguments(), o))
        return 2;
    TKXComThread port(nullptr);
    port.SetPacketSize(o.packetSize);
    // parse has made sure that there is exactly one source, so no file means a port or a network
    // link. Live output is flushed line by line.
    const bool live = o.file.isEmpty();
    hook(port, o, live);
    try {
        // monitorPort catches only what OpenPort throws; an exception from any other step ends up
        // in the handler below.
        return live ? monitorPort(app, port, o) : decodeFile(port, o);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "ziv-monitor: %s\n", e.what());
        return 2;
    }
}
