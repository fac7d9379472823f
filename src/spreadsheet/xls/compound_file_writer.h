#pragma once
// Writing an OLE2 compound file of one stream, "Workbook": 512-byte sectors (version 3), a stream shorter
// than the mini-stream cutoff (4,096 bytes) in the mini-stream, a longer one in sectors of its own, with
// as many DIFAT sectors as the allocation table needs. The layout is the one libgsf writes for the same
// stream, byte for byte (the tests compare the two), which Excel, LibreOffice, Gnumeric and xlrd read.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vireth::xls {

// The bytes a compound file holds before its first stream sector: its header.
constexpr std::size_t CompoundHeaderBytes = 512;

// Completes a compound file in place: buffer holds CompoundHeaderBytes bytes of room followed by the
// "Workbook" stream; the header, the directory and the allocation tables are written around the stream,
// which is neither copied nor moved.
bool finishCompoundFile(QByteArray &buffer, QString *error);

// The same file made of a stream held elsewhere; the stream is released as soon as it is copied.
bool buildCompoundFile(std::vector<std::uint8_t> workbookStream, QByteArray *file, QString *error);

} // namespace vireth::xls
