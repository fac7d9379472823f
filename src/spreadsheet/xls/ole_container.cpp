#include "spreadsheet/xls/ole_container.h"

#include "platform/file_replace.h"
#include "platform/memory_hints.h"
#include "spreadsheet/workbook_format.h"
#include "spreadsheet/xls/record_writer.h"

#include <QFile>

#include "spreadsheet/xls/gsf_library.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <optional>

namespace vireth::xls {

namespace {

// Only objects libgsf made are held, so the library is loaded when one is let go.
struct GObjectDeleter {
    void operator()(gpointer p) const {
        if (p)
            Gsf(nullptr)->g_object_unref(p);
    }
};
template <typename T> using GPtr = std::unique_ptr<T, GObjectDeleter>;

struct GErrorHolder {
    GError *error = nullptr;
    ~GErrorHolder() {
        if (error)
            Gsf(nullptr)->g_error_free(error);
    }
    QString message() const { return error ? QString::fromUtf8(error->message) : QString(); }
};

// Sector numbers with a meaning of their own in the allocation table, and "no entry" in the directory.
constexpr std::uint32_t FreeSect = 0xFFFFFFFF, EndOfChain = 0xFFFFFFFE, FatSect = 0xFFFFFFFD,
                        DifatSect = 0xFFFFFFFC, NoEntry = 0xFFFFFFFF;
constexpr std::size_t MiniStreamCutoff = 4096; // shorter streams live in the mini-stream
constexpr std::size_t HeaderFatSlots = 109;    // FAT sector numbers the header holds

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
    const GsfLibrary *gsf = Gsf(&r.error);
    if (!gsf)
        return r;

