#!/usr/bin/env bash
# Installs the Debian packages Lantilo needs, when any is missing: by default only what building
# and playing need; --package adds what building the Debian package needs, --test the test tool
# chain, --assets the asset generator's packages.
set -euo pipefail

usage() { echo "usage: scripts/deps.sh [--package] [--test] [--assets]" >&2; exit 2; }

# Building the game and the time service, and playing in a window.
packages=(
  g++ cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libmpg123-dev libcurl4-openssl-dev
  libssl-dev libpng-dev nlohmann-json3-dev libgl1-mesa-dri
  python3 python3-pil python3-numpy python3-cairo fonts-noto-cjk   # pictures at double density, drawn by the build
)
# Asset checks and the asset generator.
asset_tools=(python3 python3-pil python3-fonttools python3-numpy lame)
# The Debian package: the phone library's JNI headers, the icon sizes, Depends from the libraries.
package_tools=(openjdk-17-jdk-headless python3 python3-pil dpkg-dev file)
# Tests, benchmarks, fuzzers, the phone library's JVM tests, windows under Xvfb, the package checks.
test_tools=(
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  clang libclang-rt-14-dev xvfb xauth xdotool fonts-noto-cjk fonts-dejavu-core
  "${asset_tools[@]}" "${package_tools[@]}" lintian desktop-file-utils appstream
)
for arg in "$@"; do
  case "$arg" in
    --package) packages+=("${package_tools[@]}") ;;
    --test) packages+=("${test_tools[@]}") ;;
    --assets) packages+=("${asset_tools[@]}" sox imagemagick) ;;
    *) usage ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)

echo "Installing Debian packages: ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
else
  echo "Not running as root: using sudo for apt-get." >&2
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update
"${SUDO[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
