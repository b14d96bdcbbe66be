#!/usr/bin/env bash
# Norvado developer commands.
#   ./dev.sh run     install what is missing, build, start the local service and open Norvado
#                    (NORVADO_SEED_ITEMS=100000 gives the demo business that many products)
#   ./dev.sh test    install what is missing, build and run every test (offscreen); configure
#                    the "bench" preset too (not built), so a benchmark that links no target fails
#   ./dev.sh test --sanitize   the same under the address and undefined-behaviour sanitizers
#   ./dev.sh bench   build (optimised, in build-bench/) and run the benchmarks
#   ./dev.sh build   install what is missing and build
#   ./dev.sh format [--check]  clang-format the C++ files changed against main (or HEAD)
#   ./dev.sh service start|stop|restart|status   the local service of ./dev.sh run, found by
#                    its pid file ($RUN_DIR/service/service.pid), on the port Norvado was given
# Builds configure through CMakePresets.json: "default" in build/, "ci" (warnings are errors)
# in build-ci/ when CI=true, "sanitize" in build-sanitize/, "bench" in build-bench/.
# What a cold build costs (CPU-minutes, wall time, heaviest steps): tools/build_cost.sh.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
RUN_DIR="${NORVADO_RUN_DIR:-$ROOT/run}"
JOBS="${NORVADO_JOBS:-$(nproc 2>/dev/null || echo 2)}"

use_preset() {  # preset
  PRESET="$1"
  case "$PRESET" in
    default) BUILD="$ROOT/build" ;;
    *) BUILD="$ROOT/build-$PRESET" ;;
  esac
  BUILD="${NORVADO_BUILD_DIR:-$BUILD}"
}
if [ "${CI:-}" = "true" ]; then use_preset ci; else use_preset default; fi

# The compiler cache, shared by every clone of this user: keys are relative to the clone and
# leave the build folder out, so a fresh clone in another folder builds from it.
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/norvado-ccache}"
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

PACKAGES=(
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-l10n-tools qt6-charts-dev qt6-svg-dev
  qt6-connectivity-dev qt6-image-formats-plugins libqt6opengl6-dev libqt6sql6-sqlite qcoro-qt6-dev
  qt6-pdf-dev libsimdjson-dev nlohmann-json3-dev libqrencode-dev libzint-dev libcpp-httplib-dev libssl-dev libsqlite3-dev
  zlib1g-dev
  libcups2-dev libharfbuzz-dev libfribidi-dev unicode-data cups cups-daemon cups-client libbenchmark-dev xvfb xauth fonts-noto-core fonts-noto-color-emoji fonts-dejavu-core
  fonts-roboto poppler-utils zbar-tools qpdf
  ninja-build cmake g++ lld openssl ccache pkg-config ca-certificates qt6-translations-l10n
  g++-mingw-w64-x86-64-posix wine wine64 imagemagick
)

say() { printf '\033[1m==> %s\033[0m\n' "$*"; }

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  say "Installing ${#missing[@]} Debian packages: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
      echo "These packages are missing and installing them needs root: ${missing[*]}" >&2
      exit 1
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure() {
  # Again when the presets changed: their settings reach an existing build folder only so.
  if [ ! -f "$BUILD/build.ninja" ] || [ "$ROOT/CMakePresets.json" -nt "$BUILD/CMakeCache.txt" ]; then
    say "Configuring in $BUILD (preset $PRESET)"
    (cd "$ROOT" && cmake --preset "$PRESET" -B "$BUILD")
  fi
}

build() {
  install_packages
  configure
  say "Building"
  cmake --build "$BUILD" -j "$JOBS"
}

cmd_test() {
  local args=()
  for a in "$@"; do
    if [ "$a" = "--sanitize" ]; then use_preset sanitize; else args+=("$a"); fi
  done
  install_packages  # the layer check reads Qt's headers
  say "Checking the layers"
  "$ROOT/tools/check_layers.sh" "$ROOT"
  build
  check_bench_preset
  if [ "$PRESET" = "sanitize" ]; then
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
    export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$ROOT/tests/lsan.supp}"
  fi
  say "Running the tests"
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" ${args[@]+"${args[@]}"}
}

