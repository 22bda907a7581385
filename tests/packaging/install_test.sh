#!/usr/bin/env bash
# Builds the .deb from BUILD_DIR, checks it (lintian, desktop entry, AppStream metainfo, manual
# pages against --help, the files it holds, Depends from the shared libraries), installs it with
# apt on this machine, plays the installed game headless from the installed assets, purges it and
# checks that nothing is left. Exits 77 (skipped) where it may not install packages.
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif sudo -n true 2>/dev/null; then
  SUDO=(sudo -n)
else
  echo "SKIP: installing a package needs root or passwordless sudo" >&2
  exit 77
fi
for tool in cpack dpkg-deb lintian desktop-file-validate appstreamcli apt-get; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps.sh --test installs it)"
done

# Build and look inside.
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack"; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb="$work/out/lantilo_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb (found: $(ls "$work/out"))"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\.||' >"$work/files"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
for f in /usr/games/lantilo /usr/bin/lantilo-timeservice "/usr/lib/$multiarch/lantilo/liblantilo.so" \
    /usr/share/lantilo/res/manifest.json /usr/share/applications/lantilo.desktop \
    /usr/share/icons/hicolor/64x64/apps/lantilo.png /usr/share/icons/hicolor/128x128/apps/lantilo.png \
    /usr/share/icons/hicolor/256x256/apps/lantilo.png /usr/share/icons/hicolor/scalable/apps/lantilo.svg \
    /usr/share/metainfo/com.talvo.Lantilo.metainfo.xml /usr/share/man/man6/lantilo.6.gz \
    /usr/share/man/man1/lantilo-timeservice.1.gz /usr/lib/systemd/system/lantilo-timeservice.service \
    /usr/share/doc/lantilo/copyright /usr/share/doc/lantilo/changelog.gz; do
  grep -qx "$f" "$work/files" || fail "the package lacks $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libsdl2-2.0-0 libpng16-16 libsdl2-ttf-2.0-0 libmpg123-0 libcurl4; do
  [[ ", $depends" == *", $lib "* ]] || fail "Depends lacks $lib: $depends"
done
mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
for size in 64 128 256; do
  file "$work/root/usr/share/icons/hicolor/${size}x${size}/apps/lantilo.png" | grep -q "$size x $size" ||
    fail "the ${size} px icon is not ${size} x ${size}"
done

/usr/bin/python3 -c 'import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); sys.exit(not (r.tag.endswith("svg") and r.get("viewBox")))' \
  "$work/root/usr/share/icons/hicolor/scalable/apps/lantilo.svg" || fail "the scalable icon is not an SVG with a viewBox"

lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log" >&2; fail "lintian"; }
desktop-file-validate "$work/root/usr/share/applications/lantilo.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/com.talvo.Lantilo.metainfo.xml" >"$work/as.log" 2>&1 ||
  { cat "$work/as.log" >&2; fail "appstreamcli validate"; }
grep -q "<release version=\"$version\"" "$work/root/usr/share/metainfo/com.talvo.Lantilo.metainfo.xml" ||
  fail "the metainfo has no release $version"
# Every option a program lists in --help is in its manual page.
check_manual() {  # check_manual PROGRAM PAGE
  local options
  options=$("$work/root$1" --help | sed -n 's/^  \(--[a-z-]*\).*/\1/p')
  [ -n "$options" ] || fail "$1 --help lists no option"
  for o in $options; do
    zcat "$work/root$2" | grep -q "^\.B[I]* ${o//-/\\\\-}\( \|$\)" || fail "$2 does not describe $o"
  done
}
check_manual /usr/games/lantilo /usr/share/man/man6/lantilo.6.gz
check_manual /usr/bin/lantilo-timeservice /usr/share/man/man1/lantilo-timeservice.1.gz

# Install, play, purge: one run at a time on this machine, and never over a copy installed by hand.
exec 9>/tmp/lantilo-package-test.lock
flock 9
if dpkg-query -W -f='${Status}' lantilo 2>/dev/null | grep -q "ok installed"; then
  echo "SKIP: a lantilo package is already installed here; not replacing it" >&2
  exit 77
