#pragma once
// The OLE2 compound-file container around BIFF streams: the files read into memory and the workbook
// stream found in them (compound_file_reader.h), and the container written around a new stream
// (compound_file_writer.h).

#include "spreadsheet/xls/compound_file_writer.h"
#include "spreadsheet/xls/record_reader.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vireth::xls {

struct StreamResult {
    bool ok = false;
    QString error;
    QByteArray stream; // the BIFF stream ("Workbook", else "Book"), or the whole file for a bare stream
};

// The largest workbook stream read into memory; BIFF8 cannot address more cells than fit well below.
constexpr qint64 MaxStreamBytes = 512ll * 1024 * 1024;

// Extracts the BIFF stream of a file held in memory: an OLE2 compound file, or a bare BIFF2-4 stream.
StreamResult extractWorkbookStream(const QByteArray &file);
StreamResult readWorkbookStream(const QString &path);

// The whole file in one read, once its first bytes show an .xls file (OLE2 or bare BIFF).
bool readWorkbookFileBytes(const QString &path, QByteArray *bytes, QString *error);

// The BIFF stream of a file held in memory, found in place: where the stream's sectors follow each other
// in the file (as writers of one-stream files lay them out), stream views the file's own bytes and is
// valid as long as the file is; otherwise it views copy, the stream as extractWorkbookStream gives it.
struct StreamLocation {
    bool ok = false;
    QString error;
    Bytes stream;
    QByteArray copy;
};
StreamLocation locateWorkbookStream(const QByteArray &file);

// Writes bytes to path through a temporary file in the same folder, flushed to disk, then renamed over
// the old file: the old file stays untouched unless the new one is complete.
bool replaceFileAtomically(const QString &path, const QByteArray &bytes, QString *error);

} // namespace vireth::xls
