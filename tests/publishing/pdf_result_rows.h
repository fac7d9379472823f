#pragma once
// The competitors' rows of a result list PDF as poppler's pdftotext reads them in their physical layout
// (an independent reader of what the program wrote), for the tests that hold a written PDF against the
// saved list. A row is a line that begins with the rank (none when the competitor has none) and a start
// number, then the rider, the horse, and points, time and state where the competitor has them.

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>

namespace vireth::test {

struct PdfResultRow {
    QString rank; // empty without a rank
    int startNumber = 0;
    QString rider;
    QString horse;
    QStringList rest; // points, time and state, those that are not empty
};

// The text of the PDF at path; empty when pdftotext could not read it.
inline QString PdfLayoutText(const QString &path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QVector<PdfResultRow> PdfResultRows(const QString &text) {
    // Rank and start number are right-aligned figures, one space apart at the least; the rider's and
    // the horse's columns are wide, so two spaces at the least follow each name.
    static const QRegularExpression row(
        QStringLiteral("^(?:(\\d+)\\s+)?(\\d+)\\s+(\\S.*?)\\s{2,}(\\S.*?)(?:\\s{2,}(\\S.*))?$"));
    QVector<PdfResultRow> rows;
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("[\n\f]")))) {
        const QRegularExpressionMatch m = row.match(line.trimmed());
        if (!m.hasMatch())
            continue;
        rows.append({m.captured(1), m.captured(2).toInt(), m.captured(3), m.captured(4),
                     m.captured(5).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)});
    }
    return rows;
}

} // namespace vireth::test
