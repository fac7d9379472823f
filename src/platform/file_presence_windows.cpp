#include "platform/file_presence.h"

#include <QFileInfo>

namespace vireth {

// A file opened by Qt cannot be deleted on Windows while it is open; what is left to notice is a path
// that no longer leads to a file (a share that reconnected empty).
bool FileStillAtPath(int handle, const QString &path) {
    Q_UNUSED(handle);
    return QFileInfo::exists(path);
}

} // namespace vireth
