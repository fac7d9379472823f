#include "gsf_oracle.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <memory>
#include <mutex>

// libgsf leaks what it parses of entries that hang beside the root of a damaged directory (they belong
// to no list it frees later): the leak is libgsf's, not the code under test's. Its allocations go through
// GLib, whose frames end the sanitizer's stack (built without frame pointers), so they are named too;
// nothing of ours allocates through GLib.
extern "C" const char *__lsan_default_suppressions();
extern "C" const char *__lsan_default_suppressions() {
    return "leak:libgsf-1.so\nleak:libglib-2.0.so\n";
}

namespace vireth::gsf_oracle {

namespace {

void init() {
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        // Damaged files are what the comparison is made of: libgsf's warnings about them are noise.
        for (const char *domain : {static_cast<const char *>(nullptr), "libgsf", "libgsf:msole"})
            g_log_set_handler(
                domain, GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_MESSAGE),
                [](const gchar *, GLogLevelFlags, const gchar *, gpointer) {}, nullptr);
    });
}

struct GObjectDeleter {
    void operator()(gpointer p) const {
        if (p)
            g_object_unref(p);
    }
};
template <typename T> using GPtr = std::unique_ptr<T, GObjectDeleter>;

} // namespace

Stream workbookStream(const QByteArray &file) {
    init();
    Stream r;
    GPtr<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8 *>(file.constData()),
                                              gsf_off_t(file.size()), FALSE));
    GError *err = nullptr;
    GPtr<GsfInfile> ole(gsf_infile_msole_new(input.get(), &err));
    if (!ole) {
        r.error = err ? QString::fromUtf8(err->message) : QStringLiteral("not an OLE2 file");
        if (err)
            g_error_free(err);
        return r;
    }
    const int n = gsf_infile_num_children(ole.get());
    int workbook = -1, book = -1;
    for (int i = 0; i < n; ++i) {
        const char *name = gsf_infile_name_by_index(ole.get(), i);
        if (!name)
            continue;
        const QString s = QString::fromUtf8(name);
        if (workbook < 0 && s.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) == 0)
            workbook = i;
        else if (book < 0 && s.compare(QLatin1String("Book"), Qt::CaseInsensitive) == 0)
            book = i;
    }
    const int pick = workbook >= 0 ? workbook : book;
    if (pick < 0) {
        r.error = QStringLiteral("no workbook stream");
        return r;
    }
    GPtr<GsfInput> stream(gsf_infile_child_by_index(ole.get(), pick));
    if (!stream) {
        r.error = QStringLiteral("the workbook stream cannot be opened");
        return r;
    }
    const gsf_off_t size = gsf_input_size(stream.get());
    if (size <= 0) {
        r.error = QStringLiteral("an empty workbook stream");
        return r;
    }
    r.bytes.resize(qsizetype(size));
    for (gsf_off_t done = 0; done < size;) {
        const gsf_off_t chunk = std::min<gsf_off_t>(size - done, 1 << 20);
        if (!gsf_input_read(stream.get(), size_t(chunk), reinterpret_cast<guint8 *>(r.bytes.data() + done))) {
            r.bytes.clear();
            r.error = QStringLiteral("the workbook stream is shorter than recorded");
            return r;
        }
        done += chunk;
    }
    r.ok = true;
    return r;
}

bool compoundFile(const std::vector<std::uint8_t> &stream, QByteArray *file, unsigned sectorBytes) {
    init();
    GPtr<GsfOutput> memory(gsf_output_memory_new());
    GPtr<GsfOutfile> ole(gsf_outfile_msole_new_full(memory.get(), sectorBytes, 64));
    if (!ole)
        return false;
    GPtr<GsfOutput> child(gsf_outfile_new_child(ole.get(), "Workbook", FALSE));
    bool ok = child && gsf_output_write(child.get(), stream.size(), stream.data());
    // Closing is what writes the directory and the allocation tables.
    if (child)
        ok = gsf_output_close(child.get()) && ok;
    ok = gsf_output_close(reinterpret_cast<GsfOutput *>(ole.get())) && ok;
    const guint8 *bytes = gsf_output_memory_get_bytes(reinterpret_cast<GsfOutputMemory *>(memory.get()));
    const gsf_off_t size = gsf_output_size(memory.get());
    if (!ok || !bytes || size <= 0)
        return false;
    *file = QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(size));
    return true;
}

} // namespace vireth::gsf_oracle
