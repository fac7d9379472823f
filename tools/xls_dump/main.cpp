// xls-dump: prints what our reader sees in a workbook (.xls or .xlsx, told by its content), in the dump
// format the tests compare against, or rewrites a workbook through our writer.
//
//   xls-dump FILE                  dump to stdout; exit 2 with the reason on stderr if refused
//   xls-dump --rewrite IN OUT      read IN, write OUT in the format of OUT's name (.xlsx/.xlsm: Office
//                                  Open XML, else BIFF8); exit 2 with the reason if either fails

#include "spreadsheet/workbook_file.h"
#include "spreadsheet/xls/workbook_dump.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

int usage() {
    std::fputs("usage: xls-dump FILE\n       xls-dump --rewrite IN OUT.xls|OUT.xlsx\n", stderr);
    return 64;
}

void printError(const QString &what) {
    std::fprintf(stderr, "xls-dump: %s\n", what.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("--rewrite")) {
        const vireth::xls::ReadResult in = vireth::readWorkbookByContent(args[1]);
        if (!in.ok) {
            printError(in.error);
            return 2;
        }
        QString error;
        if (!vireth::writeWorkbookAs(in.workbook, args[2], vireth::workbookFormatForName(args[2]), &error)) {
            printError(error);
            return 2;
        }
        return 0;
    }
    if (args.size() != 1 || args[0].startsWith(QLatin1Char('-')))
        return usage();
    const vireth::xls::ReadResult r = vireth::readWorkbookByContent(args[0]);
    const QByteArray dump = vireth::xls::dumpWorkbook(r);
    std::fwrite(dump.constData(), 1, std::size_t(dump.size()), stdout);
    if (!r.ok) {
        printError(r.error);
        return 2;
    }
    return 0;
}
