#!/usr/bin/env bash
# Plays every board in a row (the stored chained solution) headless on a fixed seed with the
# build of this tree and with the build of a base revision, and compares the two traces byte
# for byte. A refactor that changes nothing the game does keeps them identical.
#   scripts/trace_identity.sh BASE_REV [--seed N] [--without TYPE]...
# --without leaves the records of TYPE out of both traces (a record type that the change adds
# on purpose).
# The base is exported and built once into $TMPDIR/pinflow-trace-base/REV (only the program).
# Each build plays its own tree's content, so pick a base that has the same content.
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:?usage: scripts/trace_identity.sh BASE_REV [--seed N]}
shift
seed=5
without=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seed) seed=$2; shift 2 ;;
    --without) without+=("$2"); shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
rev=$(git rev-parse --short=12 "$base^{commit}")
root=${TMPDIR:-/tmp}/pinflow-trace-base
src=$root/$rev
if [ ! -x "$src/build/app/pinflow" ]; then
  rm -rf "$src" && mkdir -p "$src"
  git archive "$rev" | tar -x -C "$src"
  cmake -S "$src" -B "$src/build" -G Ninja -DPINFLOW_TESTS=OFF -DPINFLOW_BENCH=OFF >/dev/null
  cmake --build "$src/build" --target pinflow -j4 >/dev/null
fi
cmake --build build --target pinflow -j4 >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
run() {  # run NAME TREE; both runs use one fresh data directory, so its path reads alike
  rm -rf "$out/data"
  "$2/build/app/pinflow" --headless --seed "$seed" --hour 12 --data-dir "$out/data" \
    --content "$2/content" --script "$2/content/solutions/all_levels.jsonl" \
    --trace "$out/$1.trace.jsonl" >"$out/$1.out" 2>&1 || { echo "$1 run failed:"; cat "$out/$1.out"; exit 1; }
}
run base "$src"
run head "$PWD"
for t in "${without[@]}"; do
  for f in base head; do
    grep -v -F "\"type\":\"$t\"" "$out/$f.trace.jsonl" >"$out/$f.tmp" || true
    mv "$out/$f.tmp" "$out/$f.trace.jsonl"
  done
done
lines=$(wc -l <"$out/head.trace.jsonl")
bytes=$(wc -c <"$out/head.trace.jsonl")
if cmp -s "$out/base.trace.jsonl" "$out/head.trace.jsonl"; then
  echo "identical: $lines records, $bytes bytes (seed $seed, base $rev, head $(git rev-parse --short=12 HEAD)$(git diff --quiet HEAD || echo '+changes')${without:+, without ${without[*]}})"
else
  echo "DIFFERENT from base $rev (seed $seed):"
  diff <(cut -c1-300 "$out/base.trace.jsonl") <(cut -c1-300 "$out/head.trace.jsonl") | head -20
  exit 1
fi
