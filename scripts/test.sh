#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds, then runs every test in four modes and fails when any test in any mode fails:
#   plain    every unit, in-process and end-to-end test (build/)
#   address  the same suite under AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/)
#   thread   the threaded tests under ThreadSanitizer (build-tsan/)
#   fuzz     each fuzz target for a while (build-fuzz/)
# STRIMBLE_TEST_MODES picks some of them (e.g. "plain" while working); extra arguments go to the
# plain mode's ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
modes=${STRIMBLE_TEST_MODES:-plain address thread fuzz}

failed=()
for mode in $modes; do
  echo "== test.sh: $mode ($(date +%T))"
  case "$mode" in
  plain)
    "$root/scripts/build.sh" &&
      "$root/scripts/heartbeat.sh" "test.sh: still testing" \
        ctest --test-dir "$root/build" --output-on-failure -j2 --timeout 300 "$@" ;;
  address | thread) "$root/scripts/sanitize.sh" "$mode" ;;
  fuzz) "$root/scripts/fuzz.sh" 20 ;;
  *)
    echo "test.sh: unknown mode '$mode' (plain, address, thread, fuzz)" >&2
    false ;;
  esac || failed+=("$mode")
done
echo "== test.sh: done ($(date +%T))"
if [ ${#failed[@]} -ne 0 ]; then
  echo "test.sh: failed in: ${failed[*]}" >&2
  exit 1
fi
