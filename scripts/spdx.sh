#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Puts the licence's SPDX line at the top of every source file that lacks it (below a "#!"
# line), so that it can run again after new files arrive:
#   scripts/spdx.sh           adds the line where it is missing
#   scripts/spdx.sh --check   lists the files without it and fails when there are any
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tag="SPDX-License-Identifier: MIT"

sources() {
  (cd "$root" && find . \( -path ./.git -o -path './build*' \) -prune -o -type f \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.sh' -o -name '*.py' -o -name '*.cmake' \
    -o -name CMakeLists.txt -o -path ./.ci/run \) -print | sed 's|^\./||' | sort)
}

tagged() {
  head -n 2 "$root/$1" | grep -q "$tag"
}

missing=()
while IFS= read -r file; do
  tagged "$file" || missing+=("$file")
done < <(sources)

if [ "${1:-}" = --check ]; then
  [ ${#missing[@]} -eq 0 ] && exit 0
  printf 'no "%s" line at the top of:\n' "$tag" >&2
  printf '  %s\n' "${missing[@]}" >&2
  echo "scripts/spdx.sh adds it" >&2
  exit 1
fi

for file in "${missing[@]}"; do
  path=$root/$file
  case "$file" in
  *.cpp | *.h) line="// $tag" ;;
  *) line="# $tag" ;;
  esac
  if head -n 1 "$path" | grep -q '^#!'; then
    sed -i "1a $line" "$path"
  else
    sed -i "1i $line" "$path"
  fi
  echo "$file"
done
