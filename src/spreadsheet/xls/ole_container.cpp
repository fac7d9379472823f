#include "spreadsheet/xls/ole_container.h"

#include "platform/file_sync.h"
#include "spreadsheet/workbook_format.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <memory>

namespace vireth::xls {

namespace {

struct GObjectDeleter {
    void operator()(gpointer p) const {
        if (p)
            g_object_unref(p);
    }
};
template <typename T> using GPtr = std::unique_ptr<T, GObjectDeleter>;

struct GErrorHolder {
    GError *error = nullptr;
    ~GErrorHolder() {
        if (error)
            g_error_free(error);
    }
    QString message() const { return error ? QString::fromUtf8(error->message) : QString(); }
};

QString badFormatText(const QByteArray &file) {
    return QStringLiteral("not an Excel workbook (no OLE2 signature or BOF record; starts with %1)")
        .arg(QString::fromLatin1(file.left(8).toHex(' ')));
}

} // namespace

StreamResult extractWorkbookStream(const QByteArray &file) {
    StreamResult r;
    if (!hasOle2Signature(file)) {
        if (hasBareBiffSignature(file)) {
            r.ok = true;
            r.stream = file;
        } else {
            r.error = badFormatText(file);
        }
        return r;
    }
    static const bool initialised = [] {
        gsf_init();
        // Damaged containers are reported through our own error; libgsf's console warnings about them
        // would only alarm the operator.
        for (const char *domain : {"libgsf", "libgsf:msole"})
            g_log_set_handler(
                domain, GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_MESSAGE),
                [](const gchar *, GLogLevelFlags, const gchar *, gpointer) {}, nullptr);
        return true;
    }();
    (void)initialised;

    GPtr<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8 *>(file.constData()),
                                              gsf_off_t(file.size()), FALSE));
    if (!input) {
        r.error = QStringLiteral("cannot read the file");
        return r;
    }
    GErrorHolder err;
    GPtr<GsfInfile> ole(gsf_infile_msole_new(input.get(), &err.error));
    if (!ole) {
        r.error = QStringLiteral("damaged OLE2 container: %1").arg(err.message());
        return r;
    }
    // "Workbook" holds BIFF8; "Book" (any case) BIFF5/7. A dual-stream file has both: take Workbook.
    const int n = gsf_infile_num_children(ole.get());
    int workbook = -1, book = -1;
    for (int i = 0; i < n; ++i) {
        const char *name = gsf_infile_name_by_index(ole.get(), i);
        if (!name)
            continue;
        const QString s = QString::fromUtf8(name);
        if (workbook < 0 && s.compare(QStringLiteral("Workbook"), Qt::CaseInsensitive) == 0)
            workbook = i;
        else if (book < 0 && s.compare(QStringLiteral("Book"), Qt::CaseInsensitive) == 0)
            book = i;
    }
    const int pick = workbook >= 0 ? workbook : book;
    if (pick < 0) {
        r.error = QStringLiteral("no workbook stream in the OLE2 container");
        return r;
    }
    GPtr<GsfInput> stream(gsf_infile_child_by_index(ole.get(), pick));
    if (!stream) {
        r.error = QStringLiteral("damaged OLE2 container: the workbook stream cannot be opened");
        return r;
    }
    const gsf_off_t size = gsf_input_size(stream.get());
    if (size <= 0 || size > MaxStreamBytes) {
        r.error = QStringLiteral("workbook stream of implausible size %1").arg(qint64(size));
        return r;
    }
    r.stream.resize(qsizetype(size));
    gsf_off_t done = 0;
    while (done < size) {
        const gsf_off_t chunk = std::min<gsf_off_t>(size - done, 1 << 20);
        // Read into our own buffer: the pointer libgsf returns otherwise lives only until the next read.
        if (!gsf_input_read(stream.get(), size_t(chunk),
                            reinterpret_cast<guint8 *>(r.stream.data() + done))) {
            r.stream.clear();
            r.error = QStringLiteral("damaged OLE2 container: the workbook stream is shorter than recorded");
            return r;
        }
        done += chunk;
    }
    r.ok = true;
    return r;
}

StreamResult readWorkbookStream(const QString &path) {
    StreamResult r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("cannot open %1: %2").arg(path, f.errorString());
        return r;
    }
    // Refuse what is no .xls by its signature before reading a byte more: it may be huge.
    const QByteArray head = f.peek(WorkbookSignatureBytes);
    if (!hasOle2Signature(head) && !hasBareBiffSignature(head)) {
        r.error = badFormatText(head);
        return r;
    }
    if (f.size() > MaxStreamBytes * 2) {
        r.error = QStringLiteral("file too large for a workbook");
        return r;
    }
    // Read in one piece of the file's size: readAll() grows its buffer step by step to twice that.
    QByteArray bytes(qsizetype(f.size()), Qt::Uninitialized);
    if (f.read(bytes.data(), bytes.size()) != bytes.size()) {
        r.error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return r;
    }
    return extractWorkbookStream(bytes);
}

bool buildCompoundFile(std::vector<std::uint8_t> workbookStream, QByteArray *file, QString *error) {
    gsf_init();
    GPtr<GsfOutput> memory(gsf_output_memory_new());
    GPtr<GsfOutfile> ole(gsf_outfile_msole_new(memory.get()));
    if (!ole) {
        *error = QStringLiteral("cannot create the OLE2 container");
        return false;
    }
    GPtr<GsfOutput> stream(gsf_outfile_new_child(ole.get(), "Workbook", FALSE));
    bool ok = stream && gsf_output_write(stream.get(), workbookStream.size(), workbookStream.data());
    // Close every output explicitly: closing is what writes the directory and the allocation tables.
    if (stream)
        ok = gsf_output_close(stream.get()) && ok;
    // The container holds its own copy now: at most two copies of a large list in memory at once.
    std::vector<std::uint8_t>().swap(workbookStream);
    ok = gsf_output_close(GSF_OUTPUT(ole.get())) && ok;
    if (!ok) {
        *error = QStringLiteral("cannot build the OLE2 container");
        return false;
    }
    const guint8 *bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.get()));
    const gsf_off_t size = gsf_output_size(memory.get());
    if (!bytes || size <= 0) {
        *error = QStringLiteral("cannot build the OLE2 container");
        return false;
    }
    *file = QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(size));
    return true;
}

bool replaceFileAtomically(const QString &path, const QByteArray &bytes, QString *error) {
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

} // namespace vireth::xls
