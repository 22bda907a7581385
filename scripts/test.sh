#!/usr/bin/env bash
# Installs what is missing (with the test tool chain), builds from scratch and runs every test:
# short fuzzing runs of the file and network parsers (LANTILO_FUZZ_SECONDS each, default 5), then
# the whole CTest suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --test
rm -rf build build-fuzz
scripts/build.sh
scripts/fuzz.sh "${LANTILO_FUZZ_SECONDS:-5}"
cd build
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)"
