#pragma once
// Putting new contents under a file's name so that the name always holds either the whole old file or
// the whole new one, also after a power cut: the bytes go to a temporary file beside it, which is synced
// and renamed over the old one, and then the folder is synced. The old file's permissions are kept, and
// a symbolic link keeps pointing at the file it names, which gets the new contents. One implementation
// per system (file_replace_posix.cpp, file_replace_windows.cpp).

#include <QByteArray>
#include <QString>

#include <memory>

namespace vireth {

// A replacement begun before its contents are known: the temporary file is made at once, so that when
// the bytes come only writing, syncing and renaming remain. What goes wrong in the making is reported by
// Commit, with the texts ReplaceFileContents uses. One that is never committed removes its temporary
// file when it ends.
class FileReplacement {
public:
    explicit FileReplacement(const QString &path);
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // Puts bytes in place, as ReplaceFileContents; once only (a second call fails).
    bool Commit(const QByteArray &bytes, QString *error);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// false (and error set, naming path) when the new contents could not be put in place; the old file is
// then untouched and no temporary file is left.
inline bool ReplaceFileContents(const QString &path, const QByteArray &bytes, QString *error) {
    return FileReplacement(path).Commit(bytes, error);
}

} // namespace vireth
