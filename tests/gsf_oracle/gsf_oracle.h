#pragma once
// libgsf's reading and writing of OLE2 compound files, as the reference for our own container: the
// workbook stream it finds in a file, and the file it writes around a stream.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace vireth::gsf_oracle {

struct Stream {
    bool ok = false;
    QString error;
    QByteArray bytes;
};

// The "Workbook" stream of a compound file, else its "Book" stream (either in any case), of the size the
// directory records: the first of each name in the order of libgsf's list of the root's children.
Stream workbookStream(const QByteArray &file);

// The compound file libgsf writes of one "Workbook" stream, in sectors of 512 or 4,096 bytes.
bool compoundFile(const std::vector<std::uint8_t> &stream, QByteArray *file, unsigned sectorBytes = 512);

} // namespace vireth::gsf_oracle
