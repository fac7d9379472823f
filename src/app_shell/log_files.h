#pragma once
// The activity log and the display-board log as files: every line of the memo followed by CR LF, in
// Windows-1252, no byte-order mark. The file is replaced as a whole, never appended to, and only once the
// new content is complete on disk, so a failed write leaves the previous file intact.

#include <QString>
#include <QStringList>

namespace vireth {

inline const QString ActivityLogFileName = QStringLiteral("TorvaloVirethActivityLog.txt");
inline const QString ZivLogFileName = QStringLiteral("TorvaloVirethZIVLog.txt");

// On screen a carriage return inside a log entry would split it into two lines; it is shown as this
// symbol and written back to the file as the carriage return it stands for.
inline constexpr char16_t ShownCarriageReturn = u'\u240D';

// The bytes of a log file holding these lines.
QByteArray LogFileBytes(const QStringList &lines);

// The path of a log file in the documents folder ("/name" when the folder is unknown).
QString LogFilePath(const QString &documentsDir, const QString &fileName);

// Writes the file; false (and errorText set) when it could not be written. Creates a missing folder.
bool WriteLogFile(const QString &path, const QStringList &lines, QString *errorText = nullptr);

} // namespace vireth
