#!/bin/sh
# Two package builds of one commit, in build folders of different names, with
# SOURCE_DATE_EPOCH taken from the commit, are the same bytes, whatever the time zone and
# locale of each: the build under test, and the program built once more elsewhere with
# the same compiler and flags.
set -eu
build=$1 source=$2
epoch=$(git -C "$source" log -1 --format=%ct 2>/dev/null) || { echo "not a git checkout"; exit 77; }
. "$(dirname "$0")/package_lib.sh"

# A setting of the build under test, as its cache holds it.
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
other="$work/another-build-folder"
# Only the cache speaks for the flags: none from the environment.
env -u CXXFLAGS -u CPPFLAGS -u LDFLAGS cmake -S "$source" -B "$other" \
    -G "$(cached CMAKE_GENERATOR)" -DCMAKE_CXX_COMPILER="$(cached CMAKE_CXX_COMPILER)" \
    -DCMAKE_BUILD_TYPE="$(cached CMAKE_BUILD_TYPE)" -DCMAKE_CXX_FLAGS="$(cached CMAKE_CXX_FLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(cached CMAKE_EXE_LINKER_FLAGS)" \
    -DTALIVORNEXA_SANITIZE="$(cached TALIVORNEXA_SANITIZE)" -DTALIVORNEXA_TESTS=OFF \
    >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "the second build does not configure"; }
cmake --build "$other" -j 4 --target talivornexa >"$work/build.log" 2>&1 ||
    { cat "$work/build.log"; fail "the second build fails"; }

package() {
    SOURCE_DATE_EPOCH=$epoch TZ=$1 LC_ALL=$2 \
        cpack -G DEB --config "$3/CPackConfig.cmake" -B "$work/$4" >"$work/$4.log" 2>&1 ||
        { cat "$work/$4.log" >&2; fail "cpack failed"; }
    ls "$work/$4"/*.deb
}
first=$(package UTC C "$build" first)
second=$(package Pacific/Kiritimati C.UTF-8 "$other" second-with-a-longer-name)
cmp "$first" "$second" || fail "the two packages differ"

# Every date in the package is the commit's, not the time it was built.
stamp=$(TZ=UTC0 ar tv "$first" | awk '{print $4, $5, $6, $7}' | sort -u)
[ "$stamp" = "$(LC_ALL=C TZ=UTC0 date -u -d "@$epoch" '+%b %-d %H:%M %Y')" ] ||
    fail "the archive members are dated $stamp"
echo "reproducible: $(basename "$first"), $(wc -c <"$first") bytes, dated $stamp"
