#include "platform/file_sync.h"

#include <QFileDevice>

#include <io.h>
#include <windows.h>

namespace vireth {

bool SyncFile(QFileDevice &file) {
    return SyncFileHandle(file.handle());
}

bool SyncFileHandle(int fd) {
    if (fd < 0)
        return false;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
}

bool SyncFolderOf(const QString &, QString *) {
    // Windows offers no flush of a folder (FlushFileBuffers wants a file). NTFS keeps a rename in its
    // metadata journal and commits it within seconds; a rename just before a power cut can still be lost
    // there, and nothing here can prevent it.
    return true;
}

} // namespace vireth
