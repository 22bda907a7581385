#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan and plays
# STAGES stages (default 1000) of whole games on the real screens, checking every move; leaks
# fail the run at exit. LANTILO_SOAK_SEED picks the games (default 1).
set -euo pipefail
cd "$(dirname "$0")/.."
stages=${1:-1000}
case "$stages" in ''|*[!0-9]*) echo "usage: scripts/soak.sh [STAGES]" >&2; exit 2;; esac
build=${LANTILO_SOAK_BUILD_DIR:-build-asan}
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLANTILO_SANITIZE=ON -DLANTILO_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target reliability_tests
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
LANTILO_SOAK_STAGES=$stages "$build/tests/reliability/reliability_tests" --gtest_filter='Soak.*'
