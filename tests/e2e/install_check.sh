#!/usr/bin/env bash
# install_check.sh BUILD_DIR: `cmake --install` into a scratch prefix puts every file where
# desktops and man look for it, and the installed program runs.
set -uo pipefail
prefix=$(mktemp -d /tmp/strimble-install.XXXXXX)
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$1" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
for f in bin/strimble libexec/strimble/strimble-reaper share/man/man1/strimble.1 \
  share/doc/strimble/strimble.txt share/applications/strimble.desktop \
  share/icons/hicolor/32x32/apps/strimble.png; do
  [ -s "$prefix/$f" ] || fail "$f was not installed"
done
[ "$(identify -format %wx%h "$prefix/share/icons/hicolor/32x32/apps/strimble.png")" = 32x32 ] ||
  fail "the icon is not 32x32"
desktop=$prefix/share/applications/strimble.desktop
if ! grep -qx 'Exec=strimble %F' "$desktop" || ! grep -qx 'Icon=strimble' "$desktop"; then
  fail "the desktop entry does not name the program and its icon"
fi
if command -v man >/dev/null; then
  man -l "$prefix/share/man/man1/strimble.1" 2>&1 >/dev/null | grep . && fail "the man page has errors"
fi
rc=0
out=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$prefix/bin/strimble" </dev/null 2>&1) || rc=$?
[ "$rc" -eq 1 ] || fail "the installed program did not end with 1 without a display: $rc $out"
grep -qi "cannot open display" <<<"$out" || fail "the installed program did not report: $out"
echo "installed layout complete"
