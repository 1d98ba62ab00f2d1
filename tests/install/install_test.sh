#!/bin/sh
# cmake --install puts the program and its manual page where man and PATH find them.
set -eu
build=$1 manual=$2 program=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"

[ -x "$prefix/bin/talivornexa" ] || fail "bin/talivornexa missing or not executable"
cmp -s "$prefix/share/man/man1/talivornexa.1" "$manual" || fail "share/man/man1/talivornexa.1 missing or changed"
found=$(man -M "$prefix/share/man" -w talivornexa) || fail "man does not find the page"
[ "$found" = "$prefix/share/man/man1/talivornexa.1" ] || fail "man finds $found"
version=$(PATH="$prefix/bin" talivornexa --version </dev/null) || fail "the installed program does not start"
[ "$version" = "$("$program" --version </dev/null)" ] || fail "the installed program says $version"

extra=$(cd "$prefix" && find . -type f | sort | grep -v -x -e ./bin/talivornexa -e ./share/man/man1/talivornexa.1 || true)
[ -z "$extra" ] || fail "unexpected files installed: $extra"
