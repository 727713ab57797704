#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# install_check.sh BUILD_DIR: `cmake --install` into a scratch prefix puts every file where
# desktops and man look for it, and the installed program runs, children included (and fails
# without a display).
set -uo pipefail
E2E_WORK=$(mktemp -d /tmp/strimble-install.XXXXXX)
E2E_CASE=install_check
E2E_ARTIFACTS=${E2E_ARTIFACTS:-$1/tests/e2e/artifacts}
mkdir -p "$E2E_ARTIFACTS"
prefix=$E2E_WORK/prefix
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
trap end_case EXIT

cmake --install "$1" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
for f in bin/strimble libexec/strimble/strimble-reaper share/man/man1/strimble.1.gz \
  share/doc/strimble/strimble.txt share/applications/strimble.desktop \
  share/icons/hicolor/scalable/apps/strimble.svg; do
  [ -s "$prefix/$f" ] || fail "$f was not installed"
done
for size in 48 64 128; do
  [ "$(identify -format %wx%h "$prefix/share/icons/hicolor/${size}x${size}/apps/strimble.png")" = "${size}x${size}" ] ||
    fail "the ${size}px icon is missing or of another size"
done
desktop=$prefix/share/applications/strimble.desktop
if ! grep -qx 'Exec=strimble %F' "$desktop" || ! grep -qx 'Icon=strimble' "$desktop"; then
  fail "the desktop entry does not name the program and its icon"
fi
if command -v man >/dev/null; then
  man -l "$prefix/share/man/man1/strimble.1.gz" 2>&1 >/dev/null | grep . && fail "the man page has errors"
fi
rc=0
out=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$prefix/bin/strimble" </dev/null 2>&1) || rc=$?
[ "$rc" -eq 1 ] || fail "the installed program did not end with 1 without a display: $rc $out"
grep -qi "cannot open display" <<<"$out" || fail "the installed program did not report: $out"

# The installed program finds its helper in the prefix it went to, not at the configured place;
# without it, the window says which program could not be started and what is missing.
STRIMBLE=$prefix/bin/strimble
start_x
start_strimble -exec echo "hi from the child"
wait_text "--ChildProcess returned 0"
text_has "hi from the child" || fail "the installed program's child did not run: $(read_text)"
key_to F3
expect_exit_zero "$SPID"
helper=$prefix/libexec/strimble/strimble-reaper
rm "$helper"
start_strimble -exec echo "hi from the child"
wait_text "Execution error 2: echo (not started: its helper $helper is missing)"
key_to F3
expect_exit_zero "$SPID"
echo "installed layout complete"