# The benchmarks' preset is configured, not built (./dev.sh bench builds it): a benchmark that
# links a name that is no target there (a test-only library, say) fails here, in CI's path.
check_bench_preset() {
  say "Configuring the benchmarks (preset bench, in $BUILD/bench-preset)"
  (cd "$ROOT" && cmake --preset bench -B "$BUILD/bench-preset" >/dev/null)
}

# The C++ files changed against main (committed or not, new ones included), or against HEAD
# where there is no main.
changed_cpp_files() {
  local base=HEAD
  if git -C "$ROOT" rev-parse -q --verify main >/dev/null; then
    base="$(git -C "$ROOT" merge-base main HEAD)"
  fi
  { git -C "$ROOT" diff --name-only --diff-filter=d "$base" --
    git -C "$ROOT" ls-files --others --exclude-standard
  } | grep -E '\.(cpp|h|hpp|cc)$' | sort -u || true
}

cmd_format() {
  if ! command -v clang-format >/dev/null 2>&1; then
    PACKAGES=(clang-format)
    install_packages
  fi
  local files=()
  while IFS= read -r f; do
    [ -f "$ROOT/$f" ] && files+=("$ROOT/$f")
  done < <(changed_cpp_files)
  if [ ${#files[@]} -eq 0 ]; then
    say "No changed C++ files"
    return 0
  fi
  if [ "${1:-}" = "--check" ]; then
    clang-format --dry-run --Werror "${files[@]}"
  else
    say "Formatting ${#files[@]} files"
    clang-format -i "${files[@]}"
  fi
}

cmd_bench() {
  use_preset bench
  build
  say "Running the benchmarks"
  local status=0
  for b in "$BUILD"/bench/*/bench_*; do
    [ -f "$b" ] && [ -x "$b" ] || continue
    say "$(basename "$b")"
    QT_QPA_PLATFORM=offscreen "$b" "$@" || status=1
  done
  return $status
}

# The pid of the local service that runs on $RUN_DIR/service, from its pid file; nothing (and
# false) when none does. Only a norvado-service whose --data-dir is that folder counts, so a
# stale file never names another program, nor another clone's service.
service_pid() {
  local file="$RUN_DIR/service/service.pid" pid exe cwd dir arg prev=""
  [ -r "$file" ] || return 1
  pid="$(head -c 32 "$file" 2>/dev/null | tr -dc '0-9')"
  [ -n "$pid" ] || return 1
  exe="$(readlink "/proc/$pid/exe" 2>/dev/null || true)"
  [ "$(basename "${exe% (deleted)}")" = norvado-service ] || return 1
  cwd="$(readlink "/proc/$pid/cwd" 2>/dev/null || true)"
  dir="$(realpath -m "$RUN_DIR/service")"
  while IFS= read -r -d '' arg; do
    if [ "$prev" = "--data-dir" ]; then
      case "$arg" in /*) ;; *) arg="$cwd/$arg" ;; esac
      if [ "$(realpath -m "$arg")" = "$dir" ]; then echo "$pid"; return 0; fi
    fi
    prev="$arg"
  done < "/proc/$pid/cmdline"
  return 1
}

stop_service() {
  local pid
  pid="$(service_pid)" || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
}

# The port in the base address that Norvado was given ($RUN_DIR/norvado.conf), else the
# chosen or default one.
service_port() {
  local url
  url="$(sed -n 's/^base_url *= *//p' "$RUN_DIR/norvado.conf" 2>/dev/null | head -1 || true)"
  if [[ "$url" =~ :([0-9]+)/?$ ]]; then echo "${BASH_REMATCH[1]}"; else echo "${NORVADO_SERVICE_PORT:-8443}"; fi
}

cmd_service() {
  SERVICE_LOG="$RUN_DIR/service.log"
  local pid
  case "${1:-}" in
    status)
      if pid="$(service_pid)"; then say "The local service runs (pid $pid, port $(service_port))"
      else say "No local service runs on $RUN_DIR/service"; return 1; fi ;;
    stop)
      if pid="$(service_pid)"; then stop_service; say "Stopped the local service (pid $pid)"
      else say "No local service runs on $RUN_DIR/service"; fi ;;
    start|restart)
      [ "$1" = restart ] && stop_service
      if pid="$(service_pid)"; then say "The local service runs already (pid $pid)"; return 0; fi
      [ -x "$BUILD/service/norvado-service" ] || build
      mkdir -p "$RUN_DIR/service" "$RUN_DIR/client"
      # The same port, so a Norvado that is open finds it again.
      if ! start_service "$(service_port)"; then
        cat "$SERVICE_LOG" >&2
        echo "The local service did not start." >&2
        exit 1
      fi
      say "Started the local service (pid $(service_pid), port $(service_port)); its log: $SERVICE_LOG" ;;
    *) echo "usage: ./dev.sh service start|stop|restart|status" >&2; exit 2 ;;
  esac
}

