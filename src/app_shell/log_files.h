#pragma once
// The activity log and the display-board log as files: every line followed by CR LF, in Windows-1252, no
// byte-order mark. While the program runs each line goes to its file as it is logged (LiveLogFile), so a
// crash or a power cut keeps everything up to the last line; the memos on screen keep only a tail.
// WriteLogFile replaces a file as a whole, for the case that the live file could not be written.

#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

namespace vireth {

inline const QString ActivityLogFileName = QStringLiteral("TorvaloVirethActivityLog.txt");
inline const QString ZivLogFileName = QStringLiteral("TorvaloVirethZIVLog.txt");

// On screen a carriage return inside a log entry would split it into two lines; it is shown as this
// symbol and written back to the file as the carriage return it stands for.
inline constexpr char16_t ShownCarriageReturn = u'\u240D';

// How many lines a log memo keeps on screen; older ones are only in the file. Bounded so that a class of
// many hours keeps the program's memory flat (each sort alone logs a line per ranked competitor).
inline constexpr int MemoLineLimit = 10000;

// The bytes of a log file holding these lines.
QByteArray LogFileBytes(const QStringList &lines);

// The path of a log file in the documents folder ("/name" when the folder is unknown).
QString LogFilePath(const QString &documentsDir, const QString &fileName);

// Writes the file; false (and errorText set) when it could not be written. Creates a missing folder.
bool WriteLogFile(const QString &path, const QStringList &lines, QString *errorText = nullptr);

// The previous run's file kept beside the new one.
QString PreviousLogFilePath(const QString &path);

// The first line of a log file started again because the one being written was gone from its folder.
inline const QString GoneLogFileLine =
    QStringLiteral("Log file was gone from its folder (removed or replaced); a new one is started: the lines "
                   "before this one are not in it");

// A log file written line by line: each Append is handed to the system at once (no buffer of our own), so
// the line survives the process being killed. The first Append (or Open) of the object's life starts the
// file anew; an earlier file of that name is kept as PreviousLogFilePath. A file found gone from its
// folder at an Append (the folder removed and made again) is started again with GoneLogFileLine. When the
// file cannot be opened or written, Append returns false and the file stays failed (the caller falls back
// to writing its tail).
class LiveLogFile {
public:
    explicit LiveLogFile(QString path);
    ~LiveLogFile();
    LiveLogFile(const LiveLogFile &) = delete;
    LiveLogFile &operator=(const LiveLogFile &) = delete;

    bool Open();
    bool Append(const QString &line);
    // The lines in one write: a sort logs a line per ranked competitor.
    bool Append(const QStringList &lines);

    const QString &Path() const { return m_path; }
    bool Failed() const { return m_failed; }
    const QString &ErrorText() const { return m_error; }

private:
    bool reopenGone();

    QString m_path;
    std::unique_ptr<QFile> m_file;
    bool m_failed = false;
    QString m_error;
};

} // namespace vireth
