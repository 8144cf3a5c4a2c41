#!/usr/bin/env bash
# Builds the fuzzers (clang, ASan + UBSan) and runs each for SECONDS (default 60) on a seed
# corpus made from the shipped content. A crash stops with the input saved under
# build-asan/fuzz-out/<fuzzer>/; keep it in fuzz/regressions/<target>/ once it is mended.
#   scripts/fuzz.sh [SECONDS] [FUZZER ...]      fuzzers: content script
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(content script)
scripts/sanitize.sh build
work=build-asan/fuzz-out
python3 fuzz/make_corpus.py "$work/seeds"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for t in "${targets[@]}"; do
  bin=build-asan/fuzz/fuzz_$t
  [ -x "$bin" ] || { echo "fuzz: no $bin (not built in this checkout)" >&2; continue; }
  mkdir -p "$work/$t/corpus"
  echo "fuzz: $t for ${seconds}s"
  # Corpus dir first: new finds go there, the seeds are read only.
  (cd "$work/$t" && "$OLDPWD/$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
      -dict="$OLDPWD/fuzz/$t.dict" -print_final_stats=1 corpus "$OLDPWD/$work/seeds/$t" "$OLDPWD/fuzz/regressions/$t" \
      > log.txt 2>&1) || { tail -60 "$work/$t/log.txt" >&2; echo "fuzz: $t found a fault; input in $work/$t/" >&2; exit 1; }
  grep -E "stat::number_of_executed_units|cov:" "$work/$t/log.txt" | tail -2
done
