#pragma once
// The OLE2 compound-file container around BIFF streams, through libgsf.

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

// Wraps a BIFF8 stream as the "Workbook" stream of a new OLE2 compound file, in memory; the stream is
// released as soon as the container has taken it.
bool buildCompoundFile(std::vector<std::uint8_t> workbookStream, QByteArray *file, QString *error);

// The bytes a compound file holds before its first stream sector: its header.
constexpr std::size_t CompoundHeaderBytes = 512;
// Completes a compound file in place: buffer holds CompoundHeaderBytes bytes of room followed by the
// "Workbook" stream; the header, the directory and the allocation tables are written around the stream,
// which is neither copied nor moved. The file is the one buildCompoundFile makes of the same stream, byte
// for byte.
bool finishCompoundFile(QByteArray &buffer, QString *error);

// Writes bytes to path through a temporary file in the same folder, flushed to disk, then renamed over
// the old file: the old file stays untouched unless the new one is complete.
bool replaceFileAtomically(const QString &path, const QByteArray &bytes, QString *error);

} // namespace vireth::xls
