#!/bin/sh
# The packaged program of a build given the distribution's hardening flags has every
# protection hardening-check looks for.
set -eu
build=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
umask 022

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
dpkg-deb -x "$work"/out/*.deb "$work/root"
program="$work/root/usr/bin/talivornexa"
# Control flow protection (-fcf-protection) is not among the flags Debian 12 hands out.
hardening-check --nocfprotection "$program" || fail "hardening-check reports the above"
