#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Brings the Debian packages Strimble needs: with --run only those for building and running it
# (scripts/run.sh), else also everything the tests, sanitizers, fuzzers, package checks and
# style checks need. Idempotent and quiet when everything is already present.
# Usage: scripts/install-deps.sh [--run]
set -euo pipefail

# The compiler, the build tools and Qt's development files; python3 makes the man page when the
# build is configured; fonts and the Wayland platform are needed at run time. libxkbcommon-dev
# only answers Qt's configuration, which looks for it and says "Could NOT find XKB" otherwise.
run_packages=(
  g++ cmake ninja-build pkg-config python3-minimal
  qt6-base-dev libgl-dev libfontconfig-dev libxkbcommon-dev qt6-wayland libpcre2-dev
  fonts-dejavu-core fontconfig
)
test_packages=(
  build-essential qt6-base-dev-tools libgtest-dev googletest
  xvfb openbox xdotool xclip x11-utils x11-apps imagemagick weston
  dbus at-spi2-core python3-pyatspi python3-gi gir1.2-glib-2.0
  dpkg-dev file lintian appstream desktop-file-utils
  fonts-noto-mono procps python3 dbus-daemon
  clang libclang-rt-14-dev
  clang-format shellcheck groff-base
)

packages=("${run_packages[@]}")
case "${1:-}" in
--run) ;;
"") packages+=("${test_packages[@]}") ;;
*)
  echo "install-deps: unknown argument '$1' (--run, or nothing for every package)" >&2
  exit 2
  ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]}; run this script as root" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# Without apt-utils debconf says so once per run in words that read like an error; nothing is
# wrong, the packages are configured all the same.
quiet_debconf() { grep --line-buffered -v '^debconf: delaying package configuration, since apt-utils is not installed$' >&2 || true; }
# In a terminal apt draws its progress bar; elsewhere (a log, CI) it writes a line per step.
progress=(-q)
[ -t 1 ] && progress=(-o Dpkg::Progress-Fancy=1)
# Lists fetched within the hour (as the set-up's first step does) are taken as they are.
if [ -z "$(find /var/lib/apt/lists -maxdepth 1 -name '*_Packages*' -mmin -60 -print -quit 2>/dev/null)" ]; then
  echo "install-deps: updating the package lists" >&2
  apt-get update "${progress[@]}"
fi
echo "install-deps: installing ${#missing[@]} packages and what they need: ${missing[*]}" >&2
apt-get install -y --no-install-recommends "${progress[@]}" "${missing[@]}" 2> >(quiet_debconf)
echo "install-deps: done" >&2
