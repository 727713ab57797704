# SPDX-License-Identifier: MIT
# Shared helpers of the end-to-end cases: an X server with a window manager of our own, the
# real binary driven by real key events, what the window shows read back through the clipboard.
# Sourced by run_case.sh; every helper reports through fail, which ends the case.

E2E_SCREEN_W=1024
E2E_SCREEN_H=768
E2E_PIDS=()
E2E_CGROUPS=() # made by a case; removed, innermost first, once its processes are gone

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

note() {
  echo "-- $*" >&2
}

# wait_until SECONDS COMMAND...: polls COMMAND every 50 ms; false when it never succeeded.
wait_until() {
  local limit=$1
  shift
  local deadline=$((SECONDS + limit))
  while ! "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.05
  done
}

# Background processes of the case, ended (children first) when the case ends.
track() {
  E2E_PIDS+=("$@")
}

# The case's own X server and window manager, started once: a failure to start is a fault to see,
# not something to try again.
#
# The number: one that no server holds, by its lock file, its socket file or its abstract socket
# (a server in another mount namespace, a container's, holds the abstract one without a file
# here), picked at random above those a desktop uses. Cases pick one at a time under a lock of
# the suite's own, held until their server has taken its number, so that two never pick the
# same. Not -displayfd: that binds the sockets of each number it tries before taking its lock
# file, and so unlinks a running server's socket file.
#
# Ready: the server tells its parent with SIGUSR1 once it accepts connections (it does when it
# inherits the signal ignored), so no client need probe it. A probe was a fault: the server
# resets when its last client leaves, and a client accepted in that moment, as the window
# manager started right after the probe was, has its connection closed by the reset ("Failed to
# open the display"). -noreset keeps the server as it is while the case's clients come and go.
start_x() {
  local lock n
  E2E_X_READY=
  trap 'E2E_X_READY=1' USR1
  : >>/tmp/.strimble-e2e-displays.lock 2>/dev/null
  exec {lock}</tmp/.strimble-e2e-displays.lock || fail "cannot open /tmp/.strimble-e2e-displays.lock"
  flock "$lock"
  n=$((RANDOM % 900 + 100))
  while display_taken "$n"; do
    n=$((RANDOM % 900 + 100))
  done
  (
    trap '' USR1
    exec Xvfb ":$n" -screen 0 "${E2E_SCREEN_W}x${E2E_SCREEN_H}x24" -nolisten tcp -noreset \
      >"$E2E_WORK/xvfb.log" 2>&1 {lock}<&-
  ) &
  E2E_XVFB=$!
  E2E_X_NUMBER=$n
  await_start "$E2E_XVFB" "the X server on :$n" "$E2E_WORK/xvfb.log" x_ready
  exec {lock}<&-
  DISPLAY=":$n"
  export DISPLAY
  openbox --sm-disable >"$E2E_WORK/openbox.log" 2>&1 &
  E2E_WM=$!
  await_start "$E2E_WM" "the window manager on $DISPLAY" "$E2E_WORK/openbox.log" wm_ready
}

# Bash now and then fails to run the signal's trap ("unexpected EOF while looking for matching
# `)'"), and the signal is lost: a server that has bound its socket is then asked directly,
# which -noreset makes safe.
x_ready() {
  [ -n "$E2E_X_READY" ] ||
    { [ -e "/tmp/.X11-unix/X$E2E_X_NUMBER" ] && xdpyinfo -display ":$E2E_X_NUMBER" >/dev/null 2>&1; }
}

# await_start PID NAME LOG COMMAND...: polls COMMAND until it succeeds; fails the case with the
# log when the process ends first or 20 s pass.
await_start() {
  local pid=$1 name=$2 log=$3 deadline=$((SECONDS + 20))
  shift 3
  until "$@"; do
    running "$pid" || fail "$name ended at its start: $(cat "$log")"
    [ "$SECONDS" -lt "$deadline" ] || fail "$name did not start in 20 s: $(cat "$log")"
    sleep 0.05
  done
}

# display_taken N: a server holds display N, or did and left its lock file or socket behind.
display_taken() {
  [ -e "/tmp/.X$1-lock" ] || [ -e "/tmp/.X11-unix/X$1" ] || grep -q "@/tmp/.X11-unix/X$1\$" /proc/net/unix
}

