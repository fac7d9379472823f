#!/usr/bin/env bash
# End to end on Windows: the demo class is run by the Linux program (fed by ziv-sim on a pseudo-terminal),
# which writes its journal; then `torvalo-vireth --rebuild JOURNAL LIST` rebuilds the class's start list
# from that journal once with the Linux program and once with the installed Windows program under Wine,
# each from the same fresh start list (.xls and .xlsx) and the same settings. The two lists must give the
# same xlrd / openpyxl dump, and both must hold the class's results.
#   rebuild_under_wine.sh LINUX_BUILD INSTALLED_EXE WINEPREFIX
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
linux_build=$1 exe=$2
# shellcheck source-path=SCRIPTDIR source=wine_common.sh
. "$here/wine_common.sh"
wine_prefix "$3"
python=/usr/bin/python3

echo "-- the demo class on Linux, for its journal"
unset DISPLAY WAYLAND_DISPLAY
demo_out=$(VIRETH_BUILD_DIR="$linux_build" "$root/scripts/demo" 2>&1)
work=$(sed -n 's/^(settings, logs and port map of this demo are in \(.*\))$/\1/p' <<<"$demo_out")
journal=$(ls "$work"/documents/TorvaloVirethJournal-*.txt | head -n 1)
[ -s "$journal" ] || { echo "no journal from the demo class: $demo_out" >&2; exit 1; }
out=$(mktemp -d -t vireth-wine-rebuild.XXXXXX)
trap 'rm -rf "$out" "$work"' EXIT

# The settings the rebuild reads: the demo's (presetting 0, sorted automatically), in the registry too.
for value in "Presettings:0" "Two Phases:0" "Sort Automatic:1" "Save Automatic:1"; do
    wine_setting "${value%%:*}" REG_DWORD "${value##*:}"
done

status=0
for format in xls xlsx; do
    "$python" "$root/demo/demo_sheet.py" startlist "$out/fresh.xls"
    if [ $format = xlsx ]; then
        "$python" "$here/xls_to_xlsx.py" "$out/fresh.xls" "$out/fresh.xlsx"
    fi
    cp "$out/fresh.$format" "$out/linux.$format"
    cp "$out/fresh.$format" "$out/windows.$format"
    echo "-- --rebuild into .$format: Linux"
    XDG_CONFIG_HOME="$work/config" XDG_DOCUMENTS_DIR="$out" QT_QPA_PLATFORM=offscreen \
        "$linux_build/src/app_shell/torvalo-vireth" --rebuild "$journal" "$out/linux.$format" > "$out/linux.out"
    echo "-- --rebuild into .$format: Windows, under Wine"
    windows_journal=$(windows_path "$journal")
    windows_list=$(windows_path "$out/windows.$format")
    QT_QPA_PLATFORM=offscreen wine "$exe" --rebuild "$windows_journal" "$windows_list" > "$out/windows.out" 2>&1 || {
        echo "the Windows program failed: $(cat "$out/windows.out")" >&2
        status=1
        continue
    }
    "$python" "$here/sheet_dump.py" "$out/linux.$format" > "$out/linux.dump"
    "$python" "$here/sheet_dump.py" "$out/windows.$format" > "$out/windows.dump"
    if ! cmp -s "$out/fresh.$format" "$out/linux.$format" && diff -u "$out/linux.dump" "$out/windows.dump"; then
        echo "   the same list ($(grep -c . "$out/linux.dump") cells)"
    else
        echo "the lists differ, or the rebuild wrote nothing" >&2
        status=1
    fi
done
exit $status
