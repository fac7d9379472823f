#include "timing_link/timing_journal.h"

#include "platform/file_presence.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace vireth {

namespace {

constexpr int kTimeWidth = 12; // "HH:MM:SS.mmm"
constexpr int kMsPerDay = 24 * 3600 * 1000;

const char kHexDigits[] = "0123456789abcdef";

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int twoDigits(const char *p) {
    if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9')
        return -1;
    return (p[0] - '0') * 10 + (p[1] - '0');
}

// "HH:MM:SS.mmm" at the start of a record; -1 when it is not one.
int recordTime(const QByteArray &line) {
    if (line.size() < kTimeWidth)
        return -1;
    const char *p = line.constData();
    if (p[2] != ':' || p[5] != ':' || p[8] != '.')
        return -1;
    const int h = twoDigits(p), m = twoDigits(p + 3), s = twoDigits(p + 6);
    const int ms1 = twoDigits(p + 9), ms2 = twoDigits(p + 10);
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59 || ms1 < 0 || ms2 < 0)
        return -1;
    return ((h * 60 + m) * 60 + s) * 1000 + (p[9] - '0') * 100 + (p[10] - '0') * 10 + (p[11] - '0');
}

// Whether a line is the start of a time stamp and nothing more: a record cut before its first byte.
bool isTimePrefix(const QByteArray &line) {
    static const char kTemplate[] = "00:00:00.000";
    if (line.size() > kTimeWidth)
        return false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const bool digit = line[i] >= '0' && line[i] <= '9';
        if (kTemplate[i] == '0' ? !digit : line[i] != kTemplate[i])
            return false;
    }
    return true;
}

enum class Decoded { Whole, Cut, Damaged };

// The bytes a record's text stands for. A record cut off (the file's end, or a line the next run closed)
// may end inside an escape: what is whole is kept.
Decoded decodePayload(const char *p, const char *end, QByteArray &out) {
    out.reserve(end - p);
    while (p < end) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\\') {
            if (end - p < 4) {
                if ((end - p == 1 || p[1] == 'x') && (end - p < 3 || hexValue(p[2]) >= 0))
                    return Decoded::Cut;
                return Decoded::Damaged;
            }
            const int hi = hexValue(p[2]), lo = hexValue(p[3]);
            if (p[1] != 'x' || hi < 0 || lo < 0)
                return Decoded::Damaged;
            out.append(static_cast<char>(hi * 16 + lo));
            p += 4;
        } else if (c >= 32 && c <= 126) {
            out.append(static_cast<char>(c));
            ++p;
        } else {
            return Decoded::Damaged;
        }
    }
    return Decoded::Whole;
}

// A byte as a record or a state note writes it; the double quote is escaped too in a note's state.
void appendEscaped(QByteArray &out, unsigned char c, bool escapeQuote) {
    if (c >= 32 && c <= 126 && c != '\\' && !(escapeQuote && c == '"')) {
        out += static_cast<char>(c);
    } else {
        out += '\\';
        out += 'x';
        out += kHexDigits[c >> 4];
        out += kHexDigits[c & 15];
    }
}

const char kStateAppliedStart[] = "State applied: start number ";

} // namespace

QByteArray FormatStateAppliedNote(const AppliedState &applied) {
    QByteArray text = kStateAppliedStart + QByteArray::number(applied.startNumber) + ", \"";
    for (const char c : applied.state.toUtf8())
        appendEscaped(text, static_cast<unsigned char>(c), true);
    return text + '"';
}

std::optional<AppliedState> ParseStateAppliedNote(const QByteArray &noteText) {
    if (!noteText.startsWith(kStateAppliedStart) || !noteText.endsWith('"'))
        return std::nullopt;
    const qsizetype numberStart = qsizetype(sizeof kStateAppliedStart) - 1;
    const qsizetype comma = noteText.indexOf(", \"", numberStart);
    if (comma <= numberStart || comma + 3 > noteText.size() - 1)
        return std::nullopt;
    bool ok = false;
    const int startNumber = noteText.mid(numberStart, comma - numberStart).toInt(&ok);
    const QByteArray quoted = noteText.mid(comma + 3, noteText.size() - 1 - (comma + 3));
    QByteArray state;
    if (!ok || startNumber < 1 || quoted.contains('"') ||
        decodePayload(quoted.constData(), quoted.constData() + quoted.size(), state) != Decoded::Whole)
        return std::nullopt;
    return AppliedState{startNumber, QString::fromUtf8(state)};
}

