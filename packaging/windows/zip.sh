#!/bin/sh
# The Windows release zip: the .exe, the README and the copyright file in one folder.
# Two builds of one commit give the same bytes: every entry is dated SOURCE_DATE_EPOCH
# (else the commit's date) in UTC, the entries are in a fixed order with fixed modes, and
# zip leaves out the extra fields (owner, other times) that differ between machines.
#   zip.sh OUTPUT.zip PROGRAM.exe README COPYRIGHT VERSION
set -eu
out=$1 exe=$2 readme=$3 copyright=$4 version=$5
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$(dirname "$0")" log -1 --format=%ct)}
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
folder=talivornexa-$version-windows-x86_64
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/$folder"
cp "$exe" "$work/$folder/talivornexa.exe"
cp "$readme" "$work/$folder/README.md"
cp "$copyright" "$work/$folder/copyright.txt"
chmod 0644 "$work/$folder"/*
touch -d "@$epoch" "$work/$folder"/*
rm -f "$out"
(cd "$work" && ls "$folder"/* | LC_ALL=C sort | TZ=UTC0 zip -q -X -D -9 "$out" -@)
echo "$out"
