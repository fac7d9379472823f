#include "spreadsheet/xls/compound_file_writer.h"

#include "spreadsheet/xls/ole_container.h"
#include "spreadsheet/xls/record_writer.h"

#include <cstring>

namespace vireth::xls {

namespace {

constexpr std::uint32_t FreeSect = 0xFFFFFFFF, EndOfChain = 0xFFFFFFFE, FatSect = 0xFFFFFFFD,
                        DifatSect = 0xFFFFFFFC, NoStream = 0xFFFFFFFF;
constexpr std::size_t SectorBytes = 512, MiniSectorBytes = 64, EntryBytes = 128;
constexpr std::size_t EntriesPerSector = SectorBytes / 4;
constexpr std::size_t MiniStreamCutoff = 4096; // shorter streams live in the mini-stream
constexpr std::size_t HeaderFatSlots = 109;    // FAT sector numbers the header holds

void putDirectoryEntry(std::uint8_t *p, const char *name, std::uint8_t type, std::uint32_t child,
                       std::uint32_t start, std::uint32_t size) {
    std::size_t n = 0;
    for (; name[n]; ++n)
        putU16(p + 2 * n, std::uint8_t(name[n]));
    putU16(p + 64, std::uint16_t(2 * n + 2)); // bytes, the terminating zero included
    p[66] = type;
    p[67] = 1; // black in the red-black tree of names
    putU32(p + 68, NoStream);
    putU32(p + 72, NoStream);
    putU32(p + 76, child);
    putU32(p + 116, start);
    putU32(p + 120, size);
}

// Sector numbers of a chain over the sectors [first, end), one after another, in a table of 4-byte
// entries.
void putRun(std::uint8_t *table, std::size_t first, std::size_t end) {
    for (std::size_t i = first; i < end; ++i)
        putU32(table + 4 * i, i + 1 < end ? std::uint32_t(i + 1) : EndOfChain);
}

} // namespace

// The layout, in 512-byte sectors after the header: the stream's own sectors (a long stream), or the
// mini-stream holding it in 64-byte sectors followed by one sector of mini-FAT (a short one); then one
// directory sector, the allocation table (FAT), and the DIFAT sectors that list FAT sectors beyond the
// 109 the header holds.
bool finishCompoundFile(QByteArray &buffer, QString *error) {
    const std::size_t streamBytes = std::size_t(buffer.size()) - CompoundHeaderBytes;
    if (streamBytes == 0 || streamBytes > std::size_t(MaxStreamBytes)) {
        *error = QStringLiteral("cannot build the OLE2 container");
        return false;
    }
    const bool mini = streamBytes < MiniStreamCutoff;
    const std::size_t miniSectors = (streamBytes + MiniSectorBytes - 1) / MiniSectorBytes;
    const std::size_t dataSectors = mini ? (miniSectors * MiniSectorBytes + SectorBytes - 1) / SectorBytes
                                         : (streamBytes + SectorBytes - 1) / SectorBytes;
    const std::size_t miniFatSector = dataSectors; // only with a mini-stream
    const std::size_t dirSector = dataSectors + (mini ? 1 : 0);
    // The FAT maps every sector, its own and the DIFAT's included: the fewest sectors that do.
    std::size_t fatSectors = 1, difatSectors = 0;
    for (;; ++fatSectors) {
        difatSectors = fatSectors > HeaderFatSlots
                           ? (fatSectors - HeaderFatSlots + EntriesPerSector - 2) / (EntriesPerSector - 1)
                           : 0;
        if (fatSectors * EntriesPerSector >= dirSector + 1 + fatSectors + difatSectors)
            break;
    }
    const std::size_t firstFat = dirSector + 1, firstDifat = firstFat + fatSectors;
    const std::size_t sectors = firstDifat + difatSectors;
    buffer.resize(qsizetype(CompoundHeaderBytes + sectors * SectorBytes));
    auto *file = reinterpret_cast<std::uint8_t *>(buffer.data());
    const auto sector = [file](std::size_t i) { return file + CompoundHeaderBytes + i * SectorBytes; };
    // Everything after the stream up to the FAT is zero but for what is written below.
    std::memset(file + CompoundHeaderBytes + streamBytes, 0, firstFat * SectorBytes - streamBytes);

    if (mini) {
        std::uint8_t *miniFat = sector(miniFatSector);
        std::memset(miniFat, 0xFF, SectorBytes);
        putRun(miniFat, 0, miniSectors);
    }
    std::uint8_t *dir = sector(dirSector);
    putDirectoryEntry(dir, "Root Entry", 5, 1, mini ? 0 : EndOfChain,
                      mini ? std::uint32_t(miniSectors * MiniSectorBytes) : 0);
    putDirectoryEntry(dir + EntryBytes, "Workbook", 2, NoStream, 0, std::uint32_t(streamBytes));

    std::uint8_t *fat = sector(firstFat);
    std::memset(fat, 0xFF, fatSectors * SectorBytes);
    putRun(fat, 0, dataSectors);
    if (mini)
        putRun(fat, miniFatSector, miniFatSector + 1);
    putRun(fat, dirSector, dirSector + 1);
    for (std::size_t i = firstFat; i < sectors; ++i)
        putU32(fat + 4 * i, i < firstDifat ? FatSect : DifatSect);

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
    putU32(file + 0x3C, mini ? std::uint32_t(miniFatSector) : EndOfChain);
    putU32(file + 0x40, mini ? 1 : 0); // mini-FAT sectors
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

bool buildCompoundFile(std::vector<std::uint8_t> workbookStream, QByteArray *file, QString *error) {
    QByteArray buffer(qsizetype(CompoundHeaderBytes), '\0');
    buffer.append(reinterpret_cast<const char *>(workbookStream.data()), qsizetype(workbookStream.size()));
    std::vector<std::uint8_t>().swap(workbookStream);
    if (!finishCompoundFile(buffer, error))
        return false;
    *file = std::move(buffer);
    return true;
}

} // namespace vireth::xls
