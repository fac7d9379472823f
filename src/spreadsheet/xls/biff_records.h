/*
 * Gives names to the 16-bit codes that open BIFF records, and to a few values found inside a BOF
 * record. The numbers are part of the file format, so a changed one no longer matches the records
 * in real files. Several kinds of record have different codes in different BIFF versions and so
 * more than one constant here; code that handles such a record has to consider its variants.
 */
#pragma once
// Record codes of the BIFF formats (Excel 2.1 to 2003) that this reader and writer handle.

#include <cstdint>

namespace vireth::xls::rec {

// The code of BIFF2 and BIFF5-8; Formula3 and Formula4 hold the codes between.
constexpr std::uint16_t Formula = 0x0006;
constexpr std::uint16_t Eof = 0x000A;
constexpr std::uint16_t CalcMode = 0x000D;
// Zero is a real record code, so it cannot stand for "no record".
constexpr std::uint16_t Dimensions2 = 0x0000;
constexpr std::uint16_t PrecisionRec = 0x000E;
constexpr std::uint16_t RefMode = 0x000F;
constexpr std::uint16_t Delta = 0x0010;
constexpr std::uint16_t Iteration = 0x0011;
constexpr std::uint16_t Protect = 0x0012;
constexpr std::uint16_t Header = 0x0014;
constexpr std::uint16_t Footer = 0x0015;
constexpr std::uint16_t ExternSheet = 0x0017;
constexpr std::uint16_t Name = 0x0018;
constexpr std::uint16_t Window1 = 0x003D;
constexpr std::uint16_t DateMode = 0x0022;
constexpr std::uint16_t LeftMargin = 0x0026;
constexpr std::uint16_t RightMargin = 0x0027;
constexpr std::uint16_t TopMargin = 0x0028;
constexpr std::uint16_t BottomMargin = 0x0029;
constexpr std::uint16_t PrintHeaders = 0x002A;
constexpr std::uint16_t PrintGridlines = 0x002B;
constexpr std::uint16_t FilePass = 0x002F;
constexpr std::uint16_t Font = 0x0031;
// Carries on the body of the record before it, so it has no meaning by itself.
constexpr std::uint16_t Continue = 0x003C;
constexpr std::uint16_t CodePage = 0x0042;
constexpr std::uint16_t DefColWidth = 0x0055;
constexpr std::uint16_t ColInfo = 0x007D;
constexpr std::uint16_t Guts = 0x0080;
constexpr std::uint16_t WsBool = 0x0081;
constexpr std::uint16_t GridSet = 0x0082;
constexpr std::uint16_t HCenter = 0x0083;
constexpr std::uint16_t VCenter = 0x0084;
constexpr std::uint16_t BoundSheet = 0x0085;
constexpr std::uint16_t Country = 0x008C;
constexpr std::uint16_t Palette = 0x0092;
constexpr std::uint16_t Setup = 0x00A1;
constexpr std::uint16_t MulRk = 0x00BD;
constexpr std::uint16_t MulBlank = 0x00BE;
constexpr std::uint16_t RString = 0x00D6;
constexpr std::uint16_t DbCell = 0x00D7;
constexpr std::uint16_t BookBool = 0x00DA;
constexpr std::uint16_t Xf5 = 0x00E0; // BIFF5-8
constexpr std::uint16_t MergedCells = 0x00E5;
constexpr std::uint16_t Sst = 0x00FC;
// Holds an index into the strings of Sst, while Label holds the text itself.
constexpr std::uint16_t LabelSst = 0x00FD;
constexpr std::uint16_t ExtSst = 0x00FF;
constexpr std::uint16_t Dimensions = 0x0200;
constexpr std::uint16_t Blank = 0x0201;
constexpr std::uint16_t Number = 0x0203;
constexpr std::uint16_t Label = 0x0204;
constexpr std::uint16_t BoolErr = 0x0205;
constexpr std::uint16_t Formula3 = 0x0206; // BIFF3
// Holds the text result of the formula before it, so the two have to be read in order.
constexpr std::uint16_t String = 0x0207;
constexpr std::uint16_t Row = 0x0208;
constexpr std::uint16_t Index = 0x020B;
constexpr std::uint16_t DefaultRowHeight = 0x0225;
constexpr std::uint16_t Window2 = 0x023E;
constexpr std::uint16_t Rk = 0x027E;
constexpr std::uint16_t Style = 0x0293;
constexpr std::uint16_t Formula4 = 0x0406; // BIFF4
constexpr std::uint16_t Format = 0x041E;
constexpr std::uint16_t Xf4 = 0x0443;
// Cells using a shared formula hold a tExp token that refers here, which is why
// isSelfContainedFormula refuses them.
constexpr std::uint16_t ShrFmla = 0x04BC;
// BIFF5 and BIFF8 share this code; the version field in the body tells them apart.
constexpr std::uint16_t Bof = 0x0809;
constexpr std::uint16_t Bof4 = 0x0409;
constexpr std::uint16_t Bof3 = 0x0209;
constexpr std::uint16_t Bof2 = 0x0009;
constexpr std::uint16_t Array = 0x0221;
constexpr std::uint16_t UseSelfs = 0x0160;
constexpr std::uint16_t Table = 0x0236;
constexpr std::uint16_t Font3 = 0x0231;   // BIFF3/4
constexpr std::uint16_t Format3 = 0x001E; // BIFF2/3
constexpr std::uint16_t Xf3 = 0x0243;     // BIFF3

// What a BOF record says about the substream that follows it.
constexpr std::uint16_t BofVersionBiff8 = 0x0600;
constexpr std::uint16_t BofVersionBiff5 = 0x0500;
constexpr std::uint16_t BofWorkbookGlobals = 0x0005;
constexpr std::uint16_t BofWorksheet = 0x0010;

} // namespace vireth::xls::rec