start_service() {  # port
  # Not a child of this shell's job control: it lives until stopped by its pid file.
  nohup "$BUILD/service/norvado-service" --data-dir "$RUN_DIR/service" --port "$1" \
      --seed-items "${NORVADO_SEED_ITEMS:-0}" \
      --write-client-config "$RUN_DIR/norvado.conf" --client-data-dir "$RUN_DIR/client" >"$SERVICE_LOG" 2>&1 &
  SERVICE_PID=$!
  for _ in $(seq 1 100); do
    grep -q '^ready' "$SERVICE_LOG" 2>/dev/null && return 0
    kill -0 "$SERVICE_PID" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

cmd_run() {
  build
  mkdir -p "$RUN_DIR/service" "$RUN_DIR/client"
  SERVICE_LOG="$RUN_DIR/service.log"
  local running
  if running="$(service_pid)"; then
    echo "A local service runs already on $RUN_DIR/service (pid $running): is Norvado open already?" >&2
    echo "Stop it with ./dev.sh service stop, or close that Norvado." >&2
    exit 1
  fi
  say "Starting the local service"
  if ! start_service "${NORVADO_SERVICE_PORT:-8443}"; then
    if grep -q 'already in use' "$SERVICE_LOG" 2>/dev/null; then
      say "Port ${NORVADO_SERVICE_PORT:-8443} is taken; using a free one"
      start_service 0 || true
    fi
  fi
  if ! grep -q '^ready' "$SERVICE_LOG" 2>/dev/null; then
    cat "$SERVICE_LOG" >&2
    echo "The local service did not start." >&2
    exit 1
  fi
  say "Starting the stand-in receipt printer (jobs under $RUN_DIR/printer)"
  # It prints bytes above 0x7F as code page 437 does, as most receipt printers do.
  "$BUILD/service/printer/norvado-printer" --dir "$RUN_DIR/printer" --port "${NORVADO_PRINTER_PORT:-9100}" \
      --code-page "${NORVADO_PRINTER_CODE_PAGE:-437}" >"$RUN_DIR/printer.log" 2>&1 &
  PRINTER_PID=$!
  # The service the pid file names when the window closes: also one started again by hand.
  trap 'stop_service; kill $PRINTER_PID 2>/dev/null || true' EXIT
  grep -E '^(service|demo)' "$SERVICE_LOG" | sed 's/^/    /'
  local runner=()
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    say "No display found (DISPLAY is not set): running Norvado under a virtual X server"
    runner=(xvfb-run -a -s "-screen 0 1366x800x24")
  fi
  say "Opening Norvado (close its window to stop)"
  NORVADO_CONFIG="$RUN_DIR/norvado.conf" "${runner[@]}" "$BUILD/host/Norvado" "$@"
}

case "${1:-}" in
  run) shift; cmd_run "$@" ;;
  test) shift; cmd_test "$@" ;;
  bench) shift; cmd_bench "$@" ;;
  build) shift; build ;;
  format) shift; cmd_format "$@" ;;
  service) shift; cmd_service "$@" ;;
  *) echo "usage: ./dev.sh run|test [--sanitize]|bench|build|format [--check]|service start|stop|restart|status" >&2; exit 2 ;;
esac