    GPtr<GsfInput> input(gsf->gsf_input_memory_new(reinterpret_cast<const guint8 *>(file.constData()),
                                                   gsf_off_t(file.size()), FALSE));
    if (!input) {
        r.error = QStringLiteral("cannot read the file");
        return r;
    }
    GErrorHolder err;
    GPtr<GsfInfile> ole(gsf->gsf_infile_msole_new(input.get(), &err.error));
    if (!ole) {
        r.error = QStringLiteral("damaged OLE2 container: %1").arg(err.message());
        return r;
    }
    // "Workbook" holds BIFF8; "Book" (any case) BIFF5/7. A dual-stream file has both: take Workbook.
    const int n = gsf->gsf_infile_num_children(ole.get());
    int workbook = -1, book = -1;
    for (int i = 0; i < n; ++i) {
        const char *name = gsf->gsf_infile_name_by_index(ole.get(), i);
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
    GPtr<GsfInput> stream(gsf->gsf_infile_child_by_index(ole.get(), pick));
    if (!stream) {
        r.error = QStringLiteral("damaged OLE2 container: the workbook stream cannot be opened");
        return r;
    }
    const gsf_off_t size = gsf->gsf_input_size(stream.get());
    if (size <= 0 || size > MaxStreamBytes) {
        r.error = QStringLiteral("workbook stream of implausible size %1").arg(qint64(size));
        return r;
    }
    r.stream.resize(qsizetype(size));
    gsf_off_t done = 0;
    while (done < size) {
        const gsf_off_t chunk = std::min<gsf_off_t>(size - done, 1 << 20);
        // Read into our own buffer: the pointer libgsf returns otherwise lives only until the next read.
        if (!gsf->gsf_input_read(stream.get(), size_t(chunk),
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

bool readWorkbookFileBytes(const QString &path, QByteArray *bytes, QString *error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open %1: %2").arg(path, f.errorString());
        return false;
    }
    // Refuse what is no .xls by its signature before reading a byte more: it may be huge.
    const QByteArray head = f.peek(WorkbookSignatureBytes);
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

namespace {

// The workbook stream of a compound file as a view of the file, when the file is plainly laid out: a
// sound header, the stream listed once among the root's children, and its sectors one after another
// up to an end-of-chain mark. Anything else, damaged or merely unusual, is left to libgsf.
std::optional<Bytes> contiguousWorkbookStream(const QByteArray &bytes) {
    const Bytes file(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
    if (file.size() < 512 || !hasOle2Signature(bytes) || u16(file, 0x1C) != 0xFFFE)
        return std::nullopt;
    const int shift = u16(file, 0x1E);
    if ((shift != 9 && shift != 12) || u32(file, 0x38) != MiniStreamCutoff)
        return std::nullopt;
    const std::size_t sectorSize = std::size_t(1) << shift;
    const std::size_t perSector = sectorSize / 4;
    if (file.size() < sectorSize * 2)
        return std::nullopt;
    const std::size_t sectors = file.size() / sectorSize - 1; // whole sectors after the header
    const auto sector = [&](std::size_t i) { return file.subspan((i + 1) * sectorSize, sectorSize); };

    // The FAT's own sectors: 109 in the header, the rest in the DIFAT chain.
    const std::size_t fatCount = u32(file, 0x2C);
    if (fatCount == 0 || fatCount > sectors)
        return std::nullopt;
    std::vector<std::uint32_t> fatSectors;
    fatSectors.reserve(fatCount);
    for (std::size_t k = 0; k < HeaderFatSlots && fatSectors.size() < fatCount; ++k)
        fatSectors.push_back(u32(file, 0x4C + 4 * k));
    std::uint32_t difat = u32(file, 0x44);
    for (std::size_t hops = 0; fatSectors.size() < fatCount; ++hops) {
        if (difat >= sectors || hops > sectors)
            return std::nullopt;
        const Bytes d = sector(difat);
        for (std::size_t k = 0; k + 1 < perSector && fatSectors.size() < fatCount; ++k)
            fatSectors.push_back(u32(d, 4 * k));
        difat = u32(d, sectorSize - 4);
    }
    for (std::uint32_t s : fatSectors)
        if (s >= sectors)
            return std::nullopt;
    const auto next = [&](std::size_t i) -> std::uint32_t {
        const std::size_t k = i / perSector;
        return k < fatSectors.size() ? u32(sector(fatSectors[k]), 4 * (i % perSector)) : FreeSect;
    };

    // The directory: its sectors, then the root's children through their tree of names.
    std::vector<Bytes> entries;
    std::uint32_t d = u32(file, 0x30);
    for (std::size_t hops = 0; d != EndOfChain; ++hops) {
        if (d >= sectors || hops >= sectors)
            return std::nullopt;
        for (std::size_t e = 0; e < sectorSize / 128; ++e)
            entries.push_back(sector(d).subspan(e * 128, 128));
        d = next(d);
    }
    if (entries.empty() || entries[0][66] != 5)
        return std::nullopt;
    const auto isNamed = [](Bytes entry, const char *name) {
        const std::size_t n = std::strlen(name);
        if (u16(entry, 64) != 2 * n + 2)
            return false;
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint16_t c = u16(entry, 2 * i);
            if (c >= 0x80 || std::tolower(c) != std::tolower(static_cast<unsigned char>(name[i])))
                return false;
        }
        return true;
    };
    std::vector<bool> seen(entries.size());
    std::vector<std::uint32_t> pending{u32(entries[0], 76)};
    int workbooks = 0, books = 0;
    Bytes workbook, book;
    while (!pending.empty()) {
        const std::uint32_t id = pending.back();
        pending.pop_back();
        if (id == NoEntry)
            continue;
        if (id >= entries.size() || seen[id])
            return std::nullopt;
        seen[id] = true;
        const Bytes e = entries[id];
        pending.push_back(u32(e, 68));
        pending.push_back(u32(e, 72));
        // Names beyond ASCII compare by rules of case that libgsf's caller applies: leave them to it.
        const std::size_t nameBytes = u16(e, 64);
        if (nameBytes > 64)
            return std::nullopt;
        for (std::size_t i = 0; i + 1 < nameBytes; i += 2)
            if (u16(e, i) >= 0x80)
                return std::nullopt;
        if (isNamed(e, "Workbook")) {
            ++workbooks;
            workbook = e;
        } else if (isNamed(e, "Book")) {
            ++books;
            book = e;
        }
    }
    // Which of two equal names libgsf lists first is its own affair: leave such files to it.
    if (workbooks > 1 || (workbooks == 0 && books != 1))
        return std::nullopt;
    const Bytes entry = workbooks ? workbook : book;
    const std::size_t size = u32(entry, 120);
    if (entry[66] != 2 || (shift == 12 && u32(entry, 124) != 0) || size < MiniStreamCutoff ||
        size > std::size_t(MaxStreamBytes))
        return std::nullopt;
    const std::size_t start = u32(entry, 116), count = (size + sectorSize - 1) / sectorSize;
    if (start >= sectors || count > sectors - start || (start + 1) * sectorSize + size > file.size())
        return std::nullopt;
    for (std::size_t i = 0; i + 1 < count; ++i)
        if (next(start + i) != start + i + 1)
            return std::nullopt;
    if (next(start + count - 1) != EndOfChain)
        return std::nullopt;
    return file.subspan((start + 1) * sectorSize, size);
}

} // namespace

StreamLocation locateWorkbookStream(const QByteArray &file) {
    StreamLocation r;
    if (const std::optional<Bytes> inPlace = contiguousWorkbookStream(file)) {
        r.ok = true;
        r.stream = *inPlace;
        return r;
    }
    if (!hasOle2Signature(file) && hasBareBiffSignature(file)) {
        r.ok = true;
        r.stream = Bytes(reinterpret_cast<const std::uint8_t *>(file.constData()), std::size_t(file.size()));
        return r;
    }
    StreamResult extracted = extractWorkbookStream(file);
    r.ok = extracted.ok;
    r.error = std::move(extracted.error);
    r.copy = std::move(extracted.stream);
    r.stream = Bytes(reinterpret_cast<const std::uint8_t *>(r.copy.constData()), std::size_t(r.copy.size()));
    return r;
}

bool buildCompoundFile(std::vector<std::uint8_t> workbookStream, QByteArray *file, QString *error) {
    const GsfLibrary *gsf = Gsf(error);
    if (!gsf)
        return false;
    GPtr<GsfOutput> memory(gsf->gsf_output_memory_new());
    GPtr<GsfOutfile> ole(gsf->gsf_outfile_msole_new(memory.get()));
    if (!ole) {
        *error = QStringLiteral("cannot create the OLE2 container");
        return false;
    }
    GPtr<GsfOutput> stream(gsf->gsf_outfile_new_child(ole.get(), "Workbook", FALSE));
    bool ok = stream && gsf->gsf_output_write(stream.get(), workbookStream.size(), workbookStream.data());
    // Close every output explicitly: closing is what writes the directory and the allocation tables.
    if (stream)
        ok = gsf->gsf_output_close(stream.get()) && ok;
    // The container holds its own copy now: at most two copies of a large list in memory at once.
    std::vector<std::uint8_t>().swap(workbookStream);
    ok = gsf->gsf_output_close(reinterpret_cast<GsfOutput *>(ole.get())) && ok;
    if (!ok) {
        *error = QStringLiteral("cannot build the OLE2 container");
        return false;
    }
    const guint8 *bytes = gsf->gsf_output_memory_get_bytes(reinterpret_cast<GsfOutputMemory *>(memory.get()));
    const gsf_off_t size = gsf->gsf_output_size(memory.get());
    if (!bytes || size <= 0) {
        *error = QStringLiteral("cannot build the OLE2 container");
        return false;
    }
    *file = QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(size));
    return true;
}

namespace {

// The layout libgsf gives a compound file of one stream at least as long as the mini-stream cutoff:
// header, the stream's sectors in order, one directory sector, the allocation table (FAT), then the
// sectors that list FAT sectors beyond the 109 the header holds (DIFAT).
constexpr std::size_t SectorBytes = 512;
constexpr std::size_t EntriesPerSector = SectorBytes / 4;

void putDirectoryEntry(std::uint8_t *p, const char *name, std::uint8_t type, std::uint32_t child,
                       std::uint32_t start, std::uint32_t size) {
    std::size_t n = 0;
    for (; name[n]; ++n)
        putU16(p + 2 * n, std::uint8_t(name[n]));
    putU16(p + 64, std::uint16_t(2 * n + 2)); // bytes, the terminating zero included
    p[66] = type;
    p[67] = 1; // black in the red-black tree of names
    putU32(p + 68, NoEntry);
    putU32(p + 72, NoEntry);
    putU32(p + 76, child);
    putU32(p + 116, start);
    putU32(p + 120, size);
}

} // namespace

bool finishCompoundFile(QByteArray &buffer, QString *error) {
    const std::size_t streamBytes = std::size_t(buffer.size()) - CompoundHeaderBytes;
    if (streamBytes < MiniStreamCutoff) {
        // A short stream goes into the container's mini-stream: rare and small, left to libgsf.
        const auto *p = reinterpret_cast<const std::uint8_t *>(buffer.constData()) + CompoundHeaderBytes;
        std::vector<std::uint8_t> stream(p, p + streamBytes);
        buffer = QByteArray();
        return buildCompoundFile(std::move(stream), &buffer, error);
    }
    if (streamBytes > std::size_t(MaxStreamBytes)) {
        *error = QStringLiteral("cannot build the OLE2 container");
        return false;
    }
    const std::size_t streamSectors = (streamBytes + SectorBytes - 1) / SectorBytes;
    const std::size_t dirSector = streamSectors;
    // The FAT maps every sector, its own and the DIFAT's included: the fewest sectors that do.
    std::size_t fatSectors = 1, difatSectors = 0;
    for (;; ++fatSectors) {
        difatSectors = fatSectors > HeaderFatSlots
                           ? (fatSectors - HeaderFatSlots + EntriesPerSector - 2) / (EntriesPerSector - 1)
                           : 0;
        if (fatSectors * EntriesPerSector >= streamSectors + 1 + fatSectors + difatSectors)
            break;
    }
    const std::size_t firstFat = dirSector + 1, firstDifat = firstFat + fatSectors;
    const std::size_t sectors = firstDifat + difatSectors;
    buffer.resize(qsizetype(CompoundHeaderBytes + sectors * SectorBytes));
    auto *file = reinterpret_cast<std::uint8_t *>(buffer.data());
    const auto sector = [file](std::size_t i) { return file + CompoundHeaderBytes + i * SectorBytes; };
    std::memset(file + CompoundHeaderBytes + streamBytes, 0, dirSector * SectorBytes - streamBytes);

    std::uint8_t *dir = sector(dirSector);
    std::memset(dir, 0, SectorBytes);
    putDirectoryEntry(dir, "Root Entry", 5, 1, EndOfChain, 0);
    putDirectoryEntry(dir + 128, "Workbook", 2, NoEntry, 0, std::uint32_t(streamBytes));

    std::uint8_t *fat = sector(firstFat);
    for (std::size_t i = 0; i < fatSectors * EntriesPerSector; ++i) {
        std::uint32_t v = FreeSect;
        if (i + 1 < streamSectors)
            v = std::uint32_t(i + 1);
        else if (i + 1 == streamSectors || i == dirSector)
            v = EndOfChain;
        else if (i >= firstFat && i < firstDifat)
            v = FatSect;
        else if (i >= firstDifat && i < sectors)
            v = DifatSect;
        putU32(fat + 4 * i, v);
    }

    std::memset(file, 0, CompoundHeaderBytes);
    static const std::uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(file, signature, 8);
    putU16(file + 0x18, 0x003E); // minor version
    putU16(file + 0x1A, 3);      // major version: 512-byte sectors
    putU16(file + 0x1C, 0xFFFE); // little-endian
    putU16(file + 0x1E, 9);      // sector size 2^9
    putU16(file + 0x20, 6);      // mini sector size 2^6
    putU32(file + 0x2C, std::uint32_t(fatSectors));
    putU32(file + 0x30, std::uint32_t(dirSector));
    putU32(file + 0x38, std::uint32_t(MiniStreamCutoff));
    putU32(file + 0x3C, EndOfChain); // no mini FAT
    putU32(file + 0x44, difatSectors ? std::uint32_t(firstDifat) : EndOfChain);
    putU32(file + 0x48, std::uint32_t(difatSectors));
    // FAT sector numbers: the first 109 in the header, the rest 127 to a DIFAT sector, each DIFAT
    // sector ending with the number of the next.
    const auto fatSlot = [&](std::size_t k) -> std::uint8_t * {
        if (k < HeaderFatSlots)
            return file + 0x4C + 4 * k;
        k -= HeaderFatSlots;
        return sector(firstDifat + k / (EntriesPerSector - 1)) + 4 * (k % (EntriesPerSector - 1));
    };
    for (std::size_t k = 0; k < HeaderFatSlots + difatSectors * (EntriesPerSector - 1); ++k)
        putU32(fatSlot(k), k < fatSectors ? std::uint32_t(firstFat + k) : FreeSect);
    for (std::size_t d = 0; d < difatSectors; ++d)
        putU32(sector(firstDifat + d) + SectorBytes - 4,
               d + 1 < difatSectors ? std::uint32_t(firstDifat + d + 1) : EndOfChain);
    return true;
}

bool replaceFileAtomically(const QString &path, const QByteArray &bytes, QString *error) {
    return ReplaceFileContents(path, bytes, error);
}

} // namespace vireth::xls
