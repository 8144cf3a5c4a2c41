#!/usr/bin/env bash
# Installs what is missing, builds, and runs every benchmark; prints each figure against its
# target at the end. Arguments go to the benchmark program (e.g. --benchmark_filter=BM_Render,
# --no-memory). Use an idle machine: the ratios cancel its noise, the absolute times do not.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec build/bench/pinflow_bench "$@"
