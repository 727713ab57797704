#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Tries the README's set-up as a newcomer would: makes a minimal Debian 12 root with debootstrap,
# installs git and ca-certificates, clones this repository's committed HEAD into it and runs the
# run command there on an X server of its own, then (with --test) the test command. Prints for
# each how long it took in all, until the window (run command), the processor time it used (on a
# busy machine the fairer figure), the load average at its end and the longest time without any
# output; each line of output gets the seconds since its command began. Not part of CI: needs root, debootstrap, Xvfb, xdotool, xev, python3 and a mirror.
# Usage: scripts/fresh-root.sh [--test] [root folder, default /tmp/strimble-fresh-root]
# MIRROR picks the Debian mirror; STRIMBLE_TEST_MODES goes on to the test command.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
with_tests=false
if [ "${1:-}" = --test ]; then
  with_tests=true
  shift
fi
dir=${1:-/tmp/strimble-fresh-root}
mirror=${MIRROR:-http://deb.debian.org/debian}
[ "$(id -u)" -eq 0 ] || { echo "fresh-root: run as root (debootstrap, chroot, mounts)" >&2; exit 1; }

mounts=()
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  local m
  for ((m = ${#mounts[@]} - 1; m >= 0; m--)); do umount -l "${mounts[m]}" 2>/dev/null || true; done
}
trap cleanup EXIT
# bind FOLDER [--rbind]: the folder seen inside the root too; with --rbind the mounts inside it as
# well (the control groups under /sys that the tests of a view under load need), as a slave, so
# that unmounting them inside never reaches the machine's own.
bind() {
  mkdir -p "$dir$1"
  mount "${2:---bind}" "$1" "$dir$1"
  [ "${2:-}" != --rbind ] || mount --make-rslave "$dir$1"
  mounts+=("$dir$1")
}

# Reads a command's output as it comes and passes it on, each line after the seconds since the
# start; at the end writes the longest silence (the start and the end count as output) into the
# file named by its argument.
silence_meter() {
  python3 -u -c '
import os, sys, time
start = last = time.monotonic()
longest = 0.0
at_line_start = True
while True:
    chunk = os.read(0, 65536)
    now = time.monotonic()
    longest = max(longest, now - last)
    last = now
    if not chunk:
        break
    for piece in chunk.splitlines(keepends=True):
        if at_line_start:
            sys.stdout.buffer.write(b"%7.1f  " % (now - start))
        sys.stdout.buffer.write(piece)
        at_line_start = piece.endswith(b"\n")
    sys.stdout.flush()
open(sys.argv[1], "w").write("%.1f" % longest)
' "$1"
}

echo "== fresh-root: debootstrap --variant=minbase bookworm into $dir (not timed)"
if [ -e "$dir" ]; then
  for m in "$dir"/proc "$dir"/sys "$dir"/dev/pts "$dir"/dev "$dir"/tmp/.X11-unix; do
    umount -l "$m" 2>/dev/null || true
  done
  rm -rf --one-file-system "$dir"
fi
# debootstrap's own packages are kept for the next try; what the commands fetch is not.
mkdir -p "$dir.debs"
debootstrap --variant=minbase --cache-dir="$dir.debs" bookworm "$dir" "$mirror" >"$dir.debootstrap.log" 2>&1 ||
  { tail -20 "$dir.debootstrap.log" >&2; exit 1; }
echo "deb $mirror bookworm main" >"$dir/etc/apt/sources.list"
cp /etc/resolv.conf "$dir/etc/resolv.conf"
bind /proc
bind /sys --rbind
bind /dev
bind /dev/pts
git clone --quiet --bare "$here" "$dir/srv/strimble.git"

# The X server runs outside; its socket folder is shared with the root.
n=$((RANDOM % 800 + 150))
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((RANDOM % 800 + 150)); done
Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >"$dir.xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -S "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
bind /tmp/.X11-unix

in_root() {
  chroot "$dir" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 DISPLAY=":$n" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    ${STRIMBLE_TEST_MODES:+STRIMBLE_TEST_MODES="$STRIMBLE_TEST_MODES"} bash -c "$1"
}

# timed NAME SCRIPT: runs the script in the root, its output shown and measured.
timed() {
  local began=$EPOCHREALTIME rc=0 before after
  echo "== fresh-root: $1"
  # In this shell, not a subshell of its own: a subshell would count only its own children.
  times >"$dir.times"
  mapfile -t before <"$dir.times"
  in_root "$2" 2>&1 | silence_meter "$dir.silence" || rc=$?
  elapsed=$(echo "$EPOCHREALTIME - $began" | bc)
  times >"$dir.times"
  mapfile -t after <"$dir.times"
  cpu=$(echo "$(seconds_of "${after[1]}") - $(seconds_of "${before[1]}")" | bc)
  read -r load _ </proc/loadavg
  silence=$(cat "$dir.silence")
  [ "$rc" -eq 0 ] || echo "fresh-root: $1 failed with $rc" >&2
  return "$rc"
}

# seconds_of "0m1.500s 0m0.250s": the sum of the two times, in seconds.
seconds_of() {
  echo "$1" | sed -E 's/([0-9]+)m([0-9.]+)s/(\1*60+\2)/g; s/ /+/' | bc
}

summary=()
timed "git" "apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q git ca-certificates && git clone /srv/strimble.git /root/strimble"
summary+=("$(printf 'git and clone: %6.1f s, %s s of processor time, load average %s at the end, longest silence %s s' "$elapsed" "$cpu" "$load" "$silence")")

# The window counts as come once it is mapped; then it is closed as a terminal would end it.
window_file=$dir.window
rm -f "$window_file"
(
  began=$EPOCHREALTIME
  # Asks again when the server tells of a change to its windows (or after a second), rather than
  # ten times a second: that asking took a third of a core from the build being measured.
  exec {events}< <(DISPLAY=":$n" exec xev -root -event substructure 2>/dev/null)
  until wid=$(DISPLAY=":$n" xdotool search --onlyvisible --name '^Strimble' 2>/dev/null | head -1) && [ -n "$wid" ]; do
    read -r -t 1 -u "$events" _ || { [ $? -gt 128 ] || sleep 1; } # a second; at the end of xev too
  done
  kill $! 2>/dev/null || true
  echo "$EPOCHREALTIME - $began" | bc >"$window_file"
  sleep 1
  DISPLAY=":$n" import -window root "$dir.window.png" 2>/dev/null || true
  kill "$(DISPLAY=":$n" xdotool getwindowpid "$wid")"
) &
watcher=$!
timed "run command" "cd /root/strimble && scripts/run.sh -exec sh -c 'ls -l /; echo done'" || true
kill "$watcher" 2>/dev/null || true
summary+=("$(printf 'run command:   %6.1f s, window after %s s, %s s of processor time, load average %s at the end, longest silence %s s' \
  "$elapsed" "$(cat "$window_file" 2>/dev/null || echo never)" "$cpu" "$load" "$silence")")

if $with_tests; then
  timed "test command" "cd /root/strimble && scripts/test.sh" || true
  summary+=("$(printf 'test command:  %6.1f s, %s s of processor time, load average %s at the end, longest silence %s s' "$elapsed" "$cpu" "$load" "$silence")")
fi
echo "== fresh-root: figures"
printf '%s\n' "${summary[@]}"
