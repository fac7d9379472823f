#pragma once
// Whether the start list on disk may be replaced, tested without touching it. Deleting the old file to
// find out would leave the competition without its results if the write then failed; the replacement
// itself is written beside the old file and put in its place only once it is complete (TF1Book::Write).

#include <QString>

namespace vireth {

// An existing file of this name must be a file (not a folder), not marked read-only, and open for
// writing (not locked, rights granted). A name that does not exist yet passes; whether its folder takes a
// new file shows when the file is written.
bool MayReplaceFile(const QString &path);

} // namespace vireth
