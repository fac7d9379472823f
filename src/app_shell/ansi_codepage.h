#pragma once
// The single-byte code page that stands for the system's ANSI code page where the platform has none:
// Windows-1252. Log files are written in it, language files without a byte-order mark are read in it.

#include <QByteArray>
#include <QString>

namespace vireth {

// Characters outside Windows-1252 become '?'.
QByteArray EncodeWindows1252(const QString &text);
// The same, appended to out.
void AppendWindows1252(QByteArray &out, QStringView text);
QString DecodeWindows1252(const QByteArray &bytes);

} // namespace vireth
