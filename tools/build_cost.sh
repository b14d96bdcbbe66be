#!/usr/bin/env bash
# What a cold build costs: builds a fresh clone of a commit with an empty compiler cache, in a
# folder of its own under /tmp, and prints
#   - the CPU time of the build (user + system of every process it ran, in minutes): the figure
#     that a machine with N cores divides by N,
#   - its wall time and the build folder's size,
#   - the time by kind of step (compiles, moc, precompiled headers, links ...) from .ninja_log,
#     the link share and the 15 heaviest steps.
# It builds what `CI=true ./dev.sh test` builds (the "ci" preset, through ./dev.sh build).
#
#   tools/build_cost.sh [--jobs N] [--cpus LIST] [--test] [--keep] [COMMIT]
#     COMMIT     what to build (default HEAD of this clone); uncommitted changes are not seen
#     --jobs N   parallel steps (default: the cores it may use)
#     --cpus L   run everything under `taskset -c L`, e.g. 0,1 for a two-core machine
#     --test     then run `CI=true ./dev.sh test` in the clone too (its tests; the build is done)
#                and print its time and the ctest summary
#     --keep     leave the clone, its build folder and its cache (the folder is printed)
set -euo pipefail

jobs=""
cpus=""
run_tests=0
keep=0
commit=HEAD
while [ $# -gt 0 ]; do
  case "$1" in
    --jobs) jobs="$2"; shift 2 ;;
    --cpus) cpus="$2"; shift 2 ;;
    --test) run_tests=1; shift ;;
    --keep) keep=1; shift ;;
    -h|--help) sed -n '2,17p' "$0"; exit 0 ;;
    -*) echo "build_cost.sh: unknown option $1" >&2; exit 2 ;;
    *) commit="$1"; shift ;;
  esac
done

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sha="$(git -C "$repo" rev-parse --verify "$commit^{commit}")"
work="$(mktemp -d /tmp/nv-build-cost.XXXXXX)"
if [ "$keep" -eq 0 ]; then trap 'rm -rf "$work"' EXIT; fi

runner=()
if [ -n "$cpus" ]; then runner=(taskset -c "$cpus"); fi
if [ -z "$jobs" ]; then jobs="$("${runner[@]}" nproc)"; fi

say() { printf '==> %s\n' "$*"; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

say "Commit $(git -C "$repo" log -1 --format='%h %s' "$sha" | cut -c1-100)"
say "Clone in $work/src; empty compiler cache in $work/ccache; $jobs jobs${cpus:+ on CPUs $cpus}"
git clone -q --no-checkout "$repo" "$work/src"
git -C "$work/src" checkout -q --detach "$sha"

# dev.sh keeps a CCACHE_DIR it is given; the build folder is the ci preset's.
export CI=true NORVADO_JOBS="$jobs" CCACHE_DIR="$work/ccache"
unset NORVADO_BUILD_DIR
build="$work/src/build-ci"

load_before="$(load)"
say "Building (load average before: $load_before)"
if ! (cd "$work/src" && "${runner[@]}" /usr/bin/time -f '%e %U %S' -o "$work/time.build" \
        ./dev.sh build >"$work/build.log" 2>&1); then
  tail -40 "$work/build.log" >&2
  echo "build_cost.sh: the build failed (log: $work/build.log)" >&2
  trap - EXIT
  exit 1
fi
load_after="$(load)"
read -r wall user sys < <(tail -1 "$work/time.build")

# Every step with its time and its ninja rule; an edge with several outputs is counted once.
ninja -C "$build" -t targets all | sed -n 's/^\(.*\): \([A-Za-z0-9_]*\)$/\1\t\2/p' >"$work/rules.tsv"
awk -F'\t' 'NR == FNR { rule[$1] = $2; next }
            FNR == 1 { next }
            { key = $1 " " $2 " " $5
              if (key in seen) next
              seen[key] = 1
              r = ($4 in rule) ? rule[$4] : "?"
              kind = "other"
              if (r ~ /LINKER/ && r ~ /STATIC/) kind = "archive"
              else if (r ~ /LINKER/) kind = "link"
              else if ($4 ~ /cmake_pch\.hxx\.gch$/) kind = "precompiled header"
              else if ($4 ~ /mocs_compilation\.cpp\.o$/) kind = "moc (mocs_compilation)"
              else if ($4 ~ /_autogen\/.*\.o$|moc_[^\/]*\.cpp\.o$/) kind = "moc (other)"
              else if ($4 ~ /qrc_|\.rcc\//) kind = "resources"
              else if (r ~ /CXX_COMPILER/) kind = "compile"
              else if ($4 ~ /_autogen\/timestamp$|_autogen$/ || r ~ /AUTOGEN|CUSTOM_COMMAND/) kind = "automoc and other commands"
              printf "%d\t%s\t%s\n", $2 - $1, kind, $4 }' \
    "$work/rules.tsv" "$build/.ninja_log" >"$work/steps.tsv"

size="$(du -sh "$build" | cut -f1)"
awk -v wall="$wall" -v user="$user" -v sys="$sys" -v size="$size" \
    -v lb="$load_before" -v la="$load_after" -F'\t' '
  { total += $1; by[$2] += $1; n[$2]++; steps++ }
  END {
    printf "\nCold build: %.1f CPU-minutes (user %.1f + system %.1f), wall %.1f minutes\n",
      (user + sys) / 60, user / 60, sys / 60, wall / 60
    printf "Build folder: %s; %d steps; load average %s before, %s after\n", size, steps, lb, la
    printf "\nStep time by kind (sum of the steps'"'"' wall times in .ninja_log):\n"
    for (k in by) printf "  %-28s %5d steps %8.1f min %5.1f %%\n", k, n[k], by[k] / 60000, 100 * by[k] / total
    printf "  %-28s %5d steps %8.1f min\n", "all", steps, total / 60000
    printf "Link share: %.1f %%\n", 100 * by["link"] / total
  }' "$work/steps.tsv"
echo
echo "Heaviest 15 steps (seconds):"
sort -t$'\t' -k1,1nr "$work/steps.tsv" | head -15 | awk -F'\t' '{ printf "  %7.1f  %-22s %s\n", $1 / 1000, $2, $3 }'

if [ "$run_tests" -eq 1 ]; then
  echo
  say "Testing: CI=true ./dev.sh test (load average before: $(load))"
  status=0
  (cd "$work/src" && "${runner[@]}" /usr/bin/time -f '%e %U %S' -o "$work/time.test" \
      ./dev.sh test >"$work/test.log" 2>&1) || status=$?
  read -r twall tuser tsys < <(tail -1 "$work/time.test")
  grep -E 'tests passed|tests failed|Total Test time' "$work/test.log" || true
  grep -E '^\s+[0-9]+ - .*\((Failed|Timeout|Not Run|SEGFAULT|Exception)' "$work/test.log" || true
  awk -v tw="$twall" -v tu="$tuser" -v ts="$tsys" -v w="$wall" -v la="$(load)" 'BEGIN {
    printf "Tests: wall %.1f minutes, %.1f CPU-minutes; load average after: %s\n", tw / 60, (tu + ts) / 60, la
    printf "Build and tests: wall %.1f minutes\n", (w + tw) / 60 }'
  if [ "$status" -ne 0 ]; then
    echo "build_cost.sh: ./dev.sh test failed (log: $work/test.log)" >&2
    trap - EXIT
    exit 1
  fi
fi
if [ "$keep" -eq 1 ]; then say "Kept $work"; fi
