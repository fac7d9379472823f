#include "platform/file_replace.h"

#include "platform/file_sync.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vireth {

namespace {

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A name beside target that nothing else uses: hidden, and named after the file it is to become.
QByteArray TemporaryName(const QString &target) {
    const QFileInfo info(target);
    static const char digits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    for (int i = 0; i < 8; ++i)
        suffix += QLatin1Char(digits[QRandomGenerator::global()->bounded(int(sizeof digits) - 1)]);
    // A name near the system's limit of 255 bytes leaves no room for the additions: its start will do.
    QString base = info.fileName();
    if (QFile::encodeName(base).size() > 200)
        base = base.left(base.at(49).isHighSurrogate() ? 49 : 50);
    return QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + base + QLatin1Char('.') + suffix +
                             QStringLiteral(".tmp"));
}

bool WriteAll(int fd, const QByteArray &bytes) {
    const char *at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, std::size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        at += n;
        left -= n;
    }
    return true;
}

// A reference that needs no read permission where the system has one.
#ifdef O_PATH
constexpr int kHoldFlags = O_PATH | O_CLOEXEC;
#else
constexpr int kHoldFlags = O_RDONLY | O_CLOEXEC;
#endif

// The replaced file stays alive while this lives: its release happens when the hold ends.
class OldFileHold {
public:
    explicit OldFileHold(int fd) : m_fd(fd) {}
    OldFileHold(const OldFileHold &) = delete;
    OldFileHold &operator=(const OldFileHold &) = delete;
    ~OldFileHold() {
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    int m_fd;
};

} // namespace

struct FileReplacement::Private {
    QString path;
    QString target; // the file replaced: path, or the file a link at path names
    QByteArray targetName;
    bool exists = false;  // an old file is replaced (not a new one made)
    QByteArray temporary; // the temporary file's name, while it is there
    int fd = -1;          // open on the temporary file until it is complete
    QString error;        // why the temporary file could not be made
    bool used = false;

    void abandon() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        if (!temporary.isEmpty())
            ::unlink(temporary.constData());
        temporary.clear();
    }
};

FileReplacement::FileReplacement(const QString &path) : d(std::make_unique<Private>()) {
    d->path = path;
    // A link is followed to the file it names, which is the one replaced.
    const QFileInfo asked(path);
    QString target = asked.absoluteFilePath();
    if (asked.isSymLink()) {
        const QString canonical = asked.canonicalFilePath(); // empty when the link names nothing yet
        target = canonical.isEmpty() ? asked.symLinkTarget() : canonical;
    }
    d->target = target;
    d->targetName = QFile::encodeName(target);

    struct stat old {};
    d->exists = ::stat(d->targetName.constData(), &old) == 0;
    if (d->exists && S_ISDIR(old.st_mode)) {
        d->error = QStringLiteral("cannot create %1: %2").arg(path, SystemError(EISDIR));
        return;
    }
    for (int attempt = 0; d->fd < 0 && attempt < 16; ++attempt) {
        d->temporary = TemporaryName(target);
        d->fd = ::open(d->temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (d->fd < 0 && errno != EEXIST)
            break;
    }
    if (d->fd < 0) {
        d->error = QStringLiteral("cannot create %1: %2").arg(path, SystemError(errno));
        d->temporary.clear();
        return;
    }
    // The replacement is the old file with new contents: same permissions (the owner may differ).
    if (d->exists && ::fchmod(d->fd, old.st_mode & 07777) != 0) {
        d->error = QStringLiteral("cannot create %1: %2").arg(path, SystemError(errno));
        d->abandon();
    }
}

FileReplacement::~FileReplacement() {
    d->abandon();
}

// The same steps as the least a safe save needs (write, sync, rename, sync of the folder) and nothing
// more: each further step that touches the file system's journal costs the finish on its way to the disk.
// The old file is held open across the rename, so that freeing its blocks (which, with discard on, reaches
// the device) comes after the new file is in place and its folder synced, not inside the rename.
bool FileReplacement::Commit(const QByteArray &bytes, QString *error) {
    const QString &path = d->path;
    if (std::exchange(d->used, true)) {
        *error = QStringLiteral("cannot write %1: its replacement was already made").arg(path);
        return false;
    }
    if (d->fd < 0) {
        *error = d->error;
        return false;
    }
    if (!WriteAll(d->fd, bytes)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, SystemError(errno));
        d->abandon();
        return false;
    }
    if (!SyncFileHandle(d->fd)) {
        *error = QStringLiteral("cannot write %1: the data did not reach the disk").arg(path);
        d->abandon();
        return false;
    }
    const int fd = std::exchange(d->fd, -1);
    if (::close(fd) != 0) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, SystemError(errno));
        d->abandon();
        return false;
    }
    const OldFileHold hold(d->exists ? ::open(d->targetName.constData(), kHoldFlags) : -1);
    if (::rename(d->temporary.constData(), d->targetName.constData()) != 0) {
        *error = QStringLiteral("cannot replace %1: %2").arg(path, SystemError(errno));
        d->abandon();
        return false;
    }
    d->temporary.clear();
    // The new name lives in the folder: until the folder is on disk, a power cut can bring back the old
    // file or none.
    QString folderError;
    if (!SyncFolderOf(d->target, &folderError)) {
        *error = QStringLiteral("cannot sync the folder of %1: %2").arg(path, folderError);
        return false;
    }
    return true;
}

} // namespace vireth
