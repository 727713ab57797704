#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# deb_check.sh SOURCE_DIR PACKAGE_BUILD_DIR [COMPILER_LAUNCHER]: builds the program as a
# packager does (prefix /usr, no tests), makes the Debian package with cpack and checks what it
# holds, its dependencies, lintian, the AppStream metainfo and the desktop entry.
set -uo pipefail
src=$1 build=$2 launcher=${3:-}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DBUILD_TESTING=OFF -DSTRIMBLE_BENCH=OFF ${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher} >/dev/null ||
  fail "configure failed"
ninja -C "$build" >"$build/ninja.log" 2>&1 || fail "build failed: $(tail -n 20 "$build/ninja.log")"
rm -f "$build"/strimble_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || fail "cpack failed: $(cat "$build/cpack.log")"
deb=$(ls "$build"/strimble_*.deb 2>/dev/null) || fail "no .deb made"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
for f in /usr/bin/strimble /usr/libexec/strimble/strimble-reaper /usr/share/man/man1/strimble.1.gz \
  /usr/share/doc/strimble/strimble.txt /usr/share/doc/strimble/copyright \
  /usr/share/doc/strimble/changelog.Debian.gz /usr/share/applications/strimble.desktop \
  /usr/share/metainfo/org.strimble.Strimble.metainfo.xml \
  /usr/share/icons/hicolor/48x48/apps/strimble.png /usr/share/icons/hicolor/64x64/apps/strimble.png \
  /usr/share/icons/hicolor/128x128/apps/strimble.png /usr/share/icons/hicolor/scalable/apps/strimble.svg; do
  grep -qx "$f" <<<"$contents" || fail "$f is not in the package: $contents"
done
grep -E "^/usr/(local|include|lib/cmake)|test_|bench_|fuzz_" <<<"$contents" && fail "files that do not belong"

depends=$(dpkg-deb -f "$deb" Depends)
for d in libc6 libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins; do
  grep -q "\b$d\b" <<<"$depends" || fail "Depends lacks $d: $depends"
done

root=$(mktemp -d /tmp/strimble-deb.XXXXXX)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
{ file "$root/usr/bin/strimble" | grep -q "stripped" && ! file "$root/usr/bin/strimble" | grep -q "not stripped"; } ||
  fail "the binary is not stripped"
for size in 48 64 128; do
  [ "$(identify -format %wx%h "$root/usr/share/icons/hicolor/${size}x${size}/apps/strimble.png")" = "${size}x${size}" ] ||
    fail "the ${size}px icon has another size"
done
{ grep -qx 'Exec=strimble %F' "$root/usr/share/applications/strimble.desktop" &&
  grep -q '^MimeType=.*text/plain;.*text/x-log;' "$root/usr/share/applications/strimble.desktop"; } ||
  fail "the desktop entry does not open text and log files"
desktop-file-validate "$root/usr/share/applications/strimble.desktop" || fail "desktop entry invalid"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.strimble.Strimble.metainfo.xml" ||
  fail "AppStream metainfo invalid"

lintian --fail-on error --no-tag-display-limit "$deb" >"$build/lintian.log" 2>&1 ||
  fail "lintian: $(cat "$build/lintian.log")"
cat "$build/lintian.log"
echo "package $(basename "$deb") complete"
