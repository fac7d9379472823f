#include "results_sheet/write_access.h"

#include <QFile>
#include <QFileInfo>

namespace vireth {

bool MayReplaceFile(const QString &path) {
    QFileInfo info(path);
    // A link is replaced by replacing what it points to.
    if (info.isSymLink())
        info = QFileInfo(info.symLinkTarget());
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
    // Opening for appending tests the right to write without changing a byte.
    QFile file(info.absoluteFilePath());
    return file.open(QIODevice::WriteOnly | QIODevice::Append);
}

} // namespace vireth
