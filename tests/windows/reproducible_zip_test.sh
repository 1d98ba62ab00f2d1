#!/bin/sh
# Two release zips of one build, made with SOURCE_DATE_EPOCH from the commit, are the same
# bytes whatever the time zone, locale, umask or output folder of each; they hold the
# .exe as built, the README and the copyright file, all dated the commit's time.
#   reproducible_zip_test.sh SOURCE_DIR PROGRAM.exe COPYRIGHT VERSION
set -eu
source=$1 exe=$2 copyright=$3 version=$4
fail() { echo "FAIL: $*" >&2; exit 1; }
epoch=$(git -C "$source" log -1 --format=%ct 2>/dev/null) || { echo "not a git checkout"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_zip() {
    mkdir -p "$work/$4"
    (umask "$3" && SOURCE_DATE_EPOCH=$epoch TZ=$1 LC_ALL=$2 sh "$source/packaging/windows/zip.sh" \
        "$work/$4/talivornexa.zip" "$exe" "$source/README.md" "$copyright" "$version") >/dev/null
    echo "$work/$4/talivornexa.zip"
}
first=$(make_zip UTC C 022 first)
second=$(make_zip Pacific/Kiritimati C.UTF-8 077 second-with-a-longer-name)
cmp "$first" "$second" || fail "the two zips differ"

folder=talivornexa-$version-windows-x86_64
names=$(unzip -Z1 "$first" | tr '\n' ' ')
[ "$names" = "$folder/README.md $folder/copyright.txt $folder/talivornexa.exe " ] ||
    fail "the zip holds: $names"
unzip -p "$first" "$folder/talivornexa.exe" | cmp -s - "$exe" || fail "the .exe in the zip is not the one built"
unzip -p "$first" "$folder/README.md" | cmp -s - "$source/README.md" || fail "the README differs"
unzip -p "$first" "$folder/copyright.txt" | cmp -s - "$copyright" || fail "the copyright file differs"

# Zip dates have two-second steps; zip rounds an odd second up.
want=$(TZ=UTC0 date -d "@$((epoch + epoch % 2))" +%Y%m%d.%H%M%S)
stamps=$(TZ=UTC0 zipinfo -T "$first" | awk '$8 ~ /^talivornexa/ {print $7}' | sort -u)
[ "$stamps" = "$want" ] || fail "the entries are dated $stamps, the commit $want"
echo "reproducible: $(wc -c <"$first") bytes, the .exe $(wc -c <"$exe") bytes, dated $want"
