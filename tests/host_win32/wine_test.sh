#!/usr/bin/env bash
# Runs the Windows host's test programs under Wine, on an Xvfb display of their own.
#   wine_test.sh PREFIX prepare                      make the Wine prefix once (kept)
#   wine_test.sh PREFIX at DPI EXE [ARGS] [:: EXE [ARGS]]...
#                                                    run the programs in one Wine session
#                                                    at DPI ("LogPixels" of the current user)
# Wine asks for no download (no Mono, no Gecko) and writes no debug output. Each Wine session
# costs some seconds of CPU to start, so a session runs several programs.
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

# With the server stopped, so the next session starts at that DPI.
set_dpi() {
  local reg="$prefix/user.reg" value
  value="$(printf 'dword:%08x' "$1")"
  awk -v value="$value" '
    /^\[/ { in_desktop = (index($0, "[Control Panel\\\\Desktop]") == 1) }
    in_desktop && /^"LogPixels"=/ { next }
    { print }
    in_desktop && /^#time=/ { print "\"LogPixels\"=" value }
  ' "$reg" >"$reg.new"
  mv "$reg.new" "$reg"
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
  at)
    [ -f "$prefix/.norvado-ready" ] || { echo "No Wine prefix in $prefix" >&2; exit 1; }
    restart_wineserver
    set_dpi "$1"
    shift
    start_display
    status=0
    while [ $# -gt 0 ]; do
      command=()
      while [ $# -gt 0 ] && [ "$1" != "::" ]; do command+=("$1"); shift; done
      [ $# -gt 0 ] && shift
      echo "== ${command[*]##*/}"
      "$WINE" "${command[@]}" || status=1
    done
    exit $status ;;
  *)
    echo "usage: wine_test.sh PREFIX prepare | at DPI EXE [ARGS] [:: EXE [ARGS]]..." >&2
    exit 2 ;;
esac
