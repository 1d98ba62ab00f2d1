#!/bin/sh
# cmake --install puts the program and its manual page where man and PATH find them.
set -eu
build=$1 manual=$2 program=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"

[ -x "$prefix/bin/talivornexa" ] || fail "bin/talivornexa missing or not executable"
page=share/man/man1/talivornexa.1.gz
gzip -dc "$prefix/$page" | cmp -s - "$manual" || fail "$page missing or changed"
found=$(man -M "$prefix/share/man" -w talivornexa) || fail "man does not find the page"
[ "$found" = "$prefix/$page" ] || fail "man finds $found"
version=$(PATH="$prefix/bin" talivornexa --version </dev/null) || fail "the installed program does not start"
[ "$version" = "$("$program" --version </dev/null)" ] || fail "the installed program says $version"

doc=share/doc/talivornexa
[ -s "$prefix/$doc/copyright" ] || fail "$doc/copyright missing"
gzip -t "$prefix/$doc/changelog.gz" || fail "$doc/changelog.gz missing"

extra=$(cd "$prefix" && find . -type f | sort |
        grep -v -x -e ./bin/talivornexa -e "./$page" -e "./$doc/copyright" -e "./$doc/changelog.gz" || true)
[ -z "$extra" ] || fail "unexpected files installed: $extra"
