#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Brings every Debian package that building, running and testing Strimble needs.
# Idempotent and quiet when everything is already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libfontconfig-dev qt6-wayland
  libgtest-dev googletest
  xvfb openbox xdotool xclip x11-utils x11-apps imagemagick weston
  dbus at-spi2-core python3-pyatspi
  dpkg-dev file lintian appstream desktop-file-utils
  fonts-dejavu-core fontconfig procps python3
  clang libclang-rt-14-dev
  clang-format shellcheck groff-base
)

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
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
