#!/usr/bin/env bash
# Ten starts in a row under a real window manager keep the window's place: each start shows the window's
# frame where the start was given it, and the place stored at each close is the one the start was given,
# with no creep of the frame's width or its title bar from start to start. Each start is ended as the
# desktop ends it (SIGTERM), which runs the normal close.
#   under_window_manager.sh placement_under_window_manager.sh PROGRAM
# Exit 77 (skipped) when xdotool or the X utilities are not installed.
set -euo pipefail
program=$1
[ -n "${DISPLAY:-}" ] || { echo "run it through under_window_manager.sh"; exit 2; }
for tool in xdotool xwininfo xprop; do
    command -v "$tool" > /dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d -t vireth-placement.XXXXXX)
program_pid=
cleanup() {
    [ -z "$program_pid" ] || kill "$program_pid" 2> /dev/null || true
    wait 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/home" "$work/config" "$work/docs" "$work/ports"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DOCUMENTS_DIR=$work/docs VIRETH_PORT_DIR=$work/ports
export QT_QPA_PLATFORM=xcb LC_ALL=C LANG=C
unset QT_SCALE_FACTOR
settings=$work/config/TORVALO/Vireth.conf

# No port (so no box stands in front of the window), no language file to look for, and a place away from
# the screen's edges, as an operator leaves it.
mkdir -p "$(dirname "$settings")"
printf '[Settings]\nCom%%20Port=0\nLanguage%%20File=\nWindow%%20Top=120\nWindow%%20Left=200\n' > "$settings"
printf 'Window%%20Width=900\nWindow%%20Height=600\nWindow%%20State=0\n' >> "$settings"

stored_place() {
    local key out=
    for key in Top Left Width Height State; do
        out+="$(grep -m1 "^Window%20$key=" "$settings" | cut -d= -f2) "
    done
    echo "$out"
}

places=()
shown=()
misplaced=0
for start in $(seq 10); do
    given=$(stored_place)
    "$program" > "$work/out.log" 2>&1 &
    program_pid=$!
    window=
    for _ in $(seq 150); do
        window=$(xdotool search --onlyvisible --pid "$program_pid" --name '^Torvalo Vireth' 2> /dev/null | head -1 || true)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "start $start: the window did not show"; cat "$work/out.log"; exit 1; }
    # Where the window settles once the window manager has framed and placed it (framed, and the same
    # for 1 s).
    settled= last= same=0
    for _ in $(seq 100); do
        sleep 0.2
        now=
        # Framed: the window manager has told the window the size of its frame (left, right, top,
        # bottom). The frame's top-left is the client area's less the frame's left and top.
        extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2> /dev/null | sed -n 's/.*= *//p' | tr -d ,)
        if [ -n "$extents" ]; then
            now=$(xwininfo -id "$window" 2> /dev/null | awk -v e="$extents" '
                /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
                /Width:/ { w = $2 } /Height:/ { h = $2 }
                END { split(e, f, " "); print x - f[1], y - f[3], w, h }')
        fi
        if [ -n "$now" ] && [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; fi
        last=$now
        if [ $same -ge 5 ]; then settled=$now; break; fi
    done
    [ -n "$settled" ] || { echo "start $start: the window did not settle (last seen $last)"; exit 1; }
    shown+=("$settled")
    # The frame shows where the start was given it (stored as top, left), within a pixel.
    read -r frame_left frame_top _ <<< "$settled"
    read -r given_top given_left _ <<< "$given"
    if [ $((frame_left - given_left)) -lt -1 ] || [ $((frame_left - given_left)) -gt 1 ] ||
        [ $((frame_top - given_top)) -lt -1 ] || [ $((frame_top - given_top)) -gt 1 ]; then
        echo "start $start showed the frame at left $frame_left top $frame_top, given left $given_left top $given_top"
        misplaced=1
    fi
    kill -TERM "$program_pid"
    wait "$program_pid" || { echo "start $start: the program did not end cleanly"; exit 1; }
    program_pid=
    places+=("$(stored_place)")
done

status=$misplaced
for start in $(seq 2 10); do
    i=$((start - 1))
    if [ "${places[$i]}" != "${places[0]}" ]; then
        echo "start $start moved the window: stored ${places[$i]}(after start 1: ${places[0]})"
        status=1
    fi
done
[ $status -eq 0 ] && echo "10 starts: stored ${places[0]}"
# Where each start showed the frame (left top width height), for the record.
printf 'shown: %s\n' "${shown[@]}"
exit $status
