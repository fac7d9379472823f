#!/usr/bin/env bash
# The installer under Wine, in a Wine prefix of its own: a silent install puts the program into Program
# Files with a Start-menu entry; the installed program's first start writes its settings' defaults to the
# registry (numbers as REG_DWORD, the language file as REG_SZ); --rebuild under Wine gives the list the
# Linux program gives (rebuild_under_wine.sh); a silent uninstall leaves nothing of the program behind but
# the user's settings.
#   install_under_wine.sh SETUP_EXE LINUX_BUILD PREFIX_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
setup=$1 linux_build=$2
# shellcheck source-path=SCRIPTDIR source=wine_common.sh
. "$here/wine_common.sh"
wine_prefix "$3"
fail() { echo "install_under_wine: $*" >&2; exit 1; }

rm -rf "$WINEPREFIX" "$HOME"
mkdir -p "$HOME"
wineboot --init </dev/null >/dev/null 2>&1
trap 'wineserver -k 2>/dev/null || true' EXIT
folder="$WINEPREFIX/drive_c/Program Files/Torvalo Vireth"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Torvalo Vireth"

echo "-- silent install"
wine "$setup" /S </dev/null >/dev/null 2>&1
for f in torvalo-vireth.exe english.lng deutsch.lng qt.conf Qt6Core.dll libzip.dll plugins/platforms/qwindows.dll \
    translations/qtbase_de.qm uninstall.exe; do
    [ -f "$folder/$f" ] || fail "$f was not installed"
done
[ -f "$menu/Torvalo Vireth.lnk" ] || fail "no Start-menu entry"

echo "-- first start: the settings' defaults in the registry"
# No port at this start ("Com Port" 0 is "None"): the default COM1, which this Wine prefix cannot open,
# would be reported in a message box that waits for a person.
wine_setting "Com Port" REG_DWORD 0
QT_QPA_PLATFORM=offscreen wine "$installed_exe" </dev/null >/dev/null 2>&1 &
# Under Wine the first start takes its time (half a minute and more here): its steps open COM1 on the way.
for _ in $(seq 120); do
    wine reg query "$settings" /v "Window State" >/dev/null 2>&1 && break
    sleep 1
done
sleep 2
query=$(wine reg query "$settings" 2>/dev/null | tr -d '\r')
wineserver -k 2>/dev/null || true
wait || true
echo "$query" | grep -E 'REG_' | sed 's/^/   /'
for value in "Com Port" "Baud" "Save Automatic" "Sort Automatic" "Presettings" "Two Phases" "Debug enable" \
    "Font Size of Header" "Presettings0Startnumber" "Presettings0Time"; do
    echo "$query" | grep -qE "^ +$value +REG_DWORD +0x" || fail "\"$value\" is not a REG_DWORD: $query"
done
echo "$query" | grep -qiE '^ +Language File +REG_SZ +C:\\Program Files\\Torvalo Vireth\\english\.lng$' \
    || fail "\"Language File\" is not the REG_SZ of english.lng beside the program: $query"

"$here/rebuild_under_wine.sh" "$linux_build" "$installed_exe" "$WINEPREFIX"
"$here/network_class_under_wine.sh" "$linux_build" "$installed_exe" "$WINEPREFIX"
"$here/startup_box_close_under_wine.sh" "$installed_exe" "$WINEPREFIX"

echo "-- silent uninstall"
wine "C:\\Program Files\\Torvalo Vireth\\uninstall.exe" /S </dev/null >/dev/null 2>&1
# The uninstaller copies itself away and goes on from there: wait for it.
for _ in $(seq 100); do
    [ -e "$folder" ] || break
    sleep 0.2
done
[ -e "$folder" ] && fail "left behind: $(cd "$folder" && find . | head)"
[ -e "$menu" ] && fail "the Start-menu entry is left behind"
wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\TorvaloVireth' >/dev/null 2>&1 \
    && fail "the uninstall entry is left behind"
wine reg query "$settings" /v "Com Port" >/dev/null 2>&1 || fail "the user's settings were removed"
echo "   nothing left but the user's settings"
