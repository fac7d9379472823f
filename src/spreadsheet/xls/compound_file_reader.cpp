#include "spreadsheet/xls/compound_file_reader.h"

#include "spreadsheet/xls/ole_container.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_set>

namespace vireth::xls {

namespace {

// Allocation-table values from DIFSECT up are marks (DIFAT sector, FAT sector, end of chain, free), not
// sector numbers; a directory link of NOSTREAM is no entry.
constexpr std::uint32_t FreeSect = 0xFFFFFFFF, DifatSect = 0xFFFFFFFC, NoStream = 0xFFFFFFFF;
constexpr std::size_t HeaderBytes = 512, HeaderFatSlots = 109, EntryBytes = 128, MaxNameBytes = 64;
constexpr std::uint8_t StreamObject = 2;

// The header's fields.
constexpr std::size_t SectorShiftAt = 0x1E, MiniSectorShiftAt = 0x20, FatSectorsAt = 0x2C,
                      DirectoryStartAt = 0x30, MiniStreamCutoffAt = 0x38, MiniFatStartAt = 0x3C,
                      MiniFatSectorsAt = 0x40, DifatStartAt = 0x44, DifatSectorsAt = 0x48, FatSlotsAt = 0x4C;
// A directory entry's fields.
constexpr std::size_t NameBytesAt = 64, TypeAt = 66, LeftAt = 68, RightAt = 72, ChildAt = 76, StartAt = 116,
                      SizeAt = 120;

QString damaged(const char *what) {
    return QStringLiteral("damaged OLE2 container: %1").arg(QLatin1String(what));
}

// A name as the directory holds it: UTF-16 by the format, but some writers store 8-bit text, which is
// taken as such when it is valid UTF-8 ending in a zero exactly where the recorded length ends.
bool isUtf8EndingAt(Bytes name, std::size_t length) {
    if (length == 0 || name[length - 1] != 0)
        return false;
    for (std::size_t i = 0; i + 1 < length;) {
        const std::uint8_t b = name[i];
        if (b == 0)
            return false;
        const int more = b < 0x80             ? 0
                         : (b & 0xE0) == 0xC0 ? 1
                         : (b & 0xF0) == 0xE0 ? 2
                         : (b & 0xF8) == 0xF0 ? 3
                                              : -1;
        if (more < 0 || i + 1 + more > length - 1)
            return false;
        char32_t c = more == 0 ? b : more == 1 ? (b & 0x1F) : more == 2 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k <= more; ++k) {
            if ((name[i + k] & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (name[i + k] & 0x3F);
        }
        const char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (c < least[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        i += 1 + more;
    }
    return true;
}

QString entryName(Bytes entry) {
    const std::size_t length = u16(entry, NameBytesAt);
    if (length == 0 || length > MaxNameBytes)
        return {};
    if (isUtf8EndingAt(entry, length))
        return QString::fromUtf8(reinterpret_cast<const char *>(entry.data()), qsizetype(length - 1));
    QString name;
    for (std::size_t i = 0; i < length; i += 2) {
        const char16_t c = u16(entry, i);
        if (c == 0)
            break;
        name.append(QChar(c));
    }
    // A surrogate without its partner makes no name at all.
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate())
            ++i;
        else if (name[i].isSurrogate())
            return {};
    }
    return name;
}

// Names are ordered by length first, then by their UTF-16 units in upper case.
std::u16string sortingKey(const QString &name) {
    std::u16string key;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        key.push_back(c.isSurrogate() ? c.unicode() : char16_t(QChar::toUpper(char32_t(c.unicode()))));
    }
    return key;
}

int compareKeys(const std::u16string &a, const std::u16string &b) {
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

struct Candidate {
    std::u16string key;
    std::uint8_t type = 0;
    std::uint32_t start = 0, size = 0;
};

// Keeps candidates in the order of the directory's names; a name equal to one already listed goes before it.
void insertSorted(std::vector<Candidate> &list, Candidate c) {
    auto at = std::find_if(list.begin(), list.end(),
                           [&](const Candidate &other) { return compareKeys(c.key, other.key) <= 0; });
    list.insert(at, std::move(c));
}

class CompoundFileReader {
public:
    explicit CompoundFileReader(Bytes file) : file_(file) {}

    CompoundStream workbook() {
        CompoundStream r;
        if (!readHeader(&r.error) || !readFat(&r.error) || !readDirectory(&r.error))
            return r;
        const std::vector<Candidate> &picked = workbooks_.empty() ? books_ : workbooks_;
        if (picked.empty()) {
            r.error = QStringLiteral("no workbook stream in the OLE2 container");
            return r;
        }
        const Candidate &stream = picked.front();
        // A storage of that name holds no bytes of its own.
        const std::size_t size = stream.type == StreamObject ? stream.size : 0;
        if (size == 0 || size > std::size_t(MaxStreamBytes)) {
            r.error = QStringLiteral("workbook stream of implausible size %1").arg(qint64(size));
            return r;
        }
        const bool read = size < cutoff_ ? readMiniStream(stream.start, size, &r.pieces)
                                         : readStream(stream.start, size, &r.pieces);
        if (!read) {
            r.pieces.clear();
            r.error = damaged("the workbook stream is shorter than recorded");
            return r;
        }
        r.ok = true;
        r.size = size;
        return r;
    }

private:
    Bytes file_;
    unsigned shift_ = 0, miniShift_ = 0;
    std::size_t sectorSize_ = 0, miniSectorSize_ = 0;
    std::uint64_t sectorsInFile_ = 0; // sector numbers below this start inside the file
    std::uint32_t cutoff_ = 0;
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> directory_; // the directory's sectors
    Candidate root_;
    std::vector<Candidate> workbooks_, books_;
    // The mini-FAT as far as its sectors could be read, and how many entries its chain of sectors holds:
    // the rest of them count as zero.
    std::vector<std::uint32_t> miniFat_;
    std::uint64_t miniFatEntries_ = 0;

    std::size_t perSector() const { return sectorSize_ / 4; }

    // Bytes [offset, offset + n) of sector s, when they are in the file. The header occupies a whole
    // sector when sectors are larger than it.
    std::optional<Bytes> sectorBytes(std::uint32_t s, std::size_t offset, std::size_t n) const {
        if (s >= sectorsInFile_)
            return std::nullopt;
        const std::uint64_t begin =
            std::max(HeaderBytes, sectorSize_) + std::uint64_t(s) * sectorSize_ + offset;
        if (begin > file_.size() || n > file_.size() - begin)
            return std::nullopt;
        return file_.subspan(std::size_t(begin), n);
    }
    std::optional<Bytes> sector(std::uint32_t s) const { return sectorBytes(s, 0, sectorSize_); }

    bool readHeader(QString *error) {
        if (file_.size() < HeaderBytes) {
            *error = damaged("the file is shorter than its header");
            return false;
        }
        shift_ = u16(file_, SectorShiftAt);
        miniShift_ = u16(file_, MiniSectorShiftAt);
        if (shift_ < 6 || shift_ >= 31 || miniShift_ > shift_ || (file_.size() >> shift_) < 1) {
            *error = damaged("unreasonable sector sizes");
            return false;
        }
        sectorSize_ = std::size_t(1) << shift_;
        miniSectorSize_ = std::size_t(1) << miniShift_;
        sectorsInFile_ = (file_.size() - HeaderBytes + sectorSize_ - 1) / sectorSize_;
        cutoff_ = u32(file_, MiniStreamCutoffAt);
        return true;
    }

    // Appends the FAT sectors listed in numbers to the FAT; false where one is outside the file or holds a
    // number past the table that is no mark. A free slot stands for a sector of free entries.
    bool addFatSectors(Bytes numbers, std::size_t count, std::size_t *filled) {
        for (std::size_t k = 0; k < count; ++k) {
            if (*filled + perSector() > fat_.size())
                return false;
            const std::uint32_t s = u32(numbers, 4 * k);
            if (s == FreeSect) {
                std::fill_n(fat_.data() + *filled, perSector(), FreeSect);
                *filled += perSector();
                continue;
            }
            const std::optional<Bytes> entries = sector(s);
            if (!entries)
                return false;
            for (std::size_t j = 0; j < perSector(); ++j) {
                const std::uint32_t v = u32(*entries, 4 * j);
                if (v >= fat_.size() && v < DifatSect)
                    return false;
                fat_[(*filled)++] = v;
            }
        }
        return true;
    }

    bool readFat(QString *error) {
        std::uint32_t fatSectors = u32(file_, FatSectorsAt);
        if (fatSectors >= sectorsInFile_ || u32(file_, MiniFatSectorsAt) >= sectorsInFile_) {
            *error = damaged("inconsistent allocation table");
            return false;
        }
        // Entries of FAT sectors the header promises but no DIFAT sector lists stay zero.
        fat_.assign(std::size_t(fatSectors) * perSector(), 0);
        std::size_t filled = 0;
        const std::size_t inHeader = std::min<std::size_t>(fatSectors, HeaderFatSlots);
        bool ok = addFatSectors(file_.subspan(FatSlotsAt), inHeader, &filled);
        fatSectors -= std::uint32_t(inHeader);
        // Each DIFAT sector lists FAT sectors and ends with the number of the next; the last one lists what
        // remains, and there must be neither more nor fewer of them than the FAT needs.
        const std::size_t perDifat = perSector() - 1;
        std::uint32_t difat = u32(file_, DifatStartAt);
        for (std::uint32_t left = u32(file_, DifatSectorsAt); ok && left-- > 0;) {
            const std::optional<Bytes> d = sector(difat);
            std::size_t take = perDifat;
            if (!d) {
                ok = false;
            } else if (left == 0) {
                ok = fatSectors <= perDifat;
                take = fatSectors;
            } else {
                difat = u32(*d, 4 * perDifat);
                ok = fatSectors >= perDifat;
                fatSectors -= std::uint32_t(perDifat);
            }
            ok = ok && addFatSectors(*d, take, &filled);
        }
        if (!ok)
            *error = damaged("inconsistent allocation table");
        return ok;
    }

    // The first sectors of the chain from first, at most limit of them: a chain ends at a number past
    // the table (its end mark or damage) or at a sector it reached before (a loop).
    std::vector<std::uint32_t> fatChain(std::uint32_t first, std::uint64_t limit) const {
        std::vector<std::uint32_t> chain;
        chain.reserve(std::size_t(std::min<std::uint64_t>(limit, fat_.size())));
        std::vector<bool> seen(fat_.size());
        for (std::uint32_t s = first; s < fat_.size() && chain.size() < limit && !seen[s]; s = fat_[s]) {
            seen[s] = true;
            chain.push_back(s);
        }
        return chain;
    }

    std::optional<Bytes> entry(std::uint32_t id) const {
        const std::uint64_t at = std::uint64_t(id) * EntryBytes;
        const std::uint64_t k = at >> shift_;
        if (k >= directory_.size() || !sector(directory_[k]))
            return std::nullopt;
        return sectorBytes(directory_[k], std::size_t(at % sectorSize_), EntryBytes);
    }

    bool readDirectory(QString *error) {
        directory_ = fatChain(u32(file_, DirectoryStartAt), fat_.size());
        // Whom an entry belongs to: the root, a storage below it, or nothing (what hangs beside the root).
        enum class Parent { None, Root, Other };
        struct Visit {
            std::uint32_t id;
            Parent parent;
        };
        // An entry that cannot be read is dropped each time it is reached: only those read need marking.
        std::unordered_set<std::uint32_t> seen;
        std::vector<Visit> pending{{0, Parent::None}};
        bool rootRead = false;
        // Each entry, then the names left of it, those right of it, and for a storage the names inside it.
        while (!pending.empty()) {
            const Visit v = pending.back();
            pending.pop_back();
            if (v.id == NoStream || v.id > 0xFFFFFFFFu / EntryBytes)
                continue;
            const std::optional<Bytes> e = entry(v.id);
            if (!e || !seen.insert(v.id).second)
                continue;
            std::uint8_t type = (*e)[TypeAt];
            if (type != 1 && type != StreamObject && type != 5)
                continue;
            const bool isRoot = v.parent == Parent::None && v.id == 0;
            if (v.parent == Parent::None)
                type = 5; // taken as a root whatever it says, as the one at the top must be
            Candidate c;
            c.type = type;
            c.start = u32(*e, StartAt);
            c.size = u32(*e, SizeAt);
            if (type == StreamObject && c.size > file_.size())
                continue;
            if (isRoot) {
                rootRead = true;
                root_ = c;
            }
            if (v.parent == Parent::Root) {
                const QString name = entryName(*e);
                std::vector<Candidate> *list = nullptr;
                if (name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) == 0)
                    list = &workbooks_;
                else if (name.compare(QLatin1String("Book"), Qt::CaseInsensitive) == 0)
                    list = &books_;
                if (list) {
                    c.key = sortingKey(name);
                    insertSorted(*list, std::move(c));
                }
            }
            if (type != StreamObject)
                pending.push_back({u32(*e, ChildAt), isRoot ? Parent::Root : Parent::Other});
            pending.push_back({u32(*e, RightAt), v.parent});
            pending.push_back({u32(*e, LeftAt), v.parent});
        }
        if (!rootRead)
            *error = damaged("the directory cannot be read");
        return rootRead;
    }

    static void addPiece(std::vector<Bytes> *pieces, Bytes piece) {
        if (!pieces->empty() && pieces->back().data() + pieces->back().size() == piece.data())
            pieces->back() = Bytes(pieces->back().data(), pieces->back().size() + piece.size());
        else
            pieces->push_back(piece);
    }

    bool readStream(std::uint32_t first, std::size_t size, std::vector<Bytes> *pieces) const {
        const std::size_t needed = (size + sectorSize_ - 1) / sectorSize_;
        const std::vector<std::uint32_t> chain = fatChain(first, needed);
        if (chain.size() < needed)
            return false;
        for (std::size_t k = 0; k < needed; ++k) {
            const std::optional<Bytes> part =
                sectorBytes(chain[k], 0, std::min(sectorSize_, size - k * sectorSize_));
            if (!part)
                return false;
            addPiece(pieces, *part);
        }
        return true;
    }

    // The mini-FAT: its sectors in the FAT's chain, read up to the first that cannot be read or holds a
    // number past the table that is no mark.
    void readMiniFat() {
        const std::vector<std::uint32_t> chain = fatChain(u32(file_, MiniFatStartAt), fat_.size());
        miniFatEntries_ = std::uint64_t(chain.size()) * perSector();
        for (std::uint32_t s : chain) {
            const std::optional<Bytes> entries = sector(s);
            if (!entries)
                return;
            for (std::size_t j = 0; j < perSector(); ++j) {
                const std::uint32_t v = u32(*entries, 4 * j);
                miniFat_.push_back(v);
                if (v >= miniFatEntries_ && v < DifatSect)
                    return;
            }
        }
    }

    bool readMiniStream(std::uint32_t first, std::size_t size, std::vector<Bytes> *pieces) {
        readMiniFat();
        // The mini-stream is the root's stream, in the FAT's sectors.
        const std::vector<std::uint32_t> container =
            fatChain(root_.start, (std::uint64_t(root_.size) + sectorSize_ - 1) / sectorSize_);
        std::unordered_set<std::uint32_t> seen;
        std::size_t done = 0;
        for (std::uint64_t s = first;
             done < size && s < miniFatEntries_ && seen.insert(std::uint32_t(s)).second;
             s = s < miniFat_.size() ? miniFat_[std::size_t(s)] : 0) {
            const std::size_t n = std::min(miniSectorSize_, size - done);
            const std::uint64_t at = s << miniShift_;
            if (at + n > root_.size || (at >> shift_) >= container.size())
                return false;
            const std::optional<Bytes> part =
                sectorBytes(container[std::size_t(at >> shift_)], std::size_t(at & (sectorSize_ - 1)), n);
            if (!part)
                return false;
            addPiece(pieces, *part);
            done += n;
        }
        return done == size;
    }
};

} // namespace

CompoundStream findCompoundWorkbookStream(Bytes file) {
    return CompoundFileReader(file).workbook();
}

} // namespace vireth::xls