wm_ready() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
    xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_FRAME_EXTENTS
}

stop_x() {
  [ -n "${E2E_WM:-}" ] && kill "$E2E_WM" 2>/dev/null
  [ -n "${E2E_XVFB:-}" ] && kill "$E2E_XVFB" 2>/dev/null
  wait 2>/dev/null
  E2E_WM=
  E2E_XVFB=
}

# start_strimble ARGS...: starts the binary, sets SPID and WID (its visible main window).
start_strimble() {
  next_log
  "$STRIMBLE" "$@" </dev/null >"$SLOG" 2>&1 &
  launched "$@"
}

# start_strimble_piped 'PRODUCER' ARGS...: the same, with standard input piped from PRODUCER.
# Not a pipeline: under pipefail, waiting for one would report a producer that the closed
# pipe ended rather than Strimble's own exit code.
start_strimble_piped() {
  local producer=$1
  shift
  next_log
  "$STRIMBLE" "$@" < <(bash -c "$producer") >"$SLOG" 2>&1 &
  launched "$@"
}

next_log() {
  E2E_RUNS=$((${E2E_RUNS:-0} + 1))
  SLOG="$E2E_WORK/strimble.$E2E_RUNS.log"
}

launched() {
  SPID=$!
  track "$SPID"
  WID=$(find_window "$SPID") || fail "no window of strimble $* (log: $(cat "$SLOG"))
$(process_report "$SPID")"
}

# process_report PID: the process's state, its windows and where its threads are, for a failure
# that would otherwise say only that something did not happen.
process_report() {
  local pid=$1 w
  echo "process $pid: $(awk '{print "state", $3}' "/proc/$pid/stat" 2>/dev/null || echo gone)"
  for w in $(xdotool search --all --pid "$pid" 2>/dev/null); do
    echo "window $w '$(xdotool getwindowname "$w" 2>/dev/null)'" \
      "$(xwininfo -id "$w" 2>/dev/null | grep -o 'Map State: .*')" \
      "$(xprop -id "$w" _NET_FRAME_EXTENTS 2>/dev/null)"
  done
  if command -v gdb >/dev/null && running "$pid"; then
    timeout 60 gdb -p "$pid" -batch -ex "thread apply all bt 12" 2>/dev/null | grep -E '^(Thread|#)'
  fi
}

# find_window PID: the visible top-level window of PID whose title begins with "Strimble".
find_window() {
  local pid=$1 deadline=$((SECONDS + 30)) w
  while [ "$SECONDS" -lt "$deadline" ]; do
    w=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Strimble' 2>/dev/null | head -n1)
    if [ -n "$w" ] && xprop -id "$w" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; then
      echo "$w"
      return 0
    fi
    running "$pid" || return 1
    sleep 0.05
  done
  return 1
}

# running PID: the process exists and is not a zombie.
running() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

not_running() {
  ! running "$1"
}

# follower_has_read PID FILE: a descriptor of the process on FILE stands at its end (its
# position in /proc/PID/fdinfo): a -tail follower has read, or skipped, all it holds.
follower_has_read() {
  local fd size
  size=$(stat -c %s "$2") || return 1
  for fd in /proc/"$1"/fd/*; do
    [ "$fd" -ef "$2" ] || continue
    [ "$(awk '$1 == "pos:" { print $2 }' "/proc/$1/fdinfo/${fd##*/}" 2>/dev/null)" = "$size" ] && return 0
  done
  return 1
}

# wait_exit PID [SECONDS]: waits for the process to end; its exit code lands in EXIT_RC.
wait_exit() {
  local pid=$1 limit=${2:-20}
  wait_until "$limit" not_running "$pid" || fail "process $pid still runs after ${limit}s"
  EXIT_RC=0
  wait "$pid" || EXIT_RC=$?
}

expect_exit_zero() {
  wait_exit "$1" "${2:-20}"
  [ "$EXIT_RC" -eq 0 ] || fail "exit code $EXIT_RC, expected 0"
}

active_window() {
  xdotool getactivewindow 2>/dev/null
}

is_active() {
  [ "$(active_window)" = "$1" ]
}