fi
before=$(mktemp)
find /usr /etc /var/lib/systemd /var/lib/dpkg/info -xdev 2>/dev/null | sort >"$before"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=300 install -y --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get install"; }
purge() { "${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=300 purge -y lantilo >>"$work/apt.log" 2>&1; }
trap 'purge || true; rm -rf "$work" "$before"' EXIT

if command -v systemd-analyze >/dev/null; then
  systemd-analyze verify --man=no /usr/lib/systemd/system/lantilo-timeservice.service || fail "systemd-analyze verify"
fi

# The unit's command line with its default settings (on a free port) is one the service takes.
unit=/usr/lib/systemd/system/lantilo-timeservice.service
settings=$(sed -n 's/^Environment=//p' "$unit" | tr ' ' '\n' | sed -n 's/^\(LANTILO_[A-Z_]*\)=\(.*\)$/\1="\2"/p')
command=$(sed -n '/^ExecStart=/,/[^\\]$/p' "$unit" | sed 's/\\$//' | tr -d '\n' | sed 's/^ExecStart=//')
(
  eval "$settings"
  LANTILO_TIME_PORT=0
  eval "set -- $command"
  PATH=/usr/bin "$@" >"$work/service.out" 2>&1 &
  service=$!
  for _ in $(seq 100); do grep -q "^listening on http://127.0.0.1:" "$work/service.out" && break; sleep 0.05; done
  grep -q "^listening on http://127.0.0.1:" "$work/service.out" || { cat "$work/service.out" >&2; kill $service; exit 1; }
  kill -TERM $service
  wait $service
) || fail "the service does not start from its unit's command line"

# The installed game, started as a player would from a menu: no settings, its own home.
mkdir -p "$work/home" "$work/data"
printf 'wait 2\npress btnStart\nwait 4\ndump %s\n' "$work/dump.json" >"$work/first.script"
(cd "$work/home" && env -i HOME="$work/home" PATH=/usr/games:/usr/bin:/bin TZ=UTC \
  lantilo --headless --seed 7 --data-dir "$work/data" --script "$work/first.script" --screenshot "$work/shot.png") \
  >"$work/run.log" 2>&1 || { cat "$work/run.log" >&2; fail "the installed game"; }
[ ! -s "$work/run.log" ] || { cat "$work/run.log" >&2; fail "the installed game logged during normal play"; }
grep -q '"mahjong":"[0-9]\{100\}"' "$work/data/store.json" || fail "the installed game stored no board"
grep -q '"SceneGame' "$work/dump.json" || fail "the installed game did not reach the game screen"
file "$work/shot.png" | grep -q "PNG image data, 640 x 960" || fail "no screenshot of the installed game"
[ -z "$(ls -A "$work/home")" ] || fail "the game wrote into its home: $(ls -A "$work/home")"
# It read the installed assets, not the source tree: with the source's res/ gone it still starts.
if unshare -m true 2>/dev/null; then
  mkdir "$work/empty"
  unshare -m sh -c 'mount --bind "$1" "$2/res" && shift 2 && exec "$@"' sh "$work/empty" "$source" \
    env -i HOME="$work/home" TZ=UTC /usr/games/lantilo --headless --data-dir "$work/data" --script /dev/null \
    >"$work/hidden.log" 2>&1 || { cat "$work/hidden.log" >&2; fail "the installed game needs the source tree"; }
else
  echo "note: no mount namespace here; the check that the source tree is not used was left out" >&2
fi

purge || { cat "$work/apt.log" >&2; fail "apt-get purge"; }
trap 'rm -rf "$work" "$before"' EXIT
! dpkg-query -W -f='${Status}' lantilo 2>/dev/null | grep -q "installed" || fail "still installed after purge"
after=$(mktemp)
find /usr /etc /var/lib/systemd /var/lib/dpkg/info -xdev 2>/dev/null | sort >"$after"
left=$(comm -13 "$before" "$after" | grep -i lantilo || true)
rm -f "$after"
[ -z "$left" ] || fail "left behind after purge: $left"
while read -r f; do
  [ -z "$f" ] || [ -d "$f" ] || [ ! -e "$f" ] || fail "$f is still there after purge"
done <"$work/files"
echo "package $deb: lintian without error, installed, played, purged leaving nothing"
