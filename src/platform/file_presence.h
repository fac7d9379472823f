#pragma once
// Whether a file that is kept open for appending is still the file its path names. A documents folder on
// a network share or in a synced folder can be removed and made again under a running program; the
// handle then writes into a file that no folder holds any more, and every line written is lost unnoticed.
// One implementation per system (file_presence_posix.cpp, file_presence_windows.cpp).

#include <QString>

namespace vireth {

// false when the open file behind handle (QFileDevice::handle()) is no longer the one found at path: it
// was deleted, or path is missing or names another file.
bool FileStillAtPath(int handle, const QString &path);

} // namespace vireth
