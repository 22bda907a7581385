#!/bin/sh
# Regenerates the board animation screenshots of this folder with the headless game.
# Usage: docs/animation/make-shots.sh [path to the lantilo program]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
game=${1:-$here/../../build/lantilo}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LANTILO_RES_DIR="$here/../../res"

# A new game: the stage labels slide in, then the rows drop.
cat > "$work/open.txt" <<SCRIPT
wait 1.5
press btnStart
wait 1.0
screenshot $here/1-opening-labels.png
wait 2.0
screenshot $here/2-opening-drop.png
quit
SCRIPT
"$game" --headless --seed 5 --data-dir "$work/new" --size 375x667 --script "$work/open.txt"

# A stored board one move from its end, with the score 10 points below the target: the clear of
# three tiles lifts the score over the target, one tile falls two rows and two columns shift left.
mkdir -p "$work/end"
empty=$(printf '9%.0s' $(seq 70))
cat > "$work/end/store.json" <<STORE
{"LANGUAGE_INT":0,"languageStr":"EN","canContinue":true,"currentScore":990,"currentStage":1,
 "mahjong":"120041999999099999999939999999$empty"}
STORE
cat > "$work/end.txt" <<SCRIPT
wait 1.5
press btnContinueEN
wait 1.0
tap 200 166.75
wait 0.3
tap 200 166.75
wait 0.1
screenshot $here/3-clear.png
wait 0.2
screenshot $here/4-fall.png
wait 0.2
screenshot $here/5-shift.png
wait 2.4
screenshot $here/6-bonus-tally.png
wait 2.8
screenshot $here/7-bonus-count-down.png
quit
SCRIPT
"$game" --headless --seed 5 --data-dir "$work/end" --size 375x667 --script "$work/end.txt"
