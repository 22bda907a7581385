#!/usr/bin/env bash
# Installs what is missing, builds and starts the game in a window, with the network time service
# running on loopback for the daily bonus. Extra arguments go to the game (see build/lantilo --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh lantilo lantilo-timeservice

headless=0
for a in "$@"; do [ "$a" = "--headless" ] && headless=1; done
if [ $headless -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: run 'scripts/play.sh --headless --script FILE --screenshot out.png' to play without a window." >&2
  exit 1
fi

if [ -z "${LANTILO_TIME_URL:-}" ]; then
  log=$(mktemp)
  build/lantilo-timeservice --port 0 >"$log" 2>&1 &
  service=$!
  trap 'kill $service 2>/dev/null || true; rm -f "$log"' EXIT
  for _ in $(seq 50); do grep -q "listening on" "$log" && break; sleep 0.1; done
  url=$(sed -n 's/.*listening on \(http[^ ]*\).*/\1/p' "$log" | head -1)
  [ -n "$url" ] && export LANTILO_TIME_URL="$url"
fi
build/lantilo "$@"
