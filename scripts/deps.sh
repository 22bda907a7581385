#!/usr/bin/env bash
# Installs the Debian packages Lantilo needs to build, test and play, when any is missing.
set -euo pipefail

packages=(
  g++ cmake make ninja-build pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libopenal-dev libmpg123-dev libcurl4-openssl-dev
  libcpp-httplib-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  openjdk-17-jdk-headless clang libclang-rt-14-dev xvfb xauth
  python3 python3-pil python3-fonttools python3-numpy lame
  fonts-noto-cjk fonts-dejavu-core libgl1-mesa-dri
)
if [ "${1:-}" = "--assets" ]; then
  packages+=(python3-cairo sox imagemagick)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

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