# The program may still be settling its own focus (the search dialog takes it back after a
# search): a request that such a late change overtook is made again until the window has it.
# Should the window manager keep passing over the requests, a click on the window's title bar
# does what a user would; a window that even that leaves inactive names what is active instead.
activate() {
  local w=${1:-$WID} start=$SECONDS active
  until is_active "$w"; do
    if [ $((SECONDS - start)) -ge 10 ]; then
      active=$(active_window)
      fail "window $w cannot be activated; active: ${active:-none} '$(xdotool getwindowname "$active" 2>/dev/null)'
$(process_report "$SPID")"
    fi
    if [ $((SECONDS - start)) -ge 4 ]; then
      geometry "$w"
      xdotool mousemove "$((GX + GW / 2))" "$((GY - FT / 2))" click 1
    else
      xdotool windowactivate "$w" >/dev/null 2>&1
    fi
    wait_until 1 is_active "$w" && return 0
  done
}

# key KEYS...: real key events (XTEST) to the active window.
key() {
  xdotool key --clearmodifiers --delay 30 "$@"
}

# key_to KEYS...: activates Strimble's window first.
key_to() {
  activate "$WID"
  key "$@"
}

type_text() {
  xdotool type --clearmodifiers --delay 20 "$1"
}

clipboard() {
  timeout 30 xclip -o -selection clipboard 2>/dev/null
}

clipboard_changed() {
  [ "$(clipboard)" != "$E2E_SENTINEL" ]
}

# Puts a fresh marker on the clipboard, so that a copy that never happens is noticed. xclip
# stays behind to serve it: it must not keep the caller's output open.
clipboard_sentinel() {
  E2E_SENTINEL="e2e-sentinel-$RANDOM$RANDOM"
  printf '%s' "$E2E_SENTINEL" | xclip -i -selection clipboard >/dev/null 2>&1
}

# read_text: everything the view shows, selected with Ctrl+A and copied with Ctrl+Insert.
# A view with nothing to copy leaves the clipboard as it was and reads as empty.
read_text() {
  clipboard_sentinel
  key_to ctrl+a ctrl+Insert
  if wait_until "${READ_WAIT:-3}" clipboard_changed; then
    clipboard
  fi
}

# text_has TEXT: the view's text contains TEXT (read once).
text_has() {
  read_text | grep -qF -- "$1"
}

# wait_text TEXT [SECONDS]: polls until the view shows TEXT.
wait_text() {
  wait_until "${2:-20}" text_has "$1" ||
    fail "the view never showed '$1'; it shows: $(read_text | head -c 600)"
}

# Visible windows of a process, popup menus and dialogs included.
visible_windows() {
  xdotool search --all --onlyvisible --pid "$1" 2>/dev/null
}

window_count() {
  visible_windows "$1" | wc -l
}

count_is_above() {
  [ "$(window_count "$1")" -gt "$2" ]
}

count_is() {
  [ "$(window_count "$1")" -eq "$2" ]
}

# open_menu: Alt+O opens the Options menu, a popup window of its own; false when no popup shows
# up within MENU_WAIT seconds (10; a missing menu is given a few).
open_menu() {
  local before
  before=$(window_count "$SPID")
  key_to alt+o
  wait_until "${MENU_WAIT:-10}" count_is_above "$SPID" "$before"
}

# menu_pick KEY: opens the Options menu and picks the item by its mnemonic.
menu_pick() {
  local before
  before=$(window_count "$SPID")
  open_menu || fail "Alt+O opened no Options menu"
  key "$1"
  wait_until 10 count_is "$SPID" "$before" || fail "the menu stayed open after '$1'"
}

# geometry WID: sets GX GY GW GH (client area, absolute) and FL FR FT FB (frame extents).
# shellcheck disable=SC2034 # the cases read them
geometry() {
  local info ext
  info=$(xwininfo -id "$1") || fail "xwininfo failed for $1"
  GX=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  GY=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  GW=$(sed -n 's/^ *Width: *//p' <<<"$info")
  GH=$(sed -n 's/^ *Height: *//p' <<<"$info")
  ext=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
  IFS=, read -r FL FR FT FB <<<"${ext:-0,0,0,0}"
}

# near A B [TOLERANCE]: two pixel values agree within a few pixels.
near() {
  local d=$(($1 - $2))
  [ "${d#-}" -le "${3:-3}" ]
}

