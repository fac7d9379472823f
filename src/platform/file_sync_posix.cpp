#include "platform/file_sync.h"

#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vireth {

bool SyncFile(QFileDevice &file) {
    return SyncFileHandle(file.handle());
}

bool SyncFileHandle(int handle) {
    return handle >= 0 && ::fsync(handle) == 0;
}

bool SyncFolderOf(const QString &path, QString *error) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Some file systems cannot sync a folder (EINVAL); their renames are as safe as they get.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    if (!synced && error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    return synced;
}

} // namespace vireth
