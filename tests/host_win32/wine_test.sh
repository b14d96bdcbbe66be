#!/usr/bin/env bash
# Runs the Windows host's test programs under Wine, on an Xvfb display of their own.
#   wine_test.sh PREFIX prepare            make the Wine prefix once (kept; remade when broken)
#   wine_test.sh PREFIX run EXE [ARGS]     run EXE at 96 DPI
#   wine_test.sh PREFIX dpi EXE [ARGS]     run EXE at 96, 120 and 144 DPI, EXE given --dpi N
# Wine asks for no download (no Mono, no Gecko) and writes no debug output.
set -euo pipefail

prefix="$1"
action="$2"
shift 2

WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINELOADER WINESERVER_ARGS

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  "$WINESERVER" -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and writes it once it accepts clients.
start_display() {
  mkfifo "$work/displayfd"
  Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset 3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local number=""
  if ! read -r -t 30 number <"$work/displayfd" || [ -z "$number" ]; then
    cat "$work/xvfb.log" >&2
    echo "Xvfb did not start" >&2
    exit 1
  fi
  export DISPLAY=":$number"
}

restart_wineserver() {
  "$WINESERVER" -k 2>/dev/null || true
  "$WINESERVER" -w 2>/dev/null || true
}

set_dpi() {
  "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null
  restart_wineserver
}

# The prefix is made once per Wine version and never updated in place (its DLLs are links).
ready_mark() { echo "$("$WINE" --version) $(stat -c %Y /usr/share/wine/wine.inf 2>/dev/null)"; }

prepare() {
  if [ -f "$prefix/.norvado-ready" ] && [ "$(cat "$prefix/.norvado-ready")" = "$(ready_mark)" ]; then
    return 0
  fi
  rm -rf "$prefix"
  mkdir -p "$prefix"
  start_display
  "$WINE" wineboot --init >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; exit 1; }
  "$WINESERVER" -w
  echo disable >"$prefix/.update-timestamp"
  # Wine copies its own DLLs into the prefix (some 600 MB): links to them take no room.
  local builtin=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows file name
  for file in "$prefix/drive_c/windows/system32"/*; do
    name="${file##*/}"
    if [ -f "$file" ] && [ ! -L "$file" ] && [ -f "$builtin/$name" ] && cmp -s "$file" "$builtin/$name"; then
      ln -f "$builtin/$name" "$file" 2>/dev/null || ln -sf "$builtin/$name" "$file"
    fi
  done
  ready_mark >"$prefix/.norvado-ready"
}

case "$action" in
  prepare)
    prepare ;;
  run)
    [ -f "$prefix/.norvado-ready" ] || { echo "No Wine prefix in $prefix" >&2; exit 1; }
    start_display
    "$WINE" "$@" ;;
  dpi)
    [ -f "$prefix/.norvado-ready" ] || { echo "No Wine prefix in $prefix" >&2; exit 1; }
    start_display
    exe="$1"
    shift
    status=0
    for dpi in 96 120 144; do
      set_dpi "$dpi"
      echo "== at $dpi DPI"
      "$WINE" "$exe" --dpi "$dpi" "$@" || status=1
    done
    set_dpi 96
    exit $status ;;
  *)
    echo "usage: wine_test.sh PREFIX prepare|run|dpi ..." >&2
    exit 2 ;;
esac
