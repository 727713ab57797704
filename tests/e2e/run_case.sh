#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# run_case.sh STRIMBLE FILE CASE: runs the function case_CASE of FILE in an X server of its own.
set -uo pipefail

STRIMBLE=$1
E2E_CASE=$3
here=$(cd "$(dirname "$0")" && pwd)
E2E_ARTIFACTS=${E2E_ARTIFACTS:-$PWD/artifacts}
mkdir -p "$E2E_ARTIFACTS"
rm -f "$E2E_ARTIFACTS/$E2E_CASE.png"
E2E_WORK=$(mktemp -d /tmp/strimble-e2e.XXXXXX)

# shellcheck source=lib.sh
source "$here/lib.sh"
# shellcheck source=/dev/null
source "$here/$2"
trap end_case EXIT
trap "exit 143" TERM INT HUP
[ -x "$STRIMBLE" ] || fail "no binary at $STRIMBLE"
# A case reaches no session bus but one it starts itself: the desktop's would get its
# notifications and answer its questions about the colour scheme.
unset DBUS_SESSION_BUS_ADDRESS
start_x
"case_$E2E_CASE"
