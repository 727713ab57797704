#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds, then starts Strimble on the current display with the given arguments, e.g.
#   scripts/run.sh -exec sh -c 'ls -l /; echo done'
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/build.sh" >&2
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display in this session (DISPLAY is not set); Strimble needs a desktop" >&2
fi
exec "$root/build/bin/strimble" "$@"
