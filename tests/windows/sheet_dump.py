#!/usr/bin/env python3
"""Prints every cell of a workbook (.xls through xlrd, .xlsx through openpyxl), one a line:
sheet, row, column, type and value (numbers in repr, so that a changed last digit shows)."""
import sys


def cells(path):
    if path.endswith('.xlsx'):
        import openpyxl
        book = openpyxl.load_workbook(path)
        for sheet in book.worksheets:
            for row in sheet.iter_rows():
                for cell in row:
                    if cell.value is not None:
                        yield sheet.title, cell.row - 1, cell.column - 1, type(cell.value).__name__, cell.value
    else:
        import xlrd
        book = xlrd.open_workbook(path)
        for sheet in book.sheets():
            for r in range(sheet.nrows):
                for c in range(sheet.ncols):
                    cell = sheet.cell(r, c)
                    if cell.ctype != xlrd.XL_CELL_EMPTY:
                        yield sheet.name, r, c, xlrd.sheet.ctype_text[cell.ctype], cell.value


for sheet, row, col, kind, value in cells(sys.argv[1]):
    # Integral numbers read the same from either format.
    if isinstance(value, float) and value.is_integer():
        value = int(value)
        kind = 'number'
    if kind in ('int', 'float'):
        kind = 'number'
    print(f'{sheet}\t{row}\t{col}\t{kind}\t{value!r}')
