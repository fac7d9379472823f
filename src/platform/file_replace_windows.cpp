#include "platform/file_replace.h"

#include "platform/file_sync.h"

#include <QSaveFile>

#include <memory>
#include <utility>

namespace vireth {

// QSaveFile makes its temporary file when it is opened, so it is opened ahead; one that is never committed
// removes its temporary file when it is destroyed.
struct FileReplacement::Private {
    QString path;
    std::unique_ptr<QSaveFile> out;
    QString openError; // why the temporary file could not be made, told by Commit
    bool used = false;
};

FileReplacement::FileReplacement(const QString &path) : d(std::make_unique<Private>()) {
    d->path = path;
    d->out = std::make_unique<QSaveFile>(path);
    d->out->setDirectWriteFallback(false);
    if (!d->out->open(QIODevice::WriteOnly))
        d->openError = d->out->errorString();
}

FileReplacement::~FileReplacement() = default;

bool FileReplacement::Commit(const QByteArray &bytes, QString *error) {
    const QString &path = d->path;
    if (std::exchange(d->used, true)) {
        *error = QStringLiteral("cannot write %1: its replacement was already made").arg(path);
        return false;
    }
    QSaveFile &out = *d->out;
    if (!out.isOpen()) {
        *error = QStringLiteral("cannot create %1: %2").arg(path, d->openError);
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
