#!/usr/bin/env bash
# Contact sheets of the level boards, to look at them side by side: each board as rendered
# (`pinflow render`) and in play, once the balls have poured into it and come to rest (a
# headless run from a restart of the board, its Space-key screenshot), tiled with ImageMagick.
#
#   tools/contact_sheets.sh [-b BINARY] [-o DIR] [-j JOBS] [-w SECONDS] [-s SEED] [LEVEL ...]
#
# -w waits that many seconds more after the balls have settled; -s plays that seed (default 1).
# No levels: every board the content has. Writes DIR/rendered/NNN.png, DIR/play/NNN.png and
# the sheets DIR/rendered-A-B.png, DIR/play-A-B.png (20 boards each) and DIR/pairs-A-B.png (10
# boards, each rendered beside in play).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/app/pinflow out=/tmp/pinflow-sheets jobs=4 wait=0 seed=1
while getopts "b:o:j:w:s:" opt; do
  case $opt in
    b) bin=$OPTARG ;; o) out=$OPTARG ;; j) jobs=$OPTARG ;; w) wait=$OPTARG ;; s) seed=$OPTARG ;;
    *) sed -n 2,11p "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
command -v montage >/dev/null || { echo "contact_sheets: needs ImageMagick's montage (scripts/setup.sh)" >&2; exit 1; }
[[ $wait =~ ^[0-9]+([.][0-9]+)?$ ]] || { echo "contact_sheets: -w takes seconds, got '$wait'" >&2; exit 2; }
[[ $seed =~ ^[0-9]+$ ]] || { echo "contact_sheets: -s takes a number, got '$seed'" >&2; exit 2; }
levels=("$@")
if [ ${#levels[@]} -eq 0 ]; then
  n=$(ls content/levels/level*.json | wc -l)
  mapfile -t levels < <(seq 1 "$n")
fi
for l in "${levels[@]}"; do
  [[ $l =~ ^[1-9][0-9]*$ ]] || { echo "contact_sheets: not a level number: '$l'" >&2; exit 2; }
done
mkdir -p "$out/rendered" "$out/play"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
frames=$(awk -v s="$wait" 'BEGIN { printf "%d", s * 60 + 1 }')
# The board started from the menu's Play, the balls in and at rest, a pause held off the board,
# then the screenshot.
cat > "$work/script.jsonl" <<JSON
{"do":"wait_for","type":"level","name":"started","timeout":5}
{"do":"press","target":"Canvas/MenuPanel/PlayButton"}
{"do":"wait_until","until":"started","timeout":40}
{"do":"wait_until","until":"settled","timeout":40}
{"do":"hold","world":[100,100],"frames":$frames}
{"do":"key","key":"Space"}
{"do":"hold","world":[100,100],"frames":2}
{"do":"quit"}
JSON

one() {
  local l=$1 name
  name=$(printf %03d "$l")
  "$bin" render --level "$l" --out "$work/r$name.png" >/dev/null
  convert "$work/r$name.png" -resize 540x960 "$out/rendered/$name.png"
  # A 270 x 480 screen: its screenshots are 540 x 960.
  env -u XDG_PICTURES_DIR "$bin" --headless --seed "$seed" --start-level "$l" --width 270 --height 480 \
    --data-dir "$work/d$name" --script "$work/script.jsonl" >/dev/null 2>"$work/e$name.txt" || {
    echo "contact_sheets: level $l: the run failed (exit $?): $(tail -1 "$work/e$name.txt")" >&2
    return 1
  }
  local shot
  shot=$(ls "$work/d$name/screenshots"/shot_*.png 2>/dev/null | head -1)
  [ -n "$shot" ] || { echo "contact_sheets: level $l: no screenshot" >&2; return 1; }
  cp "$shot" "$out/play/$name.png"
}
export -f one
export bin out work
printf '%s\n' "${levels[@]}" | xargs -P "$jobs" -I{} bash -c 'one {}'

# Sheets: the board's number under each picture.
sheet() {  # KIND COLUMNS FILE NAMES...
  local kind=$1 cols=$2 file=$3
  shift 3
  local args=()
  for n in "$@"; do
    if [ "$kind" = pairs ]; then
      args+=(-label "$((10#$n))" "$out/rendered/$n.png" -label "$((10#$n)) in play" "$out/play/$n.png")
    else
      args+=(-label "$((10#$n))" "$out/$kind/$n.png")
    fi
  done
  montage "${args[@]}" -tile "${cols}x" -geometry 216x384+6+6 -pointsize 22 -background '#e8e8e8' "$file"
  echo "$file"
}
names=()
for l in "${levels[@]}"; do names+=("$(printf %03d "$l")"); done
for kind in rendered play pairs; do
  per=20 cols=10
  [ $kind = pairs ] && per=10
  for ((i = 0; i < ${#names[@]}; i += per)); do
    part=("${names[@]:i:per}")
    sheet $kind $cols "$out/$kind-$((10#${part[0]}))-$((10#${part[-1]})).png" "${part[@]}"
  done
done
