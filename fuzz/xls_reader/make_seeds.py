#!/usr/bin/env python3
"""Writes the seeds of the workbook reader's fuzz target into seeds/ beside this script.

Small inputs keep each fuzz run cheap: a few start-list rows, formats, formulas, merged cells, long and
non-Latin texts, written by xlwt both as whole .xls files and as bare BIFF8 streams, and hand-made
BIFF5 and BIFF4 streams for the older readers. Needs python3-xlwt and python3-xlrd (for the streams).
"""
import datetime
import os
import struct
import sys

sys.path.append("/usr/lib/python3/dist-packages")
import xlwt  # noqa: E402
from xlrd import compdoc  # noqa: E402

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")
os.makedirs(out, exist_ok=True)


def save(book, name):
    path = os.path.join(out, name + ".xls")
    book.save(path)
    with open(path, "rb") as f:
        stream = compdoc.CompDoc(f.read()).get_named_stream("Workbook")
    # xlwt pads its stream with empty records; the reader stops at the last EOF anyway.
    end = stream.rfind(b"\x0a\x00\x00\x00")
    with open(os.path.join(out, name + ".biff8"), "wb") as f:
        f.write(stream[: end + 4])


def start_list():
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Start list")
    two = xlwt.easyxf(num_format_str="0.00")
    date = xlwt.easyxf(num_format_str="dd.mm.yyyy")
    for c, h in enumerate(["Start No", "Horse", "Rider", "Nation", "Born", "Points", "Time", "State"]):
        sheet.write(0, c, h)
    rows = [(1, "Äskulap Z", "Søren Weiß", "GER", 71.79, 4, "OK"),
            (2, "Célestine", "Léa Dubois", "FRA", 64.57, 0, "OK"),
            (3, "Balou", "Anna Müller", "SUI", None, None, "")]
    for r, (no, horse, rider, nation, time, points, state) in enumerate(rows, start=1):
        sheet.write(r, 0, no)
        sheet.write(r, 1, horse)
        sheet.write(r, 2, rider)
        sheet.write(r, 3, nation)
        sheet.write(r, 4, datetime.date(2012, 5, r), date)
        if time is not None:
            sheet.write(r, 5, points, two)
            sheet.write(r, 6, time, two)
        else:
            sheet.write(r, 5, "", two)
            sheet.write(r, 6, "", two)
        sheet.write(r, 7, state)
    sheet.col(1).width = 5000
    save(book, "start_list")


def formats():
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Formats")
    other = book.add_sheet("Other")
    sheet.write(0, 0, 1.5, xlwt.easyxf("font: bold on, italic on; align: horiz center, wrap on"))
    sheet.write(0, 1, -0.0)
    sheet.write(0, 2, 1e300)
    sheet.write(0, 3, True)
    sheet.write(1, 0, xlwt.Formula("A1*2+SUM(B1:C1)"))
    sheet.write(1, 1, xlwt.Formula('IF(A1>1;"big";"small")'))
    sheet.write(1, 2, xlwt.Formula("Other!A1"))
    sheet.write_merge(2, 3, 0, 2, "merged", xlwt.easyxf("borders: left thin, bottom double; "
                                                       "pattern: pattern solid, fore_colour yellow"))
    sheet.row(4).height_mismatch = True
    sheet.row(4).height = 600
    sheet.col(5).hidden = True
    sheet.header_str = b"&LStart list&RPage &P"
    sheet.left_margin = 0.5
    other.write(0, 0, 42)
    other.visibility = 1
    save(book, "formats")


def texts():
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Тексты")
    sheet.write(0, 0, "Программа передач")
    sheet.write(1, 0, "日本語のテキスト")
    sheet.write(2, 0, "x" * 9000)  # the shared strings continue over CONTINUE records
    sheet.write(3, 0, "")
    save(book, "texts")


def record(code, body):
    return struct.pack("<HH", code, len(body)) + body


def biff5():
    def bof(kind):
        return record(0x0809, struct.pack("<HHHH", 0x0500, kind, 0x0DBB, 0x07CC))

    sheet = (bof(0x0010)
             + record(0x0200, struct.pack("<HHHHH", 0, 3, 0, 3, 0))
             + record(0x0204, struct.pack("<HHHH", 0, 0, 15, 4) + b"Pf\xe4d")
             + record(0x0203, struct.pack("<HHHd", 1, 0, 15, 71.79))
             + record(0x027E, struct.pack("<HHHI", 1, 1, 15, (7179 << 2) | 3))
             + record(0x00BD, struct.pack("<HHHIHIH", 2, 0, 15, 6, 15, 10, 1))
             + record(0x000A, b""))
    name = b"Liste"
    globals_ = bof(0x0005) + record(0x0042, struct.pack("<H", 1252))
    boundsheet_len = 4 + 6 + 1 + len(name)
    offset = len(globals_) + boundsheet_len + 4
    globals_ += record(0x0085, struct.pack("<IBBB", offset, 0, 0, len(name)) + name)
    globals_ += record(0x000A, b"")
    with open(os.path.join(out, "biff5.biff5"), "wb") as f:
        f.write(globals_ + sheet)


def biff4():
    stream = (record(0x0409, struct.pack("<HHH", 0x0400, 0x0010, 0))
              + record(0x0203, struct.pack("<HHHd", 0, 0, 15, 12.5))
              + record(0x0204, struct.pack("<HHHH", 0, 1, 15, 3) + b"abc")
              + record(0x0201, struct.pack("<HHH", 1, 0, 15))
              + record(0x000A, b""))
    with open(os.path.join(out, "biff4.xls"), "wb") as f:
        f.write(stream)


start_list()
formats()
texts()
biff5()
biff4()
