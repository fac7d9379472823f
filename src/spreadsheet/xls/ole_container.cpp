/*
 * Gets the workbook stream's bytes out of an .xls file, which is either an OLE2 container or a
 * bare BIFF stream recognised by its signature. For a path, the file is checked and read whole,
 * then its stream is extracted into a byte array of its own. For bytes already in memory, the
 * stream can instead be located, which copies only when it lies in several pieces. Both ways leave
 * the container's structure to findCompoundWorkbookStream and report failures as text.
 */
#include "spreadsheet/xls/ole_container.h"

#include "platform/file_replace.h"
#include "platform/memory_hints.h"
#include "spreadsheet/workbook_format.h"
#include "spreadsheet/xls/compound_file_reader.h"

#include <QFile>

#include <cstring>

namespace vireth::xls {

namespace {

// Takes the whole file or just its peeked head, since only the first 8 bytes are shown: a file
// starting with 50 4B 03 04 gives "50 4b 03 04" and whatever follows. Shorter input shows what
// there is.
QString badFormatText(const QByteArray &file) {
    return QStringLiteral("not an Excel workbook (no OLE2 signature or BOF record; starts with %1)")
        .arg(QString::fromLatin1(file.left(8).toHex(' ')));
}

Bytes bytesOf(const QByteArray &a) {
    return Bytes(reinterpret_cast<const std::uint8_t *>(a.constData()), std::size_t(a.size()));
}

// The piece lengths must add up to size: the buffer starts uninitialised and the copy loop does
// not check against its end.
QByteArray joined(const std::vector<Bytes> &pieces, std::size_t size) {
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    char *to = out.data();
    for (Bytes piece : pieces) {
        std::memcpy(to, piece.data(), piece.size());
        to += piece.size();
    }
    return out;
}

} // namespace

StreamResult extractWorkbookStream(const QByteArray &file) {
    StreamResult r;
    if (!hasOle2Signature(file)) {
        if (hasBareBiffSignature(file)) {
            r.ok = true;
            // The whole file is the stream here; the assignment shares the array's buffer instead
            // of copying it.
            r.stream = file;
        } else {
            r.error = badFormatText(file);
        }
        return r;
    }
    const CompoundStream found = findCompoundWorkbookStream(bytesOf(file));
    r.ok = found.ok;
    r.error = found.error;
    if (found.ok)
        r.stream = joined(found.pieces, found.size);
    return r;
}

bool readWorkbookFileBytes(const QString &path, QByteArray *bytes, QString *error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open %1: %2").arg(path, f.errorString());
        return false;
    }
    // Refuse what is no .xls by its signature before reading a byte more: it may be huge.
    const QByteArray head = f.peek(WorkbookSignatureBytes);
    // peek() left the read position at the start, so the full read below still gets these bytes.
    if (!hasOle2Signature(head) && !hasBareBiffSignature(head)) {
        *error = badFormatText(head);
        return false;
    }
    if (f.size() > MaxStreamBytes * 2) {
        *error = QStringLiteral("file too large for a workbook");
        return false;
    }
    // Read in one piece of the file's size: readAll() grows its buffer step by step to twice that.
    QByteArray all(qsizetype(f.size()), Qt::Uninitialized);
    AdviseLargePages(all.data(), std::size_t(all.size()));
    // A short read counts as failure too, as the rest of the buffer would be uninitialised; the
    // caller's bytes are set only on success.
    if (f.read(all.data(), all.size()) != all.size()) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    *bytes = std::move(all);
    return true;
}

StreamResult readWorkbookStream(const QString &path) {
    StreamResult r;
    QByteArray bytes;
    if (!readWorkbookFileBytes(path, &bytes, &r.error))
        return r;
    return extractWorkbookStream(bytes);
}

// Unless the result carries a copy, its stream is a view into file, whose buffer must outlive it
// unchanged.
StreamLocation locateWorkbookStream(const QByteArray &file) {
    StreamLocation r;
    if (!hasOle2Signature(file)) {
        if (hasBareBiffSignature(file)) {
            r.ok = true;
            r.stream = bytesOf(file);
        } else {
            r.error = badFormatText(file);
        }
        return r;
    }
    const CompoundStream found = findCompoundWorkbookStream(bytesOf(file));
    r.ok = found.ok;
    r.error = found.error;
    if (!found.ok)
        return r;
    // Sectors one after another (as writers of one-stream files lay them out) are read in place.
    if (found.pieces.size() == 1) {
        r.stream = found.pieces.front();
        return r;
    }
    // A stream in sectors 0-3 and 7-9 comes as two pieces and has to be joined. The copy is stored
    // first because the view points into its heap buffer, which stays in place when the result is
    // moved.
    r.copy = joined(found.pieces, found.size);
    r.stream = bytesOf(r.copy);
    return r;
}

bool replaceFileAtomically(const QString &path, const QByteArray &bytes, QString *error) {
    return ReplaceFileContents(path, bytes, error);
}

} // namespace vireth::xls
