#!/usr/bin/env bash
# Times reading and writing start lists of 1,000 and 65,000 competitors with Python's xlrd (reading) and
# xlwt (writing), next to this project's reader and writer on the same files, and the peak memory of
# holding the 65,000-row workbook in both.
#
#   bench/xls/compare_python.sh BUILD_DIR [SHARED_DIR]
#
# BUILD_DIR is a build folder with bench_xls and xls-dump built; SHARED_DIR defaults to ../shared beside
# the project.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: compare_python.sh BUILD_DIR [SHARED_DIR]}" && pwd)
shared=$(cd "${2:-$here/../../../shared}" && pwd)
py=/usr/bin/python3
[ -x "$py" ] || py=python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== generating start lists with xlwt ($work)"
"$py" "$shared/tools/make_startlists.py" --sizes 1000,65000 --out "$work" >/dev/null

echo "== Python: xlrd reading, xlwt writing (CPU time, best of 3)"
"$py" - "$shared/tools" "$work" <<'PY'
import sys, time, resource
sys.path.insert(0, sys.argv[1])
sys.path.append("/usr/lib/python3/dist-packages")
import xlrd
import make_startlists as m
work = sys.argv[2]
for n in (1000, 65000):
    path = "%s/startlist_%d.xls" % (work, n)
    best = min(_timed for _timed in [
        (lambda t0: (xlrd.open_workbook(path), time.process_time() - t0)[1])(time.process_time())
        for _ in range(3)])
    print("xlrd read  %6d rows: %8.1f ms" % (n, best * 1000))
    rows = m.generate_rows(n)
    out = "%s/py_written_%d.xls" % (work, n)
    best = min((lambda t0: (m.write_xls(rows, out), time.process_time() - t0)[1])(time.process_time())
               for _ in range(3))
    print("xlwt write %6d rows: %8.1f ms" % (n, best * 1000))
PY
"$py" - "$work/startlist_65000.xls" <<'PY'
import sys, resource
sys.path.append("/usr/lib/python3/dist-packages")
import xlrd
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
book = xlrd.open_workbook(sys.argv[1])
after = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
print("xlrd peak RSS holding 65000 rows: %.1f MB (interpreter alone %.1f MB)" % (after / 1e3, before / 1e3))
PY

echo "== this project (CPU time of each operation; files above for reading, same shape generated for writing)"
VIRETH_BENCH_XLS_DIR="$work" "$build/bench/xls/bench_xls" \
    --benchmark_filter='BM_ReadGeneratedFile|BM_WriteStartList/|BM_MemoryOfStartList' --benchmark_repetitions=1
if command -v /usr/bin/time >/dev/null; then
    /usr/bin/time -f "xls-dump --rewrite of 65000 rows (read + write): %e s, peak RSS %M KB" \
        "$build/tools/xls_dump/xls-dump" --rewrite "$work/startlist_65000.xls" "$work/rewritten.xls"
fi
