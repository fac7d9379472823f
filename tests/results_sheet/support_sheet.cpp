/*
 * Fills a TF1Book with a small start list and reads values back, straight from the book or from a
 * saved file through a python3 script. PutHeadings and PutEntries take their columns from a
 * ColumnLayout, so both need the same one for headings and values to line up. For a saved file,
 * DumpWithXlrd runs the script and sorts its output, and XlrdDump::cell then searches the lines
 * kept there.
 */
#include "support_sheet.h"

#include "spreadsheet/f1_book.h"

#include <QProcess>

namespace vireth::test {

void PutHeadings(TF1Book &book, const ColumnLayout &layout) {
    book.SetTextRC(1, layout.startNumber, QStringLiteral("Bib"));
    book.SetTextRC(1, layout.horse, QStringLiteral("Horse"));
    book.SetTextRC(1, layout.rider, QStringLiteral("Rider"));
    book.SetTextRC(1, kRankColumn, QStringLiteral("Rank"));
    book.SetTextRC(1, layout.time, QStringLiteral("Time"));
    book.SetTextRC(1, layout.points, QStringLiteral("Points"));
    book.SetTextRC(1, layout.state, QStringLiteral("State"));
    if (layout.twoPhase) {
        book.SetTextRC(1, layout.timePhase1, QStringLiteral("Time P1"));
        book.SetTextRC(1, layout.pointsPhase1, QStringLiteral("Points P1"));
    }
}

void PutEntries(TF1Book &book, const ColumnLayout &layout, const std::vector<Entry> &entries, int firstRow) {
    int row = firstRow;
    for (const Entry &e : entries) {
        book.SetNumberRC(row, layout.startNumber, e.bib);
        book.SetTextRC(row, layout.horse, QStringLiteral("Horse %1").arg(e.bib));
        book.SetTextRC(row, layout.rider, QStringLiteral("Rider %1").arg(e.bib));
        // A result is written as the timing does it: time and points together, a clear round as 0.
        if (e.time != 0 || e.points != 0) {
            book.SetNumberRC(row, layout.time, e.time);
            book.SetNumberRC(row, layout.points, e.points);
        }
        // Blank values are skipped, not cleared: a state already in this row of the book stays.
        if (!e.state.isEmpty())
            book.SetEntryRC(row, layout.state, e.state);
        if (layout.twoPhase && (e.timePhase1 != 0 || e.pointsPhase1 != 0)) {
            book.SetNumberRC(row, layout.timePhase1, e.timePhase1);
            book.SetNumberRC(row, layout.pointsPhase1, e.pointsPhase1);
        }
        ++row;
    }
}

std::vector<double> Numbers(const TF1Book &book, int column, int first, int last) {
    std::vector<double> values;
    for (int row = first; row <= last; ++row)
        values.push_back(book.NumberRC(row, column));
    return values;
}

QString XlrdDump::cell(int sheet, int row, int column) const {
    bool inSheet = false;
    // The closing tab keeps columns apart: row 3, column 1 looks for "3", tab, "1", tab, which
    // does not match a line for column 12.
    const QString prefix = QStringLiteral("%1\t%2\t").arg(row).arg(column);
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("sheet\t"))) {
            // Cell lines carry no sheet number, so the last sheet line read decides which sheet
            // they belong to.
            inSheet = line.section(QLatin1Char('\t'), 1, 1).toInt() == sheet;
            continue;
        }
        if (inSheet && line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return {};
}

XlrdDump DumpWithXlrd(const QString &path) {
    XlrdDump dump;
    QProcess process;
    process.start(QStringLiteral("python3"), {QStringLiteral(VIRETH_SHARED_DIR "/tools/xls_dump.py"), path});
    // A script that cannot start or runs longer than 60 s leaves exitCode at -1 and both lists
    // empty.
    if (!process.waitForFinished(60000))
        return dump;
    dump.exitCode = process.exitCode();
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('#')))
            dump.info << line;
        else if (!line.isEmpty())
            dump.lines << line;
    }
    return dump;
}

} // namespace vireth::test
