#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every benchmark: installs the peers it compares against, builds, starts an X server and a
# window manager of its own on a free display, runs the side-by-side harness and the text-model
# benchmark, prints the targets (ratios taken within each round, their median and spread) and the
# table, and puts them into docs/PERFORMANCE.md. About half an hour; it takes the whole machine.
#   scripts/bench.sh            BUILD_DIR=... RUNS=5 PEER_TIMEOUT=40 SCALE=1 to change the defaults
#                               (SCALE=0 leaves out the 1 GB file)
#   STARTUP_ONLY=1 scripts/bench.sh   only the start-up row, RUNS=20 rounds by default; prints its
#                               medians and leaves docs/PERFORMANCE.md alone (about a minute)
#   ACCESSIBILITY_ONLY=1 scripts/bench.sh   only the million short lines with the accessibility bus
#                               on and off, RUNS=5 rounds; prints the ratio of each round and their
#                               median and leaves docs/PERFORMANCE.md alone (about a minute)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
startupOnly=${STARTUP_ONLY:-0}
accessibilityOnly=${ACCESSIBILITY_ONLY:-0}
if [ "$startupOnly" = 1 ]; then runs=${RUNS:-20}; else runs=${RUNS:-5}; fi
peerTimeout=${PEER_TIMEOUT:-40}
scale=${SCALE:-1}

"$root/scripts/install-deps.sh"
peers=(rxvt-unicode alacritty xfce4-terminal kitty xterm zenity yad)
[ "$accessibilityOnly" = 1 ] && peers=()
missing=()
for p in "${peers[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
if [ "$startupOnly" = 1 ] || [ "$accessibilityOnly" = 1 ]; then
  ninja -C "$build" -j2 strimble strimble-reaper >/dev/null
else
  ninja -C "$build" -j2 strimble strimble-reaper bench_text_model >/dev/null
fi

work=$(mktemp -d /tmp/strimble-bench.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

echo "side by side on $DISPLAY, $runs rounds" >&2
flags=()
[ "$scale" = 1 ] && flags=(--scale)
[ "$startupOnly" = 1 ] && flags=(--only-startup)
[ "$accessibilityOnly" = 1 ] && flags=(--only-accessibility)
python3 "$root/bench/sideBySide.py" --strimble "$build/bin/strimble" --runs "$runs" \
  --timeout "$peerTimeout" "${flags[@]}" --json "$work/figures.json" &
pids+=($!)
wait "${pids[-1]}"

if [ "$startupOnly" = 1 ]; then
  python3 -c 'import json, sys
raw = json.load(open(sys.argv[1]))
print("start-up, exec to window mapped, median of %d (ms); load average %.1f and %.1f" % (raw["runs"], *raw["load"]))
for measure, value in raw["figures"].items():
    print("  %-22s %s" % (measure.replace(" start-up ms", ""), "none" if value is None else "%.0f" % value))' "$work/figures.json"
  exit 0
fi

if [ "$accessibilityOnly" = 1 ]; then
  python3 -c 'import json, statistics, sys
raw = json.load(open(sys.argv[1]))
off = raw["samples"]["exec 1M short lines to end report, accessibility off"]
on = raw["samples"]["exec 1M short lines to end report, accessibility on"]
heard = raw["samples"]["accessibility events heard by the listener"]
ratios = [b / a for a, b in zip(off, on) if a and b]
print("1M short lines, -exec, start to the end report painted (s); load average %.1f and %.1f" % tuple(raw["load"]))
for a, b, n in zip(off, on, heard):
    print("  off %s  on %s  ratio %s  events heard %d" % (a and "%.2f" % a, b and "%.2f" % b,
                                                        a and b and "%.2f" % (b / a), n))
print("median ratio, on over off: %s (target <= 1.5)" % ("%.2f" % statistics.median(ratios) if ratios else "none"))' \
    "$work/figures.json"
  exit 0
fi

echo "text model" >&2
"$build/bin/bench_text_model" >"$work/textModel.txt"
[ "$scale" = 1 ] && "$build/bin/bench_text_model" scale | tail -n +2 >>"$work/textModel.txt"

python3 "$root/bench/table.py" --json "$work/figures.json" --text-model "$work/textModel.txt" \
  --doc "$root/docs/PERFORMANCE.md"
