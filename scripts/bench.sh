#!/usr/bin/env bash
# Installs what is missing, builds, and runs every benchmark; prints each figure against its
# target at the end. Arguments go to the benchmark program (e.g. --benchmark_filter=BM_Render,
# --no-memory, --no-solver). Use an idle machine: the ratios cancel its noise, the absolute
# times do not. After the benchmarks come the whole-program memory runs and the solver's report
# on two cores (about 2-3 minutes).
# The figures are of an optimised build of its own, build-release/ (the tests' build/ keeps its
# debug information).
# Without a display the run goes under xvfb-run, so that the live-window figures are measured.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DPINFLOW_TESTS=OFF >/dev/null
cmake --build build-release --target pinflow_bench
bench=build-release/bench/pinflow_bench
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1080x1920x24" "$bench" "$@"
fi
exec "$bench" "$@"
