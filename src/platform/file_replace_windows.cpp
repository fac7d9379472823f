#include "platform/file_replace.h"

#include "platform/file_sync.h"

#include <QSaveFile>

namespace vireth {

bool ReplaceFileContents(const QString &path, const QByteArray &bytes, QString *error) {
    QSaveFile out(path);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot create %1: %2").arg(path, out.errorString());
        return false;
    }
    if (out.write(bytes) != bytes.size() || !out.flush()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, out.errorString());
        out.cancelWriting();
        return false;
    }
    if (!SyncFile(out)) {
        *error = QStringLiteral("cannot write %1: the data did not reach the disk").arg(path);
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        *error = QStringLiteral("cannot replace %1: %2").arg(path, out.errorString());
        return false;
    }
    // The new name lives in the folder: until the folder is on disk, a power cut can bring back the old
    // file or none.
    QString folderError;
    if (!SyncFolderOf(path, &folderError)) {
        *error = QStringLiteral("cannot sync the folder of %1: %2").arg(path, folderError);
        return false;
    }
    return true;
}

} // namespace vireth
