#!/bin/sh
# The packaged program of a build given the distribution's hardening flags has every
# protection hardening-check looks for.
set -eu
build=$1
. "$(dirname "$0")/package_lib.sh"
make_package "$build"
dpkg-deb -x "$work"/out/*.deb "$work/root"
program="$work/root/usr/bin/talivornexa"
# Control flow protection (-fcf-protection) is not among the flags Debian 12 hands out.
hardening-check --nocfprotection "$program" || fail "hardening-check reports the above"