QString JournalFileName(const QDate &day) {
    return QStringLiteral("TorvaloVirethJournal-") + day.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".txt");
}

QByteArray FormatTimeOfDay(int msOfDay) {
    const unsigned ms = static_cast<unsigned>(std::clamp(msOfDay, 0, kMsPerDay - 1));
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03u", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                  ms % 1000);
    return QByteArray(text, kTimeWidth);
}

int ParseTimeOfDay(const QString &text) {
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,3}))?)?$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return -1;
    const int h = m.captured(1).toInt(), min = m.captured(2).toInt();
    const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    const int ms = m.captured(4).isEmpty() ? 0 : m.captured(4).leftJustified(3, QLatin1Char('0')).toInt();
    if (h > 23 || min > 59 || s > 59)
        return -1;
    return ((h * 60 + min) * 60 + s) * 1000 + ms;
}

QByteArray FormatJournalRecords(const QTime &when, const QByteArray &bytes) {
    const QByteArray stamp = FormatTimeOfDay(when.msecsSinceStartOfDay());
    QByteArray out;
    out.reserve(bytes.size() * 2 + 32);
    bool lineStart = true;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (lineStart) {
            out += stamp;
            out += ' ';
            lineStart = false;
        }
        const auto c = static_cast<unsigned char>(bytes[i]);
        appendEscaped(out, c, false);
        // A record ends after a line end: after CR (with the LF right behind it) or after a lone LF.
        const bool crlf = c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
        if ((c == '\r' && !crlf) || c == '\n') {
            out += '\n';
            lineStart = true;
        }
    }
    if (!lineStart)
        out += '\n';
    return out;
}

bool IsJournal(const QByteArray &start) {
    return start.startsWith(JournalHeaderStart);
}

JournalContents ReadJournal(const QByteArray &text) {
    JournalContents contents;
    qsizetype pos = 0;
    int lineNumber = 0;
    while (pos < text.size()) {
        ++lineNumber;
        qsizetype end = text.indexOf('\n', pos);
        const bool cut = end < 0;
        if (cut)
            end = text.size();
        QByteArray line = text.mid(pos, end - pos);
        pos = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        contents.truncated = cut;
        if (line.startsWith("# ") && lineNumber > 1) {
            const int ms = recordTime(line.mid(2));
            if (ms >= 0 && (line.size() == kTimeWidth + 2 || line[kTimeWidth + 2] == ' '))
                contents.notes.append({ms, line.mid(kTimeWidth + 3), contents.records.size()});
            continue;
        }
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const int ms = recordTime(line);
        const bool hasSeparator =
            line.size() == kTimeWidth || (line.size() > kTimeWidth && line[kTimeWidth] == ' ');
        Decoded decoded = Decoded::Damaged;
        JournalRecord record;
        if (ms >= 0 && hasSeparator) {
            record.msOfDay = ms;
            const char *payload = line.constData() + std::min<qsizetype>(line.size(), kTimeWidth + 1);
            decoded = decodePayload(payload, line.constData() + line.size(), record.bytes);
        }
        if (decoded == Decoded::Damaged) {
            // A record cut inside its time stamp has nothing whole to give; that is a cut, not damage.
            if (isTimePrefix(line))
                continue;
            if (contents.damagedLines++ == 0)
                contents.firstDamagedLine = lineNumber;
            continue;
        }
        if (!record.bytes.isEmpty())
            contents.records.append(std::move(record));
    }
    return contents;
}

QString JournalDamageText(const JournalContents &contents) {
    if (contents.damagedLines == 0)
        return {};
    return QStringLiteral("%1 damaged %2 skipped (the first is line %3)")
        .arg(contents.damagedLines)
        .arg(contents.damagedLines == 1 ? QStringLiteral("line") : QStringLiteral("lines"))
        .arg(contents.firstDamagedLine);
}

QByteArray JournalBytes(const JournalContents &contents, int fromMsOfDay) {
    QByteArray bytes;
    for (const JournalRecord &record : contents.records) {
        if (record.msOfDay >= fromMsOfDay)
            bytes += record.bytes;
    }
    return bytes;
}

TimingJournal::TimingJournal(const QString &folder, Clock clock, QObject *parent)
    : QObject(parent), m_folder(folder),
      m_clock(clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); }),
      m_syncTimer(new QTimer(this)) {
    m_syncTimer->setSingleShot(true);
    m_syncTimer->setInterval(SyncDelayMs);
    connect(m_syncTimer, &QTimer::timeout, this, &TimingJournal::Sync);
    m_syncer = std::make_unique<BackgroundSync>([this](const QString &reason) {
        // From the syncing thread to the journal's; dropped if the journal is gone by then.
        QMetaObject::invokeMethod(
            this, [this, reason] { fail(reason); }, Qt::QueuedConnection);
    });
}

