#pragma once
// Putting new contents under a file's name so that the name always holds either the whole old file or
// the whole new one, also after a power cut: the bytes go to a temporary file beside it, which is synced
// and renamed over the old one, and then the folder is synced. The old file's permissions are kept, and
// a symbolic link keeps pointing at the file it names, which gets the new contents. One implementation
// per system (file_replace_posix.cpp, file_replace_windows.cpp).

#include <QByteArray>
#include <QString>

namespace vireth {

// false (and error set, naming path) when the new contents could not be put in place; the old file is
// then untouched and no temporary file is left.
bool ReplaceFileContents(const QString &path, const QByteArray &bytes, QString *error);

} // namespace vireth
