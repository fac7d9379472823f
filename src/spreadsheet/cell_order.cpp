#include "spreadsheet/cell_order.h"

#include "spreadsheet/workbook.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace vireth {

namespace {

// Kinds in ascending order; Empty is not part of the order and always goes last.
enum Rank : std::uint8_t { RankNumber, RankText, RankBoolean, RankError, RankEmpty };

struct Key {
    Rank rank = RankEmpty;
    double number = 0; // Number, Boolean (0/1), Error (code)
    int text = -1;     // index into the collation keys of the texts
};

} // namespace

std::vector<int> sortedRowOrder(const Workbook &book, int sheet, int firstRow, int lastRow,
                                std::span<const SortColumn> keys) {
    std::vector<int> order;
    if (sheet < 0 || sheet >= book.sheetCount() || firstRow > lastRow)
        return order;
    const int n = lastRow - firstRow + 1;
    order.resize(std::size_t(n));
    std::iota(order.begin(), order.end(), firstRow);
    if (keys.empty())
        return order;

    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> textKeys;
    std::vector<Key> table(std::size_t(n) * keys.size());
    const Sheet &s = book.sheet(sheet);

    auto keyOf = [&](const Cell &c) {
        Key k;
        CellType type = c.type;
        double number = c.number;
        std::uint8_t small = c.small;
        QString text;
        if (type == CellType::Text) {
            text = book.text(c);
        } else if (type == CellType::Formula && c.formula < s.formulas.size()) {
            const CachedValue &v = s.formulas[c.formula].cached;
            type = v.type;
            number = v.number;
            small = v.small;
            text = v.text;
        } else if (type == CellType::Formula) {
            type = CellType::Empty;
        }
        switch (type) {
        case CellType::Number:
            k.rank = RankNumber;
            k.number = number;
            break;
        case CellType::Text:
            if (text.isEmpty())
                break; // an empty text looks like an empty cell and sorts with them
            k.rank = RankText;
            k.text = int(textKeys.size());
            // Folded first: with the C locale the collator compares code points and ignores its case
            // setting.
            textKeys.push_back(collator.sortKey(text.toCaseFolded()));
            break;
        case CellType::Boolean:
            k.rank = RankBoolean;
            k.number = small;
            break;
        case CellType::Error:
            k.rank = RankError;
            k.number = small;
            break;
        default:
            break;
        }
        return k;
    };

    for (int i = 0; i < n; ++i) {
        const auto cells = book.rowCells(sheet, firstRow + i);
        for (std::size_t j = 0; j < keys.size(); ++j) {
            const auto it = std::lower_bound(cells.begin(), cells.end(), keys[j].col,
                                             [](const Cell &c, int col) { return c.col < col; });
            if (it != cells.end() && it->col == keys[j].col)
                table[std::size_t(i) * keys.size() + j] = keyOf(*it);
        }
    }

    auto compare = [&](const Key &a, const Key &b) -> int {
        if (a.rank != b.rank)
            return a.rank < b.rank ? -1 : 1;
        if (a.rank == RankText)
            return textKeys[std::size_t(a.text)].compare(textKeys[std::size_t(b.text)]);
        if (a.number != b.number)
            return a.number < b.number ? -1 : 1;
        return 0;
    };
    const std::size_t width = keys.size();
    std::stable_sort(order.begin(), order.end(), [&](int ra, int rb) {
        const Key *ka = &table[std::size_t(ra - firstRow) * width];
        const Key *kb = &table[std::size_t(rb - firstRow) * width];
        for (std::size_t j = 0; j < width; ++j) {
            const Key &a = ka[j], &b = kb[j];
            // Empty cells go last in either direction.
            if (a.rank == RankEmpty || b.rank == RankEmpty) {
                if (a.rank == b.rank)
                    continue;
                return b.rank == RankEmpty;
            }
            int c = compare(a, b);
            if (keys[j].descending)
                c = -c;
            if (c != 0)
                return c < 0;
        }
        return false;
    });
    return order;
}

} // namespace vireth
