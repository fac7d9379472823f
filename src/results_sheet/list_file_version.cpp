/*
 * Detects that a list on disk differs from the version last recorded for it, and copies the
 * differing file beside it before the caller replaces it. Reading or writing a list records its
 * size, time and hash in one table for the whole process, guarded by a mutex. The check before a
 * replacement compares the file with that record, cheaply by size and time first, then by content.
 * A path without a record passes unchecked, so each read and write has to be recorded for the next
 * check to work.
 */
#include "results_sheet/list_file_version.h"

#include "platform/file_replace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <mutex>

namespace vireth {
namespace {

// The versions last seen, by the file's absolute name; any thread.
struct SeenVersions {
    std::mutex mutex;
    QHash<QString, ListFileVersion> versions;
};

SeenVersions &Seen() {
    static SeenVersions seen;
    return seen;
}

// Makes a relative and an absolute name of one file share an entry, as long as the working
// directory stays the same.
QString KeyOf(const QString &path) {
    return QFileInfo(path).absoluteFilePath();
}

// Returns a copy taken under the lock, so the caller can go on using it while another thread
// changes the table.
std::optional<ListFileVersion> SeenVersion(const QString &path) {
    SeenVersions &seen = Seen();
    const std::lock_guard lock(seen.mutex);
    const auto it = seen.versions.constFind(KeyOf(path));
    if (it == seen.versions.constEnd())
        return std::nullopt;
    return *it;
}

void SetSeen(const QString &path, const std::optional<ListFileVersion> &version) {
    SeenVersions &seen = Seen();
    const std::lock_guard lock(seen.mutex);
    if (version)
        seen.versions.insert(KeyOf(path), *version);
    else
        seen.versions.remove(KeyOf(path));
}

// Size and time as the file has them now (no hash); size -1 when there is no file.
ListFileVersion StatusOf(const QString &path) {
    const QFileInfo info(path);
    ListFileVersion v;
    // A folder gets size -1 too, just like a missing file.
    if (!info.exists() || !info.isFile())
        return v;
    v.size = info.size();
    const QDateTime modified = info.fileTime(QFileDevice::FileModificationTime);
    v.modifiedMs = modified.isValid() ? modified.toMSecsSinceEpoch() : -1;
    return v;
}

std::optional<QByteArray> ReadWhole(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = f.readAll();
    // readAll returns whatever it got before an error, so without this check a partial read would
    // pass for the whole file.
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace

ListFileVersion ListFileVersionOf(const QString &path, const QByteArray &bytes) {
    ListFileVersion v = StatusOf(path);
    v.hash = qHashBits(bytes.constData(), std::size_t(bytes.size()));
    return v;
}

void RememberListFileRead(const QString &path) {
    const std::optional<QByteArray> bytes = ReadWhole(path);
    SetSeen(path, bytes ? std::optional(ListFileVersionOf(path, *bytes)) : std::nullopt);
}

void RememberListFileWritten(const QString &path, const QByteArray &bytes) {
    SetSeen(path, ListFileVersionOf(path, bytes));
}

QString CopyBesideListPath(const QString &path, const QString &what, const QDateTime &when) {
    const QFileInfo info(path);
    // Only the last suffix is split off: "a.b.xls" gives "a.b-changed-<time>.xls", and a name
    // without a suffix gets no trailing dot.
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return info.dir().filePath(info.completeBaseName() + QLatin1Char('-') + what + QLatin1Char('-') +
                               when.toString(QStringLiteral("yyyyMMdd-HHmmss")) + suffix);
}

QString ChangedListCopyPath(const QString &path, const QDateTime &when) {
    const QString first = CopyBesideListPath(path, QStringLiteral("changed"), when);
    QString name = first;
    const QFileInfo info(first);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // The number is always added to the first name, so a third copy within the same second ends in
    // "-3", not "-2-3".
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = info.dir().filePath(info.completeBaseName() + QLatin1Char('-') + QString::number(n) + suffix);
    return name;
}

bool KeepListChangedElsewhere(const QString &path, QString *kept, QString *reason) {
    // kept must not be null, and neither may reason, which is written on failure only.
    kept->clear();
    const std::optional<ListFileVersion> seen = SeenVersion(path);
    if (!seen)
        return true;
    const ListFileVersion now = StatusOf(path);
    if (now.size < 0 || (now.size == seen->size && now.modifiedMs == seen->modifiedMs))
        return true;
    const std::optional<QByteArray> bytes = ReadWhole(path);
    if (!bytes) {
        *reason = QStringLiteral("the list was changed on disk by another program and cannot be read to "
                                 "keep that version");
        return false;
    }
    const ListFileVersion found = ListFileVersionOf(path, *bytes);
    if (found.hash == seen->hash && found.size == seen->size) {
        SetSeen(path, found); // touched only: the same bytes
        return true;
    }
    const QString copy = ChangedListCopyPath(path, QDateTime::currentDateTime());
    QString error;
    if (!ReplaceFileContents(copy, *bytes, &error)) {
        *reason = QStringLiteral("the list was changed on disk by another program and that version could "
                                 "not be kept as %1: %2")
                      .arg(QDir::toNativeSeparators(copy), error);
        return false;
    }
    // Recorded only once the copy exists; after a failed copy the old record stays, so the next
    // attempt finds the difference again.
    SetSeen(path, found);
    *kept = copy;
    return true;
}

} // namespace vireth
