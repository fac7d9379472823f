#!/usr/bin/env bash
# Runs a command on a display of its own with a real window manager: Xvfb (1280 x 800) and openbox, the
# Qt programs it starts on X11 (QT_QPA_PLATFORM=xcb). The command's exit status is the script's.
#   under_window_manager.sh COMMAND [ARGUMENTS...]
# Exit 77 (skipped) when Xvfb, openbox or xdpyinfo is not installed.
set -euo pipefail
for tool in Xvfb openbox xdpyinfo; do
    command -v "$tool" > /dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

display=
for n in $(seq 150 199); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=:$n; break; fi
done
[ -n "$display" ] || { echo "no free X display number"; exit 1; }
logs=$(mktemp -d -t vireth-display.XXXXXX)
xvfb_pid= wm_pid=
cleanup() {
    for p in $wm_pid $xvfb_pid; do kill "$p" 2> /dev/null || true; done
    wait 2> /dev/null || true
    rm -rf "$logs"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp > "$logs/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
openbox > "$logs/openbox.log" 2>&1 &
wm_pid=$!
# The manager takes the screen over (and announces what it supports) within a moment of its start.
sleep 1

export QT_QPA_PLATFORM=xcb VIRETH_TEST_WINDOW_MANAGER=openbox
unset QT_SCALE_FACTOR
status=0
"$@" || status=$?
exit "$status"
