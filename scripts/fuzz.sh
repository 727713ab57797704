#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# into build-fuzz/ and runs each for a while on a scratch copy of its seed corpus and its
# regression cases. Fails on the first target that crashes, leaks or hangs, naming the input.
# Usage: scripts/fuzz.sh [seconds per target, default 20] [target ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
shift || true
build="$root/build-fuzz"
fuzz="$root/tests/fuzz"

"$root/scripts/install-deps.sh"
heartbeat() { "$root/scripts/heartbeat.sh" "fuzz: still $1" "${@:2}"; }
heartbeat configuring cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DCMAKE_CXX_COMPILER=clang++ -DSTRIMBLE_FUZZ=ON -DSTRIMBLE_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
  >/dev/null
heartbeat compiling ninja -C "$build" -j2 strimble-fuzz-targets

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in "$fuzz"/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/strimble-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1"

for target in "${targets[@]}"; do
  corpus="$scratch/$target"
  artifacts="$scratch/artifacts/$target"
  mkdir -p "$corpus" "$artifacts"
  cp -r "$fuzz/corpus/$target/." "$corpus/"
  extra=()
  [ -d "$fuzz/regressions/$target" ] && extra+=("$fuzz/regressions/$target")
  echo "fuzz: $target for ${seconds}s"
  # The fuzzer's own output goes to its log, the heartbeat's to the terminal.
  # shellcheck disable=SC2016 # expanded by the inner shell
  if ! heartbeat "fuzzing $target" sh -c 'log=$1; shift; exec "$@" >"$log" 2>&1' sh "$scratch/$target.log" \
      "$build/bin/fuzz_$target" "$corpus" "${extra[@]}" -max_total_time="$seconds" -timeout=20 \
      -artifact_prefix="$artifacts/" -print_final_stats=1; then
    tail -n 60 "$scratch/$target.log" >&2
    kept="$root/build-fuzz/artifacts/$target"
    mkdir -p "$kept"
    cp "$artifacts"/* "$kept/" 2>/dev/null || true
    echo "fuzz: $target failed; the input that broke it:" >&2
    ls -1 "$kept"/* >&2 || true
    echo "fuzz: fix the fault, then copy the input into tests/fuzz/regressions/$target/ so that the normal tests replay it" >&2
    exit 1
  fi
  grep -E "^stat::number_of_executed_units|^Done" "$scratch/$target.log" | tr '\n' ' ' || true
  echo
done
echo "fuzz: ${#targets[@]} targets ran ${seconds}s each without a fault"
