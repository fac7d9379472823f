#!/usr/bin/env bash
# End to end on Windows over the network timer (Wine delivers no COM input, so this is the Windows timing
# path): ziv-sim, built for Linux, serves the demo class on the loopback as a serial-to-Ethernet converter;
# the installed Windows program under Wine connects to it ("Timer Network" in the registry), writes each
# result into the start list given on its command line and saves it automatically. The same class is run by
# the Linux program over TCP from the same start list and the same settings. For an .xls and an .xlsx list
# the two saved lists must give the same xlrd / openpyxl dump, and the .xls must hold the demo's ranking.
#   network_class_under_wine.sh LINUX_BUILD INSTALLED_EXE WINEPREFIX
# With VIRETH_WINE_DISPLAY (an X display, as scripts/windows --test gives) the Windows program is drawn there
# on Qt's Windows platform and, with VIRETH_WINE_SCREENSHOT=FILE.png, its window is taken once the class on
# the .xls list is over; without one it runs offscreen.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
linux_build=$1 exe=$2
# shellcheck source-path=SCRIPTDIR source=wine_common.sh
. "$here/wine_common.sh"
wine_prefix "$3"
python=/usr/bin/python3
platform=offscreen
if [ -n "${VIRETH_WINE_DISPLAY:-}" ]; then
    # Wine's own processes (its desktop) draw on the display they were started with: started afresh here.
    wineserver -k 2>/dev/null || true
    export DISPLAY=$VIRETH_WINE_DISPLAY
    platform=windows
fi
sim=$linux_build/tools/ziv_sim/ziv-sim
scenario=$root/demo/demo_class.sim
out=$(mktemp -d -t vireth-wine-network.XXXXXX)
sim_pid='' program_pid=''
stop_all() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
    wait 2>/dev/null || true
}
trap 'stop_all; rm -rf "$out"' EXIT
fail() {
    echo "network_class_under_wine: $*" >&2
    # What the program said and showed, for a failure far from this machine.
    if [ -n "$program_pid" ]; then
        echo "-- the Windows program's output" >&2
        tail -n 20 "$out/windows.out" >&2 || true
        echo "-- the newest lines of its logs" >&2
        find "$HOME" -name '*.txt' -newer "$out/sim.err" -exec tail -n 25 {} + >&2 2>/dev/null || true
        if [ $platform = windows ]; then
            echo "-- its windows: $(xdotool search --name . getwindowname %@ 2>/dev/null | paste -sd'|')" >&2
        fi
    fi
    exit 1
}

free_port() {
    "$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

class_sent() { grep -qE '^ziv-sim: sent ([0-9]+) of \1 lines$' "$out/sim.err"; }
program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }
client_connected() { grep -q ' connected$' "$out/sim.err"; }
# saved_as_linux LIST: LIST on disk gives the dump of the list the Linux program saved.
saved_as_linux() {
    "$python" "$here/sheet_dump.py" "$1" > "$out/windows.dump" 2>/dev/null && cmp -s "$out/linux.dump" "$out/windows.dump"
}

# start_converter PORT: ziv-sim serves the class on 127.0.0.1:PORT to the first client that connects.
start_converter() {
    : > "$out/sim.err"
    "$sim" --tcp "$1" --bind 127.0.0.1 --scenario "$scenario" --start-delay 2500 --hold \
        > "$out/sim.out" 2> "$out/sim.err" &
    sim_pid=$!
    until_within 10 grep -q . "$out/sim.out" || fail "ziv-sim did not start: $(cat "$out/sim.err")"
}

# play NAME: waits until the program connected and the whole class was sent, then lets the last save end.
play() {
    until_within 180 client_connected ||
        fail "$1: the program never connected to the converter: $(cat "$out/sim.err")"
    until_within 240 class_sent || fail "$1: the class was not sent whole: $(cat "$out/sim.err")"
    sleep 4
}

