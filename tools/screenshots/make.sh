#!/usr/bin/env bash
# Takes headless screenshots of every screen in every language into docs/screens/ (half size).
# Usage: tools/screenshots/make.sh [BUILD_DIR]   (needs ImageMagick's convert)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
out=docs/screens
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# A board with one pair in the bottom-left corner and no other move: clearing it loses stage 1.
losing_board() {
  local s="" r c k
  for r in $(seq 0 9); do for c in $(seq 0 9); do
    k=$(( (r + 2 * c) % 5 )); [ "$r$c" = "01" ] && k=0; s="$s$k"
  done; done
  echo "$s"
}

game_with_stars() {  # stars -> a stored stage 1 on the losing board
  echo "{\"canContinue\":true,\"currentStage\":1,\"currentScore\":0,\"STAR_NUM\":$1,\"mahjong\":\"$(losing_board)\"}"
}

tap_cell() {  # row col -> a tap line at the cell centre on the 640 x 960 view
  awk -v r="$1" -v c="$2" 'BEGIN { w = 1334 * 640 / 960; printf "tap %.2f %.2f\n", (w - 700) / 2 + 35 + c * 70, 166.75 + r * 88 }'
}

shoot() {  # lang region name script [store.json]
  local lang=$1 region=$2 name=$3 script=$4 store=${5:-}
  local dir="$work/$lang-$name"; mkdir -p "$dir"
  [ -n "$store" ] && echo "$store" > "$dir/store.json"
  printf '%s\nscreenshot %s\n' "$script" "$dir/shot.png" > "$dir/script"
  LANTILO_TIME_URL="${TIME_URL:-}" "$build/lantilo" --headless --seed 5 --region "$region" --data-dir "$dir" \
    --script "$dir/script" 2>/dev/null
  convert "$dir/shot.png" -resize 50% -quality 85 "$out/$lang-$name.jpg"
}

"$build/lantilo-timeservice" --port 0 > "$work/time.log" 2>&1 &
service=$!
trap 'kill $service 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do grep -q "listening on" "$work/time.log" && break; sleep 0.1; done
TIME_URL=$(sed -n 's/.*listening on \(http[^ ]*\).*/\1/p' "$work/time.log" | head -1)

stored_game=$(game_with_stars 9)
no_stars_game=$(game_with_stars 0)
pair="$(tap_cell 0 0)"
for spec in EN:0 CN:1 TW:2; do
  lang=${spec%%:*}; region=${spec##*:}
  # Continue the stored game and clear its only pair: the stage is lost and the dialog opens.
  lose="press btnContinue$lang
wait 1
$pair
$pair
wait 7"
  shoot "$lang" "$region" splash "wait 0.5"
  shoot "$lang" "$region" daily-bonus "wait 3"
  shoot "$lang" "$region" daily-bonus-claimed "wait 3
press btnGet
wait 0.6"
  TIME_URL="" shoot "$lang" "$region" menu "wait 3"
  TIME_URL="" shoot "$lang" "$region" new-game-asks "wait 2
press btnStart
wait 0.5" "$stored_game"
  TIME_URL="" shoot "$lang" "$region" video-reward "wait 2
press btnVideo
reward
wait 0.5"
  TIME_URL="" shoot "$lang" "$region" leave-asks "wait 2
key Escape
wait 0.3"
  TIME_URL="" shoot "$lang" "$region" keyboard "wait 2
key Return
key Return
wait 1
key Right
key Right
key space" "$stored_game"
  TIME_URL="" shoot "$lang" "$region" settings "wait 2
press btnSet
wait 1"
  TIME_URL="" shoot "$lang" "$region" tap-mode-switched "wait 2
press btnSet
wait 1
press btnDouble2
wait 0.3"
  TIME_URL="" shoot "$lang" "$region" instructions "wait 2
press btnSet
wait 1
press btnTip
wait 0.5"
  TIME_URL="" shoot "$lang" "$region" stage-opening "wait 2
press btnStart
wait 1.2"
  TIME_URL="" shoot "$lang" "$region" selection "wait 2
press btnContinue$lang
wait 1
$pair
wait 0.3" "$stored_game"
  TIME_URL="" shoot "$lang" "$region" clear "wait 2
press btnContinue$lang
wait 1
$pair
$pair
wait 0.15" "$stored_game"
  TIME_URL="" shoot "$lang" "$region" hammer "wait 2
press btnContinue$lang
wait 1
press btnHammer
wait 0.6" "$stored_game"
  TIME_URL="" shoot "$lang" "$region" too-few-stars "wait 2
press btnContinue$lang
wait 1
press btnDice
wait 0.35" "$no_stars_game"
  TIME_URL="" shoot "$lang" "$region" continue-dialog "wait 2
$lose" "$stored_game"
  TIME_URL="" shoot "$lang" "$region" exit-dialog "wait 2
$lose
press btnClose
wait 0.3" "$stored_game"
  TIME_URL="" shoot "$lang" "$region" game-over "wait 2
$lose
press btnClose
wait 0.3
press btnOk
wait 2" "$stored_game"
done
echo "screenshots in $out"
