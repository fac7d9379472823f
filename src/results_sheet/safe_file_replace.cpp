#include "results_sheet/safe_file_replace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vireth {
namespace {

// The file a name stands for: a link is replaced by replacing what it points to.
QString RealTarget(const QString &path) {
    const QFileInfo info(path);
    return info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
}

// Pushes a file's (or folder's) contents to the disk, so that a power cut after the rename finds either
// the old or the complete new file.
void Sync(const QString &path) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(path);
#endif
}

} // namespace

bool MayReplaceFile(const QString &path) {
    const QFileInfo info(RealTarget(path));
    if (!info.exists()) {
        return true;
    }
    if (!info.isFile()) {
        return false;
    }
    // A file marked read-only is refused even for a user (such as an administrator) whom the system
    // would let write it anyway: the mark is how an operator protects a finished list.
    if (!(info.permissions() & QFileDevice::WriteOwner)) {
        return false;
    }
    QFile file(info.absoluteFilePath());
    return file.open(QIODevice::WriteOnly | QIODevice::Append);
}

bool ReplaceFile(const QString &path, const std::function<bool(const QString &tempPath)> &write) {
    const QString target = RealTarget(path);
    const QFileInfo targetInfo(target);

    // The new file is made in the target's own folder, so that the final rename cannot cross file systems.
    QTemporaryFile temp(targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName() +
                        QStringLiteral(".XXXXXX"));
    temp.setAutoRemove(true);
    if (!temp.open()) {
        return false;
    }
    const QString tempPath = temp.fileName();
    temp.close();

    if (!write(tempPath) || !QFileInfo(tempPath).isFile() || QFileInfo(tempPath).size() == 0) {
        QFile::remove(tempPath);
        return false;
    }
    // The replacement keeps the rights of the file it replaces; a new file gets the usual ones rather
    // than the private rights of a temporary file.
    QFile::setPermissions(tempPath, targetInfo.exists()
                                        ? QFile::permissions(target)
                                        : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ReadOther);
    Sync(tempPath);

    std::error_code error;
    std::filesystem::rename(QFile::encodeName(tempPath).toStdString(),
                            QFile::encodeName(target).toStdString(), error);
    if (error) {
        QFile::remove(tempPath);
        return false;
    }
    Sync(targetInfo.absolutePath());
    return true;
}

} // namespace vireth
