#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each for SECONDS (default 5):
# scripts/fuzz.sh 600 for a long run. Seeds come from res/ and a few hand-made inputs; a crash
# stops the script with the fuzzer's report and the input saved under build-fuzz/fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
case "$seconds" in ''|*[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS]" >&2; exit 2;; esac
build=${LANTILO_FUZZ_BUILD_DIR:-build-fuzz}
jobs=$(nproc 2>/dev/null || echo 2)
instrument="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer"

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLANTILO_FUZZ=ON -DLANTILO_TESTS=OFF -DLANTILO_BENCH=OFF \
  -DCMAKE_C_FLAGS="$instrument" -DCMAKE_CXX_FLAGS="$instrument" >/dev/null
targets=(layout store board nettime)
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"

work="$build/fuzz"
seed() {  # seed TARGET NAME TEXT
  mkdir -p "$work/seeds/$1"
  printf '%s' "$3" >"$work/seeds/$1/$2"
}
mkdir -p "$work/seeds/layout"
find res -name '*.csb' -size -64k -exec cp {} "$work/seeds/layout/" \;
seed store plain '{"STAR_NUM":6,"canContinue":true,"currentStage":2,"mahjong":"0123","IS_MUSIC_ON":false}'
seed store empty '{}'
seed store nested '{"a":[1,2],"b":{"c":null},"d":1.5,"e":-2147483648}'
seed board full "$(printf '0123401234%.0s' $(seq 10))"
seed board partial "$(printf '0012341124'; printf '2340123401'; printf '9%.0s' $(seq 80))"
seed board empty "$(printf '9%.0s' $(seq 100))"
seed nettime answer '{"code":0,"nettime":1766577600}'
seed nettime signed '{"code":0,"nettime": -0000000042 }'
seed nettime short '{"code":0}'

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for t in "${targets[@]}"; do
  corpus="$work/corpus/$t"
  mkdir -p "$corpus" "$work/crashes/$t"
  echo "fuzz_$t: ${seconds}s"
  if ! "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$work/crashes/$t/" "$corpus" "$work/seeds/$t" >"$work/$t.log" 2>&1; then
    echo "fuzz_$t FAILED; the input is in $work/crashes/$t/ and the report in $work/$t.log:" >&2
    tail -40 "$work/$t.log" >&2
    status=1
  else
    grep -E "stat::number_of_executed_units|cov: " "$work/$t.log" | tail -2 | sed "s/^/  /"
  fi
done
exit $status
