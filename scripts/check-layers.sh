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

# Inside the logic, includes go down only: the start-up may name everything; the view the
# readers and the shared state; the readers the shared state; the shared state (the window
# record, the program-wide values and texts) nothing of the logic but itself. Nothing in
# platform/ names the logic at all.
shared='startup/(winInfo|texts)\.h'
upward() { # folder-or-files, pattern of what they may not name
  grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($2)" -r "${@:3}" "$1" || true
}
found=$(
  upward sources "view/|startup/" | grep -vE "\"$shared\""
  upward view "startup/" | grep -vE "\"$shared\""
  upward startup/winInfo.h "view/|sources/|startup/" startup/texts.h startup/texts.cpp startup/sharedState.cpp \
    startup/newString.cpp startup/abortDbg.cpp | grep -vE "\"$shared\""
  upward platform "startup/|view/|sources/|resources/"
)
if [ -n "$found" ]; then
  echo "$found"
  echo "check-layers: an include goes up a layer (startup > view > sources > shared state;" \
    "platform/ names nothing of the logic)" >&2
  exit 1
fi
