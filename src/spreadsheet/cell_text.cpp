/*
 * Reduces stored cells to the text or number a caller needs, and writes parsed entries back. Both
 * text methods first take the value a cell shows, which for a formula is its cached result, and
 * then branch on that value's type, so a formula cell reads like a plain one. Format codes come
 * from the cell's XF and the locale, and their parsed forms stay in the formatter's cache. Storing
 * an entry uses the same code lookup to decide whether a typed date needs a new format.
 */
#include "spreadsheet/cell_text.h"

#include "spreadsheet/workbook.h"
#include <optional>

namespace vireth {

// An index past the XF table falls back to format 0. Formats 14 and 22 follow the locale only
// while the workbook defines no code of its own under that number.
QString formatCodeOfXf(const Workbook &book, std::uint16_t xf, const QLocale &locale) {
    const std::uint16_t index = xf < book.xfs.size() ? book.xfs[xf].format : 0;
    if ((index == 14 || index == 22) && !book.formats.contains(index))
        return builtinNumberFormat(index, locale);
    return book.formatString(index);
}

double cellNumber(const Workbook &book, int sheet, int row, int col) {
    // Read straight from the cell: a sort and its ranks read thousands of numbers, and a full value
    // copies texts it would not use.
    const Cell *c = book.cell(sheet, row, col);
    if (!c)
        return 0;
    switch (c->type) {
    case CellType::Number:
        return c->number;
    case CellType::Boolean:
        return c->small ? 1 : 0;
    case CellType::Formula: {
        const CellValue v = book.value(sheet, row, col);
        if (v.formula && v.formula->cached.type == CellType::Number)
            return v.formula->cached.number;
        if (v.formula && v.formula->cached.type == CellType::Boolean)
            return v.formula->cached.small ? 1 : 0;
        return 0;
    }
    default:
        return 0;
    }
}

void storeEntry(Workbook &book, int sheet, int row, int col, const Entry &entry) {
    switch (entry.kind) {
    case Entry::Kind::Empty:
        book.clearCell(sheet, row, col, true);
        break;
    case Entry::Kind::Text:
        book.setText(sheet, row, col, entry.text);
        break;
    case Entry::Kind::Boolean:
        book.setBoolean(sheet, row, col, entry.boolean);
        break;
    case Entry::Kind::Number: {
        book.setNumber(sheet, row, col, entry.number);
        if (!entry.isDate && !entry.isTime)
            break;
        // Read only after setNumber, because an entry typed into an empty position has no cell,
        // and so no XF, before that.
        const Cell *c = book.cell(sheet, row, col);
        if (!c)
            break;
        const NumberFormat current(formatCodeOfXf(book, c->xf, QLocale()));
        // Any date or time format already on the cell stays: 12:30 typed into a date cell changes
        // only the number, to about 0.5208.
        if (current.isDateTime())
            break;
        // Built-in codes keep the file portable: 14 is the reader's own short date, 21 h:mm:ss, 22 both.
        const QString code = entry.isDate && entry.isTime ? Workbook::builtInFormat(22)
                             : entry.isDate               ? Workbook::builtInFormat(14)
                                                          : Workbook::builtInFormat(21);
        book.setXf(sheet, row, col, book.xfWithFormat(c->xf, code));
        break;
    }
    }
}

// Keyed by code rather than XF, so XFs with the same code share one parse and a locale that yields
// another code gets its own entry. The returned reference lasts until the cache is emptied, by
// clear() or by a later call that adds a code to an overfull cache.
const NumberFormat &CellFormatter::formatOf(const Workbook &book, std::uint16_t xf,
                                            const QLocale &locale) const {
    const QString code = formatCodeOfXf(book, xf, locale);
    auto it = cache_.find(code);
    if (it == cache_.end()) {
        if (cache_.size() > 4096) // files with absurd numbers of formats must not grow this forever
            cache_.clear();
        it = cache_.emplace(code, std::make_unique<NumberFormat>(code)).first;
    }
    return *it->second;
}

namespace {
// What a cell shows: its own value, or a formula's cached result (the formula's text is not kept, only
// its tokens, so its entry is the value it shows too).
struct ShownValue {
    CellType type;
    double number;
    std::uint8_t small;
    QString text;
};

std::optional<ShownValue> ShownValueOf(const Workbook &book, const Cell &c, int sheet, int row, int col) {
    if (c.type == CellType::Text)
        return ShownValue{c.type, c.number, c.small, book.text(c)};
    if (c.type != CellType::Formula)
        return ShownValue{c.type, c.number, c.small, QString()};
    const CellValue v = book.value(sheet, row, col);
    // Without a formula record there is nothing to show, and both callers then return an empty
    // string.
    if (!v.formula)
        return std::nullopt;
    const auto &cached = v.formula->cached;
    return ShownValue{cached.type, cached.number, cached.small, cached.text};
}
} // namespace

void CellFormatter::clear() {
    cache_.clear();
}

QString CellFormatter::displayText(const Workbook &book, int sheet, int row, int col,
                                   const QLocale &locale) const {
    const Cell *c = book.cell(sheet, row, col);
    const auto shown = c ? ShownValueOf(book, *c, sheet, row, col) : std::nullopt;
    if (!shown)
        return QString();
    const auto &[type, number, small, text] = *shown;
    switch (type) {
    case CellType::Number:
        return formatOf(book, c->xf, locale).formatNumber(number, locale, book.date1904);
    case CellType::Text:
        return formatOf(book, c->xf, locale).formatText(text);
    case CellType::Boolean:
        return small ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case CellType::Error:
        return errorText(small);
    default:
        return QString();
    }
}

QString CellFormatter::entryText(const Workbook &book, int sheet, int row, int col,
                                 const QLocale &locale) const {
    const Cell *c = book.cell(sheet, row, col);
    const auto shown = c ? ShownValueOf(book, *c, sheet, row, col) : std::nullopt;
    if (!shown)
        return QString();
    const auto &[type, number, small, text] = *shown;
    switch (type) {
    case CellType::Number: {
        // Zero is entered as 0 even under a date or time format, where it would otherwise read as
        // a day 0 or midnight.
        if (number == 0)
            return QStringLiteral("0");
        const NumberFormat &f = formatOf(book, c->xf, locale);
        // From 1 upwards the date comes along even under a pure time format, since a typed time
        // stops at hour 23: under h:mm, 1.5 gives a date and 12:00:00, while 0.5 gives 12:00:00
        // alone.
        if (f.isDateTime())
            return dateEntryText(number, book.date1904, f.hasDate() || number >= 1, f.hasTime(), locale);
        return numberEntryText(number, locale);
    }
    case CellType::Text:
        return text;
    case CellType::Boolean:
        return small ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case CellType::Error:
        return errorText(small);
    default:
        return QString();
    }
}

} // namespace vireth
