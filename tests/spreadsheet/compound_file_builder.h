#pragma once
// Compound files of any directory, for tests of the container's directory tree: each entry with its
// name (stored as UTF-16, or as 8-bit text), type, links to its left and right neighbours and its child,
// and for a stream its bytes in sectors of their own. Header, streams, one or more directory sectors and
// one FAT sector, 512 bytes each.

#include "spreadsheet/xls/compound_file_writer.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace xls_test {

struct DirectoryEntry {
    QString name;
    std::uint8_t type = 2; // 1 storage, 2 stream, 5 root
    std::uint32_t left = 0xFFFFFFFF, right = 0xFFFFFFFF, child = 0xFFFFFFFF;
    QByteArray stream;         // a stream's bytes, 4,096 or more so that they live in sectors of their own
    bool eightBitName = false; // the name's bytes as 8-bit text with a zero at the end
};

inline void putU32(QByteArray &f, qsizetype at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        f[at + i] = char(v >> (8 * i));
}
inline void putU16(QByteArray &f, qsizetype at, std::uint16_t v) {
    f[at] = char(v);
    f[at + 1] = char(v >> 8);
}

inline QByteArray compoundFileOf(const std::vector<DirectoryEntry> &entries) {
    constexpr qsizetype sector = 512;
    QByteArray file(sector, '\0');
    std::vector<std::uint32_t> fat, starts;
    for (const DirectoryEntry &e : entries) {
        starts.push_back(e.stream.isEmpty() ? 0xFFFFFFFE : std::uint32_t(fat.size()));
        const qsizetype n = (e.stream.size() + sector - 1) / sector;
        for (qsizetype i = 0; i < n; ++i)
            fat.push_back(i + 1 < n ? std::uint32_t(fat.size() + 1) : 0xFFFFFFFE);
        file.append(e.stream);
        file.append(QByteArray(n * sector - e.stream.size(), '\0'));
    }
    const std::uint32_t dirStart = std::uint32_t(fat.size());
    const qsizetype dirSectors = (qsizetype(entries.size()) * 128 + sector - 1) / sector;
    for (qsizetype i = 0; i < dirSectors; ++i)
        fat.push_back(i + 1 < dirSectors ? std::uint32_t(fat.size() + 1) : 0xFFFFFFFE);
    QByteArray dir(dirSectors * sector, '\0');
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const DirectoryEntry &e = entries[k];
        const qsizetype at = qsizetype(k) * 128;
        if (e.eightBitName) {
            const QByteArray bytes = e.name.toUtf8();
            dir.replace(at, bytes.size(), bytes);
            putU16(dir, at + 64, std::uint16_t(bytes.size() + 1));
        } else {
            for (qsizetype i = 0; i < e.name.size(); ++i)
                putU16(dir, at + 2 * i, e.name[i].unicode());
            putU16(dir, at + 64, std::uint16_t(2 * e.name.size() + 2));
        }
        dir[at + 66] = char(e.type);
        dir[at + 67] = 1;
        putU32(dir, at + 68, e.left);
        putU32(dir, at + 72, e.right);
        putU32(dir, at + 76, e.child);
        putU32(dir, at + 116, starts[k]);
        putU32(dir, at + 120, std::uint32_t(e.stream.size()));
    }
    file.append(dir);
    const std::uint32_t fatSector = std::uint32_t(fat.size());
    fat.push_back(0xFFFFFFFD);
    QByteArray table(sector, '\xFF');
    for (std::size_t i = 0; i < fat.size(); ++i)
        putU32(table, qsizetype(4 * i), fat[i]);
    file.append(table);

    const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    file.replace(0, 8, QByteArray(signature, 8));
    putU16(file, 0x18, 0x3E);
    putU16(file, 0x1A, 3);
    putU16(file, 0x1C, 0xFFFE);
    putU16(file, 0x1E, 9);
    putU16(file, 0x20, 6);
    putU32(file, 0x2C, 1);
    putU32(file, 0x30, dirStart);
    putU32(file, 0x38, 4096);
    putU32(file, 0x3C, 0xFFFFFFFE);
    putU32(file, 0x44, 0xFFFFFFFE);
    for (qsizetype at = 0x4C; at < sector; at += 4)
        putU32(file, at, 0xFFFFFFFF);
    putU32(file, 0x4C, fatSector);
    return file;
}

