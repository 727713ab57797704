#!/bin/bash
# SPDX-License-Identifier: MIT
# The layers meet only through platform/include/ and each platform library's include/ folder.
# A header inside platform/ named by its path from the root would step around the include
# directories that the build gives each library, so nothing may name one that way.
set -euo pipefail
cd "$(dirname "$0")/.."
if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"platform/' \
    startup view sources resources platform tests bench; then
    echo "check-layers: include a platform header by its bare name, from platform/include/" \
        "or a library's include/ folder" >&2
    exit 1
fi
