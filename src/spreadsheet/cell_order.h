#pragma once
// The order in which a spreadsheet sorts cells: numbers before texts before booleans before errors,
// texts compared without regard to case (and by the locale's collation, so "Ärger" sorts near "Arger"),
// empty cells last whether the sort ascends or descends. Sorting is stable: rows with equal keys keep
// their order. A formula sorts by the value it last computed.

#include <span>
#include <vector>

namespace vireth {

class Workbook;

struct SortColumn {
    int col = 0; // 0-based sheet column
    bool descending = false;
};

// Sorting uses at most this many keys; further ones are ignored.
inline constexpr std::size_t MaxKeys = 3;

// The new order of rows firstRow..lastRow (0-based, inclusive) of a sheet: element i is the row whose
// cells go to row firstRow + i, ready for Workbook::permuteRows.
std::vector<int> sortedRowOrder(const Workbook &book, int sheet, int firstRow, int lastRow,
                                std::span<const SortColumn> keys);

} // namespace vireth
