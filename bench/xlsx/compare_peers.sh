#!/usr/bin/env bash
# One run beside the peers, on a 65,000-competitor x 24-column start list (tools/make_startlists.py):
#   write: xlsxwriter writing the list (CPU time)       vs  our writer (bench_xlsx BM_WriteXlsx)
#   read:  openpyxl read-only reading every cell          vs  our reader (bench_xlsx BM_ReadXlsx)
#          of the file xlsxwriter wrote                       on that same file
#   LibreOffice converting the .xls to .xlsx (wall time, for scale)
#   peak memory of our read and write back (xls-dump --rewrite IN.xlsx OUT.xlsx, whole process)
#
#   bench/xlsx/compare_peers.sh BUILD_DIR [SHARED_DIR]
#
# BUILD_DIR has bench_xlsx and xls-dump built; SHARED_DIR defaults to ../shared beside the project.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: compare_peers.sh BUILD_DIR [SHARED_DIR]}" && pwd)
shared=$(cd "${2:-$here/../../../shared}" && pwd)
py=/usr/bin/python3
[ -x "$py" ] || py=python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$py" "$shared/tools/make_startlists.py" --sizes 65000 --out "$work" >/dev/null

echo "== peers (CPU time, best of 3)"
"$py" - "$shared/tools" "$work" <<'PY'
import resource, sys, time
sys.path.insert(0, sys.argv[1])
sys.path.append("/usr/lib/python3/dist-packages")
import make_startlists as m
import openpyxl
import xlsxwriter
work = sys.argv[2]
rows = m.generate_rows(65000)
path = work + "/peer.xlsx"

def write():
    book = xlsxwriter.Workbook(path)
    sheet = book.add_worksheet("Start list")
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if v is not None and v != "":
                sheet.write(r, c, v)
    book.close()

def read():
    book = openpyxl.load_workbook(path, read_only=True)
    n = 0
    for sheet in book.worksheets:
        for row in sheet.iter_rows(values_only=True):
            n += sum(1 for v in row if v is not None)
    book.close()
    return n

def best(f):
    times = []
    for _ in range(3):
        t0 = time.process_time()
        f()
        times.append(time.process_time() - t0)
    return min(times)

print("xlsxwriter write:        %8.1f ms" % (best(write) * 1000))
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
print("openpyxl read-only read: %8.1f ms (%d cells)" % (best(read) * 1000, read()))
print("openpyxl peak RSS: %.1f MB (before reading %.1f MB)"
      % (resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1e3, before / 1e3))
PY

if command -v soffice >/dev/null; then
    start=$(date +%s.%N)
    soffice -env:UserInstallation="file://$work/lo" --headless --convert-to xlsx --outdir "$work/lo_out" \
        "$work/startlist_65000.xls" >/dev/null 2>&1 || true
    echo "LibreOffice .xls -> .xlsx: $(echo "$(date +%s.%N) - $start" | bc) s wall"
fi

echo "== ours on the file xlsxwriter wrote (CPU time)"
VIRETH_BENCH_XLSX_FILE="$work/peer.xlsx" "$build/bench/xlsx/bench_xlsx" --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true 2>&1 | grep -E 'Benchmark|_(median|mean)'
/usr/bin/time -f "peak RSS of our read and write back: %M KB" \
    "$build/tools/xls_dump/xls-dump" --rewrite "$work/peer.xlsx" "$work/ours.xlsx"
