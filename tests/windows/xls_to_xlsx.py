#!/usr/bin/env python3
"""Writes the cells of an .xls workbook (xlrd) into a new .xlsx workbook (openpyxl): the same start list in
the other format."""
import sys

import openpyxl
import xlrd

source = xlrd.open_workbook(sys.argv[1])
target = openpyxl.Workbook()
target.remove(target.active)
for sheet in source.sheets():
    out = target.create_sheet(sheet.name)
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype != xlrd.XL_CELL_EMPTY:
                out.cell(row=r + 1, column=c + 1, value=cell.value)
target.save(sys.argv[2])