# window_image WID FILE: the window's pixels as PNG.
window_image() {
  import -window "$1" "$2" 2>/dev/null || fail "cannot capture window $1"
}

# settled WID: two pictures of the window taken a moment apart are the same.
settled() {
  window_image "$1" "$E2E_WORK/settle.1.png"
  sleep 0.3
  window_image "$1" "$E2E_WORK/settle.2.png"
  [ "$(compare -metric AE "$E2E_WORK/settle.1.png" "$E2E_WORK/settle.2.png" null: 2>&1)" = 0 ]
}

# Standard deviation of a region of an image (0 for a single colour).
region_spread() {
  identify -format '%[fx:standard_deviation]' "$1[$2]"
}

# Mean brightness of an image, 0 (black) to 1 (white).
image_mean() {
  identify -format '%[fx:mean]' "$1"
}

# Process ids in the tree below PID (PID excluded), from /proc.
descendants() {
  local pid=$1 child
  # shellcheck disable=SC2013 # the files hold process ids separated by blanks
  for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do
    echo "$child"
    descendants "$child"
  done
}

# Processes whose environment holds STRIMBLE_E2E_MARK=MARK, which every descendant inherits
# (setsid'd ones too); zombies have no environment and count as gone.
marked() {
  grep -lsa -- "STRIMBLE_E2E_MARK=$1" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3
}

none_marked() {
  [ -z "$(marked "$1")" ]
}

# check_runs FILE TAG...: the numbered lines ("TAG NUMBER") of every tag form one unbroken run
# upwards from 1 (with a trailing "+": from wherever it starts; "P*": any tag beginning with P,
# from wherever it starts); prints each tag's run and what is wrong.
check_runs() {
  local file=$1
  shift
  awk -v specs="$*" '
    BEGIN { n = split(specs, s, " "); for (i = 1; i <= n; i++) { t = s[i]; open = sub(/\+$/, "", t); want[t] = 1; loose[t] = open } }
    /^[A-Z][A-Za-z0-9]* [0-9]+$/ {
      t = $1; v = $2 + 0
      if (!(t in want)) { for (p in want) if (p ~ /\*$/ && index(t, substr(p, 1, length(p) - 1)) == 1) { loose[t] = 1; want[t] = 1 } }
      if (!(t in want)) { print "unknown line: " $0; bad = 1; next }
      if (!(t in last)) { first[t] = v; if (!loose[t] && v != 1) { print t " starts at " v; bad = 1 } }
      else if (v != last[t] + 1) { print t ": " v " after " last[t]; bad = 1 }
      last[t] = v; count[t]++
    }
    END { for (t in want) if (t !~ /\*$/) printf "%s %d..%d (%d lines)\n", t, first[t], last[t], count[t]; exit bad }
  ' "$file"
}

# read_all FILE: the view's whole text into FILE; a large text takes a while to copy.
read_all() {
  READ_WAIT=90 read_text >"$1"
}

end_case() {
  local rc=$?
  trap - EXIT
  if [ "$rc" -ne 0 ] && [ -n "${DISPLAY:-}" ] && [ -n "${E2E_XVFB:-}" ]; then
    import -window root "$E2E_ARTIFACTS/$E2E_CASE.png" 2>/dev/null &&
      echo "screenshot: $E2E_ARTIFACTS/$E2E_CASE.png" >&2
  fi
  local pid
  for pid in "${E2E_PIDS[@]}"; do
    descendants "$pid" | xargs -r kill -9 2>/dev/null
    kill -9 "$pid" 2>/dev/null
  done
  stop_x
  local g
  for ((g = ${#E2E_CGROUPS[@]} - 1; g >= 0; g--)); do
    wait_until 10 rmdir "${E2E_CGROUPS[g]}" 2>/dev/null || echo "left behind: ${E2E_CGROUPS[g]}" >&2
  done
  if [ "$rc" -ne 0 ]; then
    local f
    for f in "$E2E_WORK"/strimble.*.log; do
      [ -s "$f" ] && { echo "== $f"; tail -n 20 "$f"; } >&2
    done
    rm -rf "$E2E_ARTIFACTS/$E2E_CASE.work"
    cp -r "$E2E_WORK" "$E2E_ARTIFACTS/$E2E_CASE.work" 2>/dev/null
  fi
  rm -rf "$E2E_WORK"
  exit "$rc"
}
