/*
 * Reads and writes zip archives through libzip. A reader opens an archive from a path or from
 * memory, looks members up by name and pushes their decompressed bytes to a sink. A writer queues
 * members, as copied bytes or as generators; libzip pulls and compresses them only when finish
 * closes the archive, and the result is then copied out of a memory buffer. A failed add sticks in
 * the writer's state, so later adds refuse and finish reports it.
 */
#include "spreadsheet/xlsx/zip_package.h"

#include "spreadsheet/xlsx/zip_library.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vireth::xlsx {

namespace {

// libzip's functions where a package is open or being built: the library is loaded then.
const ZipLibrary &Z() {
    // Dereferenced without a test, so Zip(error) must have succeeded earlier. A null archive_ in
    // the reader and the failed flag in the writer keep other calls away from here.
    return *Zip(nullptr);
}

QString zipErrorText(int code) {
    zip_error_t e;
    Z().zip_error_init_with_code(&e, code);
    // The message belongs to e, so it is copied before zip_error_fini releases it.
    const QString text = QString::fromUtf8(Z().zip_error_strerror(&e));
    Z().zip_error_fini(&e);
    return text;
}

QString openErrorText(int code) {
    switch (code) {
    case ZIP_ER_NOZIP:
        return QStringLiteral("damaged zip archive: its directory is missing (cut short?)");
    case ZIP_ER_INCONS:
        return QStringLiteral("damaged zip archive: its directory contradicts itself");
    default:
        return QStringLiteral("cannot read the zip archive: %1").arg(zipErrorText(code));
    }
}

struct ZipFileCloser {
    void operator()(zip_file_t *f) const { Z().zip_fclose(f); }
};

} // namespace

ZipReader::ZipReader() = default;

ZipReader::~ZipReader() {
    // A reader that never opened anything must not reach Z(), as the library may not be loaded.
    if (archive_)
        Z().zip_discard(archive_);
}

bool ZipReader::openFile(const QString &path, QString *error) {
    if (!Zip(error))
        return false;
    int code = 0;
    archive_ = Z().zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    // These two codes concern the file itself, so the message names the path; the others describe
    // the archive's contents.
    if (!archive_) {
        *error = code == ZIP_ER_OPEN || code == ZIP_ER_READ ? QStringLiteral("cannot open %1").arg(path)
                                                            : openErrorText(code);
        return false;
    }
    return true;
}

bool ZipReader::openMemory(const QByteArray &bytes, QString *error) {
    if (!Zip(error))
        return false;
    zip_error_t e;
    Z().zip_error_init(&e);
    // The 0 before &e leaves the bytes with the caller: libzip reads them in place and does not
    // free them.
    zip_source_t *src = Z().zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &e);
    if (!src) {
        *error = QStringLiteral("cannot read the zip archive: %1")
                     .arg(QString::fromUtf8(Z().zip_error_strerror(&e)));
        Z().zip_error_fini(&e);
        return false;
    }
    archive_ = Z().zip_open_from_source(src, ZIP_RDONLY, &e);
    if (!archive_) {
        *error = openErrorText(Z().zip_error_code_zip(&e));
        // A failed open does not take over the source, so it is released here; after a successful
        // one the archive owns it.
        Z().zip_source_free(src);
        Z().zip_error_fini(&e);
        return false;
    }
    Z().zip_error_fini(&e);
    return true;
}

