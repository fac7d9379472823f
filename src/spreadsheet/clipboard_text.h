#pragma once
// Tab-separated text as spreadsheets put it on the clipboard: cells split by tabs, rows by line ends
// (CR LF, LF or CR). A field holding a tab, a line end or starting with a quote is written in double
// quotes with inner quotes doubled, and read back the same way.

#include <QList>
#include <QString>
#include <QStringList>

namespace vireth {

QString encodeTabSeparated(const QList<QStringList> &rows);
QList<QStringList> decodeTabSeparated(const QString &text);

} // namespace vireth
