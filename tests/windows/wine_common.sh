# Sourced by the scripts that run the installed program under Wine: the prefix's environment and the
# registry key of the program's settings.
#   wine_prefix PREFIX_FOLDER      the Wine prefix to use, with a home of its own
#   wine_setting NAME TYPE VALUE   one value under the settings key (TYPE: REG_DWORD or REG_SZ)
#   windows_path PATH              the name a Windows program of the prefix knows an absolute PATH by
#   until_within SECONDS CMD...    true once CMD succeeds, false when SECONDS have passed
# shellcheck shell=bash
# shellcheck disable=SC2034 # both used by the scripts that source this file
settings='HKCU\Software\TORVALO\Vireth\Settings'
installed_exe='C:\Program Files\Torvalo Vireth\torvalo-vireth.exe'

wine_prefix() {
    export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=" WINEARCH=win64
    # Wine links the prefix's Documents folder to $HOME: a home of its own keeps the user's home untouched.
    export HOME="$WINEPREFIX.home"
}

wine_setting() {
    # Short Wine processes were seen to fail now and then (see windows_path): a failed write is tried
    # again, and a setting that never lands ends the check with its name.
    local attempt
    for attempt in 1 2 3; do
        wine reg add "$settings" /v "$1" /t "$2" /d "$3" /f >/dev/null 2>&1 && return 0
        sleep "$attempt"
    done
    echo "wine_setting: \"$1\" was not written to the registry" >&2
    return 1
}

windows_path() {
    # Wine gives every prefix the drive Z: for the root of the file system. Worked out here, not asked of
    # winepath: winepath is a Wine process too, and was seen to print nothing now and then, which left the
    # program a start list with an empty name.
    case $1 in /*) ;; *) echo "windows_path: not an absolute path: $1" >&2; return 1 ;; esac
    [ "$(readlink "$WINEPREFIX/dosdevices/z:")" = / ] || { echo "windows_path: no drive Z: for /" >&2; return 1; }
    printf 'Z:%s\n' "${1//\//\\}"
}

until_within() {
    local seconds=$1
    shift
    for _ in $(seq $((seconds * 2))); do
        "$@" && return 0
        sleep 0.5
    done
    return 1
}
