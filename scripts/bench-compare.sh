#!/usr/bin/env bash
# Builds this tree's benchmarks for release and runs those that compare with an earlier build,
# side by side in one run: exec_bench, host_bench, app_bench, ui_bench (the editor's and the
# menu's figures at every size) and link_bench (the link beside a bare socket, its JSON coding
# beside Qt's own), each naming the same program of the earlier build, which runs in its turn
# beside this tree's. The machine's load is printed before and after each.
#   scripts/bench-compare.sh EARLIER-BUILD
# EARLIER-BUILD: a release build folder of the earlier tree with its benchmarks and the program
# built (cmake -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=ON; targets exec_bench host_bench
# app_bench ui_bench link_bench quorvel). app_bench and ui_bench run as root (they make
# sandboxes). ui_bench's figures of the editor are taken by the same code in both builds: build the
# earlier tree with this tree's bench/ folder in place of its own, so that each figure has its
# counterpart (its own ui_bench measured other sizes).
# QUORVEL_BENCH_RUNS (default 200), QUORVEL_MONITOR_SECONDS (60), QUORVEL_APP_STARTS (5) and
# QUORVEL_UI_RUNS (7) set how much each measures; QUORVEL_BENCH_ONLY (default all: "exec host app
# ui link") which of them run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/jobs.sh"
if [[ $# -ne 1 || ! -d "$1" ]]; then
  echo "usage: $0 EARLIER-BUILD" >&2
  exit 2
fi
earlier=$(cd "$1" && pwd)
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF \
  -DQUORVEL_BENCH=ON >/dev/null
cmake --build "$build" --parallel "$(quorvel_jobs)" \
  --target exec_bench host_bench app_bench ui_bench link_bench >/dev/null
only=" ${QUORVEL_BENCH_ONLY:-exec host app ui link} "

step() {
  echo "== $(basename "$1") · load: $(cut -d' ' -f1-3 /proc/loadavg)"
  "$@"
  echo "== done · load: $(cut -d' ' -f1-3 /proc/loadavg)"
}
chosen() { [[ "$only" == *" $1 "* ]]; }
if chosen exec; then
  step "$build/bench/exec_bench" "${QUORVEL_BENCH_RUNS:-200}" "${QUORVEL_MONITOR_SECONDS:-60}" \
    "$earlier/bench/exec_bench"
fi
if chosen host; then
  step "$build/bench/host_bench" "${QUORVEL_BENCH_RUNS:-200}" "$earlier/bench/host_bench"
fi
if chosen app; then
  # The program's folder moved with the modules' re-layout; the earlier build may have either.
  program="$earlier/src/QuorvelApp/quorvel"
  [[ -x "$program" ]] || program="$earlier/src/Quorvel/quorvel"
  step "$build/bench/app_bench" "${QUORVEL_APP_STARTS:-5}" "$program"
fi
if chosen ui; then
  step "$build/bench/ui_bench" "${QUORVEL_UI_RUNS:-7}" scale "$earlier/bench/ui_bench"
fi
if chosen link; then
  step "$build/bench/link_bench" "$earlier/bench/link_bench"
fi
