#pragma once
// Helpers shared by the .xls tests: where the fixtures are, how to compare two cell dumps, and how to
// run the independent dump tool.

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "spreadsheet/workbook_file.h"
#include "spreadsheet/xls/xls_reader.h"
#include "spreadsheet/xls/xls_writer.h"

#include <cmath>
#include <cstring>
#include <string>

namespace xls_test {

inline QString fixtureDir() {
    return QStringLiteral(VIRETH_SHARED_DIR "/fixtures/xls");
}
inline QString dumpTool() {
    return QStringLiteral(VIRETH_SHARED_DIR "/tools/xls_dump.py");
}

inline QStringList fixtureNames() {
    return QDir(fixtureDir()).entryList({QStringLiteral("*.xls")}, QDir::Files, QDir::Name);
}

inline QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QString python() {
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
}

// Runs the independent (xlrd) dump of a file; returns its output, exit code in *rc.
inline QByteArray oracleDump(const QString &path, int *rc) {
    QProcess p;
    p.start(python(), {dumpTool(), path});
    p.waitForFinished(120000);
    *rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

// The records of a dump: every line that is not a '#' comment.
inline QList<QByteArray> records(const QByteArray &dump) {
    QList<QByteArray> out;
    for (const QByteArray &line : dump.split('\n'))
        if (!line.isEmpty() && !line.startsWith('#'))
            out.push_back(line);
    return out;
}

inline bool sameRecord(const QByteArray &a, const QByteArray &b) {
    const QList<QByteArray> fa = a.split('\t'), fb = b.split('\t');
    if (fa[0] == "error" && fb[0] == "error")
        return true; // both refused; the reasons differ by reader
    if (fa.size() == 4 && fb.size() == 4 && fa.mid(0, 3) == fb.mid(0, 3) && fa[2] == "number") {
        // Numbers compare as doubles, bit for bit (sign of zero included); NaN equals NaN.
        const double x = std::strtod(fa[3].constData(), nullptr), y = std::strtod(fb[3].constData(), nullptr);
        if (std::isnan(x) || std::isnan(y))
            return std::isnan(x) && std::isnan(y);
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    return a == b;
}

// "" when both dumps hold the same records, else a description of the first differences.
inline std::string compareDumps(const QByteArray &expected, const QByteArray &actual) {
    const QList<QByteArray> e = records(expected), a = records(actual);
    std::string diff;
    int shown = 0;
    for (qsizetype i = 0; i < std::max(e.size(), a.size()) && shown < 5; ++i) {
        const QByteArray le = i < e.size() ? e[i] : QByteArray("<missing>");
        const QByteArray la = i < a.size() ? a[i] : QByteArray("<missing>");
        if (!sameRecord(le, la)) {
            diff += "record " + std::to_string(i + 1) + ": expected [" + le.toStdString() + "] actual [" +
                    la.toStdString() + "]\n";
            ++shown;
        }
    }
    if (e.size() != a.size())
        diff += std::to_string(e.size()) + " expected records, " + std::to_string(a.size()) + " actual\n";
    return diff;
}

// The fixtures that both readers accept, each with our rewrite of it in outDir: for the checks that hand
// both files to another program. "" when all went well, else what failed. The .xls fixtures unless told
// another folder and format (files named *.xlsx there).
struct Rewrites {
    QStringList originals, rewrites, names;
};
inline std::string rewriteFixtures(const QString &outDir, Rewrites *out, const QString &dir = fixtureDir(),
                                   vireth::WorkbookFormat format = vireth::WorkbookFormat::Xls) {
    const QString pattern =
        format == vireth::WorkbookFormat::Xlsx ? QStringLiteral("*.xlsx") : QStringLiteral("*.xls");
    for (const QString &name : QDir(dir).entryList({pattern}, QDir::Files, QDir::Name)) {
        const QString path = dir + QLatin1Char('/') + name;
        if (records(readAll(path + QStringLiteral(".expected.txt"))).value(0).startsWith("error"))
            continue;
        const bool xlsx = format == vireth::WorkbookFormat::Xlsx;
        const vireth::xls::ReadResult r =
            xlsx ? vireth::readWorkbookByContent(path) : vireth::xls::readWorkbook(path);
        if (!r.ok)
            return name.toStdString() + ": " + r.error.toStdString();
        const QString rewritten = outDir + QLatin1Char('/') + name;
        QString error;
        if (!(xlsx ? vireth::writeWorkbookAs(r.workbook, rewritten, format, &error)
                   : vireth::xls::writeWorkbook(r.workbook, rewritten, &error)))
            return name.toStdString() + ": " + error.toStdString();
        out->originals << path;
        out->rewrites << rewritten;
        out->names << name;
    }
    return {};
}

// Fixtures in which other programs recalculate formulas that we keep as their cached value (shared
// formulas, BIFF5 formulas, references through names or other sheets), and their result differs from
// the value Excel stored (VBA functions, ERROR.TYPE of #NULL!, GETPIVOTDATA, NOW). There our file shows
// what Excel saved: only the shape of what they make of it can be compared.
inline const QStringList &recalculatedElsewhere() {
    static const QStringList names = {QStringLiteral("biff5_cp1251_ru.xls"),
                                      QStringLiteral("biff5_mac_cp10000.xls"),
                                      QStringLiteral("error_types.xls"), QStringLiteral("formula_stress.xls"),
                                      QStringLiteral("number_format.xls")};
    return names;
}

} // namespace xls_test
