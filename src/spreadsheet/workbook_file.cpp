/*
 * Picks the reader for a workbook from the first bytes of the file, and builds or writes a
 * workbook in the format the caller asks for. Reading maps the signature to the xls or xlsx
 * reader; when it matches neither, the result carries an error text instead. Writing runs through
 * buildWorkbookAs, which makes the complete file in memory, before writeWorkbookAs replaces the
 * target on disk. For .xls the workbook first has to pass the row and column limits, and formulas
 * without tokens are then turned into values in a copy.
 */
#include "spreadsheet/workbook_file.h"

#include "spreadsheet/xls/ole_container.h"
#include "spreadsheet/xls/xls_writer.h"
#include "spreadsheet/xlsx/xlsx_reader.h"
#include "spreadsheet/xlsx/xlsx_writer.h"

#include <QFileInfo>

namespace vireth {

xls::ReadResult readWorkbookByContent(const QString &path) {
    const SniffResult sniff = sniffWorkbookFile(path);
    switch (sniff.format) {
    case WorkbookFormat::Xls:
        return xls::readWorkbook(path);
    case WorkbookFormat::Xlsx:
        return xlsx::readWorkbook(path);
    case WorkbookFormat::Unknown:
        break;
    }
    xls::ReadResult r;
    // Also the way out for a file that could not be opened or was empty, since sniffing leaves the
    // format Unknown then.
    r.error = sniff.error;
    return r;
}

xls::ReadResult readWorkbookDataByContent(const QByteArray &file) {
    switch (workbookFormatOf(file.left(WorkbookSignatureBytes))) {
    case WorkbookFormat::Xls:
        return xls::readWorkbookData(file);
    case WorkbookFormat::Xlsx:
        return xlsx::readWorkbookData(file);
    case WorkbookFormat::Unknown:
        break;
    }
    xls::ReadResult r;
    // An empty file has its own text because notAWorkbookText would have no bytes to quote.
    r.error = file.isEmpty() ? QStringLiteral("the file is empty") : notAWorkbookText(file);
    return r;
}

namespace {

// An .xls file addresses 65,536 rows and 256 columns; a larger sheet read from an .xlsx file cannot be
// written there without losing cells.
QString xlsLimitsProblem(const Workbook &wb) {
    for (const Sheet &s : wb.sheets()) {
        if (s.kind != Sheet::Kind::Worksheet)
            continue;
        // Rows past the limit matter when they hold cells; a long tail of empty rows can be
        // dropped without loss.
        bool beyond = s.rows.size() > std::size_t(Workbook::XlsMaxRows) && [&] {
            for (std::size_t r = Workbook::XlsMaxRows; r < s.rows.size(); ++r)
                if (!s.rows[r].cells.empty())
                    return true;
            return false;
        }();
        // Looks at the last cell of a row alone, which relies on cells being kept in ascending
        // column order. Columns count from 0: with 256 columns, col 255 (IV) passes and 256 does
        // not.
        for (std::size_t r = 0; !beyond && r < s.rows.size() && r < std::size_t(Workbook::XlsMaxRows); ++r)
            beyond = !s.rows[r].cells.empty() && s.rows[r].cells.back().col >= Workbook::XlsMaxCols;
        // A merged range can reach past the last stored cell, so its far corner is tested
        // separately.
        for (const Range &m : s.merged)
            beyond = beyond || m.lastRow >= Workbook::XlsMaxRows || m.lastCol >= Workbook::XlsMaxCols;
        if (beyond)
            return QStringLiteral(
                       "the sheet \"%1\" has cells beyond row 65,536 or column IV, which an .xls file "
                       "cannot hold; save it as .xlsx")
                .arg(s.name);
    }
    return {};
}

// Formulas read from .xlsx files carry their expression as text, which the .xls writer cannot encode;
// they go into an .xls file as the values they show.
bool hasTextOnlyFormulas(const Workbook &wb) {
    for (const Sheet &s : wb.sheets())
        for (const Formula &f : s.formulas)
            if (f.tokens.isEmpty())
                return true;
    return false;
}

// Works on a copy, so the caller's workbook keeps its formulas. The formulas lists stay as they
// are, which keeps the indexes in the remaining formula cells valid.
Workbook withFormulasAsValues(const Workbook &wb) {
    Workbook copy = wb;
    for (int si = 0; si < copy.sheetCount(); ++si) {
        Sheet &s = copy.sheet(si);
        for (std::size_t r = 0; r < s.rows.size(); ++r) {
            for (Cell &c : s.rows[r].cells) {
                if (c.type != CellType::Formula || c.formula >= s.formulas.size() ||
                    !s.formulas[c.formula].tokens.isEmpty())
                    continue;
                const Formula &f = s.formulas[c.formula];
                const CachedValue v = f.cached;
                if (f.noValue) {
                    c.type = CellType::Empty;
                    continue;
                }
                switch (v.type) {
                case CellType::Number:
                    c.type = CellType::Number;
                    c.number = v.number;
                    break;
                case CellType::Boolean:
                case CellType::Error:
                    c.type = v.type;
                    c.small = v.small;
                    break;
                default:
                    c.type = CellType::Text;
                    c.text = copy.strings().add(v.type == CellType::Text ? v.text : QString());
                    break;
                }
            }
        }
    }
    return copy;
}

} // namespace

bool buildWorkbookAs(const Workbook &wb, const QString &path, WorkbookFormat format, QByteArray *file,
                     QString *error) {
    QString localError;
    QString *err = error ? error : &localError;
    if (format == WorkbookFormat::Xlsx) {
        const bool macro = QFileInfo(path).suffix().compare(QLatin1String("xlsm"), Qt::CaseInsensitive) == 0;
        return xlsx::buildWorkbookFile(wb, file, err, macro);
    }
    // Every format but Xlsx ends up here, Unknown included.
    if (const QString problem = xlsLimitsProblem(wb); !problem.isEmpty()) {
        *err = problem;
        return false;
    }
    if (hasTextOnlyFormulas(wb))
        return xls::buildWorkbookFile(withFormulasAsValues(wb), file, err);
    return xls::buildWorkbookFile(wb, file, err);
}

bool writeWorkbookAs(const Workbook &wb, const QString &path, WorkbookFormat format, QString *error) {
    QString localError;
    QString *err = error ? error : &localError;
    QByteArray file;
    // The && keeps the old file untouched when building fails: the replacement is not reached.
    return buildWorkbookAs(wb, path, format, &file, err) && xls::replaceFileAtomically(path, file, err);
}

} // namespace vireth
