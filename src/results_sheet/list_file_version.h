#pragma once
// Which version of a start list's file the program last saw on disk: the one it read, or the one it
// wrote last. Another program (a second spreadsheet open on the same list, a results service writing
// into it) can change the file in between; the next save would then put the program's list over that
// version and lose what was typed there. Before the list is replaced, its file is compared with the
// version last seen, and a file that differs is first kept beside the list under a name of its own.
//
// A version is the file's size, modification time and a hash of its bytes. The comparison costs one
// status query while size and time are as last seen; only when they differ is the file read and hashed,
// so that a file merely touched (or written back unchanged) is not kept twice. Versions are kept for the
// program's run, for every thread: saves are put on disk on a writer thread of their own.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstddef>
#include <optional>

namespace vireth {

struct ListFileVersion {
    qint64 size = -1;
    qint64 modifiedMs = 0; // since the epoch; -1 when the system gives no time
    std::size_t hash = 0;
    bool operator==(const ListFileVersion &) const = default;
};

// The version of a file whose bytes the program has (just read or just written), with the size and time
// the file has on disk now.
ListFileVersion ListFileVersionOf(const QString &path, const QByteArray &bytes);

// Remembers the version of the file under path, as just read (the file is read once more for its hash)
// or as just written (from the bytes written). Forgets it when the file cannot be read.
void RememberListFileRead(const QString &path);
void RememberListFileWritten(const QString &path, const QByteArray &bytes);

// "list.xls", "damaged" at 14:02:17 on 16 Dec 2026 -> "list-damaged-20261216-140217.xls" in its folder.
QString CopyBesideListPath(const QString &path, const QString &what, const QDateTime &when);
// "list.xls" found changed at 14:02:17 on 16 Dec 2026 -> "list-changed-20261216-140217.xls" beside it;
// a name already taken gets "-2", "-3", ... before its suffix.
QString ChangedListCopyPath(const QString &path, const QDateTime &when);

// Called just before the list under path is replaced. When the file on disk is no longer the version
// last seen, it is copied (written whole and synced) to ChangedListCopyPath and *kept names the copy; the
// copy's version counts as seen from then on, so a retried save does not keep it again. False (and
// reason) when such a file could not be kept: the list must not be replaced then. Nothing to do (true,
// *kept empty) for a file never seen, a file that is gone, or one that is as last seen.
bool KeepListChangedElsewhere(const QString &path, QString *kept, QString *reason);

} // namespace vireth
