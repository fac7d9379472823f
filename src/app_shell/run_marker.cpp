/*
 * Keeps a text file on disk for as long as a run lasts, so that finding it at the next start shows
 * that the run before was cut short. Begin reads the old file, starts writing the new one on
 * another thread and hands back the old record, which UncleanEndText turns into a message. The
 * outcome of that write lands in m_owned, which finishWriting collects before later steps touch
 * the file. Until Begin has written a marker, SetStartList and End leave the file alone.
 */
#include "app_shell/run_marker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <system_error>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#endif

namespace vireth {

namespace {

const QByteArray kFirstLine = "Torvalo Vireth is running. If it is not, it did not end normally.";

// Whether a process of this program runs under that id. After a power cut ids start again, so an id
// alone proves nothing: where the system shows a process's program, it has to be this one.
bool ProgramRuns(qint64 processId) {
#ifdef Q_OS_UNIX
    // A marker with this process's own id was left by an earlier run whose id has come round
    // again, so it does not count as running.
    if (processId <= 0 || processId == QCoreApplication::applicationPid())
        return false;
    // Signal 0 delivers nothing and only tests that the process exists; EPERM means it exists but
    // may not be signalled.
    if (::kill(static_cast<pid_t>(processId), 0) != 0 && errno != EPERM)
        return false;
    const QString exe = QStringLiteral("/proc/%1/exe").arg(processId);
    // Without a /proc to ask, the id alone has to decide.
    if (!QFileInfo::exists(QStringLiteral("/proc/self/exe")))
        return true;
    return QFileInfo(exe).canonicalFilePath() ==
           QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
#else
    Q_UNUSED(processId);
    return false;
#endif
}

// Written whole and synced, so that it is there after a power cut.
bool WriteMarkerFile(const QString &path, const QByteArray &text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}

} // namespace

QByteArray FormatRunRecord(const RunRecord &record) {
    QByteArray text = kFirstLine + '\n';
    text += "started=" + record.started.toString(Qt::ISODateWithMs).toUtf8() + '\n';
    text += "process=" + QByteArray::number(record.processId) + '\n';
    text += "journal=" + record.journal.toUtf8() + '\n';
    text += "list=" + record.startList.toUtf8() + '\n';
    return text;
}

std::optional<RunRecord> ParseRunRecord(const QByteArray &text) {
    if (!text.startsWith(kFirstLine))
        return std::nullopt;
    RunRecord record;
    for (const QByteArray &line : text.split('\n')) {
        // Only the first '=' separates, so a path may hold more of them: "list=/a=b" gives the key
        // "list" and the value "/a=b". The opening line has none and is skipped.
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq);
        const QString value = QString::fromUtf8(line.mid(eq + 1));
        if (key == "started")
            record.started = QDateTime::fromString(value, Qt::ISODateWithMs);
        else if (key == "process")
            record.processId = value.toLongLong();
        else if (key == "journal")
            record.journal = value;
        else if (key == "list")
            record.startList = value;
    }
    return record;
}

QString UncleanEndText(const RunRecord &previous) {
    const QString started = previous.started.isValid()
                                ? previous.started.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                : QStringLiteral("at an unknown time");
    const QString journal = QDir::toNativeSeparators(previous.journal);
    const QString list =
        previous.startList.isEmpty()
            ? QStringLiteral("LIST")
            : QLatin1Char('"') + QDir::toNativeSeparators(previous.startList) + QLatin1Char('"');
    // Both values go in with one arg call, so a "%2" inside a path stays as it is.
    QString command = QStringLiteral("torvalo-vireth --rebuild \"%1\" %2").arg(journal, list);
    if (previous.started.isValid())
        command += QStringLiteral(" --from ") + previous.started.toString(QStringLiteral("hh:mm:ss"));
    return QStringLiteral("The previous run (started %1) did not end normally: results not saved then are in "
                          "the journal %2. To write them into the start list: %3")
        .arg(started, journal, command);
}

RunMarker::RunMarker(const QString &folder, WriteFunction write)
    : m_path(QDir(folder).filePath(RunMarkerFileName)), m_write(write ? std::move(write) : WriteMarkerFile) {}

RunMarker::~RunMarker() {
    finishWriting();
}

std::optional<RunRecord> RunMarker::Begin(const RunRecord &self) {
    finishWriting();
    m_self = self;
    std::optional<RunRecord> previous;
    QFile left(m_path);
    if (left.open(QIODevice::ReadOnly)) {
        previous = ParseRunRecord(left.read(64 * 1024));
        left.close();
        // A marker that is no marker of ours (or unreadable) still tells that a run did not end.
        if (!previous)
            previous = RunRecord{};
        // Returning before the write leaves the running program's file untouched. A blank record
        // has id 0, counts as ended and is replaced.
        if (ProgramRuns(previous->processId))
            return std::nullopt;
    }
    const QByteArray text = FormatRunRecord(m_self);
    try {
        // The task works on copies and turns exceptions into false, so get() in finishWriting does
        // not throw them.
        m_writing = std::async(std::launch::async, [write = m_write, path = m_path, text]() noexcept {
            try {
                return write(path, text);
            } catch (...) {
                return false;
            }
        });
    } catch (const std::system_error &) {
        // No thread to spare: the start writes it itself.
        m_owned = m_write(m_path, text);
    }
    return previous;
}

void RunMarker::finishWriting() {
    // get() empties the future, so later calls find it invalid and keep m_owned.
    if (m_writing.valid())
        m_owned = m_writing.get();
}

bool RunMarker::Owned() {
    finishWriting();
    return m_owned;
}

void RunMarker::SetStartList(const QString &path) {
    finishWriting();
    m_self.startList = path;
    if (m_owned)
        m_write(m_path, FormatRunRecord(m_self));
}

// Waiting comes first because a write still under way could put the marker back after its removal.
// Clearing m_owned makes a second call do nothing.
void RunMarker::End() {
    finishWriting();
    if (m_owned)
        QFile::remove(m_path);
    m_owned = false;
}

} // namespace vireth
