#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, then configures and builds into build/: every target, or with
# --program only the program and its helper (all that scripts/run.sh needs).
# Usage: scripts/build.sh [--program]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" = --program ]; then
  "$root/scripts/install-deps.sh" --run
  # A build folder configured before keeps its tests and benchmarks; a first one goes without,
  # as their packages may be missing (scripts/build.sh without --program turns them on).
  extra=()
  [ -f "$root/build/CMakeCache.txt" ] || extra=(-DBUILD_TESTING=OFF -DSTRIMBLE_BENCH=OFF)
  targets=(strimble strimble-reaper)
else
  "$root/scripts/install-deps.sh"
  extra=(-DBUILD_TESTING=ON -DSTRIMBLE_BENCH=ON)
  targets=()
fi
# CMake's checks show as they go: a first configuration takes a while.
echo "build: configuring build/" >&2
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  "${extra[@]}"
echo "build: building ${targets[*]:-every target}" >&2
# Ninja shows a step once it is done, and a few files compiled as one take a while: say so after
# five seconds without a line, rather than leave the terminal silent.
still_building() {
  local line
  while true; do
    if IFS= read -r -t 5 line; then
      printf '%s\n' "$line"
    elif [ $? -gt 128 ]; then
      printf '%s' "$line" # what a line had brought when the time ran out; its rest follows
      echo "build: still compiling" >&2
    else
      break
    fi
  done
}
ninja -C "$root/build" -j"$(nproc)" "${targets[@]}" | still_building