bool ZipReader::contains(const QString &part) const {
    return archive_ && Z().zip_name_locate(archive_, part.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

bool ZipReader::read(const QString &part, const std::function<bool(const char *, std::size_t)> &sink,
                     QString *error, std::size_t limit) const {
    const zip_int64_t index =
        archive_ ? Z().zip_name_locate(archive_, part.toUtf8().constData(), ZIP_FL_NOCASE) : -1;
    if (index < 0) {
        *error = QStringLiteral("the package has no part %1").arg(part);
        return false;
    }
    std::unique_ptr<zip_file_t, ZipFileCloser> file(Z().zip_fopen_index(archive_, zip_uint64_t(index), 0));
    if (!file) {
        *error =
            QStringLiteral("cannot read %1: %2").arg(part, QString::fromUtf8(Z().zip_strerror(archive_)));
        return false;
    }
    std::vector<char> buffer(256 * 1024);
    std::size_t total = 0;
    for (;;) {
        const zip_int64_t n = Z().zip_fread(file.get(), buffer.data(), buffer.size());
        // Damage can surface late, after the sink has already received earlier pieces, so callers
        // must discard those when read fails.
        if (n < 0) {
            *error = QStringLiteral("damaged zip member %1: %2")
                         .arg(part, QString::fromUtf8(Z().zip_file_strerror(file.get())));
            return false;
        }
        if (n == 0)
            return true;
        total += std::size_t(n);
        // Counts the bytes that really come out, not the size the directory states; a limit of 0
        // means none. With full pieces of 262144 bytes and a limit of 300000, the first reaches
        // the sink and the second makes total 524288 and is refused.
        if (limit && total > limit) {
            *error = QStringLiteral("%1 is larger than a workbook part can be").arg(part);
            return false;
        }
        // A stop by the sink counts as success, and the rest of the member is left unread.
        if (!sink(buffer.data(), std::size_t(n)))
            return true;
    }
}

// --- writing ------------------------------------------------------------------------------------------

// A member produced piece by piece while libzip compresses it.
struct GeneratorSource {
    ZipWriter::Generator generate;
    std::string piece;
    std::size_t offset = 0;
    bool done = false;
    zip_error_t error;

    static zip_int64_t callback(void *user, void *data, zip_uint64_t len, zip_source_cmd_t cmd) {
        auto *g = static_cast<GeneratorSource *>(user);
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            return 0;
        case ZIP_SOURCE_READ: {
            auto *out = static_cast<char *>(data);
            zip_uint64_t written = 0;
            // Fills the whole request unless the generator ends. For len 8192 and pieces of 5000
            // and 6000 bytes, this call copies 5000 and then 3192; offset stays at 3192 and the
            // next call starts with the remaining 2808.
            while (written < len) {
                if (g->offset == g->piece.size()) {
                    if (g->done)
                        break;
                    g->piece.clear();
                    g->offset = 0;
                    // The generator may return false together with a last piece: done is set, but
                    // that piece is still copied out before the loop breaks.
                    g->done = !g->generate(g->piece);
                    // An empty piece with more to come only asks again; returning 0 here would
                    // tell libzip that the member has ended.
                    if (g->piece.empty())
                        continue;
                }
                const std::size_t n = std::min<std::size_t>(g->piece.size() - g->offset, len - written);
                std::memcpy(out + written, g->piece.data() + g->offset, n);
                g->offset += n;
                written += n;
            }
            return zip_int64_t(written);
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto *st = static_cast<zip_stat_t *>(data);
            // Only the time is marked valid afterwards, because the length is unknown until the
            // generator has run.
            Z().zip_stat_init(st);
            st->mtime = 315532800; // 1 January 1980, the earliest time a zip entry can carry
            st->valid |= ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return Z().zip_error_to_data(&g->error, data, len);
        case ZIP_SOURCE_FREE:
            // Nothing is released: the object belongs to State::generators, not to libzip.
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return Z().zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                      ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            Z().zip_error_set(&g->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

struct ZipWriter::State {
    zip_source_t *buffer = nullptr; // the archive's bytes
    zip_t *archive = nullptr;
    // libzip holds raw pointers to these objects. Each is allocated separately so that its address
    // survives growth of the vector.
    std::vector<std::unique_ptr<GeneratorSource>> generators;
    bool failed = false;
    QString unloaded; // why libzip could not be loaded
};

ZipWriter::ZipWriter() : d(std::make_unique<State>()) {
    if (!Zip(&d->unloaded)) {
        d->failed = true;
        return;
    }
    zip_error_t e;
    Z().zip_error_init(&e);
    d->buffer = Z().zip_source_buffer_create(nullptr, 0, 0, &e);
    if (d->buffer) {
        // The archive takes over one reference to the buffer and drops it in zip_close; this extra
        // one keeps the bytes readable in finish.
        Z().zip_source_keep(d->buffer);
        d->archive = Z().zip_open_from_source(d->buffer, ZIP_TRUNCATE, &e);
    }
    d->failed = !d->archive;
    Z().zip_error_fini(&e);
}

ZipWriter::~ZipWriter() {
    // Abandons an archive that was not finished, and does so before the generators its sources
    // point to are destroyed.
    if (d->archive)
        Z().zip_discard(d->archive);
    if (d->buffer)
        Z().zip_source_free(d->buffer);
    for (auto &g : d->generators)
        Z().zip_error_fini(&g->error);
}

namespace {

bool addSource(zip_t *archive, const QString &part, zip_source_t *src) {
    const zip_int64_t index = Z().zip_file_add(archive, part.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // zip_file_add takes the source only when it succeeds. Freeing it here means callers must
        // not free it again.
        Z().zip_source_free(src);
        return false;
    }
    Z().zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    // Fixed member times: the same workbook gives the same bytes.
    Z().zip_file_set_dostime(archive, zip_uint64_t(index), 0, 0x21, 0);
    return true;
}

} // namespace

bool ZipWriter::add(const QString &part, QByteArray bytes) {
    if (d->failed)
        return false;
    // The archive keeps its own copy until it is written. An empty part gets no buffer: libzip would
    // never free one of length 0.
    void *copy = nullptr;
    if (!bytes.isEmpty()) {
        copy = std::malloc(std::size_t(bytes.size()));
        if (!copy)
            return d->failed = true, false;
        std::memcpy(copy, bytes.constData(), std::size_t(bytes.size()));
    }
    // The final 1 hands copy to libzip, which frees it with the source; if no source was made, it
    // is still ours to free.
    zip_source_t *src = Z().zip_source_buffer(d->archive, copy, zip_uint64_t(bytes.size()), 1);
    if (!src) {
        std::free(copy);
        return d->failed = true, false;
    }
    if (!addSource(d->archive, part, src))
        d->failed = true;
    return !d->failed;
}

// The generator is not run here but from finish, so whatever it refers to must live until then.
bool ZipWriter::add(const QString &part, Generator generator) {
    if (d->failed)
        return false;
    auto g = std::make_unique<GeneratorSource>();
    g->generate = std::move(generator);
    Z().zip_error_init(&g->error);
    zip_source_t *src = Z().zip_source_function(d->archive, &GeneratorSource::callback, g.get());
    // Stored before the result is tested, so that the object outlives any source pointing to it
    // and the destructor releases its error. Moving the unique_ptr leaves the address unchanged.
    d->generators.push_back(std::move(g));
    if (!src || !addSource(d->archive, part, src))
        d->failed = true;
    return !d->failed;
}

bool ZipWriter::finish(QByteArray *out, QString *error) {
    if (d->failed || !d->archive) {
        *error = QStringLiteral("cannot build the zip archive: %1")
                     .arg(d->archive               ? QString::fromUtf8(Z().zip_strerror(d->archive))
                          : !d->unloaded.isEmpty() ? d->unloaded
                                                   : QStringLiteral("out of memory"));
        return false;
    }
    // All members are read and compressed in this call. A failed close leaves the archive open, so
    // the pointer stays set for the message and for the destructor.
    if (Z().zip_close(d->archive) != 0) {
        *error = QStringLiteral("cannot build the zip archive: %1")
                     .arg(QString::fromUtf8(Z().zip_strerror(d->archive)));
        return false;
    }
    // A successful close has freed the archive; clearing the pointer keeps the destructor from
    // discarding it and makes a second finish fail.
    d->archive = nullptr;
    zip_stat_t st;
    if (Z().zip_source_stat(d->buffer, &st) != 0 || Z().zip_source_open(d->buffer) != 0) {
        *error = QStringLiteral("cannot build the zip archive");
        return false;
    }
    out->resize(qsizetype(st.size));
    const zip_int64_t n = Z().zip_source_read(d->buffer, out->data(), st.size);
    Z().zip_source_close(d->buffer);
    // A short read counts as a failure too, and out is cleared so that no truncated archive is
    // handed on.
    if (n < 0 || zip_uint64_t(n) != st.size) {
        *error = QStringLiteral("cannot build the zip archive");
        out->clear();
        return false;
    }
    return true;
}

} // namespace vireth::xlsx
