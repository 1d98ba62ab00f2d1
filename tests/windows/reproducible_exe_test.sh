#!/bin/sh
# A second cross build of the .exe, in another build folder with a longer name, gives the
# same bytes as the first: nothing of the time or the place of a build goes into it.
#   reproducible_exe_test.sh SOURCE_DIR PROGRAM.exe
set -eu
source=$1 exe=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
again="$work/build-windows-once-more"
cmake --preset windows -S "$source" -B "$again" -DTALIVORNEXA_TESTS=OFF >"$work/log" 2>&1 &&
    cmake --build "$again" -j "${JOBS:-4}" --target talivornexa >>"$work/log" 2>&1 ||
    { cat "$work/log"; fail "the second build fails"; }
cmp "$again/talivornexa.exe" "$exe" || fail "the second build's .exe differs from the first's"
echo "reproducible: talivornexa.exe, $(wc -c <"$exe") bytes"
