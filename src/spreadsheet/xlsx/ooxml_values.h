#pragma once
// Small pieces of the Office Open XML spreadsheet vocabulary shared by the reader and the writer: cell
// references ("B7"), the _xHHHH_ escapes of texts, error texts, the colour palette of cell formats.

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

namespace vireth::xlsx {

// "XFD1048576" -> row 1048575, column 16383 (0-based). False for anything that is not a reference.
bool parseCellRef(std::string_view ref, int *row, int *col);
// Only the column letters at the start ("AB" of "AB12"); -1 when there are none.
int parseColumnLetters(std::string_view ref);
void appendColumnLetters(std::string &out, int col);
void appendCellRef(std::string &out, int row, int col);

// Texts in these files escape characters that XML 1.0 cannot carry (and a literal "_x" that would read
// as an escape) as _xHHHH_, one UTF-16 unit each.
QString decodeEscapes(const QString &text);
// Escapes for writing: control characters other than TAB, LF and CR become _xHHHH_, "_x" followed by four
// hex digits and "_" gets its underscore escaped; then the XML special characters. CR is written as the
// character reference &#13; (raw, XML line-end handling would drop it).
void appendEscapedText(std::string &out, const QString &text);
// & < > " as entities (attribute values and formula texts).
void appendXmlEscaped(std::string &out, std::string_view utf8);

// Cell border line styles, by their BIFF code (1 "thin" to 13 "slantDashDot"; 0 is no line): the name
// for a code ("" for 0 and codes out of range), and the code of a name (0 for an unknown one).
std::string_view borderStyleName(int code);
std::uint8_t borderStyleCode(std::string_view name);

// "#DIV/0!" -> 0x07; false for a text that is no error value.
bool errorCodeOf(std::string_view text, std::uint8_t *code);

// The colour palette of cell formats (BIFF indexes 0-63, 0x00RRGGBB); the workbook's own palette, when
// it has one, replaces entries 8-63.
std::uint32_t defaultPaletteColour(int index);
// The palette index of the colour nearest to rgb (0x00RRGGBB), among entries 8-63.
int nearestPaletteIndex(std::uint32_t rgb, const std::uint32_t *custom56);

} // namespace vireth::xlsx
