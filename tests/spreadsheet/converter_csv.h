#pragma once
// The CSV that other spreadsheet programs make of a workbook, as fields and as values: for the checks
// that compare what LibreOffice and Gnumeric make of an original and of our rewrite of it.

#include <QByteArray>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <vector>

namespace converter_csv {

// Converts the files to CSV (first sheet) in outDir with one LibreOffice start; same base names, .csv.
inline bool libreOfficeToCsv(const QStringList &files, const QString &outDir, const QString &profileDir) {
    QProcess p;
    QStringList args = {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profileDir).toString(),
                        QStringLiteral("--headless"),
                        QStringLiteral("--convert-to"),
                        QStringLiteral("csv"),
                        QStringLiteral("--outdir"),
                        outDir};
    args += files;
    p.start(QStringLiteral("soffice"), args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Converts every file to Gnumeric's raw CSV (first sheet) in outDir as NAME.csv, where NAME is the file's
// whole name, a few conversions at a time.
inline bool gnumericToRawCsv(const QStringList &files, const QString &outDir) {
    const int parallel = std::max(2, QThread::idealThreadCount());
    std::vector<std::unique_ptr<QProcess>> running;
    bool ok = true;
    auto finishOne = [&] {
        auto &p = running.front();
        ok =
            p->waitForFinished(300000) && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0 && ok;
        running.erase(running.begin());
    };
    for (const QString &file : files) {
        if (int(running.size()) >= parallel)
            finishOne();
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QStringLiteral("ssconvert"),
                 {QStringLiteral("-T"), QStringLiteral("Gnumeric_stf:stf_assistant"), QStringLiteral("-O"),
                  QStringLiteral("format=raw"), file,
                  outDir + QLatin1Char('/') + QFileInfo(file).fileName() + QStringLiteral(".csv")});
        running.push_back(std::move(p));
    }
    while (!running.empty())
        finishOne();
    return ok;
}

// The fields of a CSV text, row by row (quoted fields may hold commas, quotes and line breaks).
inline std::vector<std::vector<QString>> parseCsv(const QString &text) {
    std::vector<std::vector<QString>> rows(1);
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"'))
                field += text[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                field += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            rows.back().push_back(field);
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            rows.back().push_back(field);
            field.clear();
            rows.emplace_back();
        } else if (c != QLatin1Char('\r')) {
            field += c;
        }
    }
    rows.back().push_back(field);
    return rows;
}

// The values of a raw CSV: numbers as the doubles their digits round to (the same double may print
// with more or fewer digits), other fields as they are. Gnumeric's range ends at the rows and columns it
// counts as used, which depends on formatting records beside the cells: empty rows and columns at the
// edges are left out.
inline std::vector<std::vector<QString>> values(const QByteArray &csv) {
    auto rows = parseCsv(QString::fromUtf8(csv));
    for (auto &row : rows) {
        for (QString &f : row) {
            bool number = false;
            const double d = f.toDouble(&number);
            if (number && !f.isEmpty())
                f = QString::number(d, 'g', 17);
        }
        while (!row.empty() && row.back().isEmpty())
            row.pop_back();
    }
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
    while (!rows.empty() && rows.front().empty())
        rows.erase(rows.begin());
    return rows;
}

} // namespace converter_csv