// A stream of n bytes that tells which one it is.
inline QByteArray streamOf(char tag, qsizetype n = 4096) {
    return QByteArray(n, tag);
}

// Directory trees and the stream that must be found in each (its tag), or none ('\0': refused).
struct DirectoryCase {
    const char *what;
    std::vector<DirectoryEntry> entries;
    char found;
};

inline std::vector<DirectoryCase> directoryCases() {
    constexpr std::uint32_t none = 0xFFFFFFFF;
    const auto root = [](std::uint32_t child, std::uint32_t right = 0xFFFFFFFF) {
        DirectoryEntry e;
        e.name = QStringLiteral("Root Entry");
        e.type = 5;
        e.child = child;
        e.right = right;
        return e;
    };
    const auto stream = [](const char *name, char tag, std::uint32_t left = 0xFFFFFFFF,
                           std::uint32_t right = 0xFFFFFFFF) {
        DirectoryEntry e;
        e.name = QString::fromUtf8(name);
        e.left = left;
        e.right = right;
        e.stream = streamOf(tag);
        return e;
    };
    const auto storage = [](const char *name, std::uint32_t child, std::uint32_t right = 0xFFFFFFFF) {
        DirectoryEntry e;
        e.name = QString::fromUtf8(name);
        e.type = 1;
        e.child = child;
        e.right = right;
        return e;
    };
    DirectoryEntry eightBit = stream("Workbook", 'W');
    eightBit.eightBitName = true;
    DirectoryEntry streamWithChild = stream("Other", 'O');
    streamWithChild.child = 2;
    DirectoryEntry unknownType = stream("Other", 'O', none, 2);
    unknownType.type = 3;
    return {
        {"one Workbook", {root(1), stream("Workbook", 'W')}, 'W'},
        {"Workbook over Book", {root(1), stream("Book", 'B', none, 2), stream("Workbook", 'W')}, 'W'},
        {"Book alone, in upper case", {root(1), stream("BOOK", 'B')}, 'B'},
        // Equal names in any case: the one reached later in the tree is listed, and taken, first.
        {"Workbook and WORKBOOK", {root(1), stream("Workbook", 'a', none, 2), stream("WORKBOOK", 'b')}, 'b'},
        {"WORKBOOK and Workbook", {root(2), stream("Workbook", 'a'), stream("WORKBOOK", 'b', 1)}, 'a'},
        {"Workbook only inside a storage", {root(1), storage("Sub", 2), stream("Workbook", 'W')}, '\0'},
        {"Book beside a storage holding a Workbook",
         {root(1), storage("Sub", 2, 3), stream("Workbook", 'W'), stream("Book", 'B')},
         'B'},
        // The root has no neighbours: what hangs there is in no storage.
        {"Workbook beside the root", {root(none, 1), stream("Workbook", 'W')}, '\0'},
        {"a storage named Workbook over a Book",
         {root(1), storage("Workbook", none, 2), stream("Book", 'B')},
         '\0'},
        {"a stream's child is none", {root(1), streamWithChild, stream("Workbook", 'W')}, '\0'},
        {"a tree that loops back", {root(1), stream("Workbook", 'W', 1, 0)}, 'W'},
        {"a name in 8-bit text", {root(1), eightBit}, 'W'},
        {"an entry of unknown type drops its neighbours",
         {root(1), unknownType, stream("Workbook", 'W')},
         '\0'},
    };
}

// A stream's bytes in a pattern that repeats in no sector.
inline std::vector<std::uint8_t> patternStream(std::size_t bytes) {
    std::vector<std::uint8_t> s(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        s[i] = std::uint8_t(i * 131 + (i >> 9));
    return s;
}

// The compound file our writer makes around stream, finished in place behind room for its header.
inline QByteArray finishedInPlace(const std::vector<std::uint8_t> &stream) {
    QByteArray buffer(qsizetype(vireth::xls::CompoundHeaderBytes), '\x55'); // room the container overwrites
    buffer.append(reinterpret_cast<const char *>(stream.data()), qsizetype(stream.size()));
    QString error;
    EXPECT_TRUE(vireth::xls::finishCompoundFile(buffer, &error)) << error.toStdString();
    return buffer;
}

} // namespace xls_test
