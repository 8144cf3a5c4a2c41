#!/usr/bin/env bash
# Installs what is missing, builds, and runs every benchmark; prints each figure against its
# target at the end. Arguments go to the benchmark program (e.g. --benchmark_filter=BM_Render,
# --no-memory). Use an idle machine: the ratios cancel its noise, the absolute times do not.
# Without a display the run goes under xvfb-run, so that the live-window figures are measured.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1080x1920x24" build/bench/pinflow_bench "$@"
fi
exec build/bench/pinflow_bench "$@"
