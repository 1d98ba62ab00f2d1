#!/bin/sh
# Two package builds of one commit, with SOURCE_DATE_EPOCH taken from it, are the same
# bytes, whatever the time zone, locale or output folder of each.
set -eu
build=$1 source=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
epoch=$(git -C "$source" log -1 --format=%ct 2>/dev/null) || { echo "not a git checkout"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
umask 022

package() {
    SOURCE_DATE_EPOCH=$epoch TZ=$1 LC_ALL=$2 \
        cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/$3" >"$work/$3.log" 2>&1 ||
        { cat "$work/$3.log"; fail "cpack failed"; }
    ls "$work/$3"/*.deb
}
first=$(package UTC C first)
second=$(package Pacific/Kiritimati C.UTF-8 second-with-a-longer-name)
cmp "$first" "$second" || fail "the two packages differ"

# Every date in the package is the commit's, not the time it was built.
stamp=$(TZ=UTC0 ar tv "$first" | awk '{print $4, $5, $6, $7}' | sort -u)
[ "$stamp" = "$(LC_ALL=C TZ=UTC0 date -u -d "@$epoch" '+%b %-d %H:%M %Y')" ] ||
    fail "the archive members are dated $stamp"
echo "reproducible: $(basename "$first"), $(wc -c <"$first") bytes, dated $stamp"
