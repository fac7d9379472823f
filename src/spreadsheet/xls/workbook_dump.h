#pragma once
// A plain-text dump of a workbook's cell contents: one line per non-empty cell, tab-separated, sorted by
// sheet, row and column, rows and columns counted from 1. The format is the one of the independent
// dump tool the tests compare against, so a reader can be checked against another program's view.

#include "spreadsheet/xls/xls_reader.h"

#include <QByteArray>

namespace vireth::xls {

// The shortest text that reads back to the same double, in Python's repr style ("3.0", "1e-05").
QByteArray shortestNumber(double v);
// Escapes backslash, TAB, LF, CR, other control characters and lone surrogates.
QByteArray escapeText(const QString &s);
// The whole dump (UTF-8, LF line ends). A refused file gives a single "error" line after the header.
QByteArray dumpWorkbook(const ReadResult &result);

} // namespace vireth::xls
