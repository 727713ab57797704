#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs shellcheck over every shell script of the project (the .shellcheckrc at the root says how
# sourced ones are followed) and fails on any finding. A finding that is meant is disabled at
# its spot, with the reason beside it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t scripts < <(find . \( -path ./.git -o -path './build*' \) -prune -o -type f \
  \( -name '*.sh' -o -path ./.ci/run \) -print | sed 's|^\./||' | sort)
shellcheck --external-sources "${scripts[@]}"
