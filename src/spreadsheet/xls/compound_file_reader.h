#pragma once
// Reading an OLE2 compound file held in memory: the header, the allocation table (FAT) and the sectors
// that list it beyond the header (DIFAT), the directory with its tree of names, the mini-stream with its
// own allocation table (mini-FAT), and through them the workbook stream.
//
// What is refused and what is recovered is what libgsf's reader, which the program used before, refuses
// and recovers (the tests compare the two on every fixture and on damaged files): a stream whose chain of
// sectors runs into a loop, ends before the stream's size or leaves the file is refused; a chain that goes
// on past the size, or ends on a number that is no end mark, gives its sectors up to the size. A damaged
// directory entry (unknown type, a size past the file, outside the directory, reached twice) drops itself
// and the names below it in the tree; only a root that cannot be read refuses the file.

#include "spreadsheet/xls/record_reader.h"

#include <QString>

#include <cstddef>
#include <vector>

namespace vireth::xls {

struct CompoundStream {
    bool ok = false;
    QString error;
    // The stream's bytes where they lie in the file, in order; sectors that follow each other in the file
    // are one piece. Views of the file given to the reader, valid as long as it is.
    std::vector<Bytes> pieces;
    std::size_t size = 0;
};

// The workbook stream of a compound file: "Workbook" (BIFF8), else "Book" (BIFF5/7), either in any case;
// of several with one name, the first in the order of the directory's names.
CompoundStream findCompoundWorkbookStream(Bytes file);

} // namespace vireth::xls
