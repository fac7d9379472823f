#include "app_shell/log_files.h"

#include "app_shell/ansi_codepage.h"
#include "platform/file_presence.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace vireth {

QByteArray LogFileBytes(const QStringList &lines) {
    // A sort logs a line per ranked competitor: one buffer for all of them.
    qsizetype size = 0;
    // Two more per line for CR LF: "ab" and "c" reserve 4 + 3 = 7 bytes.
    for (const QString &line : lines)
        size += line.size() + 2;
    QByteArray bytes;
    bytes.reserve(size);
    for (const QString &line : lines) {
        if (line.contains(QChar(ShownCarriageReturn))) {
            QString plain = line;
            plain.replace(QChar(ShownCarriageReturn), QLatin1Char('\r'));
            AppendWindows1252(bytes, plain);
        } else {
            AppendWindows1252(bytes, line);
        }
        bytes += "\r\n";
    }
    return bytes;
}

QString LogFilePath(const QString &documentsDir, const QString &fileName) {
    return documentsDir + QLatin1Char('/') + fileName;
}

bool WriteLogFile(const QString &path, const QStringList &lines, QString *errorText) {
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    const QByteArray bytes = LogFileBytes(lines);
    // A short write skips the commit; QSaveFile then discards its temporary file, so an earlier
    // file at this path stays as it was.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    return true;
}

QString PreviousLogFilePath(const QString &path) {
    return path + QStringLiteral(".1");
}

LiveLogFile::LiveLogFile(QString path) : m_path(std::move(path)) {}

LiveLogFile::~LiveLogFile() = default;

bool LiveLogFile::Open() {
    if (m_file)
        return true;
    if (m_failed)
        return false;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    if (QFileInfo::exists(m_path)) {
        // The previous run's log is what support asks for after a bad day: keep one generation of it.
        const QString previous = PreviousLogFilePath(m_path);
        // QFile::rename does not overwrite, so the older generation has to go first.
        QFile::remove(previous);
        QFile::rename(m_path, previous);
    }
    auto file = std::make_unique<QFile>(m_path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        m_failed = true;
        m_error = file->errorString();
        return false;
    }
    // Stored only once open, so a non-null m_file means a file ready for writing.
    m_file = std::move(file);
    return true;
}

bool LiveLogFile::reopenGone() {
    // The folder was removed and made again (a share that reconnected, a synced folder): what was written
    // is gone with the old file. A new file goes on from here, saying so; nothing is rotated.
    m_file.reset();
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    auto file = std::make_unique<QFile>(m_path);
    const QByteArray gap = LogFileBytes({GoneLogFileLine});
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered) ||
        file->write(gap) != gap.size()) {
        m_failed = true;
        m_error = file->errorString();
        return false;
    }
    m_file = std::move(file);
    return true;
}

bool LiveLogFile::Append(const QString &line) {
    return Append(QStringList{line});
}

bool LiveLogFile::Append(const QStringList &lines) {
    if (!Open())
        return false;
    if (!FileStillAtPath(int(m_file->handle()), m_path) && !reopenGone())
        return false;
    const QByteArray bytes = LogFileBytes(lines);
    if (m_file->write(bytes) != bytes.size()) {
        m_failed = true;
        m_error = m_file->errorString();
        m_file.reset();
        return false;
    }
    return true;
}

} // namespace vireth
