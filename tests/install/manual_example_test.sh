#!/bin/sh
# The first example of the manual, run as written, finishes the questionnaire.
set -eu
manual=$1 program=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

example=$(sed -n '/^\.SH EXAMPLES/,/^\.SH /p' "$manual" |
          sed -n '/^\.EX/,/^\.EE/p' | sed '/^\.E[XE]/d' | sed 's/\\-/-/g' | head -n 1)
[ -n "$example" ] || fail "no example found in the manual"
echo "example: $example"

# Only the tools the example names, so that no real printer can be reached.
mkdir "$work/bin" "$work/run"
for tool in yes head; do ln -s "$(command -v $tool)" "$work/bin/$tool"; done
ln -s "$program" "$work/bin/talivornexa"

status=0
(cd "$work/run" && env -i PATH="$work/bin" /bin/sh -c "$example") || status=$?
[ "$status" -eq 0 ] || fail "the example exits with status $status"
transcript="$work/run/transcript.txt"
[ -f "$transcript" ] || fail "the example wrote no transcript.txt"
grep -q 'Value test results for: Alex$' "$transcript" || fail "no results screen for Alex"
grep -q 'Thank you for using TALIVORNEXA!!!!' "$transcript" || fail "no closing screen"
[ "$(ls "$work/run")" = transcript.txt ] || fail "the example left more than the transcript"
