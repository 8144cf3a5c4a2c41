#!/usr/bin/env bash
# The suite under the sanitizers, each in its own build folder (clang):
#   scripts/sanitize.sh asan   ASan + UBSan (and the fuzzers): build-asan, every test
#   scripts/sanitize.sh tsan   ThreadSanitizer: build-tsan, the tests with worker threads
#   scripts/sanitize.sh build  only builds build-asan
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-asan}
shift || true
scripts/setup.sh
export CC=clang CXX=clang++
jobs=${PINFLOW_JOBS:-$(nproc)}
case "$mode" in
  asan|build)
    cmake -S . -B build-asan -G Ninja -DPINFLOW_WERROR=ON -DPINFLOW_SANITIZE=ON -DPINFLOW_FUZZ=ON \
      -DPINFLOW_BENCH=OFF >/dev/null
    cmake --build build-asan -j "$jobs"
    [ "$mode" = build ] && exit 0
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    ctest --test-dir build-asan --output-on-failure -j "$jobs" "$@"
    ;;
  tsan)
    cmake -S . -B build-tsan -G Ninja -DPINFLOW_WERROR=ON -DPINFLOW_TSAN=ON -DPINFLOW_BENCH=OFF >/dev/null
    # Only what those tests need (their binaries, and the program some of them start).
    cmake --build build-tsan -j "$jobs" --target test_engine test_services test_app pinflow
    export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
    # The tests whose code runs on more than one thread: the SDKs' workers, the main-thread
    # queue, whole headless runs (which start them), and games side by side on threads.
    ctest --test-dir build-tsan --output-on-failure -j "$jobs" -R "${PINFLOW_TSAN_TESTS:-MainThread|AdsSdk|AnalyticsSdk|AdsManager|FireBaseManager|ServicesGame|AdsInAWindow|EngineContext|GamesOnThreads}" "$@"
    ;;
  *) echo "usage: scripts/sanitize.sh asan|tsan|build [ctest args]" >&2; exit 2 ;;
esac
