#pragma once
// The zip container of Office Open XML files, through libzip: members found by their part names (which
// compare without regard to case) and read in pieces, so that a large sheet never sits in memory whole.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>

struct zip;

namespace vireth::xlsx {

class ZipReader {
public:
    ZipReader();
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    bool openFile(const QString &path, QString *error);
    // The bytes must outlive the reader.
    bool openMemory(const QByteArray &bytes, QString *error);

    bool contains(const QString &part) const;
    // Hands the member's bytes to sink in pieces; sink returns false to stop (not an error). Fails on a
    // damaged member (bad checksum, broken compressed data) or when more than limit bytes come out.
    bool read(const QString &part, const std::function<bool(const char *, std::size_t)> &sink, QString *error,
              std::size_t limit = 0) const;

private:
    zip *archive_ = nullptr;
};

// Builds a zip archive in memory. Members are compressed as they are added (deflate at a fast level: XML
// shrinks well anyway); a member may be produced piecewise by a generator, so that no sheet is held as
// text in full.
class ZipWriter {
public:
    // Fills buf with the next piece (appending); returns false when the member is complete.
    using Generator = std::function<bool(std::string &buf)>;

    ZipWriter();
    ~ZipWriter();
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    bool add(const QString &part, QByteArray bytes);
    bool add(const QString &part, Generator generator);
    // Completes the archive; its bytes, or false with the reason.
    bool finish(QByteArray *out, QString *error);

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace vireth::xlsx
