#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders the desktop icons packaging/icons/strimble-{48,64,128}.png from strimble.svg after
# the picture changed; the PNGs are kept in the tree. Needs rsvg-convert (librsvg2-bin).
set -euo pipefail
icons=$(cd "$(dirname "$0")/../packaging/icons" && pwd)
for size in 48 64 128; do
  rsvg-convert -w "$size" -h "$size" "$icons/strimble.svg" -o "$icons/strimble-$size.png"
done
