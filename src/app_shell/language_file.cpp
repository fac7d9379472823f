#include "app_shell/language_file.h"

#include <QFile>

#include <array>

namespace vireth {

namespace {

// Windows-1252 stands for the ANSI code page where the platform has none. 0x80 to 0x9F hold the
// typographic characters; the five unassigned bytes map to the control character of the same value, as
// Windows does when it converts them.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString decodeWindows1252(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = (b >= 0x80 && b <= 0x9F) ? QChar(Cp1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

QString decodeUtf16(QByteArrayView bytes, bool bigEndian) {
    // An odd last byte is half a character and is dropped.
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < units; ++i) {
        const auto b0 = static_cast<unsigned char>(bytes[2 * i]);
        const auto b1 = static_cast<unsigned char>(bytes[2 * i + 1]);
        out[i] = QChar(bigEndian ? char16_t(b0 << 8 | b1) : char16_t(b1 << 8 | b0));
    }
    return text;
}

} // namespace

QString DecodeTextFile(const QByteArray &bytes) {
    const QByteArrayView view(bytes);
    QString text;
    if (view.startsWith("\xFF\xFE")) {
        text = decodeUtf16(view.sliced(2), false);
    } else if (view.startsWith("\xFE\xFF")) {
        text = decodeUtf16(view.sliced(2), true);
    } else if (view.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(view.sliced(3));
    } else {
        text = decodeWindows1252(view);
    }
    if (const qsizetype nul = text.indexOf(QChar(u'\0')); nul >= 0) {
        text.truncate(nul);
    }
    return text;
}

QString ReadTextFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw LanguageFileError("Cannot open " + path.toStdString() + ": " +
                                file.errorString().toStdString());
    }
    if (file.size() > LanguageFileMaxBytes) {
        throw LanguageFileError("Not a language file (too large): " + path.toStdString());
    }
    // Read one byte past the limit so that a file that grows while it is read (or a device that reports no
    // size) is still refused instead of being swallowed whole.
    const QByteArray bytes = file.read(LanguageFileMaxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        throw LanguageFileError("Cannot read " + path.toStdString() + ": " +
                                file.errorString().toStdString());
    }
    if (bytes.size() > LanguageFileMaxBytes) {
        throw LanguageFileError("Not a language file (too large): " + path.toStdString());
    }
    return DecodeTextFile(bytes);
}

QStringList SplitTextLines(const QString &text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            continue;
        }
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n') {
            ++i;
        }
        start = i + 1;
    }
    if (start < size) {
        lines.append(text.mid(start));
    }
    return lines;
}

} // namespace vireth
