#!/usr/bin/env bash
# Installs what is missing, builds everything and makes the Debian package
# build/lantilo_<version>_<arch>.deb (or in $LANTILO_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${LANTILO_BUILD_DIR:-build}
scripts/deps.sh --package
scripts/build.sh
cpack --config "$build/CPackConfig.cmake" -B "$build" >/dev/null
ls "$build"/lantilo_*.deb
