#pragma once
// One show on a simulated timing device: a start list written by our own writer, the real program started
// offscreen with its own settings, documents and serial-port map folders, ziv-sim playing a scenario into
// the pseudo-terminal mapped to the program's COM port (or serving it as a serial-to-Ethernet converter on
// a TCP port of the loopback, that the program reads over its network link), the program ended by SIGTERM as
// a session end would, then the saved workbook read back by xlrd and the activity log file read.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class TF1Book;

namespace vireth::e2e {

struct ShowSetup {
    bool twoPhases = false;
    bool sortAutomatic = true;
    bool saveAutomatic = true;
    bool debug = false;
    QString locale = QStringLiteral("C"); // LC_ALL of the program: decides its decimal separator
    std::function<void(TF1Book &)> startList;
    QByteArray scenario;       // ziv-sim script
    int processAfterMs = 1500; // time the program gets after the last line before it is ended
    bool killHard = false;     // ended by SIGKILL (a crash) instead of SIGTERM
    QString root;              // the show's folder, kept by the caller; empty: a temporary one
    QString startListName = QStringLiteral("startlist.xls"); // .xlsx: the list is written and read as .xlsx
    // The start list's file is marked read-only, so that every save of it fails; the results are then
    // read from the copy beside the logs.
    bool readOnlyList = false;
    // The device goes away after the scenario (its terminal closed, its COM link removed) and comes back
    // gapMs later on the same COM link, playing the next scenario; nobody touches the program meanwhile.
    struct Return {
        int gapMs = 3000;
        QByteArray scenario;
    };
    QList<Return> returns;
    // The timer over the network: ziv-sim listens on 127.0.0.1:tcpPort (0: a free port is chosen) and
    // the program's settings choose the "Network" entry with that address. A return is the converter
    // started again on the same port.
    bool network = false;
    int tcpPort = 0;
    // More settings of the program, written beside the ones above (name, value).
    QList<QPair<QString, QVariant>> settings;
    // Called once the program has opened its port, before the first line (the lines start some seconds
    // later): watchers of the running class start here, without blocking.
    std::function<void()> whilePlaying;
    // Called after the last line and processAfterMs, while the program still runs.
    std::function<void()> beforeEnd;
};

struct SavedCell {
    QString type; // "number", "text", ...
    QString value;
};

struct ShowResult {
    bool ran = false;
    QString failure;                        // why the show could not be run
    QMap<QPair<int, int>, SavedCell> cells; // the saved workbook's first sheet, 1-based
    QStringList log;                        // the activity log file, line by line
    QStringList zivLog;
    QString programOutput;
    QString startListPath;
    QString documentsDir;
    QByteArray dump; // the saved workbook as xls_dump.py prints it
    int exitCode = -1;
    bool listUnchanged = false; // the start list's file holds exactly what was written before the show

    double number(int row, int col) const;
    QString text(int row, int col) const;
    bool empty(int row, int col) const;
    int rowOf(int startNumber) const; // 0 when not in column 1
    int lastRow() const;
};

ShowResult RunShow(const ShowSetup &setup);

// Makes the show's folders under root with the settings and the start list of the setup (its
// startListName); the reason when it could not.
QString PrepareShowFolder(const QString &root, const ShowSetup &setup);

// The environment the show runs the program in: settings, documents and port map under root.
QProcessEnvironment ShowEnvironment(const QString &root, const QString &locale);
// A workbook as the independent reader dumps it (xlrd, or openpyxl for .xlsx); empty when it cannot be read.
QByteArray DumpWorkbook(const QString &path);

// A start list with headings in row 1 and start numbers 1..count in column 1, horse and rider names.
void PlainStartList(TF1Book &book, int count);

// Polls done every 50 ms until it holds or timeoutMs passes: the program is another process, no event
// loop is needed.
bool WaitUntil(const std::function<bool()> &done, int timeoutMs);
// A file's bytes; empty when it cannot be read.
QByteArray ReadAll(const QString &path);

// The scenario lines of one competitor's round: start, a running time, the finish shown three times.
QByteArray Finish(int bib, const char *time, int points);

// Two finishes, the timing link gone for three seconds, a third finish after its return: all three results
// are in the list, the loss and the return are each logged once (lines matching lostPattern and
// reopenedPattern), the second finish before the loss and the third after the return. setup gives the link.
void ExpectALinkAwayForThreeSecondsCostsNoResult(ShowSetup setup, const QString &lostPattern,
                                                 const QString &reopenedPattern);

} // namespace vireth::e2e
