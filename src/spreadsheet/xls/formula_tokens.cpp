#include "spreadsheet/xls/formula_tokens.h"

#include <span>
#include <vector>

namespace vireth::xls {

namespace {

// Operand tokens come in three classes (0x20, 0x40, 0x60) of the same base token.
std::uint8_t baseToken(std::uint8_t ptg) {
    return ptg >= 0x20 ? std::uint8_t((ptg & 0x1F) | 0x20) : ptg;
}

constexpr std::uint8_t RefToken = 0x24, AreaToken = 0x25;
// A deleted reference has the same size and class as the reference: its code is 6 above.
constexpr std::uint8_t DeletedOffset = 0x06;
constexpr int XlsRows = 65536;
constexpr std::uint16_t RowRelative = 0x8000; // in a reference's column field

// Calls visit(offset, base token) for each token in order; false when a token is not one of the
// self-contained ones or runs past the end.
template <typename Visit> bool walkTokens(Bytes t, Visit &&visit) {
    if (t.empty())
        return false;
    std::size_t i = 0;
    while (i < t.size()) {
        const std::uint8_t base = baseToken(t[i]);
        std::size_t size = 0;
        switch (base) {
        case 0x03:
        case 0x04:
        case 0x05:
        case 0x06:
        case 0x07:
        case 0x08:
        case 0x09:
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x0E:
        case 0x0F:
        case 0x10:
        case 0x11:
        case 0x12:
        case 0x13:
        case 0x14:
        case 0x15:
        case 0x16:
            size = 1; // operators, parentheses, missing argument
            break;
        case 0x17: { // string constant: count, flags, characters
            if (i + 3 > t.size())
                return false;
            const std::size_t count = t[i + 1];
            size = 3 + count * ((t[i + 2] & 0x01) ? 2 : 1);
            break;
        }
        case 0x19: { // attributes (sum, if, choose, goto, space)
            if (i + 4 > t.size())
                return false;
            size = 4;
            if (t[i + 1] & 0x04) // choose: a jump table follows
                size += (std::size_t(u16(t, i + 2)) + 1) * 2;
            break;
        }
        case 0x1C:
        case 0x1D:
            size = 2; // error, boolean
            break;
        case 0x1E:
            size = 3; // integer
            break;
        case 0x1F:
            size = 9; // number
            break;
        case 0x21:
            size = 3; // function with fixed arguments
            break;
        case 0x22: { // function with variable arguments; 255 = add-in or macro, needs names
            if (i + 4 > t.size() || (u16(t, i + 2) & 0x7FFF) == 0x00FF)
                return false;
            size = 4;
            break;
        }
        case 0x24:
        case 0x2A:
            size = 5; // cell reference, deleted reference
            break;
        case 0x25:
        case 0x2B:
            size = 9; // area, deleted area
            break;
        case 0x27:
        case 0x28:
            size = 7; // memory area error / no memory
            break;
        case 0x29:
            size = 3; // memory function
            break;
        default:
            // tExp/tTbl (shared/array), tArray, tName, tMemArea, tRefN/tAreaN, tNameX, 3D references
            return false;
        }
        if (i + size > t.size())
            return false;
        visit(i, base);
        i += size;
    }
    return true;
}

void putU16(std::uint8_t *b, std::size_t at, std::uint16_t v) {
    b[at] = std::uint8_t(v & 0xFF);
    b[at + 1] = std::uint8_t(v >> 8);
}

} // namespace

bool isSelfContainedFormula(Bytes t) {
    return walkTokens(t, [](std::size_t, std::uint8_t) {});
}

bool moveRelativeRows(QByteArray &tokens, int rowOffset) {
    // data() gives the bytes of this formula alone (a copy shared with another is detached first).
    std::uint8_t *bytes = reinterpret_cast<std::uint8_t *>(tokens.data());
    const Bytes t(bytes, std::size_t(tokens.size()));
    std::vector<std::size_t> refs;
    if (!walkTokens(t, [&](std::size_t at, std::uint8_t base) {
            if (base == RefToken || base == AreaToken)
                refs.push_back(at);
        }))
        return false;
    if (rowOffset == 0)
        return true;
    // A reference's rows, each with the column field that says whether it is relative: one for a cell,
    // first and last for an area.
    struct RowField {
        std::size_t row, col;
    };
    for (const std::size_t at : refs) {
        const bool area = baseToken(bytes[at]) == AreaToken;
        const RowField one[] = {{at + 1, at + 3}};
        const RowField two[] = {{at + 1, at + 5}, {at + 3, at + 7}};
        const std::span<const RowField> fields = area ? std::span<const RowField>(two) : one;
        bool inSheet = true;
        for (const RowField &f : fields) {
            if (u16(t, f.col) & RowRelative) {
                const int row = int(u16(t, f.row)) + rowOffset;
                inSheet = inSheet && row >= 0 && row < XlsRows;
            }
        }
        if (!inSheet) {
            bytes[at] = std::uint8_t(bytes[at] + DeletedOffset);
            continue;
        }
        for (const RowField &f : fields)
            if (u16(t, f.col) & RowRelative)
                putU16(bytes, f.row, std::uint16_t(int(u16(t, f.row)) + rowOffset));
    }
    return true;
}

} // namespace vireth::xls
