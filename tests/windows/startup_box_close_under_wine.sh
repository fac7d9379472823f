#!/usr/bin/env bash
# On Windows a task is closed by handing a close to every window of the program at once (the taskbar, the
# task manager, taskkill): a close that comes while a box of the start-up still stands must end the
# program in order, not leave it running with no window (and its single-instance lock refusing every later
# start). The installed program is started under Wine with a start list that does not exist; while its
# "Could not open data file!" box stands, taskkill closes the task.
#   startup_box_close_under_wine.sh INSTALLED_EXE WINEPREFIX
# Needs VIRETH_WINE_DISPLAY (an X display, as scripts/windows --test gives): offscreen a Windows program
# has no windows to hand a close to.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$1
# shellcheck source-path=SCRIPTDIR source=wine_common.sh
. "$here/wine_common.sh"
wine_prefix "$2"
fail() {
    echo "startup_box_close_under_wine: $*" >&2
    echo "-- its windows: $(xdotool search --name . getwindowname %@ 2>/dev/null | paste -sd'|')" >&2
    exit 1
}
if [ -z "${VIRETH_WINE_DISPLAY:-}" ]; then
    echo "startup_box_close_under_wine: no display given (VIRETH_WINE_DISPLAY): not checked"
    exit 0
fi
# Wine's own processes (its desktop) draw on the display they were started with: started afresh here.
wineserver -k 2>/dev/null || true
export DISPLAY=$VIRETH_WINE_DISPLAY
out=$(mktemp -d -t vireth-wine-box.XXXXXX)
program_pid=''
trap '[ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null; wineserver -k 2>/dev/null || true; rm -rf "$out"' EXIT

box_shown() { xdotool search --name '^File open error$' >/dev/null 2>&1; }
program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }

echo "-- a close of the task while the start-up box stands"
wine_setting "Com Port" REG_DWORD 0
wine_setting "Timer Network" REG_DWORD 0
# A start before this one may have been ended by wineserver -k: see network_class_under_wine.sh.
rm -f "$WINEPREFIX"/drive_c/users/*/Temp/torvalo-vireth-*.lock
list=$(windows_path "$out/no-such-list.xls")
QT_QPA_PLATFORM=windows wine "$exe" "$list" </dev/null > "$out/program.out" 2>&1 &
program_pid=$!
until_within 120 box_shown || fail "the box of the list that does not open was not shown"
wine taskkill /im torvalo-vireth.exe >/dev/null 2>&1 || true
until_within 30 program_ended || fail "the program did not end when its task was closed"
{ wait "$program_pid" || true; } 2>/dev/null
program_pid=
log="$HOME/TorvaloVirethActivityLog.txt"
grep -qF "File open error " "$log" || fail "the failed open is not in the activity log: $(tail -n 5 "$log")"
# The run marker goes at an orderly end only.
[ ! -e "$HOME/TorvaloVirethRunning.txt" ] || fail "the program did not end in order: its run marker is left"
echo "   ended in order"
