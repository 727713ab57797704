#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# install_run.sh PACKAGE_BUILD_DIR: installs the package that deb_check.sh made with apt, as a
# user would, runs the installed `strimble -exec echo hi` in an X server of its own and reads
# the window's text, then removes the package again. It changes the system, so it runs only as
# root and only where no strimble package is installed already; otherwise it is skipped (77).
set -uo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
debs=("$build"/strimble_*.deb)
deb=${debs[0]}
[ -f "$deb" ] || { echo "FAIL: no package in $build (deb_check.sh makes it)" >&2; exit 1; }
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: installing a package needs root" >&2
  exit 77
fi
if dpkg-query -W -f='${Status}' strimble 2>/dev/null | grep -q "install ok installed"; then
  echo "skipped: a strimble package is installed already; this test leaves it alone" >&2
  exit 77
fi

STRIMBLE=/usr/bin/strimble
E2E_CASE=package_install
E2E_ARTIFACTS=$build/artifacts
E2E_WORK=$(mktemp -d /tmp/strimble-pkg.XXXXXX)
mkdir -p "$E2E_ARTIFACTS"
# shellcheck source=../e2e/lib.sh
source "$here/../e2e/lib.sh"
remove_package() {
  apt-get -o DPkg::Lock::Timeout=900 purge -y -qq strimble >/dev/null 2>&1
  end_case
}
trap remove_package EXIT

export DEBIAN_FRONTEND=noninteractive
apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "$deb" >"$E2E_WORK/apt.log" 2>&1 ||
  fail "apt install failed: $(cat "$E2E_WORK/apt.log")"
[ "$(command -v strimble)" = /usr/bin/strimble ] || fail "strimble is not on PATH after the install"
strimble --version | grep -qx "strimble [0-9.]*" || fail "--version of the installed program"
start_x
start_strimble -exec echo hi
wait_text "--ChildProcess returned 0"
[ "$(read_text | head -n1)" = hi ] || fail "the window shows: $(read_text)"
key_to F3
expect_exit_zero "$SPID"
echo "installed with apt, ran and showed the child's output"