# The Linux program's settings: those the registry gets below.
mkdir -p "$out/linux/config/TORVALO" "$out/linux/docs" "$out/linux/home" "$out/linux/ports"
run_linux() {
    local list=$1 port
    port=$(free_port)
    cat > "$out/linux/config/TORVALO/Vireth.conf" <<CONF
[Settings]
Com%20Port=0
Baud=2
Save%20Automatic=1
Sort%20Automatic=1
Two%20Phases=0
Presettings=0
Debug%20enable=0
Language%20File=
Timer%20Network=1
Timer%20Host=127.0.0.1
Timer%20TCP%20Port=$port
CONF
    start_converter "$port"
    HOME="$out/linux/home" XDG_CONFIG_HOME="$out/linux/config" XDG_DOCUMENTS_DIR="$out/linux/docs" \
        VIRETH_PORT_DIR="$out/linux/ports" VIRETH_PORTS_MAPPED_ONLY=1 QT_QPA_PLATFORM=offscreen \
        "$linux_build/src/app_shell/torvalo-vireth" "$list" > "$out/linux.out" 2>&1 &
    program_pid=$!
    play Linux
    kill "$program_pid"
    wait "$program_pid" || true
    program_pid=
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" || true
    sim_pid=
}

run_windows() {
    local list=$1 port
    port=$(free_port)
    for value in "Com Port:0" "Save Automatic:1" "Sort Automatic:1" "Two Phases:0" "Presettings:0" \
        "Debug enable:0" "Timer Network:1" "Timer TCP Port:$port"; do
        wine_setting "${value%%:*}" REG_DWORD "${value##*:}"
    done
    wine_setting "Timer Host" REG_SZ 127.0.0.1
    start_converter "$port"
    # A start before this one in the prefix may have been ended by wineserver -k (the first start, a run
    # offscreen); Wine numbers its processes afresh when its server starts again, so the process named in
    # that start's single-instance lock can look alive, and this start would end as "already running".
    rm -f "$WINEPREFIX"/drive_c/users/*/Temp/torvalo-vireth-*.lock
    local windows_list
    windows_list=$(windows_path "$list")
    QT_QPA_PLATFORM=$platform wine "$exe" "$windows_list" </dev/null > "$out/windows.out" 2>&1 &
    program_pid=$!
    play Windows
    # The window is closed once the list on disk holds the whole class, as the Linux program saved it: a
    # close while a result is still on its way would rightly ask whether to save it, and wait for an answer.
    until_within 60 saved_as_linux "$list" || true
    if [ $platform = windows ] && [ -n "${VIRETH_WINE_SCREENSHOT:-}" ] && [ "${list##*.}" = xls ]; then
        window=$(xdotool search --name '^Torvalo Vireth V' | head -n 1) || true
        import -window "${window:-root}" "$VIRETH_WINE_SCREENSHOT"
    fi
    # A Windows program has no signal to end it in order: on a display its window is asked to close (as the
    # operator closes it), which it must do within half a minute; offscreen it has no window, and the
    # prefix's processes are ended as at the first start. Every result was saved by then (automatic
    # saving), which the comparison below checks.
    if [ $platform = windows ]; then
        wine taskkill /im torvalo-vireth.exe >/dev/null 2>&1 || true
        until_within 30 program_ended || fail "Windows: the program did not end when its window was closed"
    fi
    wineserver -k 2>/dev/null || true
    { wait "$program_pid" || true; } 2>/dev/null
    program_pid=
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" || true
    sim_pid=
}

for format in xls xlsx; do
    "$python" "$root/demo/demo_sheet.py" startlist "$out/fresh.xls"
    if [ $format = xlsx ]; then
        "$python" "$here/xls_to_xlsx.py" "$out/fresh.xls" "$out/fresh.xlsx"
    fi
    cp "$out/fresh.$format" "$out/linux.$format"
    cp "$out/fresh.$format" "$out/windows.$format"
    echo "-- the demo class over the network into .$format: Linux"
    run_linux "$out/linux.$format"
    "$python" "$here/sheet_dump.py" "$out/linux.$format" > "$out/linux.dump"
    echo "-- the demo class over the network into .$format: Windows, under Wine"
    run_windows "$out/windows.$format"
    cmp -s "$out/fresh.$format" "$out/linux.$format" && fail ".$format: the Linux program saved nothing"
    cmp -s "$out/fresh.$format" "$out/windows.$format" && fail ".$format: the Windows program saved nothing"
    "$python" "$here/sheet_dump.py" "$out/windows.$format" > "$out/windows.dump"
    diff -u "$out/linux.dump" "$out/windows.dump" || fail ".$format: the lists differ"
    echo "   the same list ($(grep -c . "$out/windows.dump") cells)"
    if [ $format = xls ]; then
        "$python" "$root/demo/demo_sheet.py" ranking "$out/windows.xls" "$root/demo/expected_ranking.txt" \
            > "$out/ranking.out" || fail "the Windows list's ranking is not the demo's: $(cat "$out/ranking.out")"
        echo "   the demo's ranking"
    fi
done
