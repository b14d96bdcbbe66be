#!/usr/bin/env bash
# Norvado developer commands.
#   ./dev.sh run     install what is missing, build, start the local service and open Norvado
#   ./dev.sh test    install what is missing, build and run every test (offscreen)
#   ./dev.sh bench   build and run the benchmarks
#   ./dev.sh build   install what is missing and build
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="${NORVADO_BUILD_DIR:-$ROOT/build}"
RUN_DIR="${NORVADO_RUN_DIR:-$ROOT/run}"
JOBS="${NORVADO_JOBS:-$(nproc 2>/dev/null || echo 2)}"

PACKAGES=(
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-l10n-tools qt6-charts-dev qt6-svg-dev
  qt6-connectivity-dev qt6-image-formats-plugins libqt6opengl6-dev libqt6sql6-sqlite qcoro-qt6-dev
  libsimdjson-dev nlohmann-json3-dev libqrencode-dev libzint-dev libcpp-httplib-dev libssl-dev libsqlite3-dev
  libcups2-dev libbenchmark-dev xvfb xauth fonts-noto-core fonts-roboto poppler-utils zbar-tools qpdf
  ninja-build cmake g++ openssl ccache pkg-config ca-certificates qt6-translations-l10n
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
  export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/norvado-ccache}"
  if [ ! -f "$BUILD/build.ninja" ]; then
    say "Configuring in $BUILD"
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
}

build() {
  install_packages
  configure
  say "Building"
  cmake --build "$BUILD" -j "$JOBS"
}

cmd_test() {
  build
  say "Running the tests"
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" "$@"
}

cmd_bench() {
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

start_service() {  # port
  "$BUILD/service/norvado-service" --data-dir "$RUN_DIR/service" --port "$1" \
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
  "$BUILD/service/printer/norvado-printer" --dir "$RUN_DIR/printer" --port "${NORVADO_PRINTER_PORT:-9100}" \
      >"$RUN_DIR/printer.log" 2>&1 &
  PRINTER_PID=$!
  trap 'kill $SERVICE_PID $PRINTER_PID 2>/dev/null || true' EXIT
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
  *) echo "usage: ./dev.sh run|test|bench|build" >&2; exit 2 ;;
esac
