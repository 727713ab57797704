#!/usr/bin/env bash
# Builds, then runs every test (unit, in-process and end-to-end); fails when any test fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/build.sh"
ctest --test-dir "$root/build" --output-on-failure -j2 --timeout 300 "$@"
