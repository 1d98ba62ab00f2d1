#!/bin/sh
# cpack builds a Debian package that lintian accepts and whose unpacked program runs a
# whole questionnaire.
set -eu
build=$1 version=$2
. "$(dirname "$0")/package_lib.sh"
make_package "$build"
deb="$work/out/talivornexa_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb; cpack made: $(ls "$work/out")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = talivornexa ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version is $(field Version)"
maintainer=$(field Maintainer)
echo "$maintainer" | grep -Eqx 'TALIVORNEXA maintainers <[a-z.-]+@talivornexa\.[a-z]+>' ||
    fail "Maintainer does not name the project: $maintainer"
field Description | grep -q questionnaire || fail "Description: $(field Description)"
for library in libc6 libstdc++6; do
    field Depends | grep -q "$library" || fail "Depends lacks $library: $(field Depends)"
done

for name in Section Priority; do [ -n "$(field $name)" ] || fail "no $name field"; done

# Errors and warnings only: the informational tags are advice, not faults.
lintian --fail-on error,warning "$deb" >"$work/lintian" 2>&1 || { cat "$work/lintian"; fail "lintian failed"; }
if grep -E '^[EW]: ' "$work/lintian"; then fail "lintian reports the above"; fi

dpkg-deb -x "$deb" "$work/root"
program="$work/root/usr/bin/talivornexa"
doc="$work/root/usr/share/doc/talivornexa"
[ -x "$program" ] || fail "usr/bin/talivornexa missing from the package"
gzip -t "$work/root/usr/share/man/man1/talivornexa.1.gz" || fail "the gzipped manual page is missing"
[ -s "$doc/copyright" ] || fail "the copyright file is missing"
gzip -dc "$doc/changelog.gz" >"$work/changelog" || fail "the changelog is missing"
for name in Version Maintainer; do
    said=$(dpkg-parsechangelog -l "$work/changelog" -S $name)
    [ "$said" = "$(field $name)" ] || fail "the changelog's $name is $said, the package's $(field $name)"
done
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
