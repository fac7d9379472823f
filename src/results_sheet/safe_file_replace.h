#pragma once
// Replacing a file on disk without ever leaving it missing or half written. The start list is the one
// record of a competition's results: a crash, a full disk or a lost network share in the middle of a save
// must leave the previous file in place.

#include <QString>

#include <functional>

namespace vireth {

// Whether an existing file of this name may be replaced: it must be a file (not a folder), not marked
// read-only, and open for writing (not locked, rights granted). A name that does not exist yet passes;
// whether its folder takes a new file shows when the file is written. The file itself is left untouched.
bool MayReplaceFile(const QString &path);

// Writes through `write` into a new file beside `path`, makes it durable, and only then puts it in place
// of `path` in one step. `write` gets the temporary file's name and returns false on failure. On any
// failure `path` is left as it was and the temporary file is removed.
bool ReplaceFile(const QString &path, const std::function<bool(const QString &tempPath)> &write);

} // namespace vireth
