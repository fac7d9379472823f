#pragma once
// Getting a saved file onto the disk for good. Writing and renaming only hand the data to the system's
// cache; after a power cut the new file (or only its new name) may be gone. SyncFile forces a file's
// contents out; SyncFolderOf forces out the folder entry that a rename has changed, so the renamed file
// is found under its new name after a power cut. One implementation per system (file_sync_posix.cpp,
// file_sync_windows.cpp).

#include <QString>

class QFileDevice;

namespace vireth {

// false when the data could not be forced to the disk.
bool SyncFile(QFileDevice &file);
// The same for the handle of an open file (QFileDevice::handle()).
bool SyncFileHandle(int handle);
// false (and error set) when the folder holding path could not be synced.
bool SyncFolderOf(const QString &path, QString *error = nullptr);

} // namespace vireth
