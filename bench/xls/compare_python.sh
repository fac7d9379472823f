#!/usr/bin/env bash
# Times reading and writing start lists of 1,000 and 65,000 competitors with Python's xlrd (reading) and
# xlwt (writing), next to this project's reader and writer on the same files, and the peak memory of
# holding the 65,000-row workbook in both. Then, in one run beside each other: a list read and written
# back (xlrd + xlwt against xls-dump --rewrite, CPU time, median of 5), the ratio, the written sizes
# against the input and the peak memory of our round trip.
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

# Both sides are timed in CPU time, but a loaded machine slows both through caches and page faults:
# the load is printed with the figures.
echo "== machine load at start: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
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

echo "== read + written back, one run beside the peers (CPU time, median of 5)"
"$py" - "$shared/tools" "$work" "$build/tools/xls_dump/xls-dump" <<'PY'
import os, resource, statistics, subprocess, sys, time
sys.path.insert(0, sys.argv[1])
sys.path.append("/usr/lib/python3/dist-packages")
import xlrd
import make_startlists as m
work, dump = sys.argv[2], sys.argv[3]

def children_cpu():
    u = resource.getrusage(resource.RUSAGE_CHILDREN)
    return u.ru_utime + u.ru_stime

for n in (1000, 65000):
    src = "%s/startlist_%d.xls" % (work, n)
    rows = m.generate_rows(n)
    peer, ours = [], []
    for _ in range(5):
        t0 = time.process_time()
        xlrd.open_workbook(src)
        m.write_xls(rows, "%s/peer_%d.xls" % (work, n))
        peer.append(time.process_time() - t0)
        c0 = children_cpu()
        subprocess.run([dump, "--rewrite", src, "%s/ours_%d.xls" % (work, n)], check=True)
        ours.append(children_cpu() - c0)
    p, o = statistics.median(peer), statistics.median(ours)
    size_in = os.path.getsize(src)
    size_out = os.path.getsize("%s/ours_%d.xls" % (work, n))
    print("%6d rows: xlrd + xlwt %8.1f ms, ours (whole process) %7.1f ms, %5.1fx; written %d bytes, "
          "input (xlwt) %d bytes, %+.1f %%" % (n, p * 1000, o * 1000, p / o, size_out, size_in,
                                             (size_out - size_in) * 100.0 / size_in))
PY
if command -v /usr/bin/time >/dev/null; then
    # Peak RSS of five whole-process round trips, median.
    for _ in 1 2 3 4 5; do
        /usr/bin/time -f "%M" -o "$work/rss" \
            "$build/tools/xls_dump/xls-dump" --rewrite "$work/startlist_65000.xls" "$work/rewritten.xls"
        cat "$work/rss"
    done | sort -n | sed -n 3p | xargs -I{} echo "peak RSS of our 65000-row round trip (read + write back, median of 5): {} KB"
fi
echo "== machine load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
