#!/usr/bin/env bash
# Takes the README's screenshots from the real game window (540 x 960, under Xvfb): the menu, a
# board in play, the complete panel with its buttons, and the shop, into docs/images/.
# The taps are screen points of that window, and the waits are generous: a slow machine only
# needs longer waits (WAIT=2 doubles them). Runs on a fresh data directory, at 10 o'clock (day).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/app/pinflow}")
if [ -z "${PF_READMESHOTS_INNER:-}" ]; then
  command -v xvfb-run >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null || {
    echo "needs xvfb-run, xdotool and ImageMagick's import (scripts/setup.sh installs them)" >&2
    exit 1
  }
  PF_READMESHOTS_INNER=1 exec xvfb-run -a -s "-screen 0 540x960x24" "$0" "$bin"
fi
work=$(mktemp -d)
game=
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
k=${WAIT:-1}
pause() { sleep "$(awk -v a="$1" -v b="$k" 'BEGIN { print a * b }')"; }
tap() { xdotool mousemove "$1" "$2" click 1; }
shot() { import -window root "$work/$1.png"; }
SDL_AUDIODRIVER=dummy "$bin" --data-dir "$work/data" --hour 10 --width 540 --height 960 >"$work/log" 2>&1 &
game=$!
pause 4
shot menu
tap 270 670          # PLAY: the balls pour down to level 1
pause 9
shot board
tap 30 243           # level 1's pin (Pin1): the balls roll into the cup
pause 9.5            # the complete panel comes 2 s after the last ball, its interstitial 1.5 s later
tap 485 55           # the interstitial's close button
pause 2              # the panel's buttons
shot complete
tap 415 790          # HOME
pause 3
tap 200 770          # SHOP
pause 1.5
shot shop
mkdir -p docs/images
for n in menu board complete shop; do cp "$work/$n.png" "docs/images/$n.png"; done
ls -l docs/images
