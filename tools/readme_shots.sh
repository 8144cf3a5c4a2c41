#!/usr/bin/env bash
# Takes the README's screenshots with a headless run of the game (its Space-key screenshots):
# the menu, a board in play, the complete panel and the shop, into docs/images/.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/app/pinflow}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A hold on an empty spot stands for a pause of that many frames.
cat > "$work/script.jsonl" <<'JSON'
{"do":"key","at":2.0,"key":"Space"}
{"do":"press","at":2.2,"target":"Canvas/MenuPanel/PlayButton"}
{"do":"wait_until","timeout":40.0,"until":"started"}
{"do":"wait_until","timeout":40.0,"until":"settled"}
{"do":"tap","target":"board:Pin1"}
{"do":"hold","world":[9,-18],"frames":35}
{"do":"key","key":"Space"}
{"do":"wait_for","name":"completed","timeout":40,"type":"level"}
{"do":"wait_for","type":"active","name":"Canvas/LevelCompletedPanel","timeout":5}
{"do":"wait_for","type":"sound","name":"starStamp","timeout":5}
{"do":"wait_for","type":"sound","name":"starStamp","timeout":5}
{"do":"wait_for","type":"sound","name":"starStamp","timeout":5}
{"do":"key","key":"Space"}
{"do":"wait_for","type":"ads","name":"ShowInterstitial","timeout":5}
{"do":"ad","action":"close"}
{"do":"hold","world":[9,-18],"frames":70}
{"do":"press","target":"Canvas/LevelCompletedPanel/Panel/Buttons/HomeButton"}
{"do":"hold","world":[9,-18],"frames":90}
{"do":"press","target":"Canvas/MenuPanel/ShopButton"}
{"do":"hold","world":[9,-18],"frames":40}
{"do":"key","key":"Space"}
{"do":"hold","world":[9,-18],"frames":5}
JSON
# A 270 x 480 screen: the Space-key screenshots are twice that, 540 x 960.
"$bin" --headless --seed 1 --hour 10 --width 270 --height 480 --data-dir "$work/data" --script "$work/script.jsonl" --trace "$work/trace.jsonl" \
  >/dev/null
mkdir -p docs/images
mapfile -t shots < <(ls "$work/data/screenshots"/shot_*.png | sort -t_ -k2 -g)
names=(menu board complete shop)
[ "${#shots[@]}" -eq 4 ] || { echo "expected 4 screenshots, got ${#shots[@]}" >&2; exit 1; }
for i in 0 1 2 3; do cp "${shots[$i]}" "docs/images/${names[$i]}.png"; done
ls -l docs/images
