#!/usr/bin/env bash
# Configures and builds Lantilo into build/ (or $LANTILO_BUILD_DIR): the given targets, or all.
# Tests and benchmarks are configured only where GoogleTest and Google Benchmark are installed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${LANTILO_BUILD_DIR:-build}
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" -j "$jobs" "${targets[@]}"
