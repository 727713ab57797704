#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what building and running need, builds the program and its helper, then starts
# Strimble on the current display with the given arguments, e.g.
#   scripts/run.sh -exec sh -c 'ls -l /; echo done'
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/build.sh" --program >&2
exec "$root/build/bin/strimble" "$@"
