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
"$root/scripts/heartbeat.sh" "build: still compiling" ninja -C "$root/build" -j"$(nproc)" "${targets[@]}"
