#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds and runs the tests under the sanitizers, in build directories of their own:
#   scripts/sanitize.sh address   AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer
#                                 over the whole suite (unit, in-process, fuzz replays and the
#                                 end-to-end cases, which drive the sanitized binary under Xvfb);
#                                 into build-asan/.
#   scripts/sanitize.sh thread    ThreadSanitizer over the programs whose tests run threads and
#                                 processes: test_window (main and worker queues, cross-thread
#                                 posts and sends), test_system (threads, handles, process trees),
#                                 test_sources (listener, standard-input reader, runner and
#                                 restarts, posting under a full queue) and test_startup (-tail,
#                                 -stdin and -exec starting their readers and the child); into
#                                 build-tsan/. The rest is single-threaded widget code, which
#                                 ThreadSanitizer has nothing to say about.
# Extra arguments go to ctest (e.g. -R Listener).
#
# Every sanitized process, the process-tree helper whose standard error is /dev/null and the
# program killed at the end of an end-to-end case included, writes its AddressSanitizer,
# LeakSanitizer or ThreadSanitizer report into a file of the build's sanitizer-reports/ folder:
# the report fails the test whose process exits with the sanitizer's code, and any report at
# all fails this script, which prints them. The program ends with _exit, so its platform layer
# runs the leak check itself in a sanitized build. GCC's UndefinedBehaviorSanitizer writes to
# standard error whatever log_path says; every finding of it ends the process with code 1
# (-fno-sanitize-recover), which fails the test.
#
# Suppressions (tests/sanitizers/) name third-party libraries only, never our own code. Qt is
# not built with ThreadSanitizer, so the locks inside it are invisible: where our data crosses
# threads through Qt (a sent message's event), platform/ tells ThreadSanitizer of the hand-over;
# a race that Qt reports within its own code would go into tsan.supp as called_from_lib for the
# Qt library, and none has needed it so far.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-}
case "$mode" in
address) build=$root/build-asan ;;
thread) build=$root/build-tsan ;;
*)
  echo "usage: $0 address|thread [ctest arguments]" >&2
  exit 2
  ;;
esac
shift
supp=$root/tests/sanitizers
reports=$build/sanitizer-reports

"$root/scripts/install-deps.sh"
heartbeat() { "$root/scripts/heartbeat.sh" "sanitize.sh: still $1 ($mode)" "${@:2}"; }
heartbeat configuring cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DSTRIMBLE_SANITIZE="$mode" >/dev/null

# ThreadSanitizer of GCC 12 cannot place its shadow memory under the wider address-space
# randomisation of newer kernels; without randomisation it can.
runner=()
if [ "$mode" = thread ] && [ "$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 28)" -gt 28 ]; then
  runner=(setarch "$(uname -m)" -R)
fi
rm -rf "$reports"
mkdir -p "$reports"
common="halt_on_error=1:log_path=$reports/report:log_exe_name=1"
if [ "$mode" = address ]; then
  export ASAN_OPTIONS="$common:detect_leaks=1:abort_on_error=0:check_initialization_order=1"
  export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  heartbeat compiling ninja -C "$build" -j2
  # The package is built and checked by a packager's build of its own, and the sources' style
  # and the man page are the same in every mode: the plain mode checks them.
  selection=(-E '^(package|style|docs)\.')
else
  programs=(test_window test_system test_sources test_startup)
  export TSAN_OPTIONS="$common:suppressions=$supp/tsan.supp:second_deadlock_stack=1"
  heartbeat compiling ninja -C "$build" -j2 strimble-reaper "${programs[@]}"
  # Every test of those programs, by their suites' names (Suite. or Prefix/Suite.).
  suites=$(for p in "${programs[@]}"; do "${runner[@]}" "$build/bin/$p" --gtest_list_tests; done |
    sed -n 's/^\([A-Za-z0-9_/]*\)\.\( .*\)\?$/\1/p' | sort -u | paste -sd'|')
  selection=(-R "^($suites)\\.")
fi
status=0
heartbeat testing "${runner[@]}" ctest --test-dir "$build" --output-on-failure -j2 --timeout 300 "${selection[@]}" "$@" ||
  status=$?

if compgen -G "$reports/*" >/dev/null; then
  for f in "$reports"/*; do
    echo "== $f" >&2
    cat "$f" >&2
  done
  echo "sanitize.sh: sanitizer reports above ($mode)" >&2
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
