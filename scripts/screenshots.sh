#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Takes the README's pictures of the real window in an X server of its own:
# docs/screenshot.png (a child's output), docs/options-menu.png (the Options menu open) and
# docs/filter.png (a build log filtered to its errors, with a highlight rule).
# Needs a build (scripts/build.sh).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

STRIMBLE=${STRIMBLE:-$root/build/bin/strimble}
E2E_CASE=screenshots
E2E_ARTIFACTS=${TMPDIR:-/tmp}
E2E_WORK=$(mktemp -d /tmp/strimble-shots.XXXXXX)
mkdir -p "$E2E_ARTIFACTS"
# shellcheck source=../tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
trap end_case EXIT
[ -x "$STRIMBLE" ] || fail "no binary at $STRIMBLE: run scripts/build.sh first"
start_x

# frame_shot FILE: the window with its decorations, and any popup of it, cut from the screen.
frame_shot() {
  geometry "$WID"
  local w=$((GW + FL + FR)) h=$((GH + FT + FB)) x=$((GX - FL)) y=$((GY - FT))
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$1" || fail "cannot capture $1"
}

# shellcheck disable=SC2016
start_strimble -geometry 760x420+40-40 -exec sh -c \
  'for i in $(seq 1 12); do echo "step $i of 12: compiling part$i.c"; done
   echo "part7.c:12: warning: unused variable" >&2; echo done; sleep 0.5'
wait_text "--ChildProcess returned 0"
# reading the text selected all of it; the cursor goes back to the top of the output
key ctrl+Home
sleep 0.5
frame_shot "$root/docs/screenshot.png"
open_menu || fail "Alt+O opened no Options menu"
sleep 0.3
frame_shot "$root/docs/options-menu.png"
key Escape
key F3
wait_exit "$SPID" 10

# shellcheck disable=SC2016
start_strimble -geometry 760x420+40-40 -highlight 'error=red' -highlight 'warning=yellow' -exec sh -c \
  'for i in $(seq 1 40); do echo "[$i/40] Building CXX object src/part$i.cpp.o";
     [ $((i % 7)) = 3 ] && echo "src/part$i.cpp:$((i * 3)):7: error: expected ; before }";
     [ $((i % 9)) = 4 ] && echo "src/part$i.cpp:$i:1: warning: unused variable x"; done; sleep 2'
wait_text "[40/40]"
key ctrl+End # reading the text selected all of it
key ctrl+shift+f
type_text "error|warning"
key alt+r
sleep 0.5
frame_shot "$root/docs/filter.png"
echo "wrote docs/screenshot.png, docs/options-menu.png and docs/filter.png"
