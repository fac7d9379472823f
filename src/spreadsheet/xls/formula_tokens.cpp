#include "spreadsheet/xls/formula_tokens.h"

namespace vireth::xls {

bool isSelfContainedFormula(Bytes t) {
    if (t.empty())
        return false;
    std::size_t i = 0;
    while (i < t.size()) {
        const std::uint8_t ptg = t[i];
        // Operand tokens come in three classes (0x20, 0x40, 0x60) of the same base token.
        const std::uint8_t base = ptg >= 0x20 ? std::uint8_t((ptg & 0x1F) | 0x20) : ptg;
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
        i += size;
    }
    return true;
}

} // namespace vireth::xls
