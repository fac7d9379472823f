#include "platform/file_presence.h"

#include <QFile>

#include <sys/stat.h>

namespace vireth {

bool FileStillAtPath(int handle, const QString &path) {
    struct stat open {};
    struct stat named {};
    if (handle < 0 || ::fstat(handle, &open) != 0)
        return false;
    // A deleted file keeps its inode while it is open, with no name left.
    if (open.st_nlink == 0)
        return false;
    if (::stat(QFile::encodeName(path).constData(), &named) != 0)
        return false;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

} // namespace vireth
