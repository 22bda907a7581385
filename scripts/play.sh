#!/usr/bin/env bash
# Installs what is missing, builds and starts the game in a window (extra arguments go to the game,
# e.g. --headless --script FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
exec build/lantilo "$@"