TimingJournal::~TimingJournal() {
    SyncNow();
    m_syncer.reset();
}

bool TimingJournal::Open() {
    if (openFor(m_clock().date()))
        return true;
    // Reported by whoever opens it; the first write that succeeds later says writeResumed.
    m_openFailed = true;
    return false;
}

bool TimingJournal::IsOpen() const {
    return m_file && m_file->isOpen();
}

bool TimingJournal::openFor(const QDate &day) {
    // The file is closed below: its sync must have ended.
    SyncNow();
    m_file.reset();
    m_dirty = false;
    m_day = day;
    m_path = QDir(m_folder).filePath(JournalFileName(day));
    QDir().mkpath(m_folder);
    auto file = std::make_unique<QFile>(m_path);
    // Unbuffered: each record goes to the operating system in one write as it arrives.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        m_error = file->errorString();
        return false;
    }
    m_file = std::move(file);
    QByteArray start;
    if (m_file->size() == 0) {
        start = QByteArray(JournalHeaderStart) + ' ' + day.toString(Qt::ISODate).toLatin1() +
                ": bytes received on the timing port, a record a line: HH:MM:SS.mmm, a space, the bytes, "
                "\\xHH for a byte outside 32..126 and for the backslash\n";
    } else {
        // A run that ended inside a record left its line open: the next record starts on a line of its own.
        QFile reader(m_path);
        if (reader.open(QIODevice::ReadOnly) && reader.seek(reader.size() - 1) && reader.read(1) != "\n")
            start = "\n";
    }
    if (!start.isEmpty())
        write(start);
    m_error.clear();
    if (m_lost) {
        m_lost = false;
        const QString text =
            QStringLiteral("Journal file was gone from its folder (removed or replaced); a new "
                           "one is started: the records before this note are not in it");
        appendNoteBytes(text.toUtf8());
        emit reopened(text + QStringLiteral(" (") + QDir::toNativeSeparators(m_path) + QLatin1Char(')'));
    }
    return true;
}

void TimingJournal::Append(const QByteArray &bytes) {
    if (bytes.isEmpty() || m_path.isEmpty())
        return;
    const QDateTime now = m_clock();
    // A new day starts a new file; a folder that could not be written is tried again.
    if ((!m_file || now.date() != m_day) && !openFor(now.date()))
        return fail(m_error);
    write(FormatJournalRecords(now.time(), bytes));
}

void TimingJournal::AppendNote(const QString &text) {
    appendNoteBytes(text.toUtf8());
}

void TimingJournal::AppendStateApplied(const AppliedState &applied) {
    appendNoteBytes(FormatStateAppliedNote(applied));
}

void TimingJournal::appendNoteBytes(const QByteArray &text) {
    if (!m_file)
        return;
    QByteArray line = "# " + FormatTimeOfDay(m_clock().time().msecsSinceStartOfDay()) + ' ' + text;
    line.replace('\r', ' ').replace('\n', ' ');
    write(line + '\n');
}

void TimingJournal::write(const QByteArray &lines) {
    if (!FileStillAtPath(m_file->handle(), m_path)) {
        // Whatever went into the old file is gone with it; this goes into a new one.
        m_lost = true;
        if (!openFor(m_day))
            return fail(m_error);
    }
    // After a failed write the file may end inside a record; the next one starts on a fresh line (a new
    // file starts with its header).
    const QByteArray bytes = m_failing && m_file->size() > 0 ? '\n' + lines : lines;
    if (m_file->write(bytes) != bytes.size())
        return fail(m_file->errorString());
    if (m_failing || m_openFailed) {
        m_failing = m_openFailed = false;
        emit writeResumed();
    }
    m_dirty = true;
    if (!m_syncTimer->isActive())
        m_syncTimer->start();
}

void TimingJournal::Sync() {
    if (!m_dirty || !m_file)
        return;
    m_syncTimer->stop();
    m_dirty = false;
    m_syncer->Request(m_file->handle());
}

void TimingJournal::SyncNow() {
    Sync();
    m_syncer->Wait();
}

void TimingJournal::fail(const QString &reason) {
    m_error = reason;
    if (m_failing)
        return;
    m_failing = true;
    emit writeFailed(reason);
}

} // namespace vireth
