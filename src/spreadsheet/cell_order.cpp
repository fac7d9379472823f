#include "spreadsheet/cell_order.h"

#include "spreadsheet/workbook.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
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

// The collation rank of each text: equal ranks for texts that differ only in case.
std::vector<int> rankTexts(const std::vector<QString> &texts) {
    std::vector<int> rank(texts.size(), 0);
    if (texts.size() < 2)
        return rank;
    // Opening a collator is costly; keep one per locale for the sorts that follow.
    static thread_local QString collatorLocale;
    static thread_local std::unique_ptr<QCollator> collator;
    const QLocale locale;
    if (!collator || collatorLocale != locale.name()) {
        collator = std::make_unique<QCollator>(locale);
        collator->setCaseSensitivity(Qt::CaseInsensitive);
        collatorLocale = locale.name();
    }
    std::vector<QCollatorSortKey> sortKeys;
    sortKeys.reserve(texts.size());
    // Folded first: with the C locale the collator compares code points and ignores its case setting.
    for (const QString &t : texts)
        sortKeys.push_back(collator->sortKey(t.toCaseFolded()));
    std::vector<int> ids(texts.size());
    std::iota(ids.begin(), ids.end(), 0);
    std::sort(ids.begin(), ids.end(),
              [&](int a, int b) { return sortKeys[std::size_t(a)].compare(sortKeys[std::size_t(b)]) < 0; });
    int next = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0 && sortKeys[std::size_t(ids[i - 1])].compare(sortKeys[std::size_t(ids[i])]) != 0)
            ++next;
        rank[std::size_t(ids[i])] = next;
    }
    return rank;
}

} // namespace

std::vector<int> sortedRowOrder(const Workbook &book, int sheet, int firstRow, int lastRow,
                                std::span<const SortColumn> keys) {
    std::vector<int> order;
    if (sheet < 0 || sheet >= book.sheetCount() || firstRow > lastRow)
        return order;
    if (keys.size() > MaxKeys)
        keys = keys.first(MaxKeys);
    const int n = lastRow - firstRow + 1;
    order.resize(std::size_t(n));
    std::iota(order.begin(), order.end(), firstRow);
    if (keys.empty())
        return order;

    // Texts are ranked once per distinct text, so that the sort itself compares integers: a state
    // column holds a handful of texts however long the list is.
    QHash<QString, int> textIds;
    textIds.reserve(n);
    std::vector<QString> texts;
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
            // A NaN read from a damaged file would break the ordering; it sorts as the error it is.
            k.rank = std::isnan(number) ? RankError : RankNumber;
            k.number = std::isnan(number) ? 0x24 : number;
            break;
        case CellType::Text: {
            if (text.isEmpty())
                break; // an empty text looks like an empty cell and sorts with them
            k.rank = RankText;
            auto it = textIds.constFind(text);
            if (it == textIds.constEnd()) {
                it = textIds.insert(text, int(texts.size()));
                texts.push_back(text);
            }
            k.text = it.value();
            break;
        }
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
            const auto it = columnPosition(cells, keys[j].col);
            if (it != cells.end() && it->col == keys[j].col)
                table[std::size_t(i) * keys.size() + j] = keyOf(*it);
        }
    }

    // Each row becomes a flat list of (group, value) pairs that compare the same way whatever the
    // direction: descending reverses the groups of the kinds and negates the values, while empty cells
    // keep the last group. The sort then compares plain doubles.
    const std::vector<int> textRank = rankTexts(texts);
    const std::size_t width = keys.size();
    struct RowKey {
        std::array<double, 2 * MaxKeys> k{};
        int row = 0;
    };
    std::vector<RowKey> rows{std::size_t(n)};
    for (int i = 0; i < n; ++i) {
        RowKey &rk = rows[std::size_t(i)];
        rk.row = firstRow + i;
        for (std::size_t j = 0; j < width; ++j) {
            const Key &key = table[std::size_t(i) * width + j];
            double group = key.rank;
            double value = key.rank == RankText ? double(textRank[std::size_t(key.text)]) : key.number;
            if (key.rank == RankEmpty) {
                value = 0;
            } else if (keys[j].descending) {
                group = double(RankError) - group;
                value = -value;
            }
            rk.k[2 * j] = group;
            rk.k[2 * j + 1] = value;
        }
    }
    const std::size_t used = 2 * width;
    std::stable_sort(rows.begin(), rows.end(), [used](const RowKey &a, const RowKey &b) {
        for (std::size_t j = 0; j < used; ++j)
            if (a.k[j] != b.k[j])
                return a.k[j] < b.k[j];
        return false;
    });
    for (int i = 0; i < n; ++i)
        order[std::size_t(i)] = rows[std::size_t(i)].row;
    return order;
}

} // namespace vireth
