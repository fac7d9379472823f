#!/usr/bin/env python3
"""The demo's start list and its ranking.

    demo_sheet.py startlist OUT.xls          writes the demo class's start list (twelve competitors)
    demo_sheet.py ranking BOOK.xls EXPECTED  prints the ranking of a saved start list and compares its
                                             order with the start numbers listed in EXPECTED
"""
import sys

HEADINGS = ["Start No", "Horse", "Rider", "Nation", "Club", "Rank", "Born", "Horse ID", "Licence",
            "Points", "Time", "State"]
COMPETITORS = [
    ("Quintana", "Anna Berg", "GER"), ("Calvados", "Lukas Huber", "AUT"),
    ("Célestine", "Léa Dubois", "FRA"), ("Balou", "Søren Nyström", "SWE"),
    ("Stakkato", "Marco Rossi", "ITA"), ("Larissa", "Inès García", "ESP"),
    ("Nabucco", "Paul Janssen", "NED"), ("Éclair", "Chloé Lefèvre", "BEL"),
    ("Cornflake", "Thomas Kühn", "SUI"), ("Graf", "Eva Novák", "CZE"),
    ("Zoë", "Björn Ødegaard", "NOR"), ("Lord", "Sophie O'Brien", "IRL"),
]


def write_startlist(path):
    import xlwt
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Start list")
    for col, heading in enumerate(HEADINGS):
        sheet.write(0, col, heading)
    for i, (horse, rider, nation) in enumerate(COMPETITORS):
        sheet.write(i + 1, 0, i + 1)
        sheet.write(i + 1, 1, horse)
        sheet.write(i + 1, 2, rider)
        sheet.write(i + 1, 3, nation)
    book.save(path)


def ranking(path, expected_path):
    import xlrd
    sheet = xlrd.open_workbook(path).sheet_by_index(0)
    print("%-5s %-4s %-20s %-12s %7s %8s  %s" % ("Rank", "No", "Rider", "Horse", "Points", "Time", "State"))
    order = []
    for r in range(1, sheet.nrows):
        row = sheet.row_values(r)
        row += [""] * (12 - len(row))
        if row[0] == "":
            continue
        rank = "%d." % row[5] if isinstance(row[5], float) else ""
        points = "%.2f" % row[9] if isinstance(row[9], float) else ""
        time = "%.2f" % row[10] if isinstance(row[10], float) else ""
        print("%-5s %-4d %-20s %-12s %7s %8s  %s" % (rank, row[0], row[2], row[1], points, time, row[11]))
        if rank:
            order.append(int(row[0]))
    with open(expected_path) as f:
        expected = [int(line) for line in f if line.strip() and not line.startswith("#")]
    if order == expected:
        print("The ranking matches the scenario's expected one.")
        return 0
    print("The ranking differs from the scenario's expected one: %s" % " ".join(map(str, expected)))
    return 1


def main(argv):
    if len(argv) == 3 and argv[1] == "startlist":
        write_startlist(argv[2])
        return 0
    if len(argv) == 4 and argv[1] == "ranking":
        return ranking(argv[2], argv[3])
    sys.stderr.write(__doc__)
    return 64


if __name__ == "__main__":
    sys.exit(main(sys.argv))
