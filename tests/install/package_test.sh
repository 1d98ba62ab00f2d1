#!/bin/sh
# cpack builds a Debian package whose unpacked program runs a whole questionnaire.
set -eu
build=$1 version=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
deb="$work/out/talivornexa_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb; cpack made: $(ls "$work/out")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = talivornexa ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version is $(field Version)"
field Maintainer | grep -q '<.*@.*>' || fail "Maintainer has no address: $(field Maintainer)"
field Description | grep -q questionnaire || fail "Description: $(field Description)"
for library in libc6 libstdc++6; do
    field Depends | grep -q "$library" || fail "Depends lacks $library: $(field Depends)"
done

dpkg-deb -x "$deb" "$work/root"
program="$work/root/usr/bin/talivornexa"
[ -x "$program" ] || fail "usr/bin/talivornexa missing from the package"
[ -f "$work/root/usr/share/man/man1/talivornexa.1" ] || fail "the manual page is missing"
said=$("$program" --version </dev/null) || fail "--version fails"
[ "$said" = "talivornexa $version" ] || fail "--version says $said"

# Name, 100 replies, no hard copy, through a pipe; an empty PATH so no real printer is reached.
answers() {
    echo Packager
    i=0
    while [ $i -lt 100 ]; do echo 7; i=$((i + 1)); done
    echo n
}
mkdir "$work/run" "$work/nobin"
status=0
(cd "$work/run" && answers | env -i PATH="$work/nobin" "$program" >"$work/transcript" 2>"$work/stderr") ||
    status=$?
[ "$status" -eq 0 ] || { cat "$work/stderr"; fail "the scripted run exits with status $status"; }
grep -q 'Thank you for using TALIVORNEXA!!!!' "$work/transcript" || fail "no closing screen"
[ ! -s "$work/stderr" ] || fail "the run wrote to stderr: $(cat "$work/stderr")"
[ -z "$(ls "$work/run")" ] || fail "the run left files: $(ls "$work/run")"
