#!/usr/bin/env bash
# Configures and builds into build/ (warnings as errors under CI).
set -euo pipefail
cd "$(dirname "$0")/.."
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S . -B build -G Ninja -DPINFLOW_WERROR=$werror "$@" >/dev/null
cmake --build build
