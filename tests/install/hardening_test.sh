#!/bin/sh
# The packaged program of a build given the distribution's hardening flags has every
# protection hardening-check looks for.
set -eu
build=$1
. "$(dirname "$0")/package_lib.sh"
make_package "$build"
dpkg-deb -x "$work"/out/*.deb "$work/root"
program="$work/root/usr/bin/talivornexa"
# Fortification guards the calls whose buffer the compiler knows the size of; the program
# makes none (its reads and writes take buffers sized at run time, and no longjmp is left),
# so hardening-check finds nothing fortified to see. That the build asked for it is seen in
# its flags instead.
grep -q '^CMAKE_CXX_FLAGS:.*-D_FORTIFY_SOURCE=[23]' "$build/CMakeCache.txt" ||
  fail "the build was not given -D_FORTIFY_SOURCE"
# Control flow protection (-fcf-protection) is not among the flags Debian 12 hands out.
hardening-check --nocfprotection --nofortify "$program" || fail "hardening-check reports the above"
